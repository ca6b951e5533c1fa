/*
 * Connects the calls that an input makes on its kind to the language features of a code editor.
 * Most methods forward to free functions, which find their shared state again through `extras_of`.
 * Menus are the exception: their actions go to an installed handler first, and closing them is
 * decided here.
 */
#include "tamsi/base/input/features/editor_mode.h"

#include "platform/window/context.h"
#include "support/verify.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/features/code_actions.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/features/definitions.h"
#include "tamsi/base/input/features/hover.h"
#include "tamsi/base/input/features/refresh.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

// The cast relies on the check before it. It is needed because `extras()` gives const access only.
EditorExtras& extras_of(InputBaseState& state) {
    VERIFY(state.is_code_editor());
    return static_cast<EditorMode&>(state.kind()).extras_;
}

const EditorExtras& extras_of(const InputBaseState& state) {
    VERIFY(state.is_code_editor());
    return *state.kind().extras();
}

void EditorMode::on_text_typed(InputBaseState& state, std::string_view text) {
    handle_completion_trigger(state, text);
}

void EditorMode::adjust_annotations_batch(InputBaseState& state, std::span<const EditShift> edits) {
    extras_.lsp.inlay_hints.adjust_batch(edits);
    // Neither a hover nor a link can tell where its word went.
    input::clear_hover_state(state);
}

void EditorMode::refresh_language_features(InputBaseState& state) {
    // Without `input::` the name would find this very method, which would call itself without end.
    // The same holds for the other forwarders that share a name with their function.
    input::refresh_language_features(state);
}

void EditorMode::reset_language_features(InputBaseState& state) {
    input::reset_language_features(state);
}

bool EditorMode::handle_action_for_context_menu(InputBaseState& state, const AnyAction& action) {
    const auto& menus = extras_.menu_content;
    Context* context = state.window().get();
    if (!menus.any_open() || !extras_.menu_action_handler || !context)
        return false;
    // If both menus are open, completions get the action.
    const auto menu = menus.completions.open ? InputOverlayKind::Completion : InputOverlayKind::CodeAction;
    if (!extras_.menu_action_handler(menu, action, *context))
        return false;
    // Closes only after the handler took the action. Other actions that it takes leave the menu
    // open.
    if (Enter::is_primary(action) || action.is<Escape>())
        close_menus(state);
    return true;
}

void EditorMode::close_menus(InputBaseState& state) {
    // An answer that is still awaited could otherwise open a menu again.
    extras_.pending_menu_request.cancel();
    dismiss_completion_overlay(state);
    dismiss_code_action_overlay(state);
}

bool EditorMode::hide_context_menu(InputBaseState& state) {
    close_menus(state);
    // Needed besides the call below, which cancels only the request made at the caret. The result
    // tells of the popover alone, not of the menus.
    extras_.lsp.hover_task.cancel();
    return dismiss_hover_popover(state);
}

bool EditorMode::clear_inline_completion(InputBaseState& state) {
    return input::clear_inline_completion(state);
}

bool EditorMode::accept_inline_completion(InputBaseState& state) {
    return input::accept_inline_completion(state);
}

void EditorMode::on_mouse_move(InputBaseState& state, size_t offset, const MouseMoveEvent& event) {
    handle_mouse_move(state, offset, event);
}

void EditorMode::on_hover_definition(InputBaseState& state, size_t offset) {
    handle_hover_definition(state, offset);
}

bool EditorMode::on_click(InputBaseState& state, size_t offset, const MouseDownEvent& event) {
    return handle_click_hover_definition(state, offset, event);
}

void EditorMode::clear_hover_state(InputBaseState& state) {
    input::clear_hover_state(state);
}

}  // namespace quorbin::tamsi::base::input
