#pragma once

#include "latex/scanner/environments.h"
#include "support/range.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Where in a document a figure or table float may stand: in the body, at the edge of a paragraph or block,
// never inside mathematics, a heading, a tabular, another float or a verbatim block.

namespace quorbin::latex::figures {

/// What a block of lines is to a float that looks for a place.
enum class BlockKind {
    Blank,
    Text,
    Display,  ///< Mathematics or an environment that no float may enter.
    Before,   ///< A float goes before it.
    After,    ///< A float goes after it.
};

/// A stretch of source that no float may enter. Its edges are outside it.
struct Span {
    Range range;
    BlockKind kind = BlockKind::Display;

    bool operator==(const Span&) const = default;
};

/// Which edge a spot stands at, for a caller whose caret cannot stand at every one.
enum class Edge : std::uint8_t {
    /// Of a paragraph or block, or the range asked for.
    Block,
    /// Below an environment, after the line of its `\end`.
    EnvironmentEnd,
    /// At the end of a list item, before the line of the next `\item`.
    ItemEnd,
};

struct Spot {
    /// Empty at the spot, or what the float replaces.
    Range range;
    /// Whether it lies in a `multicols` environment, where a float spans the columns.
    bool multicols = false;
    Edge edge = Edge::Block;

    bool operator==(const Spot&) const = default;
};

/// The places for floats in one document. It refers to the text, which must outlive it.
class Places {
public:
    explicit Places(std::string_view text);

    /// The spots for a float asked for at `start` to `end`, best first, never none. With `offer_range` the
    /// range itself comes first, if a float may replace it. A spot at the end of an environment, before its
    /// `\end`, is followed by the spot below the environment.
    std::vector<Spot> spots(size_t start, size_t end, bool offer_range) const;
    Spot spot(size_t start, size_t end, bool offer_range) const;

    /// Whether a float may replace `range`: it lies in the body, neither end is inside a span, and it holds
    /// whole environments only.
    bool takes(Range range) const;

    /// Where a float dropped at `position` goes: the nearer edge of its paragraph or block.
    size_t drop_at(size_t position) const;

    const std::vector<Span>& spans() const { return spans_; }
    /// Whether `position` lies strictly inside a span that no float may enter.
    bool is_inside_span(size_t position) const;
    /// Whether `position` lies strictly inside a `multicols` environment and inside no span.
    bool is_in_multicols(size_t position) const;

private:
    struct Environment {
        std::string_view name;
        /// From the backslash of its `\begin` to the end of its `\end`.
        Range range;
        /// The backslash of its `\end`.
        size_t end_at = 0;
    };

    bool is_in_body(Range range) const;
    bool is_legal(size_t position) const;
    /// The environment, but the document, whose `\end` opens the line that starts at `position`.
    const Environment* ended_at(size_t position) const;
    Edge edge_at(size_t position) const;

    std::string_view text_;
    std::optional<DocumentSpan> document_;
    std::vector<Environment> environments_;
    /// Sorted by start.
    std::vector<Span> spans_;
};

/// `Places::drop_at`, for one question about a text.
size_t drop_at(std::string_view text, size_t position);

/// The default spot for a float: after the line that starts the body and any `\maketitle` lines after it.
size_t figure_fallback_at(std::string_view text);

}  // namespace quorbin::latex::figures
