#pragma once

#include "tamsi/base/input/commands/outcome.h"

namespace quorbin {
struct ClipboardItem;
}

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Copies the selected texts, one a line, unless they are masked. Propagates if nothing is selected.
Outcome copy(InputBaseState& state);
void cut(InputBaseState& state);
void paste(InputBaseState& state);

/// Inserts the item's text at every selection, or a line at each if it has as many lines as there are
/// selections.
void insert_clipboard(InputBaseState& state, const ClipboardItem& item);

}  // namespace quorbin::tamsi::base::input
