#include "app/common/dialogs.h"
#include "app/workspace/actions/handlers.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/workspace.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::handlers {

namespace input = tamsi::base::input;
using input::InputBaseState;

namespace {

/// Folding is the source editor's: it does nothing while the visual editor shows the file.
bool folds(const Workspace& workspace) {
    return workspace.latex_open() && workspace.source_shown();
}

}  // namespace

void toggle_fold(Workspace& workspace, Context&) {
    if (!folds(workspace))
        return;
    workspace.source.update([](InputBaseState& source) {
        input::toggle_fold_at(source, source.text().offset_to_row(source.cursor()));
    });
}

void fold_all(Workspace& workspace, Context&) {
    if (folds(workspace))
        workspace.source.update(&input::fold_all);
}

void unfold_all(Workspace& workspace, Context&) {
    if (folds(workspace))
        workspace.source.update(&input::unfold_all);
}

void go_to_line(Workspace& workspace, Context& context) {
    if (!workspace.text_document())
        return;
    const TextPrompt prompt{.title = "Go to line", .placeholder = "Line number", .ok_label = "Go"};
    prompt_text(prompt, context, [source = workspace.source.weak()](std::string typed, Context&) {
        const auto line = parse_integer<std::size_t>(trim(typed));
        if (!line || *line == 0)
            return false;
        source.update([&](InputBaseState& editor) {
            const std::size_t last = editor.text().offset_to_row(editor.text().size());
            input::set_cursor_position(editor, {static_cast<std::uint32_t>(std::min(*line - 1, last)), 0});
            editor.focus();
        });
        return true;
    });
}

void go_to_pdf(Workspace& workspace, Context& context) {
    if (const Result<> shown = compile::show_cursor_in_pdf(workspace); !shown)
        tamsi::push_notification(context, shown.error().message());
}

}  // namespace quorbin::application::handlers
