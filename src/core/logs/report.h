#pragma once

#include "core/compiler/result.h"
#include "core/logs/site.h"
#include "core/toolchain/hints.h"
#include "core/toolchain/packages.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core::logs {

/// Turns the file names of a log into project paths.
struct Locator {
    Path folder;       ///< The folder that TeX ran in.
    Path root;         ///< The project's.
    std::string main;  ///< The main document's project path.

    /// None unless `file`, with its links followed, is an existing file inside the project and part of its
    /// content: what the compile wrote into the build folder, such as the bibliography, is not the user's to
    /// edit.
    std::optional<std::string> project_file(std::string_view file) const;
};

/// One diagnostic, as it is shown to the user.
struct Card : TeXError {
    std::optional<std::string> project_file;  ///< An error that names no file is put in the main document.
    std::optional<hints::Hint> hint;          ///< Only the first card that earns a piece of advice has it.
    std::optional<ErrorSite> site;            ///< Only for errors.

    /// The message, with the undefined control sequence if it is about one.
    std::string title() const;
    /// Such as "chapters/intro.tex:12"; empty if no file is known.
    std::string location() const;
    std::string copy_text() const;
};

/// What a finished compile leaves for the user to read.
struct Report {
    /// `log` is the bytes of the log file; without it, what the tools printed stands in. The file names in
    /// `compiled` must still be the log's own. This looks at the disk, so it belongs on a worker.
    Report(CompilationResult compiled, std::optional<std::string_view> log,
           std::optional<TeXEngine> required_engine, std::span<const std::string> project_files,
           const Locator& locator);

    /// Whether both have the same set of errors, whatever their order and the warnings.
    bool same_errors(const Report& other) const;

    CompilationResult result;
    std::vector<std::string> lines;            ///< Of the log, as valid UTF-8.
    std::vector<Card> cards;                   ///< Errors first, and no diagnostic twice.
    std::optional<packages::Manager> manager;  ///< None for tectonic, which fetches packages by itself.
};

}  // namespace quorbin::core::logs
