#pragma once

#include "app/common/insert_actions.h"
#include "platform/element/div.h"
#include "platform/entity/entity.h"
#include "platform/input/action.h"

#include <string_view>
#include <vector>

// The Insert commands: LaTeX constructs put into the open document from the menu bar, the keys, the
// editor's context menu and the visual editor's toolbar.
namespace quorbin::tamsi {
class NativeMenu;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::insert {

void register_insert_actions();

struct Item {
    std::string_view label;
    AnyAction action;
};

/// The commands in the order of every menu that offers them.
std::vector<Item> items();

/// `root` taking the Insert commands for the workspace.
Div on_actions(Div root, Workspace& workspace, Context& context);

/// The source editor's context menu: spelling, the usual entries, and the Insert commands.
tamsi::NativeMenu context_menu(tamsi::NativeMenu menu, const tamsi::base::input::InputBaseState& editor);

}  // namespace quorbin::application::insert
