#pragma once

#include "platform/entity/handler.h"
#include "tamsi/base/input/layout/gutter_layout.h"

/// The right click. The input only decides when there is to be a menu; its owner makes and shows it.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// What decides which items a menu enables.
struct InputContextMenuCapabilities {
    bool disabled = false;
    bool readonly = false;
    bool code_editor = false;
    bool has_selection = false;
    bool masked = false;
    bool has_definitions = false;
    bool has_code_actions = false;
};

InputContextMenuCapabilities context_menu_capabilities(const InputBaseState& state);

/// What a right click landed on.
struct ContextMenuTarget {
    enum Area : uint8_t { None, Text, Gutter };

    Area area = None;
    std::optional<size_t> line;
    std::optional<GutterColumnKind> gutter_column;
    bool in_spacer = false;
};

struct RightClick {
    Point position;
    size_t offset = 0;
    ContextMenuTarget target;
};

struct ContextMenuState {
    /// Shows the menu at the given point of the window. Called once the release has been dispatched.
    Handler<InputContextMenuCapabilities, Point> handler;
    bool enabled = true;
    /// Of the last menu. Its offset is `InputBaseState::context_offset`.
    ContextMenuTarget target;
    /// From the press to the release.
    std::optional<RightClick> pending;
};

/// Moves the caret to `offset`, unless that is in the selection.
void press_for_context_menu(InputBaseState& state, Point position, size_t offset);
void release_for_context_menu(InputBaseState& state, Context& context);
/// Opens the menu of a focused input from the keyboard, as a right click at the caret would. False when no
/// menu opens: the input is disabled, has none, or is not focused.
bool open_context_menu_at_caret(InputBaseState& state, Context& context);

}  // namespace quorbin::tamsi::base::input
