/*
 * Brings images and `.tex` files into the open document from drops, pastes and the file tree.
 * Files from outside pass through `import`, which runs the file work in a blocking pool and
 * continues in the window; entries of the tree are in the project already and go straight to
 * `insert_attachments`. That function inserts them one by one at the selection, which is the state
 * the steps share: the caret is placed first, then the package is loaded, then the float goes in.
 * Either the source or the visual editor may be showing, and several functions branch on that.
 */
#include "app/workspace/attach/attach.h"

#include "app/visual/editor/editor.h"
#include "app/visual/editor/motion.h"
#include "app/visual/toolbar/commands.h"
#include "app/workspace/attach/entries.h"
#include "app/workspace/language_cells.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "latex/figures/drop.h"
#include "latex/figures/figure_float.h"
#include "os/files.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/pointer.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::attach {

namespace files = core::files;
namespace figures = latex::figures;
using tamsi::push_notification;
using tamsi::base::input::InputBaseState;

namespace {

constexpr float figure_width = 0.8f;

/// Where `\includegraphics` and `\input` paths start: the main document's folder.
std::string main_folder(const Workspace& workspace) {
    // Without a main document the folder is the empty string.
    const auto& main = workspace.main_document.value();
    return main ? std::string(files::parent(*main)) : std::string();
}

/// The open file's path, if it is a `.tex` file.
std::optional<SharedString> open_tex(const Workspace& workspace) {
    // Callers use the result in two ways: as a test that something can be inserted, and as the
    // file's identity, compared before and after waiting.
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !files::is_tex_source(open->path))
        return std::nullopt;
    return open->path;
}

// Any package other than Graphicx is named hyperref, so a third one needs its own case here.
std::string_view package_name(figures::Package package) {
    return package == figures::Package::Graphicx ? "graphicx" : "hyperref";
}

// Edit functions take their range from the selection, so selecting a range decides where the next
// edit lands.
void select(Workspace& workspace, Range range) {
    workspace.source.update([&](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, range);
    });
}

/// The figure for `path` at the selection, under a label that the document does not take yet.
Workspace::EditFunction figure_at(DocumentLabels labels, std::string path, bool multicols, bool more_follow) {
    // The label is chosen when the edit runs, from the text as it is then. With the same image
    // inserted twice in one batch, the second run therefore sees the label of the first and takes
    // another.
    return [=](std::string_view text, Range selection) -> Result<latex::editing::Edit> {
        const figures::Fields fields{
            .file = path,
            .label = figures::free_label(path, labels.taken(text)),
            .width = figure_width,
        };
        auto edit = figures::insert(text, selection, fields, latex::editing::FloatEnv{.wide = multicols});
        // The caret goes just behind the new figure so that the next insertion follows it: a start
        // of 40 and 120 bytes of text put it at 160. The last figure keeps the selection that
        // `insert` chose.
        if (more_follow)
            edit.selection = Range::at(edit.range.start + edit.text.size());
        return edit;
    };
}

// Replaces the selection and leaves the caret behind the text: 15 bytes inserted at 10 put it at
// 25.
Workspace::EditFunction text_at_selection(std::string inserted) {
    return [=](std::string_view, Range selection) -> Result<latex::editing::Edit> {
        return latex::editing::Edit{
            .text = inserted, .range = selection, .selection = Range::at(selection.start + inserted.size())};
    };
}

