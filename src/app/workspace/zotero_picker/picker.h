#pragma once

#include "app/common/insert_actions.h"
#include "platform/input/action.h"

#include <cstddef>

// The dialog that cites an item of the user's Zotero library.
namespace quorbin {
class Context;
struct Keystroke;
}  // namespace quorbin
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::zotero_picker {

void register_zotero_actions();

/// What a key does in the picker before the search field sees it.
struct PickerKey {
    enum class Kind { None, Step, Close };
    Kind kind = Kind::None;
    /// One row up or down.
    int step = 0;

    bool operator==(const PickerKey&) const = default;
};

PickerKey picker_key(const Keystroke& key);

/// The row that a step selects among `count`, round from the last to the first and back.
std::size_t stepped(std::size_t selected, int step, std::size_t count);

/// Opens the picker over the workspace, its search field taking the keyboard.
void open_zotero_picker(Workspace& workspace, Context& window);

}  // namespace quorbin::application::zotero_picker
