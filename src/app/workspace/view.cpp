#include "app/pdf_view/pdf_view.h"
#include "app/visual/editor/editor.h"
#include "app/visual/find/find.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/history/history.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "tamsi/base/controls/tree/tree_state.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

using namespace tamsi::base::input;

namespace {

/// How often the source editor's top line is placed again after a switch, while its layout settles.
constexpr int placings_after_switch = 3;
/// The visual editor's body text is set a little larger than the source editor's code.
constexpr float visual_text_scale = 1.15f;

void unfold_selection(InputBaseState& editor) {
    const CursorSelection active = editor.selections().active();
    const auto first = offset_to_position(editor.text(), active.start).line;
    const auto last = offset_to_position(editor.text(), active.end).line;
    for (auto line = first; line <= last; ++line)
        unfold_at(editor, {line, 0});
    set_selected_range_with_direction(editor, active.range(), !active.empty() && active.reversed);
}

}  // namespace

void Workspace::set_view(ViewPrefs changed, Context& window) {
    const bool was_pdf_only = view_.layout == ViewLayout::Pdf;
    const bool pdf_only = changed.layout == ViewLayout::Pdf;
    if (was_pdf_only && !pdf_only && main_view_ == MainView::Editor)
        window.focus(source->focus_handle());
    else if (!was_pdf_only && pdf_only)
        window.focus(focus);
    const bool refit = changed.font_size != view_.font_size;
    view_ = changed;
    // A pane that goes out of sight must not keep the keys: what was typed would reach nothing.
    const bool pdf_hidden =
        changed.layout == ViewLayout::Editor && pdf->focus_handle().contains_focused(window);
    const bool tree_hidden = !changed.file_tree && tree->state->focus_handle().contains_focused(window);
    if (pdf_hidden || tree_hidden)
        restore_editor_focus(window);
    if (refit) {
        sync_visual();
        emit(FontSizeChanged{});
    }
    Prefs::edit([&](Prefs& prefs) { prefs.view = changed; });
    pdf_window::sync_pdf_window(*this, window);
    notify();
}

void Workspace::show_side_panel(SidePanel shown) {
    if (shown == side_panel_)
        return;
    emit(SidePanelChanged{std::exchange(side_panel_, shown), shown});
}

void Workspace::set_main_view(MainView shown, Context& window) {
    if (shown == main_view_)
        return;
    if (main_view_ == MainView::History)
        history::close_view(*this);
    if (main_view_ == MainView::Git)
        git::close_git(*this);
    main_view_ = shown;
    if (shown == MainView::Editor && view_.layout != ViewLayout::Pdf)
        window.focus(source->focus_handle());
    else
        window.focus(focus);
    if (shown == MainView::History)
        history::open_view(*this, save());
    if (shown == MainView::Git)
        git::open_git(*this, save(), window);
    notify();
}

bool Workspace::source_shown() const {
    return !visual || !latex_open();
}

bool Workspace::visual_mode() const {
    return visual || switch_waiting;
}

void Workspace::sync_visual() {
    const float size = static_cast<float>(view_.font_size) * visual_text_scale;
    const bool latex = latex_open();
    const bool on = visual && latex;
    visual_editor.update([&](visual::editor::VisualEditor& editor) {
        editor.set_text_size(size);
        editor.set_latex(latex);
        if (editor.is_shown() == on)
            return;
        editor.last_press.reset();
        const auto reason = std::exchange(editor.pending_reason, std::nullopt);
        editor.activate(on, reason.value_or(visual::editor::SyncReason::Outside));
    });
}

void Workspace::toggle_visual(Context& window) {
    const auto path = path_of(document_);
    // A switch that would project a large text whole in its frame waits for a worker to do it, and the source
    // editor takes keys meanwhile; pressed again before that, the switch is taken back.
    // The mode shown changes at once, before the switch comes.
    if (std::exchange(switch_waiting, false)) {
        notify();
        return;
    }
    if (path && source_shown() && latex_open() &&
        visual_editor.update(&visual::editor::VisualEditor::hurry)) {
        switch_waiting = true;
        notify();
        return;
    }
    std::optional<size_t> remembered;
    if (source_top && path && source_top->path == *path)
        remembered = source_top->top;
    std::optional<size_t> top;
    bool caret_shown = false;
    if (source_shown()) {
        top = source_top::top_place(*source, remembered);
        caret_shown = source_top::caret_on_screen(*source);
    } else {
        const auto& editor = *visual_editor;
        top = editor.top_source(remembered);
        const auto caret = editor.caret_bounds();
        // A caret that a key just moved is on its way into view, which the next frames would have scrolled
        // to: Ctrl+End and a switch at once leave it on screen in the source too.
        caret_shown = editor.reveal > 0 || (caret && caret->top() >= editor.viewport.top() &&
                                            caret->bottom() <= editor.viewport.bottom());
    }
    source_top.reset();
    if (path && top)
        source_top = source_top::Switched{.path = *path, .top = *top, .caret_shown = caret_shown};

    visual = !visual;
    Prefs::edit([&](Prefs& prefs) { prefs.set_visual(project->root(), visual); });
    sync_visual();
    if (!source_shown() && source_top) {
        visual_editor.update([&](visual::editor::VisualEditor& editor) {
            editor.place_after_switch(source_top->top, source_top->caret_shown);
        });
    }
    // The visual editor's find bar hands its query on to the source editor's.
    const auto handover = source_shown() ? visual::find::active_find(*visual_editor) : std::nullopt;
    if (source_shown() && latex_open()) {
        if (handover) {
            source.update([&](InputBaseState& editor) {
                namespace input = tamsi::base::input;
                input::open_search(editor, handover->replacing ? input::SearchMode::Replace
                                                               : input::SearchMode::Find);
                input::set_search_query(editor, handover->query, !handover->match_case);
            });
        }
        source.update([&](InputBaseState& editor) {
            unfold_selection(editor);
            if (source_top)
                source_top->place(editor);
        });
        if (source_top)
            keep_source_top_after_layout(placings_after_switch, window);
    }
    emit(EditorSwitched{});
    if (view_.layout != ViewLayout::Pdf && main_view_ == MainView::Editor)
        window.focus(source->focus_handle());
    notify();
}

bool Workspace::keep_source_top() {
    const auto path = path_of(document_);
    if (!source_top || !source_shown() || !path || *path != source_top->path)
        return false;
    return source.update([&](InputBaseState& editor) { return source_top->keep(editor); });
}

void Workspace::keep_source_top_after_layout(int attempts, Context& window) {
    window.on_next_frame([workspace = weak_from(this), attempts](Context& window) {
        window.on_next_frame([workspace, attempts](Context& window) {
            workspace.update([&](Workspace& self) {
                if (self.keep_source_top() && attempts > 1)
                    self.keep_source_top_after_layout(attempts - 1, window);
            });
        });
    });
}

void Workspace::restore_editor_focus(Context& window) {
    if (view_.layout == ViewLayout::Pdf || !text_document() || main_view_ != MainView::Editor)
        return window.focus(focus);
    // The visual editor shares the source editor's focus.
    window.focus(source->focus_handle());
}

}  // namespace quorbin::application
