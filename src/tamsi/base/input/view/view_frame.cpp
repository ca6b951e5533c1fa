/*
 * Ties one input's state to the frames of its text element. `begin_frame` reads the caret,
 * selection and drag state and moves the rubber band on, while the token calls go straight to one
 * `TokenChips`. The mouse listeners hold copies of the entity and, where position matters, of the
 * hitbox, and hand events to free functions through `input.update`. A long press is tested against
 * the hitbox only when it starts; after that, ownership of the gesture decides.
 */
#include "tamsi/base/input/view/view_frame.h"

#include "platform/window/context.h"
#include "tamsi/base/global_state.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/base/input/view/token_chips.h"

namespace quorbin::tamsi::base::input {

namespace {

/// Whether handles or a popover are placed from the layout of the frame before.
bool has_attachments(const InputBaseState& state) {
    // Null for a kind of input without extras, in which case touch alone decides.
    const auto* extras = state.kind().extras();
    return state.interaction().touch ||
           (extras && (extras->menu_content.any_open() || extras->hover_popover));
}

void follow_long_press(InputBaseState& state, const Hitbox& hitbox, const LongPressEvent& event,
                       Context& context) {
    const bool is_for_us =
        event.phase == TouchPhase::Started
            ? !context.default_prevented() && hitbox.is_hovered_at(event.start_position, context)
            : context.gesture_owner() == state.entity_id();
    // A refusal leaves the event free to reach other elements. The claim below is what the later
    // phases are tested against, so a finger that slides off the text keeps the gesture it began.
    if (!is_for_us || !on_long_press(state, event))
        return;
    context.claim_gesture(state.entity_id());
    context.stop_propagation();
}

class ViewFrame final : public FrameExtras {
public:
    explicit ViewFrame(Entity<InputBaseState> input) : input_(input), chips_(std::move(input)) {}

    // More than a query: `step_overscroll` advances the band and may ask for another frame.
    FrameInteraction begin_frame(InputBaseState& state, Context& context) override {
        const auto& interaction = state.interaction();
        return {
            .has_selection_focus = has_selection_focus(state, context),
            .caret_shown = interaction.blink_cursor.is_started(),
            .caret_blink = interaction.blink_cursor.clock(),
            .auto_scrolling = interaction.drag.auto_scroll.is_active(),
            .follows_caret = has_attachments(state),
            .overscroll = step_overscroll(state, context),
        };
    }

    void reset_overscroll(InputBaseState& state) override { state.interaction().wheel.overscroll.reset(); }

    std::optional<float> measure_tokens(Range visible, float max_width, Context& context) override {
        return chips_.measure(visible, max_width, context);
    }
    void prepaint_tokens(Context& context) override { chips_.prepaint(context); }
    void paint_tokens(Context& context) override { chips_.paint(context); }

    void add_mouse_listeners(const Hitbox& hitbox, Context& context) override {
        context.on_mouse_event<ScrollWheelEvent>(
            [input = input_, hitbox](const ScrollWheelEvent& event, DispatchPhase phase, Context& window) {
                input.update(contend_for_scroll, hitbox, event, phase, window);
            });

        // In the capture phase, so that no element can keep the end of a drag from us.
        context.on_mouse_event<MouseMoveEvent>(
            [input = input_](const MouseMoveEvent& event, DispatchPhase phase) {
                if (phase == DispatchPhase::Capture)
                    input.update(on_drag_move, event);
            });
        // Neither of these two looks at the hitbox, so `end_drag` also runs for releases elsewhere
        // in the window and when this input has no drag.
        context.on_mouse_event<MouseUpEvent>([input = input_] { input.update(end_drag); });
        context.on_mouse_event<MouseExitEvent>([input = input_] { input.update(end_drag); });

        context.on_mouse_event<TouchDragEvent>([](const TouchDragEvent& event, DispatchPhase) {
            if (event.phase == TouchPhase::Started)
                GlobalState::note_touch();
        });
        context.on_mouse_event<LongPressEvent>(
            [input = input_, hitbox](const LongPressEvent& event, DispatchPhase phase, Context& window) {
                // By the bubble phase other handlers may have prevented the default, which the
                // start of a press checks.
                if (phase == DispatchPhase::Bubble)
                    input.update(follow_long_press, hitbox, event, window);
            });
    }

private:
    // Declared before `chips_` because members are initialised in this order: the constructor
    // copies the entity here, then moves it into the chips.
    Entity<InputBaseState> input_;
    TokenChips chips_;
};

}  // namespace

std::unique_ptr<FrameExtras> make_view_frame(Entity<InputBaseState> input) {
    return std::make_unique<ViewFrame>(std::move(input));
}

}  // namespace quorbin::tamsi::base::input
