/*
 * Draws the workspace's toolbar row, from the project button to the Recompile button, and keeps it
 * current. When the workspace notifies, its state is gathered into a HeaderState and compared with
 * the last one; the file's name goes to a view of its own, and the rest redraws the row only if it
 * changed. Rendering asks the overflow tracker how many tools fit, puts the best ranked in the row
 * and the others in a "More" menu. The parts around the file's name are wrapped by measured(), and
 * those widths are what the tracker works from. Clicks on tools are sent on to the workspace as
 * actions.
 */
#include "app/workspace/header/header.h"

#include "app/common/app_actions.h"
#include "app/common/key_tips.h"
#include "app/common/workspace_actions.h"
#include "app/visual/editor/actions.h"
#include "app/workspace/encoding/encoding_button.h"
#include "app/workspace/header/header_clicks.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/workspace.h"
#include "os/path.h"
#include "platform/entity/global.h"
#include "platform/window/context.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "tamsi/base/icons/icon_catalog.h"
#include "tamsi/component/controls/button_group.h"
#include "tamsi/component/menu/dropdown_menu.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::header {

using namespace tamsi;

namespace {

/// Beside the fixed groups, so that the last tool does not touch the Recompile button.
constexpr float tools_reserve = 104;
/// Between the parts of the row. Each part that may leave the row holds the space before it, so that its
/// measured width tells what it takes, and the reserve is left to the file's name.
constexpr Length spacing = 0.5_rem;
// An upper limit: a longer project name is cut short inside the button.
constexpr Length project_button_width = 180_px;

// What a tool looks like and does, shared by its button in the row and its item in the "More"
// menu, so that the two can't drift apart.
struct ToolLook {
    std::string_view id;
    Icon icon;
    std::string tooltip;
    /// In the "More" menu, and for screen readers without its ellipsis.
    std::string_view label;
    // Used both to dispatch on a click and to name the action on the menu item.
    AnyAction action;
    bool active = false;
    /// For screen readers, when it says more than the label.
    std::string accessibility_label = {};
};

// Built afresh from `state` for each use, because icons, tooltips and the active mark follow it.
// Tools that return no `active` value are plain commands and are not drawn as selected.
ToolLook look(HeaderTool tool, const HeaderState& state) {
    switch (tool) {
    case HeaderTool::GoToPdf:
        return {"go-to-pdf", Icon(IconName::ArrowRight),
                shortcuts::tip("Go to location in PDF", GoToPdf{}) + ". Double-click the PDF to go back.",
                "Go to Location in PDF", GoToPdf{}};
    case HeaderTool::GoToCode:
        return {"go-to-code", Icon(IconName::ArrowLeft), shortcuts::tip("Go to location in code", GoToCode{}),
                "Go to Location in Code", GoToCode{}};
    case HeaderTool::AutoCompile:
        return {"auto-compile",
                state.auto_compile ? Icon(CatalogIcon::Zap) : Icon(CatalogIcon::ZapOff),
                state.auto_compile ? "Auto compile is on: the PDF updates 2 seconds after you stop typing"
                                   : "Auto compile is off: the PDF updates when you recompile",
                "Auto Compile",
                ToggleAutoCompile{},
                state.auto_compile};
    case HeaderTool::Symbols:
        return {"symbols",
                Icon(CatalogIcon::Omega),
                shortcuts::tip("Math symbols", palette::ToggleSymbols{}),
                "Math Symbols",
                palette::ToggleSymbols{},
                state.symbols};
    case HeaderTool::Review:
        return {"review",
                Icon(CatalogIcon::MessageSquareText),
                shortcuts::tip("Review comments", ShowReview{}),
                "Review Comments",
                ShowReview{},
                state.review};
    case HeaderTool::History:
        return {"history",
                Icon(CatalogIcon::FileClock),
                "History: automatic snapshots of the project's files",
                "History",
                ShowHistory{},
                state.history};
    // With 3 changed files a screen reader gets "Git, 3 changed". With none the last field is
    // empty, and the button falls back to the plain label.
    case HeaderTool::Git:
        return {"git",
                Icon(CatalogIcon::GitBranch),
                state.git_changes == 0 ? std::string("Git: changes, commits, pull and push")
                                       : "Git: " + counted(state.git_changes, "changed file"),
                "Git",
                ShowGit{},
                state.git,
                state.git_changes == 0 ? std::string() : fmt::format("Git, {} changed", state.git_changes)};
    case HeaderTool::WordCount:
        return {"word-count", Icon(IconName::FileText), "Word count", "Word Count", ShowWordCount{}};
    case HeaderTool::Theme:
        return {"theme", theme().is_dark() ? Icon(IconName::Sun) : Icon(IconName::Moon),
                shortcuts::tip("Toggle dark mode", ToggleTheme{}), "Toggle Dark Mode", ToggleTheme{}};
    case HeaderTool::Settings:
        return {"settings", Icon(IconName::Settings), "Project settings", "Project Settings…",
                OpenProjectSettings{}};
    }
    // Reaching this is undefined behaviour, so a tool added to the enum needs a case of its own
    // above.
    std::unreachable();
}

// A tool's rank is its position in header_tool_ranks, 0 being the last to leave the row. A tool
// missing from that list would get the list's length, the same as "not found".
std::size_t rank_of(HeaderTool tool) {
    return static_cast<std::size_t>(std::ranges::find(header_tool_ranks, tool) -
                                    std::begin(header_tool_ranks));
}

/// The tools in the order of `HeaderTool`.
std::vector<HeaderTool> tools_in_row_order() {
    // Two orders are at work: the list ranks the tools by which stay longest, while the sorted
    // copy gives their places from left to right. Hiding a tool therefore doesn't move the others
    // past each other.
    std::vector<HeaderTool> tools(std::begin(header_tool_ranks), std::end(header_tool_ranks));
    std::ranges::sort(tools);
    return tools;
}

// The ellipsis takes several bytes in UTF-8, so the whole string's size is removed and not one
// char. "Project Settings…" becomes "Project Settings"; a label without an ellipsis comes back
// unchanged.
std::string_view without_ellipsis(std::string_view label) {
    constexpr std::string_view ellipsis = "…";
    while (label.ends_with(ellipsis))
        label.remove_suffix(ellipsis.size());
    return label;
}

Element separator() {
    return div().flex_none().w(1_px).h(1_rem).bg(theme().colors.border.opacity(0.7f));
}

/// The number of changed files, at the top right corner of the git button.
Element change_count(std::size_t changes) {
    // Placed absolutely, so it takes no room in the row and needs a positioned parent, which
    // tool() wraps around the button. The minimum width keeps one digit round, and longer numbers
    // widen the badge.
    const ThemeColor& colors = theme().colors;
    return div()
        .absolute()
        .top(-2_px)
        .inset_e(-4_px)
        .min_w(14_px)
        .h(14_px)
        .px(3_px)
        .flex()
        .items_center()
        .justify_center()
        .rounded_full()
        .bg(colors.primary_background)
        .text_color(colors.primary_foreground)
        .text_size(9_px)
        .font_weight(FontWeight::Semibold)
        .child(fmt::format("{}", changes));
}

}  // namespace

