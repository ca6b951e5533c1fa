#pragma once

#include "platform/input/action.h"

// The commands that put LaTeX into the open document, which the menu bar, the keys, the editors' context
// menus and the visual editor's toolbar offer, and the workspace takes.
namespace quorbin::application::insert {

QUORBIN_ACTION(quorbin_insert, Section);
QUORBIN_ACTION(quorbin_insert, Subsection);
QUORBIN_ACTION(quorbin_insert, Subsubsection);
QUORBIN_ACTION(quorbin_insert, Itemize);
QUORBIN_ACTION(quorbin_insert, Enumerate);
QUORBIN_ACTION(quorbin_insert, Figure);
QUORBIN_ACTION(quorbin_insert, Table);
QUORBIN_ACTION(quorbin_insert, Equation);
QUORBIN_ACTION(quorbin_insert, InlineMath);
QUORBIN_ACTION(quorbin_insert, Link);
QUORBIN_ACTION(quorbin_insert, Footnote);
QUORBIN_ACTION(quorbin_insert, Citation);
QUORBIN_ACTION(quorbin_insert, CrossReference);

}  // namespace quorbin::application::insert

namespace quorbin::application::zotero_picker {

QUORBIN_ACTION(quorbin, CiteFromZotero);

}  // namespace quorbin::application::zotero_picker
