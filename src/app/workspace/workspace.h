#pragma once

#include "app/common/rerun.h"
#include "app/preferences/prefs.h"
#include "app/workspace/chrome.h"
#include "app/workspace/document.h"
#include "app/workspace/jump.h"
#include "app/workspace/language_cells.h"
#include "app/workspace/source_top.h"
#include "app/workspace/stamped.h"
#include "core/project/settings.h"
#include "latex/outline.h"
#include "platform/element/element.h"
#include "platform/input/focus.h"
#include "platform/task/task.h"
#include "platform/window/context.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorbin::core {
class Project;
}
namespace quorbin::latex::editing {
struct Edit;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
namespace lsp {
struct ShowDocumentParams;
}
}  // namespace quorbin::tamsi::base::input

// What the workspace holds of each feature, which the feature's folder defines.
namespace quorbin::application {
namespace compile {
class CompileState;
}
namespace disk_sync {
class DiskSync;
}
namespace history {
struct History;
}
namespace language {
struct EditorMarks;
class Misspellings;
class OpenScan;
}  // namespace language
namespace environments {
struct TypedBrace;
}
namespace math_preview {
struct MathState;
}
namespace palette {
struct Palette;
}
namespace pdf_view {
class PdfView;
}
namespace pdf_window {
struct Placement;
}
namespace review {
struct Review;
}
namespace search {
struct Panel;
}
namespace sidebar {
struct FileTree;
}
namespace git {
struct Repository;
}
namespace visual::editor {
class VisualEditor;
}
}  // namespace quorbin::application

namespace quorbin::application {

/// What fills the main area of the window.
enum class MainView : std::uint8_t { Editor, History, Git };

/// What the panel beside the editor shows.
enum class SidePanel : std::uint8_t { None, Search, Review };

/// Emitted with a finished sentence about something that failed in the background; the workspace shows each
/// one as a notification in its window.
struct Alert {
    SharedString message;
};

/// Emitted after each change of the open file's text, with its project path. `first_since_compile` says
/// that the file had not been edited since the last compile.
struct Edited {
    SharedString path;
    bool first_since_compile = false;
};

/// Emitted when another file, or none, has become the open one: as a file opens or closes, and as the open
/// file moves with its folder.
struct Opened {};

/// Emitted when the program itself has added, replaced or removed files of the project, which the watcher
/// passes over.
struct FilesChanged {};

/// Emitted when the program itself has moved the file or folder at `from` to `to`, once the open file follows
/// it. `main` is the main document from before the move.
struct EntryMoved {
    std::string from;
    std::string to;
    std::optional<std::string> main;
};

/// Emitted when another file, or none, has become the project's main document.
struct MainDocumentChanged {};

/// Emitted when the editor's text size has changed.
struct FontSizeChanged {};

/// Emitted when the open file has switched between the source and the visual editor.
struct EditorSwitched {};

/// Emitted when the panel beside the editor gives way to another one, or to none.
struct SidePanelChanged {
    SidePanel before;
    SidePanel shown;
};

/// One open project in the main window: its source editor, the open file and the follow-ups of every edit.
///
/// A feature keeps its state in one member of its own, declared here and defined in its folder, and its
/// operations take the workspace. Everything lives on the main thread; background work comes back through a
/// weak handle and applies its result only while what it was started for is still current.
class Workspace final : public View {
public:
    /// Opens the project file `first`, or else the main document if the project has one. Never fails: what
    /// cannot be had is left empty.
    Workspace(core::Project project, const Prefs& prefs, Context& window,
              std::optional<std::string> first = std::nullopt);
    ~Workspace() override;

    Element render(Context& context) override;

    // open_file.cpp

    /// Shows the project file `path`, after saving the open one; `place` is then selected and shown as
    /// `landing` says. The previous file stays open if it cannot be saved or `path` cannot be read, and the
    /// user is told why.
    void open_at(SharedString path, std::optional<JumpTarget> place, bool keep_focus, Context& window,
                 jump::Landing landing = jump::Landing::LeastScroll);
    /// Closes the open file without saving it. Callers that must not lose edits save first.
    void close_without_saving(Context& window);
    /// Saves the open file at once and closes it; keeps it open and says so when the save fails.
    void save_and_close(Context& window);
    /// Makes `document` the open one, and emits `Opened` for those who follow the open file.
    void set_doc(OpenDocument document);
    /// Keeps the open file, with its unsaved edits, after the file or folder at `from` moved to `to`, and
    /// emits `EntryMoved` for what else follows it. `main` is the main document from before the move.
    void follow_rename(std::string from, std::string to, std::optional<std::string> main);
    /// Follows the open file where another program moved it, as a pull whose commits renamed it does. The
    /// file is read again under its new name, since what came with the move may differ from the editor's
    /// text.
    void follow_outside_rename(std::string from, std::string to);

    // open_text.cpp

    /// Re-reads the open text in the background for its outline.
    void read_open_text();

    // jump.cpp

