/*
 * Gives the visual editor a NumberingPrelude made on a worker from the body text before the open
 * file, and hands it over only if that file is still open.
 */
#include "app/workspace/compile/numbering_prelude.h"

#include "app/visual/editor/editor.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "latex/projection/declared.h"

namespace quorbin::application::compile {

void refresh_numbering_prelude(Workspace& workspace) {
    using latex::projection::NumberingPrelude;
    const disk_sync::Document* open = workspace.text_document();
    const auto& main = workspace.main_document.value();
    if (!open || !main || *main == open->path) {
        // Dropping the task first keeps an earlier reading from putting its prelude back after the
        // editor is cleared.
        workspace.compile->numbering_prelude = {};
        workspace.visual_editor.update(
            [](visual::editor::VisualEditor& editor) { editor.set_numbering_prelude(nullptr); });
        return;
    }
    auto reading = in_background([reader = document_reader(workspace), path = open->path](
                                     std::stop_token stop) -> std::shared_ptr<const NumberingPrelude> {
        const auto before = reader.body_before(path, stop);
        // No text before the file gives null, which clears the editor's prelude just as the early
        // return above does.
        return before ? NumberingPrelude::of(*before) : nullptr;
    });
    // Storing the task drops the one before it. Otherwise an older reading for the same file could
    // arrive last, and the path check would let it through.
    workspace.compile->numbering_prelude =
        spawn([reading = std::move(reading), workspace = weak_from(&workspace),
               path = open->path]() mutable -> Task<> {
            auto prelude = co_await std::move(reading);
            workspace.update([&](Workspace& self) {
                const disk_sync::Document* now = self.text_document();
                if (!now || now->path != path)
                    return;
                self.visual_editor.update([&](visual::editor::VisualEditor& editor) {
                    editor.set_numbering_prelude(std::move(prelude));
                });
            });
        });
}

}  // namespace quorbin::application::compile