// The open file's name, as a view apart from the header: when only the name or its unsaved mark
// changes, this label is redrawn and the row with its measured parts is not.
class DocumentLabel final : public View {
public:
    DocumentLabel() {
        // The header embeds this view through cached(), so it watches the theme itself instead of
        // counting on the header's redraw.
        keep(observe_global<Theme>([self = weak_from(this)] { self.notify(); }));
    }

    // Showing the same file again asks for no redraw.
    void show(const std::optional<HeaderState::OpenFile>& file) {
        if (file == file_)
            return;
        file_ = file;
        notify();
    }

    /// Where it stands in the toolbar's row: whatever the parts beside it leave.
    static LayoutStyle place() {
        // A basis of 0 with growth gives the label just the space the other parts leave, however
        // long the name is. The minimum width of 0 lets it become narrower than its text, which
        // render() then truncates.
        LayoutStyle style;
        style.flex_grow = 1;
        style.flex_shrink = 1;
        style.flex_basis = relative(0);
        style.min_size.width = 0_px;
        style.size.height = full_length;
        return style;
    }

    Element render(Context&) override {
        std::string text;
        // An unsaved main.tex reads "main.tex •". Without an open file the text is empty, but the
        // label still fills its place and keeps the parts after it to the right.
        if (file_)
            text = fmt::format("{}{}", one_line(file_->path), file_->unsaved ? " •" : "");
        return v_flex().size_full().justify_center().child(
            div().min_w(0_px).px(spacing).truncate().text_sm().child(std::move(text)));
    }

private:
    std::optional<HeaderState::OpenFile> file_;
};

