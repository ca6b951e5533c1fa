#include "app/workspace/compile/pdf_sync.h"

#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/numbers.h"
#include "app/workspace/workspace.h"
#include "core/compiler/compile.h"
#include "core/compiler/output_folder.h"
#include "core/files.h"
#include "core/project/project.h"
#include "latex/document/tex_lines.h"
#include "os/files.h"
#include "support/overloaded.h"
#include "support/rope.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::compile {

using pdf_view::PdfView;

Result<> show_cursor_in_pdf(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open)
        return {};
    const Path source = workspace.project->root() / open->path.view();
    const auto& editor = *workspace.source;
    const std::uint32_t line = latex::tex_line_of(editor.text(), editor.cursor());
    return workspace.pdf.update([&](PdfView& view) { return view.show_source_line(source, line); });
}

void go_to_code(Workspace& workspace, Context& window) {
    auto done = workspace.pdf.update(&PdfView::go_to_code);
    if (!done)
        tamsi::push_notification(window, done.error().message());
}

void pdf_event(Workspace& workspace, const pdf_view::PdfEvent& event, Context& window) {
    match(
        event,
        [&](const pdf_view::LoadFailed& failed) {
            workspace.compile->pdf_failed(SharedString(failed.text));
            workspace.notify();
        },
        [&](const pdf_view::Shown&) {
            if (workspace.compile->pdf_shown())
                workspace.notify();
        },
        // The window that shows the PDF shows its notices.
        [](const pdf_view::Notice&) {},
        [&](const pdf_view::OpenSource& place) {
            // SyncTeX names the files as TeX found them, also those of the distribution and those that the
            // compile wrote into the build folder, such as the bibliography's: none of them is the project's
            // to edit.
            auto canonical = os::canonical(place.path);
            if (!canonical || !os::strip_prefix(*canonical, workspace.project->root()))
                return;
            std::string relative = workspace.project->relative(*canonical);
            if (!core::files::is_project_path(relative))
                return;
            workspace.open_at(SharedString(std::move(relative)), jump::TexLine{place.line}, false, window,
                              jump::Landing::NearTop);
        });
}

std::optional<Path> main_pdf(const Workspace& workspace) {
    const auto& main = *workspace.main_document;
    if (!main)
        return std::nullopt;
    // The compile writes all it makes into the build folder itself, whatever folder the document lies in.
    return workspace.project->root() / core::build_folder /
           Path(main->view()).filename().replace_extension("pdf");
}

void show_existing_pdf(Workspace& workspace) {
    auto pdf = main_pdf(workspace);
    // A compile that was killed may have left only the beginning of its PDF, and the good one aside.
    if (pdf)
        core::recover_interrupted_compile(*pdf);
    if (pdf && !os::is_file(*pdf))
        pdf.reset();
    load_numbers(workspace, pdf, nullptr);
    if (pdf)
        workspace.pdf.update([&](PdfView& view) { view.load(*pdf); });
}

void maybe_reload_pdf(Workspace& workspace) {
    // A compile writes the PDF in pieces, and loads it itself once it is done.
    auto pdf = main_pdf(workspace);
    if (!pdf || workspace.compile->running)
        return;
    auto metadata = os::metadata(*pdf);
    if (!metadata || !metadata->is_file())
        return;
    const auto* shown = workspace.pdf->document();
    if (shown && shown->path == *pdf && shown->modified == metadata->modified)
        return;
    // The compile that just ended is loading what it wrote, which the watcher reports after it.
    if (workspace.pdf->is_loading(*pdf, metadata->modified))
        return;
    // So does a program that compiles the project outside, with a change for each part it writes: the PDF
    // is read once its trailer is there, rather than shown as damaged every time a part lands.
    if (!core::is_complete_pdf(*pdf))
        return;
    workspace.pdf.update([&](PdfView& view) { view.load(*pdf); });
}

}  // namespace quorbin::application::compile
