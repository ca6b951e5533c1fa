/*
 * Decides when an input's context menu opens and what its handler is told. A right press records
 * where it landed and may move the caret; the release takes that record and requests the menu,
 * while the keyboard path makes up a click at the caret and requests it directly. The request
 * stores offset and target in the state at once, but defers the handler. Once that has run, the
 * focus is looked at again, so that the selection stays drawn while the menu has it.
 */
#include "tamsi/base/input/view/context_menu.h"

#include "platform/window/context.h"
#include "tamsi/base/global_state.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/interaction.h"

#include <cstdint>

namespace quorbin::tamsi::base::input {

namespace {

// Empty until the input has been laid out. A text target takes its line from `offset`, so it has
// one even where no row lies at that height; a gutter target takes it from the row and may have
// none.
ContextMenuTarget target_at(const InputBaseState& state, Point position, size_t offset) {
    const auto& display = state.display();
    if (!display.last_layout || !display.last_bounds)
        return {};
    const auto row = display.last_layout->row_at(position.y - display.last_bounds->origin.y);
    const bool in_spacer = row && row->in_spacer;
    if (display.gutter_bounds && display.gutter_bounds->contains(position)) {
        return {ContextMenuTarget::Gutter, row ? std::optional(row->line->line) : std::nullopt,
                display.last_layout->gutter.column_at(position.x - display.input_bounds.origin.x), in_spacer};
    }
    if (display.input_bounds.dilate(display.settings.padding).contains(position))
        return {.area = ContextMenuTarget::Text,
                .line = state.text().offset_to_row(offset),
                .in_spacer = in_spacer};
    return {};
}

void move_unless_selected(InputBaseState& state, size_t offset) {
    if (!state.selections().active_range().contains(offset))
        move_to_with_affinity(state, offset);
}

/// Keeps the selection drawn for as long as a menu that took the focus has it.
void follow_menu_focus(InputBaseState& state, const FocusHandle& focused_before, const Context& context) {
    const FocusHandle focused = context.focused();
    // Three cases: the focus went to something other than the input, which is then remembered; the
    // input has the focus, or what was remembered has lost it, so the memory is cleared; or the
    // focus is still inside what was remembered before, and nothing changes.
    if (focused != focused_before && !state.is_focused())
        set_selection_focus(state, focused);
    else if (state.is_focused() || !has_selection_focus(state, context))
        set_selection_focus(state, {});
}

/// Whether opening the menu puts the caret where it was asked for. A menu asked for from the keyboard acts on
/// the selection as it is.
enum class CaretOnOpen : std::uint8_t { MovesToClick, Stays };

bool request_context_menu(InputBaseState& state, const RightClick& click, CaretOnOpen caret,
                          Context& context) {
    if (state.disabled() || GlobalState::is_in_deferred_context())
        return false;
    auto& menu = state.interaction().context_menu;
    // Stored before the handler is looked at, so offset and target are up to date even when false
    // is returned for want of one.
    state.context_offset = click.offset;
    menu.target = click.target;
    if (caret == CaretOnOpen::MovesToClick)
        move_unless_selected(state, click.offset);
    state.kind().on_hover_definition(state, click.offset);
    if (!menu.handler)
        return false;

    // Handler and capabilities are copied now and the input is held weakly, because the input may
    // have changed or be gone by the time this runs.
    context.defer([input = weak_from(&state), handler = menu.handler,
                   capabilities = context_menu_capabilities(state),
                   position = click.position](Context& window) {
        if (!input)
            return;
        const FocusHandle focused_before = window.focused();
        handler(capabilities, position, window);
        input.update(follow_menu_focus, focused_before, window);
    });
    return true;
}

}  // namespace

InputContextMenuCapabilities context_menu_capabilities(const InputBaseState& state) {
    const auto* extras = state.kind().extras();
    return {
        .disabled = state.disabled(),
        .readonly = state.read_only(),
        .code_editor = state.is_code_editor(),
        .has_selection = !state.selections().active().empty(),
        .masked = state.settings.masked,
        .has_definitions = extras && extras->lsp.definition_provider,
        .has_code_actions = extras && !extras->lsp.code_action_providers.empty(),
    };
}

void press_for_context_menu(InputBaseState& state, Point position, size_t offset) {
    auto& menu = state.interaction().context_menu;
    if (!menu.enabled)
        return;
    // The target is taken before the caret moves, so it describes the layout that was pressed on.
    menu.pending = RightClick{position, offset, target_at(state, position, offset)};
    move_unless_selected(state, offset);
}

void release_for_context_menu(InputBaseState& state, Context& context) {
    // Taking the record out lets one press open at most one menu, and a release without a recorded
    // press does nothing.
    if (const auto click = std::exchange(state.interaction().context_menu.pending, std::nullopt))
        request_context_menu(state, *click, CaretOnOpen::MovesToClick, context);
}

bool open_context_menu_at_caret(InputBaseState& state, Context& context) {
    const auto& menu = state.interaction().context_menu;
    if (!menu.enabled || !menu.handler || !state.is_focused())
        return false;
    const auto& display = state.display();
    const size_t caret = state.cursor();
    // Just under the caret, as if the click had been there, but never outside the input.
    const auto caret_bounds = range_bounds(state, {caret, caret});
    // One unit above the bottom edge keeps the point in the caret's own row: a caret from y = 40
    // to 60 gives 59. Without bounds for the caret, the input's origin is used.
    const Point position = display.input_bounds.clamp(caret_bounds ? caret_bounds->bottom_left() - Point{0, 1}
                                                                   : display.input_bounds.origin);
    return request_context_menu(state, {position, caret, target_at(state, position, caret)},
                                CaretOnOpen::Stays, context);
}

}  // namespace quorbin::tamsi::base::input
