#include "app/workspace/open_file.h"

#include "app/common/announce.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application {

namespace text_file = core::text_file;
using tamsi::base::input::ChangeOptions;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

namespace open_file {

std::string_view language_for(std::string_view path) {
    if (core::files::is_tex(path))
        return "latex";
    if (core::files::is_bib(path))
        return "bibtex";
    return "text";
}

Result<Read> read(const Result<Path>& resolved, const std::optional<Path>& main_document) {
    const Path& path = TRY(resolved);
    std::string bytes = TRY(text_file::read_bytes(path));
    std::optional<text_file::Encoding> fallback;
    if (main_document) {
        if (const auto main = text_file::read_bytes(*main_document))
            fallback = text_file::inputenc(*main);
    }
    auto decoded = text_file::decode(bytes, fallback);
    if (!decoded)
        return fail("it is not a text file");
    return Read{
        .bytes = std::make_shared<const std::string>(std::move(bytes)),
        .text = std::move(decoded->text),
        .encoding = decoded->encoding,
    };
}

}  // namespace open_file

namespace {

/// What a load owns, so that the workspace may change or go while the file is read.
struct Load {
    WeakEntity<Workspace> workspace;
    WindowHandle window;
    SharedString path;
    Result<Path> resolved;
    std::optional<Path> main_document;
    std::optional<JumpTarget> place;
    jump::Landing landing = jump::Landing::LeastScroll;
    bool keep_focus = false;
    /// Where the file opens in the visual editor, the projection's settings, which the reading worker
    /// projects the text with: the first frame shows it whole, and the main thread makes none of it.
    std::optional<latex::projection::Projection> projection;
};

/// Whether the open file could be saved before something replaces it. Edits typed while the new file was
/// read are saved here too; otherwise the user is told, and the open file stays.
bool saved_before_replacing(Workspace& workspace, const SharedString& path, Context& window) {
    const Result<> saved = workspace.save_now();
    if (!saved) {
        tamsi::push_notification(
            window, fmt::format("Couldn't save, so {} wasn't opened: {}", path, saved.error().chain()));
    }
    return saved.has_value();
}

Task<Result<open_file::Read>> read_in_background(Load& load) {
    return in_background([resolved = load.resolved, main = load.main_document,
                          projection = std::exchange(load.projection, std::nullopt)]() mutable {
        auto read = open_file::read(resolved, main);
        if (read && projection)
            read->projection = visual::editor::project_opened(std::move(*projection), read->text);
        return read;
    });
}

/// Clears the marker unless a newer request has set its own.
void stop_opening(Workspace& workspace, const SharedString& path) {
    if (workspace.opening == path)
        workspace.opening.reset();
}

/// `reading` is the file's content if it was read already, or else empty.
Task<> load(Task<Result<>> save, Load load, Task<Result<open_file::Read>> reading) {
    const Result<> saved = co_await std::move(save);
    if (!saved) {
        load.workspace.update([&](Workspace& workspace) {
            if (Context* window = load.window.get()) {
                stop_opening(workspace, load.path);
                tamsi::push_notification(*window, fmt::format("Couldn't save, so {} wasn't opened: {}",
                                                              load.path, saved.error().chain()));
            }
        });
        co_return;
    }

    if (core::files::is_image(load.path)) {
        load.workspace.update([&](Workspace& workspace) {
            Context* window = load.window.get();
            if (!window || workspace.opening != load.path)
                return;
            if (!saved_before_replacing(workspace, load.path, *window))
                return stop_opening(workspace, load.path);
            workspace.close_without_saving(*window);
            workspace.set_doc(ImageDocument{load.path});
            workspace.notify();
        });
        co_return;
    }

    if (!reading)
        reading = read_in_background(load);
    auto read = co_await std::move(reading);
    load.workspace.update([&](Workspace& workspace) {
        Context* window = load.window.get();
        if (!window || workspace.opening != load.path)
            return;
        if (!read) {
            workspace.opening.reset();
            tamsi::push_notification(*window,
                                     fmt::format("Can't open {}: {}", load.path, read.error().chain()));
            return;
        }
        if (!saved_before_replacing(workspace, load.path, *window))
            return stop_opening(workspace, load.path);
        open_file::show(workspace, load.path, std::move(*read), load.place, load.landing, load.keep_focus,
                        *window);
    });
}

}  // namespace