// The title is the name of the project's folder, and is empty for a root that has no last
// component. `workspace` may be null: the header then follows only the theme and shows its initial
// state.
Header::Header(const Path& root, const Entity<Workspace>& workspace)
    : title_(one_line(os::display(os::file_name(root).value_or("")))),
      workspace_(workspace),
      document_(make_entity<DocumentLabel>()) {
    keep(observe_global<Theme>([self = weak_from(this)] { self.notify(); }));
    if (workspace)
        keep(observe(workspace, [](Header& self) {
            // The header holds the workspace weakly, so the reference is upgraded at each
            // notification and nothing happens if that fails.
            if (const Entity<Workspace> workspace = self.workspace_.upgrade())
                self.show(HeaderState::of(*workspace));
        }));
}

// Returns whether anything changed, the file's name included, even when the header itself needs no
// redraw.
bool Header::show(HeaderState state) {
    if (state == state_)
        return false;
    // Must come before `state` is moved from below.
    document_.update([&](DocumentLabel& label) { label.show(state.document); });
    // The new state with the old document put back, so that comparing it with state_ leaves the
    // file's name out. If only the unsaved mark changed, the two are equal: the label redraws, the
    // header does not, and the result is still true.
    HeaderState beside = state;
    beside.document = state_.document;
    const bool changed_beside = beside != state_;
    state_ = std::move(state);
    if (changed_beside)
        notify();
    return true;
}

// Reports the box's width to the overflow tracker under `slot`. Parts drawn together need
// different slots, or one width would stand in for another.
Div Header::measured(Div box, WidthSlot slot) const {
    return overflow_.measure(std::move(box), slot, weak_from(this));
}

Element Header::render(Context& context) {
    // The number of ranks that fit: with 3, the tools ranked 0, 1 and 2 are shown and the rest go
    // to the menu.
    const std::size_t shown = overflow_.shown(std::size(header_tool_ranks), tools_reserve, context);
    Div row = h_flex()
                  .flex_row_dir()
                  .size_full()
                  .px(0.75_rem)
                  .border_b()
                  .border_color(theme().colors.border)
                  .child(project_button(context))
                  .child(cached(document_, DocumentLabel::place()))
                  .child(status_group(context));
    // A hidden tool keeps the width it was last measured with: none changes its width.
    std::vector<HeaderTool> hidden;
    // Walks the tools by place but picks them by rank, so the row may keep the first and fourth
    // tool while the second and third are hidden. `hidden` ends up in row order too, and so does
    // the menu.
    for (const HeaderTool tool : tools_in_row_order()) {
        if (rank_of(tool) < shown)
            row.child(this->tool(tool));
        else
            hidden.push_back(tool);
    }
    if (!hidden.empty())
        row.child(more(hidden));
    // Added after the tools and the menu, so Recompile stays at the end of the row however many
    // tools are hidden.
    row.child(recompile(context));
    return measured(std::move(row), WidthSlot::container());
}

