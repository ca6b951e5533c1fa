#pragma once

#include <string>

namespace quorbin {
class Rope;
}
namespace quorbin::application {
class Workspace;
}

// What the formula previews and the reading of the preamble they are typeset with share, which only the
// sources of math_preview/ see.
namespace quorbin::application::math_preview {

struct MathState;

bool main_is_open(const Workspace& workspace);
MathState& state(Workspace& workspace);

/// The open text before its `\begin{document}`, or all of it if it has none: the preamble of a book is cut
/// from its first pages, not from a copy of the whole on each pause in typing.
std::string head_of(const Rope& text);

/// The head of `workspace`'s open text as `head_of` finds it, read again only when an edit since the last
/// reading reached as far as that reading looked: a pause in typing in a book's body copies nothing.
const std::string& open_head(Workspace& workspace);

}  // namespace quorbin::application::math_preview
