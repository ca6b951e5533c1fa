/*
 * Runs two workspace commands through to a closing notification: writing the project into a ZIP
 * archive, and emptying its build folder. Both check what they need up front, then hand the slow
 * work to a detached coroutine that holds the workspace weakly and the window by its handle. The
 * coroutine works on values it owns and goes back through `window.update` to report. Emptying the
 * folder also clears the PDF view, which would otherwise show a deleted file.
 */
#include "app/workspace/zip_export/export_commands.h"

#include "app/common/dialogs.h"
#include "app/pdf_view/pdf_view.h"
#include "app/workspace/alert.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "os/path.h"
#include "platform/window/app.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::zip_export {

using tamsi::push_notification;

void export_zip(Workspace& workspace, Flavour flavour, Context& window) {
    const auto& main = workspace.main_document.value();
    if (flavour == Flavour::Arxiv && !main)
        return push_notification(window, "Choose a main document first.");
    // An owned copy, since `main` refers into the workspace and the coroutine runs on after this
    // function has returned. It stays empty for `Flavour::Sources`, and `write` then leaves the
    // compiled bibliography out.
    std::optional<std::string> arxiv_main;
    if (flavour == Flavour::Arxiv)
        arxiv_main = main->str();
    const Path root = workspace.project->root();
    auto chosen = app().prompt_for_new_path(starting_folder(), suggested_name(root, flavour));
    // The user picks a place while the text goes to disk; the archive is made from what is saved.
    auto saving = workspace.save();
    spawn([chosen = std::move(chosen), saving = std::move(saving), root, arxiv_main,
           workspace = weak_from(&workspace), window = window.handle()]() mutable -> Task<> {
        const auto target = co_await std::move(chosen);
        // Both layers must hold a value before `**target` may be read below.
        if (!target || !*target)
            co_return;
        // Without this wait the archive could be made from the older text still on disk. A failed
        // save ends the export before `write` is called.
        if (!co_await alert::saved_before(std::move(saving), "nothing was exported", workspace))
            co_return;
        const Path& archive = **target;
        const auto summary = co_await write(root, folder_name(root), archive, arxiv_main);
        const std::string name = os::display(archive);
        const auto message = summary ? fmt::format("Exported {}: {}", name, *summary)
                                     : fmt::format("Couldn't export {}: {}", name, summary.error().message());
        window.update(workspace, [&](Workspace&, Context& window) { push_notification(window, message); });
    }).detach();
}

void ask_clear_cache(Workspace& workspace, Context& window) {
    const ConfirmPrompt prompt{
        .title = "Clear cached files?",
        .message =
            "Deletes the compiled PDF and the auxiliary files the compiler keeps. Your sources are not "
            "touched. The next compile starts from scratch.",
        .ok_label = "Clear",
    };
    // The check for a running compile is left to `clear_cache`, after the answer, because a
    // compile may start while the question is open.
    confirm(prompt, window,
            window.listener(&workspace, [](Workspace& self, Context& window) { clear_cache(self, window); }));
}

void clear_cache(Workspace& workspace, Context& window) {
    // The lock of the build folder keeps out other windows and programs; this one's own compile is known
    // here.
    if (compile::is_running(workspace))
        return push_notification(window, "Wait for the running compile to finish.");
    auto clearing = clear_build_folder(workspace.project->root());
    spawn([clearing = std::move(clearing), workspace = weak_from(&workspace),
           window = window.handle()]() mutable -> Task<> {
        const auto cleared = co_await std::move(clearing);
        window.update(workspace, [&](Workspace& self, Context& window) {
            // Three outcomes: an error, true for an emptied folder, and false when a compile that
            // `is_running` did not know of holds the folder and nothing was deleted.
            if (!cleared) {
                push_notification(
                    window, fmt::format("Couldn't clear the cached files: {}", cleared.error().chain()));
            } else if (*cleared) {
                self.pdf.update([](pdf_view::PdfView& view) { view.clear(); });
                push_notification(window, "Cached files cleared. The next compile starts from scratch.");
            } else {
                push_notification(
                    window,
                    "A compile is running, maybe an agent's. Clear the cached files when it is done.");
            }
        });
    }).detach();
}

}  // namespace quorbin::application::zip_export
