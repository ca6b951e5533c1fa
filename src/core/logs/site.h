#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// Reading out of a TeX log where in the source an error lies, and what may be missing.
namespace quorbin::core::logs {

/// The source line of an error, which TeX prints in two parts that meet where it stopped reading.
struct ErrorSite {
    std::string before;  ///< It begins with "..." if TeX left out the start of the line.
    std::string after;
    std::optional<std::string> name;  ///< The undefined control sequence, with its backslash.

    /// The first context for `line` that closely follows `message`. Where several files have that error on
    /// that line, `file`, as the log names it, tells them apart.
    static std::optional<ErrorSite> find(std::span<const std::string> lines, std::string_view message,
                                         uint32_t line, std::string_view file = {});

    /// Where `name` starts in `source_line`; none if the line no longer reads as TeX saw it.
    std::optional<size_t> command_start(std::string_view source_line) const;

    bool operator==(const ErrorSite&) const = default;
};

/// The control sequence that `text` ends with.
std::optional<std::string> undefined(std::string_view text);

/// A log without the breaks that TeX puts into its long lines, even in the middle of a file's name.
class UnwrappedLog {
public:
    explicit UnwrappedLog(std::string_view log);

    std::string_view text() const { return text_; }
    bool has_loaded(std::string_view package) const;

private:
    std::string text_;
};

/// Advice to load the well-known package that defines the control sequence `name`, unless it was loaded.
std::optional<std::string> missing_package_hint(std::string_view name, const UnwrappedLog& log);

/// Where a click on a diagnostic puts the caret.
struct SourcePlace {
    uint32_t line = 1;              ///< Counting from 1.
    std::optional<ErrorSite> site;  ///< Only one that has a name.

    bool operator==(const SourcePlace&) const = default;
};

std::optional<SourcePlace> selection(std::optional<uint32_t> line, const std::optional<ErrorSite>& site);

}  // namespace quorbin::core::logs
