#pragma once

#include "platform/input/focus.h"
#include "tamsi/base/input/view/accessibility.h"
#include "tamsi/base/input/view/blink_cursor.h"
#include "tamsi/base/input/view/context_menu.h"
#include "tamsi/base/input/view/pointer.h"
#include "tamsi/base/input/view/tokens.h"
#include "tamsi/base/input/view/touch.h"
#include "tamsi/base/input/view/wheel.h"

namespace quorbin::tamsi::base::input {

struct DiagnosticEntry;

/// What an input remembers of the user: blinking, the pointer, touch and the wheel.
struct InputInteraction {
    /// Runs last in the constructor of `state`, and subscribes it to its focus, its window and the keyboard.
    InputInteraction(InputBaseState& state, Context& context);

    BlinkCursor blink_cursor;
    /// While another view draws this input's text, its own caret neither shows nor blinks, and new colours
    /// redraw nothing.
    bool drawn_elsewhere = false;
    WeakFocusHandle selection_focus;
    PointerDrag drag;
    WheelState wheel;
    ContextMenuState context_menu;
    std::optional<TouchSelection> touch;
    TokenState tokens;
    /// The one under the pointer; may be null.
    std::shared_ptr<const DiagnosticEntry> hovered_diagnostic;
    /// Without it, screen readers are told nothing.
    std::optional<InputAccessibility> accessibility;
    /// For whoever draws its find panel and popovers. It must not keep the input alive.
    AnyEntity overlay_host;
};

}  // namespace quorbin::tamsi::base::input
