/*
 * Builds the workspace of an opened project and connects its features to each other. The
 * constructor takes over the project, reads its settings and the user's preferences, lets each
 * feature join, wires up the visual editor, starts the disk watch and only then opens the first
 * file. Both editors work on the one `source` entity, so a change of its text reaches `edited`
 * through a single subscription. Callbacks that may run later reach the workspace through
 * listeners or a weak handle, and slow work goes to detached tasks.
 */
#include "app/workspace/workspace.h"

#include "app/pdf_view/pdf_view.h"
#include "app/shell/engine_menu.h"
#include "app/shell/menus.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/visual/tips/tips.h"
#include "app/visual/toolbar/toolbar.h"
#include "app/workspace/attach/attach.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/environments/environments.h"
#include "app/workspace/figure_dialog/figure_dialog.h"
#include "app/workspace/fold/fold.h"
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "app/workspace/install/install.h"
#include "app/workspace/language/open_scan.h"
#include "app/workspace/language/workspace_language.h"
#include "app/workspace/layout/workspace_layout.h"
#include "app/workspace/link_dialog/link_dialog.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/math_preview/math_state.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/palette/palette_state.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/pdf_window/placement_state.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/search/search_state.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/zotero_picker/offers.h"
#include "core/files.h"
#include "core/project/project.h"
#include "latex/index/index.h"
#include "math/cache.h"
#include "platform/element/div.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/input/input.h"