// For an open file that has no preamble of its own. It does nothing without a main document, or
// when the main document is the open file, whose editor text a change on disk would bypass.
void add_package_to_main(Workspace& workspace, figures::Package package, Context& window) {
    const auto& main = workspace.main_document.value();
    const disk_sync::Document* open = workspace.text_document();
    if (!main || (open && open->path == *main))
        return;
    auto path = workspace.project->resolve(*main);
    if (!path)
        return;
    // The reader is built here, before the job starts, so the job itself does not use the
    // workspace.
    auto adding = in_background([package, path = *path, reader = preamble_files(workspace)] {
        return figures::add_package(package, path, reader);
    });
    spawn([adding = std::move(adding), package, main = main->str(), workspace = weak_from(&workspace),
           window = window.handle()]() mutable -> Task<> {
        const auto added = co_await std::move(adding);
        // Three outcomes: an error is reported, true means the line was added and is announced,
        // and false passes silently.
        window.update(workspace, [&](Workspace&, Context& window) {
            if (!added)
                push_notification(window, fmt::format("Couldn't add \\usepackage{{{}}} to {}: {}",
                                                      package_name(package), main, added.error().chain()));
            else if (*added)
                push_notification(
                    window, fmt::format("Added \\usepackage{{{}}} to {}.", package_name(package), main));
        });
    }).detach();
}

void refuse_drop(Context& window) {
    push_notification(window, std::string(drop_refusal()));
}

}  // namespace

// Gathers what an import needs to know about the workspace, so that the import can run without it.
// A tree whose folders are not there counts as having no figures folder.
Layout layout(const Workspace& workspace) {
    const auto folder = main_folder(workspace);
    const auto figures_folder = files::join(folder, "figures");
    return Layout{
        .text = workspace.source->value(),
        .project = *workspace.project,
        .main_folder = folder,
        .tex_files = workspace.tree->tex_files,
        .has_figures_folder = workspace.tree->folders && workspace.tree->folders->contains(figures_folder),
    };
}

DocumentLabels document_labels(const Workspace& workspace) {
    return DocumentLabels{*workspace.cells.open_path, *workspace.cells.index};
}

// Uses the editor's current text, so labels that are not saved yet count as taken.
LabelSet taken_labels(const Workspace& workspace) {
    return document_labels(workspace).taken(workspace.source->value());
}

PreambleFiles preamble_files(const Workspace& workspace) {
    return PreambleFiles(*workspace.project, main_folder(workspace), *workspace.cells.index);
}

// The entry is not copied; only its path, as written from the main document's folder, is inserted.
// With no `.tex` file open, a valid entry is ignored without a notification.
void drop_entry(Workspace& workspace, std::string path, Context& window) {
    const auto kind = figures::kind(path);
    const auto resolved = workspace.project->resolve(path);
    if (kind == Kind::Other || !resolved || !os::is_file(*resolved))
        return refuse_drop(window);
    // The caret must move before the insertion, which works at the selection. An `\input` line
    // goes where the pointer is, a figure to the edge of the paragraph.
    if (open_tex(workspace)) {
        caret_to_pointer(workspace, window.mouse_position());
        if (kind == Kind::Graphic)
            caret_to_paragraph_edge(workspace);
    }
    insert_attachments(workspace, {Insertion{kind, files::as_written(main_folder(workspace), path)}}, window);
}

void drop_files(Workspace& workspace, std::vector<Path> paths, Context& window) {
    // Checked before the caret moves, so a refused drop leaves the selection as it was.
    auto sources = dropped_sources(paths);
    if (!sources)
        return refuse_drop(window);
    if (open_tex(workspace)) {
        caret_to_pointer(workspace, window.mouse_position());
        // One image is enough to move the whole batch to the paragraph's edge, since all of it is
        // inserted from one caret.
        if (std::ranges::any_of(*sources, is_image))
            caret_to_paragraph_edge(workspace);
    }
    import(workspace, std::move(*sources), window);
}

// Returns true when the attachments were taken over, and false when the caller still has the
// clipboard item to deal with.
bool paste_attachments(Workspace& workspace, const ClipboardItem& item, Context& window) {
    auto sources = pasted_sources(item);
    if (!sources)
        return false;
    if (open_tex(workspace)) {
        import(workspace, std::move(*sources), window);
        return true;
    }
    // An item that also carries text gets no message, as false leaves that text to the caller.
    if (!item.text)
        push_notification(window, "Images can only be pasted into a .tex file.");
    return false;
}