// Uses fixed slot 2; the status group has 0 and the Recompile group 1. The click is dispatched
// through the window's context and not through workspace_, so it also works for a header without a
// workspace.
Element Header::project_button(Context&) const {
    return measured(div().flex_none().child(
                        Button("projects")
                            .subtle()
                            .small()
                            .max_w(project_button_width)
                            .child(div().min_w(0_px).truncate().child(title_))
                            .tooltip(shortcuts::tip("All projects", ShowProjects{}))
                            .on_click([](Context& context) { context.dispatch_action(ShowProjects{}); })),
                    WidthSlot::fixed(2));
}

Element Header::compile_status() const {
    const ThemeColor& colors = theme().colors;
    // A compile can fail without a counted error, so either sign gives the text the danger colour.
    const bool alarming = state_.failed || state_.errors > 0;
    Div status = div()
                     .id("compile-status")
                     .flex_none()
                     .px(0.25_rem)
                     .rounded(theme().radius)
                     .text_sm()
                     .text_color(alarming ? colors.danger_background : colors.muted_foreground)
                     .child(state_.status);
    // While compiling, or with nothing to list, the status stays plain text: no pointer, no button
    // role and no click.
    if (state_.compiling || (state_.errors == 0 && state_.warnings == 0))
        return status;
    // Errors come first: with 2 errors and 5 warnings the click opens the log at the errors, and
    // the separate warning count leads to the rest.
    const auto kind = state_.errors > 0 ? core::DiagnosticKind::Error : core::DiagnosticKind::Warning;
    return std::move(status)
        .cursor_pointer()
        .hover(Style().bg(colors.list_hover_background))
        .role(Role::Button)
        .aria_label(state_.status)
        .on_click(header::open_logs(workspace_, kind));
}

// Call only while save_error is set, as status_group() does; the tooltip reads it without a check.
Element Header::save_failure() const {
    return Button("not-saved")
        .small()
        .danger()
        .label("Not saved")
        .tooltip(fmt::format("{}\nClick to try again.", *state_.save_error))
        .on_click(header::save_again(workspace_));
}

// Most parts here appear only when they have something to tell; the closing separator is always
// present. All of it is measured as one box, so a longer status text leaves less room for the
// tools.
Element Header::status_group(Context&) const {
    Div group = h_flex().flex_row_dir().flex_none().gap(spacing);
    if (state_.save_error)
        group.child(save_failure());
    if (state_.encoding) {
        group.child(encoding::button(state_.encoding->encoding, state_.encoding->unstorable)
                        .on_click(header::offer_utf8(workspace_)));
    }
    if (!state_.status.empty())
        group.child(compile_status());
    // Hidden during a compile, when the counts would describe the previous run. It shows beside
    // the status whether or not there are errors.
    if (!state_.compiling && state_.warnings > 0) {
        const std::string count = counted(state_.warnings, "warning");
        group.child(div()
                        .id("warning-count")
                        .flex_none()
                        .cursor_pointer()
                        .role(Role::Button)
                        .aria_label(count)
                        .text_sm()
                        .text_color(theme().colors.warning_background)
                        .on_click(header::open_logs(workspace_, core::DiagnosticKind::Warning))
                        .child(count));
    }
    group.child(separator());
    if (state_.visual_available) {
        // Each button asks for a definite mode and does not toggle, so a click on the selected one
        // asks for the mode already in use. Comparing with state_.visual marks exactly one of the
        // two as selected.
        const auto mode = [&](const char* id, std::string_view label, bool shows_visual) {
            return Button(id)
                .small()
                .label(std::string(label))
                .selected(state_.visual == shows_visual)
                .tooltip(shortcuts::tip("Switch between the source and the visual editor",
                                        visual::editor::ToggleVisual{}))
                .on_click(header::editor_mode(workspace_, shows_visual));
        };
        group.child(ButtonGroup("editor-mode")
                        .child(mode("mode-source", "Source", false))
                        .child(mode("mode-visual", "Visual", true)));
    }
    return measured(std::move(group), WidthSlot::fixed(0));
}

