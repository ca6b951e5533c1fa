/*
 * Builds the element tree of an input and connects its listeners, and keeps the caret's blinking
 * in step with focus, keystrokes and who draws the text. The interaction object subscribes the
 * state to focus, blur and keys; rendering then attaches commands and pointer handling to a fresh
 * root each time. Selections count as focused either through the input's own handle or through a
 * second, weakly held one that a menu may set, and the blur handler relies on that to tell a
 * passing loss of focus from a real one.
 */
#include "tamsi/base/input/view/input_view.h"

#include "platform/element/div.h"
#include "platform/window/app.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/commands/listeners.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/layout/editor_scrollbar.h"
#include "tamsi/base/input/layout/text_element.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/base/input/view/view_frame.h"
#include "tamsi/base/theme.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

void on_focus(InputBaseState& state) {
    start_blink_cursor(state);
    state.emit(InputEvent{InputEvent::Focus});
}

// The order of the tests matters: extras are asked for only once the input is known to be a code
// editor.
bool shows_popover(const InputBaseState& state) {
    return state.interaction().hovered_diagnostic ||
           (state.is_code_editor() && extras_of(state).hover_popover);
}

// Works in two stages. Composition, drag and pending reveal end on every blur. The rest, with the
// Blur event, is skipped while a menu is open or a popover holds the selection focus, so listeners
// are not told that the user has left.
void on_blur(InputBaseState& state, Context& context) {
    // The input method forgets its composition. Left marked, that text would go unreported, and the next key
    // would replace it.
    state.unmark_text();
    end_drag(state);
    state.display().scroll.reveal_window_bounds.reset();
    // Done ahead of the early returns, so that no caret blinks in an inactive window even when a
    // menu is open.
    if (!context.is_window_active())
        state.interaction().blink_cursor.stop();
    // A click on an item of the menu takes the focus only for a moment.
    if (state.is_code_editor() && extras_of(state).menu_content.any_open())
        return;
    // The text of a popover takes the focus to be selected.
    if (context.is_window_active() && has_selection_focus(state, context) && shows_popover(state))
        return;
    state.dismiss_suggestions();
    state.kind().clear_hover_state(state);
    state.buffer().history().break_transaction_coalescing();
    clear_hovered_diagnostic(state);
    hide_touch_selection(state);
    state.interaction().blink_cursor.stop();
    state.emit(InputEvent{InputEvent::Blur});
    state.notify();
}

void on_keystroke(InputBaseState& state) {
    // The interceptor belongs to the application and not to this input, so keys meant for other
    // elements have to be filtered out here.
    if (state.is_focused())
        pause_blink_cursor(state);
}

void add_pointer_listeners(Div& root, const InputBaseState& state, Context& context) {
    root.on_any_mouse_down(context.listener(&state, on_mouse_down))
        .on_mouse_up(MouseButton::Right, context.listener(&state, release_for_context_menu))
        .on_mouse_move(context.listener(&state, on_mouse_move))
        .on_scroll_wheel(context.listener(&state, on_scroll_wheel));
    // A disabled input keeps the listeners above, since its press handler is what prevents the
    // focus, but it gets no text cursor.
    if (state.disabled())
        return;
    root.cursor(CursorStyle::IBeam);
    if (state.is_multi_line()) {
        root.cursor_with_alt(CursorStyle::Crosshair);
        root.on_modifiers_changed(context.listener(&state, on_modifiers_changed));
    }
}

}  // namespace

// The blinker is part of the state it notifies, so it gets only a weak reference. The
// subscriptions are handed to `state.keep`, which ties them to the state.
InputInteraction::InputInteraction(InputBaseState& state, Context& context)
    : blink_cursor(weak_from(&state)) {
    state.keep(app().intercept_keystrokes(context.listener(&state, on_keystroke)));
    state.keep(context.on_focus(state.focus_handle(), context.listener(&state, on_focus)));
    state.keep(context.on_blur(state.focus_handle(), context.listener(&state, on_blur)));
    state.keep(context.observe_bounds(context.listener(&state, end_drag)));
}

Element render_input(InputBaseState& state, Context& context) {
    auto& display = state.display();
    // Resolved on each render, so that the colours follow the current theme, and before the
    // pending refresh and the text element.
    display.resolved_editor_style = display.editor_style.resolved(Theme::global().tokens.colors);
    state.run_pending_refresh();

    const auto input = entity_from(&state);
    auto root = div()
                    .id("input-state")
                    .key_context(state.is_code_editor() ? "Input mode=editor" : "Input")
                    .track_focus(state.focus_handle())
                    .flex_1()
                    .overflow_x_hidden();
    add_command_listeners(root.interactivity(), state);
    root.on_action<ActivateToken>([input](Context& window) { activate_selected_token(input, window); });
    add_pointer_listeners(root, state, context);

    root.child(TextElement(input, make_view_frame(input)));
    if (state.is_multi_line()) {
        const Edges padding = display.settings.padding;
        // Rows are laid out beyond both ends of the view.
        root.h_full()
            .overflow_hidden()
            .pt(padding.top)
            .pr(padding.right)
            .pb(padding.bottom)
            .pl(padding.left)
            .child(EditorScrollbar(input));
    } else {
        root.min_h(relative(1)).flex().items_center();
    }
    describe_input(root, state, context);
    return root;
}

Element Editor::render(Context&) {
    // The renderer is moved into the settings, so an Editor renders once. Without one, this also
    // clears a renderer that an earlier Editor had set.
    input_.update([&](InputBaseState& state) {
        state.display().settings.line_number_renderer = std::move(line_numbers_);
    });
    return input_;
}

bool has_selection_focus(const InputBaseState& state, const Context& context) {
    // The handle is held weakly, so it may come back empty. The focus may be on something within
    // it, while for the input only its own handle counts.
    const FocusHandle other = state.interaction().selection_focus.upgrade();
    return state.focus_handle().is_focused(context) || (other && other.contains_focused(context));
}

void set_selection_focus(InputBaseState& state, const FocusHandle& handle) {
    state.interaction().selection_focus = handle;
    state.notify();
}

void start_blink_cursor(InputBaseState& state) {
    if (!state.interaction().drawn_elsewhere)
        state.interaction().blink_cursor.start();
}

void set_drawn_elsewhere(InputBaseState& state, bool elsewhere) {
    InputInteraction& interaction = state.interaction();
    // Without a change nothing happens, so repeated calls do not restart the blinking.
    if (std::exchange(interaction.drawn_elsewhere, elsewhere) == elsewhere)
        return;
    if (elsewhere) {
        interaction.blink_cursor.stop();
        return;
    }
    // The flag is already false here, so the blinker can be started directly.
    if (state.is_focused())
        interaction.blink_cursor.start();
    if (InputHighlighter* highlighter = state.layout_mode.highlighter())
        highlighter->shown_again(weak_from(&state), state.layout_mode.is_folding());
}

void pause_blink_cursor(InputBaseState& state) {
    // Needs no check of `drawn_elsewhere`: the blinker is stopped then, and a pause leaves it
    // stopped.
    state.interaction().blink_cursor.pause();
}

void interaction_follow_text(InputBaseState& state) {
    hide_touch_selection(state);
    clear_hovered_diagnostic(state);
}

}  // namespace quorbin::tamsi::base::input