    /// Selects `place` in the source editor, unfolding what hides it, and shows it as `landing` says.
    void reveal(const JumpTarget& place, jump::Landing landing = jump::Landing::LeastScroll);
    /// Brings the source editor back where the history or the git view stood, `reveal`s `place` in it, and
    /// gives it the keyboard where it is drawn: beside the PDF alone the keys stay where they are.
    void show_in_editor(const JumpTarget& place, Context& window,
                        jump::Landing landing = jump::Landing::LeastScroll);
    /// Gives the source editor its completions, definitions and hover cards, and has its jumps to a
    /// definition in another file open that file.
    void install_navigation();
    /// Opens the file of a jump at its selection.
    void show_location(const tamsi::base::input::lsp::ShowDocumentParams& request, Context& window);

    // save.cpp

    /// Saves the open file and waits for the write. For the moments when nothing may go on with unsaved
    /// text: closing it, leaving the project, quitting.
    Result<> save_now();
    /// Keeps the open file's text in history, as the bytes a save would write, or as UTF-8 where its
    /// encoding cannot hold them. For when it could not be saved and nobody is left to ask.
    Result<> keep_unsaved();
    /// Saves the open file in the background. Succeeds at once when there is nothing to write or wait for,
    /// and otherwise once the text is on disk to stay.
    Task<Result<>> save();
    /// Like `save`, but succeeds once the file stands whole under its name, for what only reads it, such as a
    /// compile; the save goes on to make it durable, and shows a later failure as its own. `heard` learns the
    /// same on the writer's thread, for a worker that waits for the file.
    Task<Result<>> save_in_place(std::function<void(const Result<>&)> heard = {});
    /// Follows bytes that landed at `path`: the index learns the labels of a LaTeX file, in the background.
    void wrote(std::string_view path, const core::Disk::Bytes& bytes);

    // index.cpp

    /// Rebuilds the project index 300 ms from now, so that a burst of requests makes one rebuild.
    void reindex_soon();
    /// Rebuilds the project index in the background, and installs it.
    void refresh_index();

    // settings.cpp

    /// The one way the project's settings change while it is open: `change` takes effect here at once, and
    /// the settings file is written in the background, each write after the one before. False when the
    /// settings file cannot be read, which is then left alone and the user told so.
    bool update_settings(FunctionRef<void(core::ProjectSettings&)> change, Context& window);
    /// Makes `path` the main document when it is another one. Returns whether it was.
    bool adopt_main_document(std::optional<SharedString> path);
    /// Records the `.tex` file at `path` as the project's main document.
    void set_main_document(SharedString path, Context& window);
    /// Whether the project's compiles may run commands, as the user allowed in the preferences.
    void set_shell_escape(bool allowed);

    // view.cpp

    /// Applies and remembers a new arrangement of the window.
    void set_view(ViewPrefs changed, Context& window);
    void set_main_view(MainView shown, Context& window);
    /// Shows `shown` beside the editor, and tells those who follow the panel when that changes it.
    void show_side_panel(SidePanel shown);
    /// Switches between the source and the visual editor, keeping the top line and the caret.
    void toggle_visual(Context& window);
    /// Whether the source editor is the one shown for the open file.
    bool source_shown() const;
    /// The editor mode the header and the status bar show: the visual one as soon as a switch to it is
    /// asked, also while it waits for the open file's projection.
    bool visual_mode() const;
    /// Hands the visual editor its text size, and switches it on or off with the visual mode.
    void sync_visual();
    /// Places the top line kept across the last switch again, unless the user scrolled since. Returns whether
    /// it placed.
    bool keep_source_top();
    /// `keep_source_top` after the next layouts, up to `attempts` times while it places.
    void keep_source_top_after_layout(int attempts, Context& window);
    /// Gives the keyboard back to the editor in use, or to the workspace when none is shown.
    void restore_editor_focus(Context& window);

    // edits.cpp

    /// An editing command: the edit it makes of the whole text at a selection, or why it makes none.
    using EditFunction = std::function<Result<latex::editing::Edit>(std::string_view text, Range selection)>;
    /// What the visual editor checks an editing command against.
    using CommandKind = std::uint8_t;

    /// Runs a command of the Insert menu on the selection, while an editor of a LaTeX file has the keyboard.
    void edit_selection(CommandKind kind, const EditFunction& edit, Context& window);
    /// Runs an editing command on the selection of the open LaTeX file; the visual editor checks it as an
    /// insertion, or as `kind`.
    void apply_edit(const EditFunction& edit, Context& window);
    void apply_edit(CommandKind kind, const EditFunction& edit, Context& window);
    /// Runs `edit` on the source editor's text and selection, and applies what it makes; shows a refusal.
    void apply_to_source(const EditFunction& edit, Context& window);

    // edited.cpp

    /// Follows a change of the source editor's text: marks the file changed and restarts the follow-ups.
    void edited();

    // alert.cpp

