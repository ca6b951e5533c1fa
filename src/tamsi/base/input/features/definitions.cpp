/*
 * Turns a provider's definitions into a link drawn under the pointer and into jumps to a target. A
 * hover request stores its answer in `hover_definition`, which the style, the hitbox and the click
 * handler then read. A jump from the caret does not use that link but asks anew in a task of its
 * own. Both ways end in `go_to_definition`. The link request sits in `hover_task`, the same slot
 * that the hover popover uses for the pointer.
 */
#include "tamsi/base/input/features/definitions.h"

#include "platform/window/app.h"
#include "support/log.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/request.h"
#include "tamsi/base/input/geometry.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

// Reads `extras()` rather than `extras_of`, whose check demands a code editor: other kinds of
// input simply have no link.
const HoverDefinition* shown_link(const InputBaseState& state) {
    const auto* extras = state.kind().extras();
    return extras && extras->hover_definition ? &*extras->hover_definition : nullptr;
}

bool is_on_link(const InputBaseState& state, size_t offset) {
    const auto* link = shown_link(state);
    return link && link->range.contains(offset);
}

void show_link(InputBaseState& state, LocationLinks links, size_t offset) {
    if (links.empty())
        return clear_hover_definition(state);
    // Must come before the links are moved away below. Only the first link sets the range, as it
    // is also the one that a click follows.
    const Range range = described_range(state.text(), links.front().origin_selection_range, offset);
    extras_of(state).hover_definition = {std::move(links), range};
    state.notify();
}

}  // namespace

void handle_hover_definition(InputBaseState& state, size_t offset) {
    auto& lsp = extras_of(state).lsp;
    // A link from 10 to 15 still answers for a pointer at 12, so moving within the word asks
    // nothing again.
    if (!lsp.definition_provider || is_on_link(state, offset))
        return;
    state.window().update([&](Context& context) {
        lsp.hover_task = apply_answer(
            weak_from(&state), lsp.definition_provider->definitions(state.text(), offset, context),
            [offset](InputBaseState& now, LocationLinks links) { show_link(now, std::move(links), offset); });
    });
}

// Notifies only if there was a link, as this runs on every plain move of the pointer.
void clear_hover_definition(InputBaseState& state) {
    if (std::exchange(extras_of(state).hover_definition, std::nullopt))
        state.notify();
}

std::optional<Highlight> hover_definition_style(const InputBaseState& state,
                                                const HighlightStyleResolver& resolver) {
    const auto* link = shown_link(state);
    // A theme without this style leaves the link undrawn, though a click still follows it.
    auto style = link ? resolver.style("link_text") : std::nullopt;
    if (!style)
        return std::nullopt;
    style->underline = UnderlineStyle{};
    return Highlight{link->range, *style};
}

std::optional<Hitbox> hover_definition_hitbox(const InputBaseState& state, Context& context) {
    const auto* link = shown_link(state);
    const auto bounds = link ? laid_out_bounds(state, link->range) : std::nullopt;
    return bounds ? std::optional(context.insert_hitbox(*bounds)) : std::nullopt;
}

bool handle_click_hover_definition(InputBaseState& state, size_t offset, const MouseDownEvent& event) {
    if (!event.modifiers.secondary() || event.modifiers.alt || !is_on_link(state, offset))
        return false;
    // A copy, since `show_document` may run during the jump and clear the link that a reference
    // would point into.
    const auto link = shown_link(state)->links.front();
    go_to_definition(state, link);
    return true;
}

void go_to_definition_at_cursor(InputBaseState& state) {
    auto& lsp = extras_of(state).lsp;
    if (!lsp.definition_provider)
        return;
    state.window().update([&](Context& context) {
        // The subscription moves into the callback of the answer and so lives as long as that
        // does. Losing focus meanwhile cancels the jump.
        auto until_blur =
            context.on_blur(state.focus_handle(), context.listener(&state, [](InputBaseState& now) {
                extras_of(now).lsp.definition_task.cancel();
            }));
        lsp.definition_task = apply_answer(
            weak_from(&state), lsp.definition_provider->definitions(state.text(), state.cursor(), context),
            [stamp = CaretStamp(state), until_blur = std::move(until_blur)](InputBaseState& now,
                                                                            const LocationLinks& links) {
                if (stamp.is_current(now) && !links.empty())
                    go_to_definition(now, links.front());
            });
    });
}

void go_to_definition(InputBaseState& state, const lsp::LocationLink& link) {
    const auto& uri = link.target_uri;
    const bool external = uri.starts_with("http:") || uri.starts_with("https:");
    // Copied so that a handler which assigns a new `show_document` does not destroy the function
    // that is running.
    const auto show_document = extras_of(state).lsp.show_document;
    Context* context = state.window().get();
    if (context && show_document &&
        show_document({.uri = uri, .external = external, .selection = link.target_selection_range}, *context))
        return;
    if (external)
        log::if_failed(app().desktop().open_url(uri));
    else
        set_selected_range_with_direction(state,
                                          positions_to_range(state.text(), link.target_selection_range));
}

}  // namespace quorbin::tamsi::base::input
