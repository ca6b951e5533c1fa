/*
 * Decides which chips answer the user and reports hovers and clicks to the owner's handlers. Hover
 * changes are made inside an update of the input that returns the events, and only afterwards are
 * the handlers called, so these may update the input themselves. `live_chip` gates both enters and
 * clicks, using the bounds from the last frame, while the `hovered` list pairs each enter with its
 * leave.
 */
#include "tamsi/base/input/view/tokens.h"

#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

using HoverEvents = std::vector<InlineTokenHoverEvent>;

/// The bounds of the chip of `span`, if the last frame drew it and it answers the user.
std::optional<Bounds> live_chip(const InputBaseState& state, const InlineTokenSpan& span) {
    const auto& bounds = state.interaction().tokens.bounds;
    const auto* present = token_starting_at(state, span.range.start);
    // The whole span is compared, since after an edit a different token may start at the same
    // offset.
    if (state.disabled() || !shows_chips(state) || !present || *present != span ||
        !bounds.contains(span.range.start))
        return std::nullopt;
    return bounds.at(span.range.start);
}

InlineTokenSpan span_of(const InlineTokenHoverEvent& event) {
    return {event.token, event.range};
}

HoverEvents enter(InputBaseState& state, const InlineTokenSpan& span) {
    auto& tokens = state.interaction().tokens;
    const auto bounds = live_chip(state, span);
    // A repeated enter for the same span is dropped, or it would be owed a second leave.
    if (!bounds || !tokens.presentation.on_hover || std::ranges::count(tokens.hovered, span, span_of) > 0)
        return {};
    // The UTF-16 range and bounds are worked out now because the leave must repeat them, and by
    // then the text may have changed.
    tokens.hovered.push_back({span.token, span.range, state.range_to_utf16(span.range), *bounds});
    return {tokens.hovered.back()};
}

// Takes the ended hovers out of the list and returns their leaves, oldest first. It doesn't ask
// whether the chip is live, so a deleted or disabled one still gets its leave.
HoverEvents leave_if(InputBaseState& state, FunctionRef<bool(const InlineTokenSpan&)> has_ended) {
    HoverEvents leaves;
    std::erase_if(state.interaction().tokens.hovered, [&](const InlineTokenHoverEvent& entered) {
        if (!has_ended(span_of(entered)))
            return false;
        leaves.emplace_back(entered).hovered = false;
        return true;
    });
    return leaves;
}

void report(const Entity<InputBaseState>& input, const HoverEvents& events, Context& context) {
    for (const auto& event : events)
        input->interaction().tokens.presentation.on_hover(event, context);
}

}  // namespace

bool shows_chips(const InputBaseState& state) {
    return !state.buffer().tokens().empty() && !state.settings.masked &&
           !state.settings.rules.mask_pattern.is_active() &&
           !state.interaction().tokens.presentation.plain_text;
}

const InlineTokenSpan* token_starting_at(const InputBaseState& state, size_t start) {
    const auto spans = state.buffer().tokens().spans_after(start);
    // The first span after `start` may begin elsewhere, hence the check.
    return !spans.empty() && spans.front().range.start == start ? &spans.front() : nullptr;
}

InlineTokenContext token_context(const InputBaseState& state, const InlineTokenSpan& span, float height,
                                 float max_width) {
    return {span.token,
            span.range,
            height,
            max_width,
            state.selections().active_range().overlaps(span.range),
            state.disabled(),
            state.read_only()};
}

void token_hover(const Entity<InputBaseState>& input, const InlineTokenSpan& span, bool hovered,
                 Context& context) {
    const auto is_this_chip = [&](const InlineTokenSpan& entered) { return entered == span; };
    report(input, hovered ? input.update(enter, span) : input.update(leave_if, is_this_chip), context);
}

// If a letter is typed before a hovered token at 10..15, the token is now at 11..16, so the old
// span is no longer live and its leave is reported with 10..15. A chip that merely scrolls within
// view keeps its span and stays hovered.
void reconcile_token_hover(const Entity<InputBaseState>& input, Context& context) {
    report(input,
           input.update(leave_if, [&](const InlineTokenSpan& span) { return !live_chip(*input, span); }),
           context);
}

void activate_token(const Entity<InputBaseState>& input, size_t start, std::optional<ClickEvent> click,
                    Context& context) {
    // A click while text is being composed would act on a text that is about to change.
    const auto* span = input->marked_range() ? nullptr : token_starting_at(*input, start);
    // Nothing is reported for a chip that is disabled or was out of view in the last frame,
    // whichever way it was activated.
    if (const auto bounds = span ? live_chip(*input, *span) : std::nullopt)
        input->interaction().tokens.presentation.on_click(
            {span->token, span->range, *bounds, click.value_or(ClickEvent::from_keyboard(*bounds))}, context);
}

void activate_selected_token(const Entity<InputBaseState>& input, Context& context) {
    const Range selected = input->selections().active_range();
    // The ranges must be equal: for a token at 5..9, a selection of 5..10 or a caret at 5
    // activates nothing.
    if (const auto* span = token_starting_at(*input, selected.start); span && span->range == selected)
        activate_token(input, selected.start, std::nullopt, context);
}

}  // namespace quorbin::tamsi::base::input
