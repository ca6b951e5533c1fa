#pragma once

#include "app/visual/completion/state.h"
#include "platform/element/div.h"
#include "platform/element/element.h"
#include "support/range.h"
#include "tamsi/base/input/features/protocol.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorbin {
class Context;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::application::visual::editor {
class VisualEditor;
}

// The source editor's completion list as the visual editor shows it: a popup under the caret, driven by the
// keys while it shows, and the citation or reference key that the toolbar leaves empty for it to fill.
namespace quorbin::application::visual::completion {

/// The popup shows this many rows at a time.
constexpr std::size_t window_rows = 8;

/// The source editor's list where it ends at the caret.
struct Shown {
    const std::vector<Item>* items = nullptr;
    /// Changes whenever another list replaces it.
    std::uint64_t list = 0;
    /// Where the word being completed starts.
    std::size_t start = 0;
};

/// The caret that completion follows: the end of the text being composed, else the selection's head.
std::size_t caret_of(const tamsi::base::input::InputBaseState& source);
/// The source editor's completion list when it is open, not empty, and its word ends at the caret.
std::optional<Shown> shown(const tamsi::base::input::InputBaseState& source);

/// The first of the rows shown when `pick` is picked: the picked row is the last one once it is past the
/// first window.
constexpr std::size_t first_row(std::size_t pick) {
    return pick >= window_rows ? pick - (window_rows - 1) : 0;
}
/// `index` moved by `step` through `count` items, going round at either end.
std::size_t stepped(std::size_t index, int step, std::size_t count);
/// The short word in front of an item that says what it completes.
std::string_view kind_tag(const Item& item);

/// The popup under the caret, when the list shows and the caret is laid out.
Element render_completion(editor::VisualEditor& editor, Context& window);
/// The listeners that let the keys drive the list while it shows, ahead of the editor's own.
Div on_completion_keys(editor::VisualEditor& editor, Div surface);

}  // namespace quorbin::application::visual::completion
