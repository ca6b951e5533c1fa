#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numbered display-math environments of a text, cut into rows as LaTeX numbers them.

namespace quorbin::latex::labels {

/// A row of a display as it stands in the source.
struct Line {
    /// The offset of the `\\` or `\end` that ends it; nothing if the text ran out first.
    std::optional<std::size_t> end;
    std::optional<std::string_view> label;
    bool nonumber = false;
    bool tag = false;

    bool is_numbered() const { return !nonumber && !tag; }
};

/// How a display environment numbers its equations: once for the whole, or once a row.
enum class Rows : std::uint8_t { One, Several };

/// How `environment` numbers its equations; nothing for an environment that numbers none.
std::optional<Rows> rows_of(std::string_view environment);

/// The rows, at least one, of the display whose body starts at `body_start`: they part at `\\` outside
/// braces and inner environments when the display numbers `Several`, and the last ends at the `\end` that
/// closes the display, or at `end_command` (a command without backslash that ends it, as `ee` for a
/// preamble's `\ee`) where one is given and comes first. A last empty row after a `\\` is a row too.
std::vector<Line> lines_from(std::string_view text, std::size_t body_start, Rows rows,
                             std::string_view end_command = {});

/// The rows, at least one, of the display that `text` starts with; nothing if that is no numbered display.
std::optional<std::vector<Line>> lines(std::string_view text);

/// Where the numbered ones among `lines(text)` end; nothing if one of them does not.
std::optional<std::vector<std::size_t>> numbered_line_ends(std::string_view text);

/// What is kept of a `Line`. Only a numbered row has a label.
struct Row {
    bool numbered = true;
    std::optional<std::string> label;

    static Row from(const Line& line);

    bool operator==(const Row&) const = default;
};

struct Display {
    /// Of its `\begin`.
    std::size_t offset = 0;
    std::shared_ptr<const std::vector<Row>> rows;
};

struct Displays {
    /// In text order.
    std::vector<Display> entries;

    /// A display that is never closed keeps the rows it has.
    static Displays scan(std::string_view text);
    /// Nothing if the piece cannot be scanned on its own, or leaves a display open.
    static std::optional<Displays> of_piece(std::string_view piece);

    /// Appends the displays of a later piece that starts at `offset`, sharing their rows.
    void join(std::size_t offset, const Displays& piece);
};

}  // namespace quorbin::latex::labels