namespace quorbin::application {

using tamsi::base::input::InputBaseState;
using tamsi::base::input::InputEvent;

// Members are initialised in the order the header declares them, not in the order listed here.
// `project` stands first there, which `disk_sync` and `history` rely on. `opened` is moved from at
// that point, so later code reads `project` instead.
Workspace::Workspace(core::Project opened, const Prefs& prefs, Context& window,
                     std::optional<std::string> first)
    : project(std::make_shared<const core::Project>(std::move(opened))),
      files(std::make_shared<const std::vector<std::string>>()),
      source(tamsi::base::input::make_editor(window, {.language = "latex", .keeps_line_breaks = true})),
      open_scan(std::make_shared<language::OpenScan>()),
      spelling(prefs.spellcheck),
      code_checks(prefs.code_check),
      disk_sync(std::make_unique<disk_sync::DiskSync>(*project)),
      tree(std::make_unique<sidebar::FileTree>()),
      history(std::make_unique<history::History>(project->root())),
      git(std::make_unique<git::Repository>()),
      view_(prefs.view),
      window_(window.handle()) {
    // A reference into `project`; the cleanup at the end captures a copy, since it runs on a
    // worker.
    const Path& root = project->root();
    const auto settings_on_disk = project->load_settings();
    engine_menu::show(settings_on_disk ? settings_on_disk->engine : std::nullopt);
    // Only a stored `true` shows automatic compiling as on; missing settings or an unset value
    // show it as off.
    menus::show_auto_compile(settings_on_disk && settings_on_disk->auto_compile == true);
    if (const auto main = project->main_document())
        main_document = Stamped<std::optional<SharedString>>(SharedString(*main));
    // Null for a project the preferences do not list, which then starts in the source editor.
    const RecentProject* recent = prefs.find_recent(root);
    visual = recent && recent->visual;
    shell_escape = prefs.allows_shell_escape(root);

    keep(subscribe<InputEvent>(source, [this](const InputEvent& event) {
        if (event.kind == InputEvent::Change)
            edited();
    }));
    // Stands before the joins, so that an alert raised by a feature while it joins already has a
    // listener.
    show_alerts(window);

    // The features join before the first `open_at` below, so those that follow `Opened` are in
    // place when the first file opens.
    review::join(*this, window);
    sidebar::join(*this, window);
    git::join(*this);
    history::join(*this);
    install_navigation();
    environments::follow_environments(*this);
    zotero_picker::follow_zotero_picks(*this);
    source.update(&fold::show_placeholder);
    palette::join(*this, window);
    editor_marks = std::make_unique<language::EditorMarks>(source);
    // The message is passed to `defer`, so the alert is not raised inside the spelling checker's
    // own callback.
    misspellings = std::make_unique<language::Misspellings>(source, root, [this](std::string message) {
        defer([message = std::move(message)](Workspace& self) { self.alert(message); });
    });
    language::join(*this);
    math_preview::join(*this);
    auto pictures = make_entity<visual::Assets>(math::cache::folder(root) / "visual", window.scale_factor());
    pictures.update([&](visual::Assets& assets) { assets.project = project; });
    visual_editor = make_entity<visual::editor::VisualEditor>(source, std::move(pictures));
    // A window moved to a screen of another density, or given another scale, shows pictures made at it.
    keep(window.observe_bounds(Context::listener(this, [](Workspace& self, Context& window) {
        const float scale = window.scale_factor();
        self.visual_editor->assets.update([&](visual::Assets& assets) { assets.set_scale(scale); });
        math_preview::set_scale(self, scale);
    })));
    keep(subscribe_in<visual::editor::ProjectionMade>(
        window, visual_editor, [](Workspace& self, Context& window) {
            // Clearing the flag first lets one request cause at most one switch, however many
            // projections follow. If the source editor is no longer shown or the file is not
            // LaTeX, the request is dropped, and `notify` redraws what showed the visual mode as
            // pending.
            const bool waiting = std::exchange(self.switch_waiting, false);
            if (waiting && self.source_shown() && self.latex_open())
                self.toggle_visual(window);
            else if (waiting)
                self.notify();
        }));
    visual_editor.update([&](visual::editor::VisualEditor& editor) {
        // The weak handle keeps the editor's callback from holding its own workspace alive; once
        // the workspace is gone, the paste is answered with `false`.
        editor.set_on_paste([workspace = weak_from(this)](const ClipboardItem& item, Context& context) {
            return workspace
                .update([&](Workspace& self) { return attach::paste_attachments(self, item, context); })
                .value_or(false);
        });
        editor.toolbar->on_figure =
            Context::listener(this, [](Workspace& self, const visual::toolbar::FigureRequest& request,
                                       Context& window) { figure_dialog::open(self, request.edit, window); });
        editor.toolbar->on_link = Context::listener(this, &link_dialog::open);
        editor.toolbar->window = window.handle();
        editor.window = window.handle();
        editor.tips->navigation = visual::tips::Navigation{cells.index, cells.open_path};
        editor.tips->open_file =
            Context::listener(this, [](Workspace& self, const std::string& path, Context& window) {
                self.open_at(SharedString(path), std::nullopt, false, window);
            });
    });
    // The tree is read once the watch is in place, which then reports every change after the reading.
    DiskHost host(*this);
    disk_sync->start_watching(host);
    compile::join(*this, prefs, window);
    pdf_window::join(*this, window);
    install::follow_installs(*this);
    review::reload_comments(*this);
    // The file asked for is read once, and the main document, which it often is, not at all.
    if (first)
        open_at(SharedString(std::move(*first)), std::nullopt, true, window);
    else if (*main_document)
        open_at(**main_document, std::nullopt, true, window);
    // Deferred, so the source editor is focused after the constructor's work; the opens above pass
    // `true` for `keep_focus`.
    window.defer([editor = source](Context& window) { window.focus(editor->focus_handle()); });
    // Detached because no member keeps the task; the constructor returns without waiting for the
    // recording.
    history::record(*this, history::Reason::Opened).detach();
    // A save that was cut short, by a crash or a kill, left its temporary file beside the file it was for.
    in_background([root] { core::files::remove_stale_temporaries(root); }).detach();
}

// Defined here because the header only forward-declares the feature types, and destroying their
// `unique_ptr` members needs the complete types included above.
Workspace::~Workspace() = default;

// False as well when a picture or nothing is open, since `text_document` then gives null.
bool Workspace::latex_open() const {
    const disk_sync::Document* text = text_document();
    return text && text->latex;
}

Element Workspace::render(Context& context) {
    return render_workspace(*this, context);
}

}  // namespace quorbin::application