    /// Logs `message` and shows it in the workspace's window.
    void alert(std::string message);
    /// Shows each alert of this workspace as a notification of its own in `window`, in their order.
    void show_alerts(Context& window);

    /// The open text file, if that is what is shown.
    disk_sync::Document* text_document() { return application::text_document(document_); }
    const disk_sync::Document* text_document() const { return application::text_document(document_); }
    /// What is shown: nothing, a text file or a picture. It changes through `set_doc`.
    const OpenDocument& document() const { return document_; }
    /// The arrangement of the window, which changes through `set_view`.
    const ViewPrefs& view() const { return view_; }
    /// What fills the main area, which changes through `set_main_view`.
    MainView main_view() const { return main_view_; }
    /// The panel beside the editor, which changes through `show_side_panel`.
    SidePanel side_panel() const { return side_panel_; }
    /// Whether a LaTeX file is open.
    bool latex_open() const;

    // Project and shared lookup state.
    std::shared_ptr<const core::Project> project;
    /// A project path, with a stamp that background work compares.
    Stamped<std::optional<SharedString>> main_document;
    /// The project's files from the last tree reload, replaced as a whole.
    std::shared_ptr<const std::vector<std::string>> files;
    /// The index, the open file's path and what the last compile found, as the editor's providers read them.
    LanguageCells cells;
    Task<> index_task;
    /// Counts the index's changes, so that a rebuild started before one is not installed.
    std::uint32_t index_generation = 0;

    // The editors and the open file.
    /// Its text is the only copy of the open file. Made with the workspace and never replaced; its text
    /// changes through its `change_text`.
    const Entity<tamsi::base::input::InputBaseState> source;
    /// Shows the same text as a document, and edits it through `source`.
    Entity<visual::editor::VisualEditor> visual_editor;
    std::optional<source_top::Switched> source_top;
    /// Whether the open file's switch to the visual editor waits for its projection, made on a worker. It
    /// follows the file through a rename, and another file shown drops it.
    bool switch_waiting = false;
    /// The file being read for opening. A newer request replaces it, and so outdates the older read.
    std::optional<SharedString> opening;
    std::optional<std::vector<latex::Heading>> outline;
    /// The pause after typing before the open text is read again.
    Task<> text_task;
    Rerun text_reading;
    /// The open text's scan that its reading and its code checks share after a pause in typing.
    std::shared_ptr<language::OpenScan> open_scan;
    /// A "}" key whose text the source editor is about to receive.
    std::unique_ptr<environments::TypedBrace> typed_brace;

    // Settings and follow-ups.
    /// The settings as last changed here, while their write may still be in flight.
    std::optional<core::ProjectSettings> settings;
    /// Project files edited since the last compile, whose equation numbers are stale.
    std::unordered_set<std::string> edited_files;

    // View state.
    /// Whether the project is edited in the visual editor.
    bool visual = false;
    bool shell_escape = false;
    bool spelling = true;
    bool code_checks = true;
    /// The workspace's own focus, for when no editor is shown.
    FocusHandle focus = FocusHandle::create();

    // The features, each in a folder of its own.
    /// Every save of the open file goes through it, and it notices what other programs change.
    std::unique_ptr<disk_sync::DiskSync> disk_sync;
    /// The files panel's tree, and the project's folders and LaTeX files.
    std::unique_ptr<sidebar::FileTree> tree;
    /// The source editor's marks from the compile log and the code checks.
    std::unique_ptr<language::EditorMarks> editor_marks;
    std::unique_ptr<language::Misspellings> misspellings;
    /// Compiling, and what the last compile left: its outcome, its log and its equation numbers.
    std::unique_ptr<compile::CompileState> compile;
    /// The compiled PDF, shown in this window or in a window of its own.
    Entity<pdf_view::PdfView> pdf;
    /// Which window shows the PDF.
    std::unique_ptr<pdf_window::Placement> pdf_window;
    /// The review comments: the threads, their places in the open file and their marks.
    std::unique_ptr<review::Review> review;
    /// The project search panel, from its first opening on.
    std::unique_ptr<search::Panel> search;
    /// The math symbols under the editor.
    std::unique_ptr<palette::Palette> symbols;
    /// The project's local history: its recordings and the history view.
    std::unique_ptr<history::History> history;
    /// The project's git repository: the file tree's badges and the git view.
    std::unique_ptr<git::Repository> git;
    /// The typeset display formulas under their lines in the source editor, and the main preamble.
    std::unique_ptr<math_preview::MathState> math;

    /// The toolbar, the status bar and what the window's layout keeps between frames.
    WorkspaceChrome chrome{*this};

    WindowHandle window() const { return window_; }

private:
    /// Puts the labels of a file just written into the index.
    Task<> relabel_task_;
    /// The settings file's writes, each after the one before.
    Task<> settings_task_;
    OpenDocument document_;
    ViewPrefs view_;
    MainView main_view_ = MainView::Editor;
    SidePanel side_panel_ = SidePanel::None;
    WindowHandle window_;
};

}  // namespace quorbin::application