void open_file::show(Workspace& workspace, SharedString path, Read read,
                     const std::optional<JumpTarget>& place, jump::Landing landing, bool keep_focus,
                     Context& window) {
    workspace.opening.reset();
    workspace.source.update([&](InputBaseState& source) {
        source.set_highlighter(std::string(language_for(path)));
        source.change_text(TextReplacement::whole(read.text), ChangeOptions::start_over());
    });
    const bool latex = core::files::is_tex(path);
    workspace.set_doc(disk_sync::Document{
        .disk = core::Disk(std::move(read.bytes)),
        .path = std::move(path),
        .latex = latex,
        .encoding = read.encoding,
    });
    // What another file's reading finds is of no use now.
    workspace.text_reading.cancel();
    workspace.read_open_text();
    if (place)
        workspace.reveal(*place, landing);
    const bool visual = workspace.visual && latex;
    workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
        editor.file_opened(visual,
                           place ? visual::editor::SyncReason::Targeted : visual::editor::SyncReason::Fresh,
                           std::move(read.projection));
    });
    workspace.sync_visual();
    // A prompt that opened while the file was read, such as Go to Line pressed right after a jump, keeps the
    // keys that are typed into it; it gives them back to the editor as it closes.
    if (!keep_focus && !tamsi::has_open_dialog(window))
        workspace.source.update(&InputBaseState::focus);
    announce(fmt::format("showing {}", workspace.text_document()->path));
    workspace.notify();
}

void Workspace::open_at(SharedString path, std::optional<JumpTarget> place, bool keep_focus, Context& window,
                        jump::Landing landing) {
    set_main_view(MainView::Editor, window);
    // Beside the PDF alone the editor is hidden, and could not use the keys.
    keep_focus = keep_focus || view_.layout == ViewLayout::Pdf;
    if (const disk_sync::Document* open = text_document(); open && open->path == path) {
        // A load of another file that is still under way would otherwise replace this one.
        opening.reset();
        if (place)
            reveal(*place, landing);
        if (!keep_focus)
            source.update(&InputBaseState::focus);
        announce(fmt::format("showing {}", path));
        return;
    }
    Task<Result<>> saving = save();
    opening = path;
    std::optional<Path> main;
    if (const auto& main_path = main_document.value(); main_path && *main_path != path) {
        if (auto resolved = project->resolve(*main_path))
            main = std::move(*resolved);
    }
    Load request{
        .workspace = weak_from(this),
        .window = window.handle(),
        .path = path,
        .resolved = project->resolve(path),
        .main_document = std::move(main),
        .place = std::move(place),
        .landing = landing,
        .keep_focus = keep_focus,
    };
    if (visual && core::files::is_tex(path))
        request.projection = visual_editor->opening_copy();
    // The load starts when the main thread next turns to its tasks, and would then hand the read to a worker
    // and wait for another such turn, which at start-up comes after the window's first frames. With nothing
    // to save first, the file is read now, and its text is there for the first frame.
    Task<Result<open_file::Read>> reading;
    if (saving.is_ready() && !core::files::is_image(path))
        reading = read_in_background(request);
    load(std::move(saving), std::move(request), std::move(reading)).detach();
}

void Workspace::close_without_saving(Context& window) {
    set_doc(std::monostate{});
    sync_visual();
    opening.reset();
    disk_sync->cancel_autosave();
    outline.reset();
    text_task = {};
    text_reading.cancel();
    source.update([&](InputBaseState& source) {
        source.change_text(TextReplacement::whole(""), ChangeOptions::start_over());
    });
    // The editor is not drawn without a file; keys such as Ctrl+W must still find the project.
    if (source->focus_handle().contains_focused(window))
        window.focus(focus);
}

void Workspace::save_and_close(Context& window) {
    if (const Result<> saved = save_now(); !saved) {
        return tamsi::push_notification(
            window, fmt::format("Couldn't save the open file, so it stays open: {}", saved.error().chain()));
    }
    close_without_saving(window);
    notify();
}

void Workspace::set_doc(OpenDocument replacement) {
    const disk_sync::Document* text = application::text_document(replacement);
    *cells.open_path = text ? text->path.str() : std::string();
    document_ = std::move(replacement);
    // A switch asked for the file shown before is not made for this one.
    switch_waiting = false;
    emit(Opened{});
}

}  // namespace quorbin::application
