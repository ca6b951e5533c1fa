#pragma once

#include "latex/symbols/symbols.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"
#include "platform/input/action.h"

#include <vector>

// The strip of math symbols under the editor, which inserts the one clicked at the caret.
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::palette {

QUORBIN_ACTION(quorbin_symbols, ToggleSymbols);
QUORBIN_ACTION(quorbin_symbols, CloseSymbols);

void register_palette_actions();

using latex::symbols::Symbol;

/// At most this many recent symbols are kept.
inline constexpr size_t recent_limit = 12;

struct Palette;

/// Puts `symbol` first in `recent`.
void record_recent(std::vector<const Symbol*>& recent, const Symbol& symbol);

/// The palette's greatest height in a window this high, with `log_height` kept for the log panel.
float max_height(float viewport_height, float log_height);
/// `max_height` for the workspace's window and its log panel.
float symbols_max_height(const Workspace& workspace, float viewport_height);

/// Gives the workspace its palette, closed.
void join(Workspace& workspace, Context& window);
/// Whether the symbols show under the editor.
bool symbols_open(const Workspace& workspace);

void toggle_symbols(Workspace& workspace, Context& window);
void close_symbols(Workspace& workspace, Context& window);
/// Records `symbol` as recent and, in a `.tex` file, puts it at the caret.
void insert_symbol(Workspace& workspace, const Symbol& symbol, Context& window);

/// The palette, while it is open.
Element render_symbols(Workspace& workspace, Context& context);

}  // namespace quorbin::application::palette
