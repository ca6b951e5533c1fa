#include "tamsi/base/input/view/input_view.h"

#include "platform/element/div.h"
#include "platform/window/app.h"
#include "tamsi/base/input/commands/listeners.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/layout/text_element.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/theme.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

bool has_open_menu(const InputBaseState& state) {
    const auto* extras = state.kind().extras();
    return extras && extras->menu_content.any_open();
}

void on_focus(InputBaseState& state) {
    start_blink_cursor(state);
    state.emit(InputEvent{InputEvent::Focus});
}

void on_blur(InputBaseState& state) {
    state.display().scroll.reveal_window_size.reset();
    // A click on an item of the menu takes the focus only for a moment.
    if (has_open_menu(state))
        return;
    state.dismiss_suggestions();
    state.kind().clear_hover_state(state);
    state.buffer().history().break_transaction_coalescing();
    hide_touch_selection(state);
    state.interaction().blink_cursor.stop();
    state.emit(InputEvent{InputEvent::Blur});
    state.notify();
}

void on_keystroke(InputBaseState& state) {
    if (state.is_focused())
        pause_blink_cursor(state);
}

class ViewFrame final : public FrameExtras {
    FrameInteraction begin_frame(InputBaseState& state, Context&) override {
        return {.has_selection_focus = state.is_focused(),
                .caret_shown = state.interaction().blink_cursor.visible(),
                .follows_caret = has_open_menu(state)};
    }
};

}  // namespace

InputInteraction::InputInteraction(InputBaseState& state, Context& context)
    : blink_cursor(weak_from(&state)) {
    state.keep(app().intercept_keystrokes(context.listener(&state, on_keystroke)));
    state.keep(context.on_focus(state.focus_handle(), context.listener(&state, on_focus)));
    state.keep(context.on_blur(state.focus_handle(), context.listener(&state, on_blur)));
}

Element render_input(InputBaseState& state, Context&) {
    auto& display = state.display();
    display.resolved_editor_style = display.editor_style.resolved(Theme::global().tokens.colors);
    state.run_pending_refresh();

    auto root = div()
                    .id("input-state")
                    .key_context(state.is_code_editor() ? "Input mode=editor" : "Input")
                    .track_focus(state.focus_handle())
                    .flex_1()
                    .overflow_x_hidden();
    add_command_listeners(root.interactivity(), state);
    if (state.is_multi_line()) {
        const Edges padding = display.settings.padding;
        root.h_full().pt(padding.top).pr(padding.right).pb(padding.bottom).pl(padding.left);
    } else {
        root.min_h(relative(1)).flex().items_center();
    }
    root.child(TextElement(entity_from(&state), std::make_unique<ViewFrame>()));
    return root;
}

void start_blink_cursor(InputBaseState& state) {
    state.interaction().blink_cursor.start();
}

void pause_blink_cursor(InputBaseState& state) {
    state.interaction().blink_cursor.pause();
}

bool hide_touch_selection(InputBaseState& state) {
    const bool was_shown = std::exchange(state.interaction().touch_selection, std::nullopt).has_value();
    if (was_shown)
        state.notify();
    return was_shown;
}

void interaction_follow_text(InputBaseState& state) {
    hide_touch_selection(state);
}

}  // namespace quorbin::tamsi::base::input
