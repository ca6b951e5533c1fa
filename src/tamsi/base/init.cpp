/*
 * Prepares the base components at start-up: it adopts the desktop's reduced-motion setting,
 * registers the actions that several components share, and then has each component bind its keys.
 * A binding made here names the context it applies in, such as "Dialog", so one key can send
 * different actions in different places. Components with an `init` of their own are called in
 * between the local helpers.
 */
#include "tamsi/base/init.h"

#include "platform/entity/global.h"
#include "platform/layout/layout_direction.h"
#include "platform/window/app.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/controls/select.h"
#include "tamsi/base/controls/tree/tree.h"
#include "tamsi/base/field_actions.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/commands/key_bindings.h"
#include "tamsi/base/overlay/popover.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/base/overlay/sheet.h"

namespace quorbin::tamsi::base {
namespace {

struct SystemReduceMotion {
    // The value that was last set from here. Until the first call it is false.
    bool applied = false;
};

/// A choice that other code has made wins over the desktop's.
void apply_system_reduce_motion() {
    // A reference into the global, so that the assignment below is still known at the next call.
    bool& applied = global_mut<SystemReduceMotion>().applied;
    // Equal values mean that the application still has what was set here. If `applied` is false
    // and the application already says true, other code chose that, and it stays.
    if (app().reduce_motion() == applied) {
        applied = app().desktop().settings().reduce_motion;
        app().set_reduce_motion(applied);
    }
}

void bind_choosers() {
    // With `cmd-enter` the action is still a `Confirm`; a handler tells it from plain enter only
    // by `secondary`.
    app().bind_keys({
        {"escape", Cancel{}, "Dialog"},
        {"enter", Confirm{}, "Dialog"},
        {"up", SelectUp{}, "Combobox"},
        {"down", SelectDown{}, "Combobox"},
        {"enter", Confirm{}, "Combobox"},
        {"cmd-enter", Confirm{.secondary = true}, "Combobox"},
        {"escape", Cancel{}, "Combobox"},
        {"enter", Confirm{}, "ColorPicker"},
        {"escape", Cancel{}, "ColorPicker"},
    });
}

void bind_text_view() {
    app().bind_keys({{"cmd-c", input::Copy{}, "TextView"}, {"cmd-a", input::SelectAll{}, "TextView"}});
}

void init_number_fields() {
    using namespace number_input;
    register_actions<Increment, Decrement>();
    // Backspace and delete send the same action in a time field, so its handler cannot tell the
    // two keys apart.
    app().bind_keys({
        {"up", Increment{}, "NumberInput"},
        {"down", Decrement{}, "NumberInput"},
        {"up", Increment{}, "TimeField"},
        {"down", Decrement{}, "TimeField"},
        {"left", SelectLeft{}, "TimeField"},
        {"right", SelectRight{}, "TimeField"},
        {"tab", SelectNextColumn{}, "TimeField"},
        {"shift-tab", SelectPrevColumn{}, "TimeField"},
        {"backspace", input::Delete{}, "TimeField"},
        {"delete", input::Delete{}, "TimeField"},
    });
}

void init_grid_layout() {
    using namespace grid_layout;
    // `Cancel`, which is bound below as well, is not in this list because `init` registers it with
    // the shared actions.
    register_actions<MoveLeft, MoveRight, MoveUp, MoveDown, ShrinkWidth, GrowWidth, ShrinkHeight, GrowHeight,
                     SelectNextItem, SelectPreviousItem>();
    app().bind_keys({
        {"left", MoveLeft{}, "GridLayout"},
        {"right", MoveRight{}, "GridLayout"},
        {"up", MoveUp{}, "GridLayout"},
        {"down", MoveDown{}, "GridLayout"},
        {"shift-left", ShrinkWidth{}, "GridLayout"},
        {"shift-right", GrowWidth{}, "GridLayout"},
        {"shift-up", ShrinkHeight{}, "GridLayout"},
        {"shift-down", GrowHeight{}, "GridLayout"},
        {"tab", SelectNextItem{}, "GridLayout"},
        {"shift-tab", SelectPreviousItem{}, "GridLayout"},
        {"escape", Cancel{}, "GridLayout"},
    });
}

}  // namespace

void init() {
    apply_system_reduce_motion();
    init_layout_direction();
    // These belong to no single component, so they are registered once, ahead of the helpers that
    // bind keys to them.
    register_actions<Confirm, Cancel, SelectUp, SelectDown, SelectLeft, SelectRight, SelectFirst, SelectLast,
                     SelectPageUp, SelectPageDown, SelectNextColumn, SelectPrevColumn>();

    // The order matters: of two bindings that are equally deep, the later is tried first.
    bind_choosers();
    Popover::init();
    Sheet::init();
    Select::init();
    init_number_fields();
    input::init();
    Tree::init();
    init_grid_layout();
    bind_text_view();
    Root::init();
}

}  // namespace quorbin::tamsi::base