void import(Workspace& workspace, std::vector<Source> sources, Context& window) {
    // Remembered because the open file can change while the import waits; nothing is inserted into
    // a different file.
    const auto started_in = open_tex(workspace);
    if (!started_in || sources.empty())
        return;
    // A paste in the visual editor comes while it handles the key; its caret is asked once that is done.
    if (workspace.visual_editor.is_updating()) {
        // The deferred call holds its own copies of the sources and the path, and starts over only
        // if the same file is still open.
        return window.defer([workspace = weak_from(&workspace), sources, started_in](Context& window) {
            workspace.update([&](Workspace& self) {
                if (open_tex(self) == started_in)
                    import(self, sources, window);
            });
        });
    }
    // Images that the visual caret has no room for stay out; the visual editor has said why.
    if (!workspace.source_shown() && std::ranges::any_of(sources, is_image) &&
        !takes_float(workspace, window))
        std::erase_if(sources, is_image);
    // Leaving out the images can empty the list, and then there is no import to start.
    if (sources.empty())
        return;
    import_then(workspace, std::move(sources), window,
                [started_in](Workspace& workspace, Result<std::vector<Insertion>> imported, Context& window) {
                    if (!imported)
                        return push_notification(
                            window, fmt::format("Couldn't add the image: {}", imported.error().chain()));
                    // Comes before the check of the open file, because the files are in the
                    // project even if they are not inserted.
                    sidebar::reload_tree(workspace);
                    if (open_tex(workspace) == started_in)
                        insert_attachments(workspace, *imported, window);
                    else if (!imported->empty())
                        push_notification(window,
                                          fmt::format("Added to the project, but not inserted: {} was "
                                                      "closed meanwhile.",
                                                      *started_in));
                });
}

// `layout` is evaluated on the calling side, before the pool takes over. `then` is handed the
// workspace again afterwards, so it should use that argument and not capture a reference of its
// own.
void import_then(Workspace& workspace, std::vector<Source> sources, Context& window, Continuation then) {
    auto importing = in_blocking_pool(
        [layout = layout(workspace), sources = std::move(sources)] { return layout.import(sources); });
    spawn([importing = std::move(importing), then = std::move(then), workspace = weak_from(&workspace),
           window = window.handle()]() mutable -> Task<> {
        auto imported = co_await std::move(importing);
        window.update(workspace,
                      [&](Workspace& self, Context& window) { then(self, std::move(imported), window); });
    }).detach();
}

void insert_attachments(Workspace& workspace, const std::vector<Insertion>& insertions, Context& window) {
    if (!open_tex(workspace))
        return;
    const auto labels = document_labels(workspace);
    for (size_t index = 0; index < insertions.size(); ++index) {
        const auto& [kind, path] = insertions[index];
        // For three insertions this is true, true, false. It keeps the caret behind each item, and
        // adds a line break after an `\input` line, until the last.
        const bool more_follow = index + 1 < insertions.size();
        if (kind == Kind::Tex) {
            // Checked by the visual editor, when it is shown, as any inserted text is.
            workspace.apply_edit(text_at_selection(input_line(path) + (more_follow ? "\n" : "")), window);
            continue;
        }
        // Asked anew for each figure, since the ones before it have changed the text. A figure
        // without a place is skipped and the rest still go in.
        const auto place = place_float(workspace, window);
        if (!place)
            continue;
        // Must come before the insertion: it leaves the selection for the figure, while
        // `insert_float` itself does not use the offsets in `place`.
        load_package(workspace, figures::Package::Graphicx, place->start, place->end, window);
        insert_float(workspace, *place, figure_at(labels, path, place->multicols, more_follow), window);
    }
    // Runs even when every figure was skipped.
    window.focus(workspace.source->focus_handle());
}

