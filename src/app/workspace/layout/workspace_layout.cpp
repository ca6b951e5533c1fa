#include "app/workspace/layout/workspace_layout.h"

#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/environments/environments.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/handlers/dispatch.h"
#include "app/workspace/header/header.h"
#include "app/workspace/history/history_view.h"
#include "app/workspace/insert/insert.h"
#include "app/workspace/log_height.h"
#include "app/workspace/logs/logs_panel.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/review/review.h"
#include "app/workspace/search/search.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/status_bar/status_bar.h"
#include "app/workspace/workspace.h"
#include "core/logs/report.h"
#include "platform/window/context.h"
#include "tamsi/base/controls/resizable/resizable_panel.h"
#include "tamsi/component/scroll/resize_handle.h"
#include "tamsi/component/theme/theme.h"

#include <limits>

namespace quorbin::application {

using tamsi::base::resizable_panel;
using tamsi::base::ResizablePanelGroup;
using tamsi::base::SizeRange;

namespace {

constexpr float unbounded = std::numeric_limits<float>::max();
constexpr float side_column_width = 200;
constexpr SizeRange side_column_range{140, 400};
constexpr SizeRange editing_column_range{300, unbounded};
constexpr float pdf_pane_width = 520;
constexpr SizeRange pdf_pane_range{240, unbounded};
constexpr float outline_height = 220;
constexpr SizeRange outline_range{60, 600};
constexpr float document_column_height = 244;
constexpr SizeRange log_panel_range{60, 600};
constexpr Length header_height = 2.5_rem;

LayoutStyle filling(std::optional<Length> height = std::nullopt) {
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = height.value_or(full_length);
    style.flex_grow = 0;
    style.flex_shrink = 0;
    return style;
}

/// Readies what this frame decides before it is laid out: the token that tells the PDF window the workspace
/// is on screen, and the log panel's height, if it shows. A new height is given to the panel after the frame,
/// once, so that a height the user dragged stays until the report changes.
std::optional<float> prepare_frame(Workspace& workspace, Context& context) {
    pdf_window::mark_drawn(workspace, context);
    WorkspaceChrome& chrome = workspace.chrome;
    if (!logs_shown(workspace)) {
        chrome.measured.reset();
        return std::nullopt;
    }
    const auto& outcome = compile::outcome(workspace);
    const auto* report = outcome ? outcome->report() : nullptr;
    const float height = preferred_log_height(report ? std::optional(card_counts(**report)) : std::nullopt);
    if (chrome.measured != height) {
        chrome.measured = height;
        context.defer([panels = chrome.panels.weak(), height] {
            panels.update([&](tamsi::base::ResizableState& state) { state.resize_panel(1, height); });
        });
    }
    return height;
}

Element toolbar(Workspace& workspace, Context& context) {
    using header::HeaderState;
    const Entity<header::Header>& header = workspace.chrome.header;
    // The header follows the workspace by itself; this catches a change that came without a notification.
    // Its state is looked at, not read: the workspace is not drawn again whenever the header is, as it is
    // at each autosave and at the first key after one, for the edited mark.
    const HeaderState state = HeaderState::of(workspace);
    if (!header.update([&](const header::Header& self) { return self.state() == state; })) {
        context.defer([header = header.weak(), workspace = weak_from(&workspace)] {
            if (const Entity<Workspace> strong = workspace.upgrade())
                header.update([&](header::Header& self) { self.show(HeaderState::of(*strong)); });
        });
    }
    return cached(header, filling(header_height));
}

Element side_column(Workspace& workspace, Context& context) {
    const ViewPrefs& view = workspace.view();
    if (workspace.side_panel() == SidePanel::Review)
        return review::render_review(workspace, context);
    if (workspace.side_panel() == SidePanel::Search)
        return search::render_search(workspace, context);
    if (view.file_tree && view.outline) {
        return ResizablePanelGroup("sidebar")
            .axis(Axis::Vertical)
            .with_handle_appearance(tamsi::resize_handle_appearance())
            .child(resizable_panel().child(sidebar::render_sidebar(workspace, context)))
            .child(
                resizable_panel()
                    .size(outline_height)
                    .size_range(outline_range)
                    .child(sidebar::render_outline(workspace, sidebar::PanelPlace::BelowAnother, context)));
    }
    if (view.file_tree)
        return sidebar::render_sidebar(workspace, context);
    return sidebar::render_outline(workspace, sidebar::PanelPlace::Alone, context);
}

Element document_column(Workspace& workspace, Context& context) {
    if (workspace.main_view() == MainView::History)
        return history::render_history(workspace, context);
    if (workspace.main_view() == MainView::Git)
        return git::render_git(workspace, context);
    Div column =
        v_flex().size_full().child(div().flex_1().min_h(0_px).child(render_document(workspace, context)));
    if (palette::symbols_open(workspace))
        column.child(palette::render_symbols(workspace, context));
    if (workspace.text_document())
        column.child(cached(workspace.chrome.status_bar, filling(status_bar_height)));
    return column;
}

/// Room for the editor, and for the symbols under it while they show.
float document_column_min_height(const Workspace& workspace, const Context& context) {
    if (!palette::symbols_open(workspace))
        return document_column_height;
    return document_column_height + palette::symbols_max_height(workspace, context.viewport_size().height);
}

Element editing_column(Workspace& workspace, std::optional<float> log_height, Context& context) {
    return ResizablePanelGroup("editor-and-logs")
        .axis(Axis::Vertical)
        .with_state(workspace.chrome.panels)
        .with_handle_appearance(tamsi::resize_handle_appearance())
        .child(resizable_panel()
                   .size_range({document_column_min_height(workspace, context), unbounded})
                   .child(document_column(workspace, context)))
        .child(resizable_panel()
                   .size(log_height.value_or(log_panel_range.min))
                   .size_range(log_panel_range)
                   .visible(log_height.has_value())
                   .child(log_height ? logs::render_logs(workspace, context) : Element()));
}

/// Which columns of the editing layout show.
struct Columns {
    bool side = false;
    bool editing = false;
    bool pdf = false;

