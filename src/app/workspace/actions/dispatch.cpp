/*
 * Binds workspace actions to the functions that carry them out. `with_workspace_actions` takes a
 * root element and returns it with one listener per action, each of which receives the workspace
 * when its action is dispatched. Formatting and commenting go through `edit_selection` with a rule
 * kind and a function that computes the edit; the rest call a handler directly.
 */
#include "app/workspace/actions/dispatch.h"

#include "app/workspace/actions/actions.h"
#include "app/workspace/actions/handlers.h"
#include "app/workspace/workspace.h"
#include "latex/editing/edit.h"
#include "latex/editing/format.h"
#include "latex/editing/line_commands.h"
#include "platform/window/context.h"

namespace quorbin::application {

namespace editing = latex::editing;

namespace {

// How the visual editor's rules treat a command on the selection.
constexpr Workspace::CommandKind line_comment = 5;
constexpr Workspace::CommandKind inline_format = 6;

Result<editing::Edit> comment(std::string_view text, Range selection) {
    return editing::toggle_comment(text, selection);
}

// The returned function holds a view of `command`, not its characters, so the name must outlive
// the listener. The string literals passed below do.
Workspace::EditFunction format_with(std::string_view command) {
    return [command](std::string_view text, Range selection) {
        return editing::toggle_format(text, selection, command);
    };
}

}  // namespace

Div with_workspace_actions(Div root, Workspace& workspace, Context& context) {
    using namespace handlers;
    auto on = [&](auto f) { return context.listener(&workspace, std::move(f)); };
    // Each listener owns its edit function and passes it on without moving it out, so the same
    // action can be dispatched again and again.
    auto edit = [&](Workspace::CommandKind kind, Workspace::EditFunction function) {
        return on([kind, function = std::move(function)](Workspace& self, Context& context) {
            self.edit_selection(kind, function, context);
        });
    };
    // The step is fixed when the listener is made: 1 for bigger, -1 for smaller, both through one
    // handler.
    auto font = [&](float step) {
        return on([step](Workspace& self, Context& context) { change_font_size(self, step, context); });
    };
    return std::move(root)
        .on_action<ShowWordCount>(on(&show_word_count))
        .on_action<SetAsMain>(on(&set_as_main))
        .on_action<GoToLine>(on(&go_to_line))
        .on_action<ToggleFold>(on(&toggle_fold))
        .on_action<FoldAll>(on(&fold_all))
        .on_action<UnfoldAll>(on(&unfold_all))
        .on_action<Bold>(edit(inline_format, format_with("textbf")))
        .on_action<Italic>(edit(inline_format, format_with("textit")))
        .on_action<ToggleComment>(edit(line_comment, comment))
        .on_action<FontBigger>(font(1))
        .on_action<FontSmaller>(font(-1))
        .on_action<FontReset>(on(&reset_font_size));
}

}  // namespace quorbin::application