// Makes sure the package is loaded for a float about to go in at `start` to `end`. The need is
// either an edit to the open file, a change to the main document's file, or nothing.
void load_package(Workspace& workspace, figures::Package package, size_t start, size_t end, Context& window) {
    const std::string text = workspace.source->value();
    const auto reader = preamble_files(workspace);
    const auto need = figures::need(package, text, Range{start, end}, reader);
    if (const auto* edit = std::get_if<latex::editing::Edit>(&need)) {
        // This edit can shift the text, which makes `start` and `end` stale, so this path returns
        // before the select below.
        workspace.apply_to_source(
            [&](std::string_view, Range) -> Result<latex::editing::Edit> { return *edit; }, window);
        return;
    }
    if (std::holds_alternative<figures::NoDocument>(need))
        add_package_to_main(workspace, package, window);
    select(workspace, Range{start, end});
}

// Finds where a float may go. The visual editor can have no place for one, which gives nullopt;
// the source always yields a spot.
std::optional<FloatPlace> place_float(Workspace& workspace, Context& window) {
    if (!workspace.source_shown()) {
        const auto place = workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
            return visual::toolbar::place_float(editor, window);
        });
        if (!place)
            return std::nullopt;
        return FloatPlace{place->range.start, place->range.end, place->multicols, place->in_source};
    }
    const std::string text = workspace.source->value();
    const auto selection = workspace.source->selections().active_range();
    // A float at a caret inside a paragraph would cut the paragraph in two, or a word into two words.
    const auto spot = figures::Places(text).spot(selection.start, selection.end, !selection.empty());
    // Leaves `source_spot` alone: `insert_float` picks the source anyway while it is shown.
    return FloatPlace{spot.range.start, spot.range.end, spot.multicols};
}

// A trial run: `place_float` can move the caret, so the caret and its related state are saved
// first and put back afterwards. The real place is asked for again once the files are imported.
bool takes_float(Workspace& workspace, Context& window) {
    return workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
        editor.sync(visual::editor::SyncReason::Internal);
        const auto saved = editor.saved_caret();
        const bool found = visual::toolbar::place_float(editor, window).has_value();
        editor.projection.set_raw_chunk(saved.raw);
        editor.goal = saved.goal;
        editor.after = saved.after;
        editor.select(saved.anchor, saved.head, visual::editor::CaretIntent::keep());
        return found;
    });
}

// A place in the source is edited there even while the visual editor is showing. Otherwise the
// edit goes through the visual editor as a figure block, so that its rules for that kind apply.
void insert_float(Workspace& workspace, const FloatPlace& place, const FloatEdit& edit, Context& window) {
    if (place.source_spot || workspace.source_shown())
        return workspace.apply_to_source(edit, window);
    workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
        editor.apply_edit(
            static_cast<std::uint8_t>(latex::rules::balance::commands::CommandKind::FigureBlock), edit,
            window);
    });
}

void caret_to_pointer(Workspace& workspace, Point pointer) {
    if (!workspace.source_shown()) {
        workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
            const auto place = visual::motion::hit(editor.projection, editor.geometry, pointer);
            // A pointer that hits nothing leaves the caret where it was.
            if (!place)
                return;
            const auto offset = std::visit([](const auto& at) { return at.offset; }, *place);
            const auto* caret = std::get_if<visual::motion::Caret>(&*place);
            // Only a `Caret` hit tells which side of the offset it is on; any other hit counts as
            // after it.
            editor.select(offset, offset, visual::editor::CaretIntent::pointer(!caret || caret->after));
        });
        return;
    }
    const auto hit = tamsi::base::input::resolve_mouse_position(*workspace.source, pointer);
    select(workspace, Range::at(hit.offset));
}

// Starts from the current selection, so a drop calls it after `caret_to_pointer`. It moves the
// source selection whichever editor is shown.
void caret_to_paragraph_edge(Workspace& workspace) {
    const auto caret = workspace.source->selections().active_range().start;
    select(workspace, Range::at(figures::drop_at(workspace.source->value(), caret)));
}

}  // namespace quorbin::application::attach
