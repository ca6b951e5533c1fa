/*
 * Decides on each move of the pointer whether to ask for a popover, ask for a link or drop both,
 * and shows the popover that comes back. Requests of the pointer use `hover_task`, which links
 * share. A request at the caret has its own task, which a plain move of the pointer leaves
 * running. Both kinds of hover end in `apply_hover_result`, which replaces the single popover.
 */
#include "tamsi/base/input/features/hover.h"

#include "tamsi/base/input/features/definitions.h"
#include "tamsi/base/input/features/request.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// How long the pointer must rest before the first popover. From one popover to the next there is no wait.
constexpr Duration hover_delay = std::chrono::milliseconds(150);

// A popover for 10 to 15 covers an offset of 12, so only a place outside it is worth a request.
bool needs_hover_at(const EditorExtras& extras, size_t offset) {
    return extras.lsp.hover_provider &&
           !(extras.hover_popover && extras.hover_popover->range.contains(offset));
}

void apply_hover_result(InputBaseState& state, std::optional<lsp::Hover> hover, size_t offset) {
    auto& popover = extras_of(state).hover_popover;
    // Nothing shown and nothing found needs no redraw. With a popover up, an empty answer removes
    // it.
    if (!hover && !popover)
        return;
    popover.reset();
    if (hover)
        popover = {*hover, described_range(state.text(), hover->range, offset)};
    state.notify();
}

void handle_hover_popover(InputBaseState& state, size_t offset) {
    auto& extras = extras_of(state);
    // The old popover stays until the answer comes. The callback shares ownership of the provider,
    // so installing another during the wait does not affect this request.
    extras.lsp.hover_task = ask_after(
        extras.hover_popover ? Duration() : hover_delay, weak_from(&state),
        [provider = extras.lsp.hover_provider, offset](const Rope& text, Context& context) {
            return provider->hover(text, offset, context);
        },
        [offset](InputBaseState& now, std::optional<lsp::Hover> hover) {
            apply_hover_result(now, std::move(hover), offset);
        });
}

}  // namespace

void handle_mouse_move(InputBaseState& state, size_t offset, const MouseMoveEvent& event) {
    // Tested first, so that alt wins over the shortcut modifier when both are held.
    if (event.modifiers.alt)
        return clear_hover_state(state);
    if (event.modifiers.secondary())
        return handle_hover_definition(state, offset);

    clear_hover_definition(state);
    if (!event.dragging() && needs_hover_at(extras_of(state), offset))
        handle_hover_popover(state, offset);
    else
        extras_of(state).lsp.hover_task.cancel();  // It is about a place that the pointer has left.
}

void show_hover(InputBaseState& state) {
    auto& extras = extras_of(state);
    if (state.disabled() || state.marked_range() || !extras.lsp.hover_provider)
        return;
    // Takes the focus even if the popover already covers the caret and no request follows.
    state.focus();
    if (!needs_hover_at(extras, state.cursor()))
        return;
    state.window().update([&](Context& context) {
        extras.lsp.hover_action_task = apply_answer(
            weak_from(&state), extras.lsp.hover_provider->hover(state.text(), state.cursor(), context),
            [stamp = CaretStamp(state)](InputBaseState& now, std::optional<lsp::Hover> hover) {
                // A current stamp means that the caret has not moved, so `now.cursor()` is still
                // the offset that was asked about.
                if (stamp.is_current(now))
                    apply_hover_result(now, std::move(hover), now.cursor());
            });
    });
}

bool dismiss_hover_popover(InputBaseState& state) {
    auto& extras = extras_of(state);
    // Keeps a late answer for the caret from bringing the popover back.
    extras.lsp.hover_action_task.cancel();
    const bool was_shown = std::exchange(extras.hover_popover, std::nullopt).has_value();
    if (was_shown)
        state.notify();
    return was_shown;
}

void clear_hover_state(InputBaseState& state) {
    // `dismiss_hover_popover` does not cancel this one.
    extras_of(state).lsp.hover_task.cancel();
    clear_hover_definition(state);
    dismiss_hover_popover(state);
}

}  // namespace quorbin::tamsi::base::input
