#include "app/workspace/disk_host.h"

#include "app/visual/editor/editor.h"
#include "app/workspace/compile/image_dirs.h"
#include "app/workspace/compile/numbering_prelude.h"
#include "app/workspace/compile/numbers.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/history/history.h"
#include "app/workspace/language/workspace_language.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/review/review.h"
#include "app/workspace/search/search.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/files.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <array>
#include <string_view>
#include <vector>

namespace quorbin::application {

using namespace tamsi::base::input;

disk_sync::DiskSync& DiskHost::disk_sync() {
    return *workspace_.disk_sync;
}

disk_sync::Reach DiskHost::reach() {
    return [workspace = weak_from(&workspace_)](FunctionRef<void(disk_sync::Host&)> act) {
        return workspace.update([&](Workspace& workspace) {
            DiskHost host(workspace);
            act(host);
        });
    };
}

WindowHandle DiskHost::window() {
    return workspace_.window();
}

Document* DiskHost::document() {
    return workspace_.text_document();
}

std::string DiskHost::text() {
    return workspace_.source->value();
}

void DiskHost::redraw() {
    workspace_.notify();
}

void DiskHost::alert(std::string message) {
    workspace_.alert(std::move(message));
}

void DiskHost::notify_user(std::string message) {
    if (Context* window = workspace_.window().get())
        tamsi::push_notification(*window, std::move(message));
}

namespace {

/// The one notice of why the open file can't be read.
struct UnreadableFile {};

}  // namespace

void DiskHost::notify_unreadable(std::string message) {
    if (Context* window = workspace_.window().get())
        tamsi::push_notification(*window, tamsi::Notification(std::move(message)).id<UnreadableFile>());
}

void DiskHost::file_readable() {
    if (Context* window = workspace_.window().get())
        tamsi::remove_notification<UnreadableFile>(*window);
}

void DiskHost::wrote(std::string_view path, const disk_sync::Bytes& bytes) {
    workspace_.wrote(path, bytes);
    if (const auto& main = workspace_.main_document.value(); main && *main == path)
        math_preview::reset_main_preamble(workspace_);
    math_preview::preamble_files_changed(workspace_, std::array{path});
    if (const Document* open = workspace_.text_document(); open && open->path == path) {
        review::comments_saved_text(workspace_);
        compile::open_file_saved(workspace_);
    }
    // Local history keeps no file that the editor could not open again.
    if (bytes->size() <= core::text_file::size_limit)
        history::wrote(workspace_, path, bytes);
    versions::refresh_git(workspace_);
    sidebar::show_written_file(workspace_, path);
}

void DiskHost::edited() {
    workspace_.edited();
}

void DiskHost::replace_text(std::string text) {
    workspace_.source.update([&](InputBaseState& editor) {
        const auto caret = offset_to_position(editor.text(), editor.cursor());
        editor.change_text(TextReplacement::whole(text), ChangeOptions::program());
        set_selected_range_with_direction(editor, Range::at(position_to_offset(editor.text(), caret)));
    });
}

void DiskHost::show_disk_text(std::string text) {
    workspace_.source.update([&](InputBaseState& editor) {
        const auto caret = offset_to_position(editor.text(), editor.cursor());
        editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        set_selected_range_with_direction(editor, Range::at(position_to_offset(editor.text(), caret)));
    });
    review::comments_follow_reload(workspace_);
    workspace_.read_open_text();
    if (workspace_.latex_open()) {
        const auto& main = workspace_.main_document.value();
        const bool main_open = main && *main == workspace_.text_document()->path;
        math_preview::refresh_preamble(workspace_, main_open ? text : std::string());
        math_preview::schedule_math(workspace_);
    }
    // Setting the text is no edit, which would have asked for these itself.
    language::schedule_spelling(workspace_);
}

void DiskHost::watch_began() {
    sidebar::reload_tree(workspace_);
}

void DiskHost::shown_file_changed(const disk_sync::Paths& paths) {
    const auto* image = std::get_if<ImageDocument>(&workspace_.document);
    if (!image || !paths.contains(image->path.view()))
        return;
    const auto file = workspace_.project->resolve(image->path);
    if (Context* window = workspace_.window().get(); window && (!file || !os::is_file(*file))) {
        workspace_.close_file(*window);
        workspace_.notify();
    }
}

void DiskHost::reload_comments() {
    review::reload_comments(workspace_);
}

void DiskHost::refresh_git() {
    versions::refresh_git(workspace_);
}

void DiskHost::files_changed(const disk_sync::Paths& paths) {
    sidebar::reload_changed_folders(workspace_, paths);
    if (workspace_.side_panel == SidePanel::Search)
        search::run_search(workspace_);
    versions::refresh_git(workspace_);
    history::record_outside_change(workspace_, paths);
    history::refresh_diff(workspace_);
    // The main document's `\graphicspath`, the subfiles around the open file, or the chapters before it,
    // may have changed.
    if (std::ranges::any_of(paths, [](std::string_view path) { return core::files::is_tex(path); })) {
        compile::refresh_image_dirs(workspace_);
        compile::refresh_numbering_prelude(workspace_);
    }
    // A figure named before its file was there, or drawn from an older file, is looked up again.
    if (std::ranges::any_of(paths, [](std::string_view path) {
            return core::files::is_graphic(path) || core::files::is_image(path);
        }))
        workspace_.visual_editor->assets.update([](visual::Assets& assets) { assets.images_changed(); });
    // Pictures are typeset with the main document's preamble and the files that it reads, which the open file
    // need not be.
    math_preview::preamble_files_changed(workspace_,
                                         std::vector<std::string_view>(paths.begin(), paths.end()));
    const auto& main = workspace_.main_document.value();
    if (main && paths.contains(main->view())) {
        math_preview::reset_main_preamble(workspace_);
        if (const Document* open = workspace_.text_document(); open && open->latex && open->path != *main)
            math_preview::refresh_preamble(workspace_, "");
    }
}

void DiskHost::stop_auto_compile() {
    workspace_.compile->auto_task.cancel();
}

void DiskHost::maybe_reload_pdf(bool pdf_changed) {
    // A compile loads its own PDF when it ends.
    if (pdf_changed && !workspace_.compile->is_running())
        compile::maybe_reload_pdf(workspace_);
}

void DiskHost::numbers_follow_disk(const disk_sync::Paths& paths) {
    compile::numbers_follow_disk(workspace_, std::vector<std::string>(paths.begin(), paths.end()));
}

}  // namespace quorbin::application