Element Header::tool(HeaderTool tool) const {
    // The qualified name is needed: the variable being declared is already in scope here and hides
    // the function.
    ToolLook look = header::look(tool, state_);
    Div row = h_flex().flex_row_dir().flex_none().ps(spacing).gap(spacing);
    // The separator sits inside this tool's box, so it counts towards the tool's width and leaves
    // the row together with it.
    if (tool == HeaderTool::AutoCompile)
        row.child(separator());
    const bool badged = tool == HeaderTool::Git && state_.git_changes > 0;
    // A label of its own wins for screen readers; otherwise the menu label is used without the
    // ellipsis.
    Element button =
        Button(look.id)
            .subtle()
            .small()
            .icon(std::move(look.icon))
            .selected(look.active)
            .tooltip(look.tooltip)
            .accessibility_label(look.accessibility_label.empty() ? std::string(without_ellipsis(look.label))
                                                                  : std::move(look.accessibility_label))
            .on_click(header::dispatch(workspace_, look.action));
    // The relative wrapper is what the badge's corner offsets are measured from.
    if (badged)
        button = div().relative().child(std::move(button)).child(change_count(state_.git_changes));
    row.child(std::move(button));
    // The slot's number is the tool's rank, matching the count that render() compares ranks with.
    return measured(std::move(row), WidthSlot::optional(rank_of(tool)));
}

Element Header::more(std::span<const HeaderTool> hidden) const {
    // The menu is built after render() has returned, when the `hidden` list no longer exists, so
    // the tools are copied. The state is copied as well: the check marks show what held when the
    // row was drawn.
    MenuBuilder menu = [tools = std::vector(hidden.begin(), hidden.end()), state = state_,
                        workspace = workspace_](PopupMenu& menu) {
        for (const HeaderTool tool : tools) {
            const ToolLook look = header::look(tool, state);
            menu.item(PopupMenuItem(std::string(look.label))
                          .checked(look.active)
                          .action(look.action)
                          .on_click(header::dispatch(workspace, look.action)));
        }
    };
    Button button = Button("header-more").subtle().small().icon(Icon(IconName::Ellipsis)).tooltip("More");
    // A slot of its own kind, since this button is in the row only when some tool is hidden.
    return measured(div().flex_none().ps(spacing).child(
                        DropdownMenu(std::move(button), std::move(menu), Anchor::TopRight)),
                    WidthSlot::button());
}

Element Header::recompile(Context&) const {
    const bool compiling = state_.compiling;
    // One button serves as both Stop and Recompile. The action, label and tooltip all follow the
    // same flag, so a click does what the button says at that moment.
    const AnyAction action = compiling ? AnyAction(StopCompile{}) : AnyAction(Recompile{});
    Button main = Button("recompile")
                      .small()
                      .label(compiling ? "Stop" : "Recompile")
                      .tooltip(compiling ? shortcuts::tip("Stop the compile", StopCompile{})
                                         : shortcuts::tip("Recompile", Recompile{}))
                      .on_click(header::dispatch(workspace_, action));
    // Captures a copy of the workspace reference and not the header, because the menu may be built
    // after this function has returned.
    MenuBuilder menu = [workspace = workspace_](PopupMenu& menu) {
        menu.item(PopupMenuItem("Recompile from Scratch")
                      .action(RecompileFromScratch{})
                      .on_click(header::dispatch(workspace, RecompileFromScratch{})));
        menu.item(PopupMenuItem("Clear Cached Files…")
                      .action(ClearCachedFiles{})
                      .on_click(header::dispatch(workspace, ClearCachedFiles{})));
    };
    // The leading space and the separator are part of the measured box, so fixed slot 1 covers all
    // that this group takes from the row.
    return measured(h_flex()
                        .flex_row_dir()
                        .flex_none()
                        .ps(spacing)
                        .gap(spacing)
                        .child(separator())
                        .child(DropdownButton("recompile-menu")
                                   .with_size(ControlSize::Small)
                                   .button(std::move(main))
                                   .dropdown_menu(menu)),
                    WidthSlot::fixed(1));
}

}  // namespace quorbin::application::header
