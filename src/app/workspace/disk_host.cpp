#include "app/workspace/disk_host.h"

#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/disk_events.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/header/header.h"
#include "app/workspace/review/review.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "os/files.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <algorithm>
#include <string_view>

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

disk_sync::Document* DiskHost::document() {
    return workspace_.text_document();
}

std::string DiskHost::text() {
    return workspace_.source->value();
}

Rope DiskHost::text_snapshot() {
    return workspace_.source->text();
}

std::uint64_t DiskHost::text_generation() {
    return workspace_.source->text_generation();
}

void DiskHost::redraw() {
    // What the disk sync changes of the open file, its edited mark, its encoding and a failed save, the
    // header shows alone: a save after each pause in typing draws the header again, not the whole workspace.
    // It reads them once the update that changes them has ended.
    workspace_.defer([](Workspace& workspace) {
        workspace.chrome.header.update(
            [&](header::Header& header) { header.show(header::HeaderState::of(workspace)); });
    });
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
    const disk_sync::Document* open = workspace_.text_document();
    const bool open_file = open && open->path == path;
    // The comments' places are kept with the text they were written in, before a close or another file that
    // follows the save in this same update drops them.
    if (open_file)
        review::comments_saved_text(workspace_);
    workspace_.emit(Written{SharedString(path), bytes, open_file});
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
    workspace_.read_open_text();
    // Setting the text is no edit, whose follow-ups hear of it as a reload instead.
    workspace_.emit(Reloaded{});
}

void DiskHost::watch_began() {
    workspace_.emit(WatchBegan{});
}

void DiskHost::shown_file_changed(const disk_sync::Paths& paths) {
    const auto* image = std::get_if<ImageDocument>(&workspace_.document());
    if (!image || !paths.contains(image->path.view()))
        return;
    const auto file = workspace_.project->resolve(image->path);
    if (Context* window = workspace_.window().get(); window && (!file || !os::is_file(*file))) {
        workspace_.close_without_saving(*window);
        workspace_.notify();
    }
}

void DiskHost::comments_changed() {
    workspace_.emit(CommentsChangedOnDisk{});
}

void DiskHost::repository_changed() {
    workspace_.emit(RepositoryChanged{});
}

void DiskHost::files_changed(const disk_sync::Paths& paths) {
    workspace_.emit(ChangedOnDisk{paths});
    // A figure named before its file was there, or drawn from an older file, is looked up again.
    if (std::ranges::any_of(paths, [](std::string_view path) {
            return core::files::is_graphic(path) || core::files::is_image(path);
        }))
        workspace_.visual_editor->assets.update([](visual::Assets& assets) { assets.images_changed(); });
}

void DiskHost::asking_which_version() {
    workspace_.emit(AskingWhichVersion{});
}

void DiskHost::pdf_changed() {
    workspace_.emit(PdfChangedOnDisk{});
}

}  // namespace quorbin::application
