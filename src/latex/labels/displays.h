#pragma once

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
