#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstddef>
#include <optional>

// Making room for new text where the caret stands but no text of the document is shown: in a gap between
// blocks, at the edge of a block that takes no text, or under a line of labels. A room edit inserts the line
// breaks a new paragraph or line needs and leaves its caret where the new text goes.

namespace quorbin::latex::rules::gap {

/// A block that text cannot go into, at whose edges a new paragraph starts.
enum class Edge : std::uint8_t {
    TitleBlock,
    /// A paragraph of only file inclusions and bibliography commands.
    IncludeParagraph,
    DocumentEnd,
};

std::optional<Edge> edge(const projection::Projection& projection, std::size_t chunk);

/// The gap place after chunk `chunk`, between it and the next, where the caret may stand for a new block.
std::optional<std::size_t> gap_after(const projection::Projection& projection, std::size_t chunk);

/// Room for typing at a caret in a gap or at a block's edge.
std::optional<Edit> room(const projection::Projection& projection, Range selection);
std::optional<Edit> gap_room(const projection::Projection& projection, std::size_t at);
/// Room in the paragraph of a statement, proof or quotation with nothing in it yet, at the start of its
/// `\end` line: a line of its own above the `\end`.
std::optional<Edit> empty_body_room(const projection::Projection& projection, std::size_t at);
/// Where a new paragraph goes at the edge of a block that takes no text.
std::optional<std::size_t> edge_line(const projection::Projection& projection, std::size_t at);
/// Whether the line above the one at `at` is a paragraph's text, so that a block there stands in that
/// paragraph.
bool follows_text(std::string_view source, std::size_t at);

}  // namespace quorbin::latex::rules::gap

namespace quorbin::latex::rules::floats {

/// Where text typed at `at` goes when the caret stands on a float's caption end, label or picture: a new
/// paragraph before or after the float, or the paragraph that the float stands in.
std::optional<Edit> leave(const projection::Projection& projection, std::size_t at);
/// Where text typed right after a block of chunk `chunk` that takes none goes: the block runs from `start`
/// to `end`, source offsets.
std::optional<Edit> past(const projection::Projection& projection, std::size_t chunk, std::size_t start,
                         std::size_t end);

}  // namespace quorbin::latex::rules::floats

namespace quorbin::latex::rules::header {

/// Room under a line of labels below an environment's title, where typing would otherwise start the line.
std::optional<Edit> room(const projection::Projection& projection, Range selection);
/// Whether `at` lies in markup where no line may be broken: a construct, a comment or a command name.
bool in_mark(const projection::Projection& projection, std::size_t chunk, std::size_t at);

}  // namespace quorbin::latex::rules::header