    static Columns of(const Workspace& workspace) {
        const ViewPrefs& view = workspace.view();
        return {
            .side = workspace.side_panel() != SidePanel::None || view.file_tree || view.outline,
            .editing = view.layout != ViewLayout::Pdf,
            .pdf = view.layout == ViewLayout::SideBySide || view.layout == ViewLayout::Pdf,
        };
    }
};

Element editing_layout(Workspace& workspace, std::optional<float> log_height, Context& context) {
    const auto [side, editing, pdf_here] = Columns::of(workspace);
    // The side column keeps its width whatever else shows or hides: the room of a hidden pane goes to the
    // columns beside it, and only a drag of its own handle widens or narrows it.
    return ResizablePanelGroup("workspace")
        .with_handle_appearance(tamsi::resize_handle_appearance())
        .child(resizable_panel()
                   .size(side_column_width)
                   .size_range(side_column_range)
                   .fixed()
                   .visible(side)
                   .child(side ? cached(workspace.chrome.side_column, filling()) : Element()))
        .child(resizable_panel()
                   .size_range(editing_column_range)
                   .visible(editing)
                   .child(editing_column(workspace, log_height, context)))
        .child(resizable_panel()
                   .size(pdf_pane_width)
                   .size_range(pdf_pane_range)
                   .visible(pdf_here)
                   .child(pdf_here ? cached(workspace.pdf, filling()) : Element()));
}

/// Escape leaves the history or the git view, or else stops a running compile. With a modifier held it
/// does neither. Every key is first shown to the environment follow-up.
void escape(Workspace& workspace, const KeyDownEvent& event, Context& context) {
    environments::note_typed_brace(workspace, event, context);
    if (event.keystroke.key != "escape" || event.keystroke.modifiers.modified())
        return;
    if (workspace.main_view() != MainView::Editor) {
        workspace.set_main_view(MainView::Editor, context);
    } else if (compile::is_running(workspace)) {
        compile::stop_compile(workspace);
    } else {
        return;
    }
    context.stop_propagation();
}

}  // namespace

SideColumn::SideColumn(const Entity<Workspace>& workspace) : workspace_(workspace) {}

Element SideColumn::render(Context& context) {
    const Entity<Workspace> workspace = workspace_.upgrade();
    if (!workspace)
        return Element();
    // Read, so that the column is drawn again whenever the workspace changes.
    (void)*workspace;
    return workspace.update([&](Workspace& open) { return side_column(open, context); });
}

Size min_workspace_size(const Workspace& workspace, const Context& context) {
    const auto [side, editing, pdf_here] = Columns::of(workspace);
    Size least{0, header_height.to_pixels(context.rem_size())};
    if (side)
        least.width += side_column_range.min;
    if (editing) {
        least.width += editing_column_range.min;
        least.height += document_column_height + (logs_shown(workspace) ? log_panel_range.min : 0);
    }
    if (pdf_here)
        least.width += pdf_pane_range.min;
    return least;
}

Element render_workspace(Workspace& workspace, Context& context) {
    const std::optional<float> log_height = prepare_frame(workspace, context);
    Div root = v_flex()
                   .size_full()
                   .bg(tamsi::theme().colors.background)
                   .track_focus(workspace.focus)
                   .on_key_down(context.listener(&workspace, escape));
    return insert::on_actions(handlers::with_workspace_actions(std::move(root), workspace, context),
                              workspace, context)
        .child(toolbar(workspace, context))
        .child(div().flex_1().min_h(0_px).child(editing_layout(workspace, log_height, context)));
}

}  // namespace quorbin::application
