/*
 * Draws the dashboard from the state that its other methods keep: header, progress of a move, TeX
 * banner, search field, then the project list and the footer. Each rendering filters the projects
 * again through `matches`, and the highlighted row is `selected_` clamped to that result. Keys are
 * captured at the root, so the highlight can move while the search field has the focus. Rows and
 * menu items call back into the dashboard's methods, which change the state and ask for the next
 * rendering.
 */
#include "app/dashboard/dashboard.h"
#include "app/dashboard/pieces.h"
#include "app/tex_manager/tex_manager.h"
#include "core/projects/listing.h"
#include "os/system.h"
#include "os/user.h"
#include "os/wording.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/component/controls/progress.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/menu/context_menu.h"
#include "tamsi/component/menu/dropdown_menu.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application {

using namespace tamsi;
using namespace dashboard;

namespace {

/// By how many rows a key moves the highlight.
int step_for(const Keystroke& key) {
    const bool plain = !key.modifiers.modified();
    // An exact comparison: control together with another modifier does not count.
    const bool control = key.modifiers == Modifiers{.control = true};
    if ((plain && key.key == "up") || (control && key.key == "p"))
        return -1;
    // Zero means that the key is not for the list, and the caller then leaves the event alone.
    return (plain && key.key == "down") || (control && key.key == "n") ? 1 : 0;
}

std::string opening_time(const RecentProject& project) {
    const auto now = os::seconds_since_epoch();
    // A project with no recorded opening gets an empty text, so its row shows no time.
    return project.opened_at ? core::projects::format_relative_time(now, *project.opened_at) : "";
}

}  // namespace

Element Dashboard::render(Context& context) {
    Div column =
        v_flex().w(560_px).max_w(full_length).flex_1().min_h(0_px).gap(1_rem).child(render_header(context));
    if (moving_)
        column.child(render_move(context));
    if (tex_missing_)
        column.child(tex_banner(context.listener(this, &Dashboard::open_tex_setup)));
    if (!recent_.empty())
        column.child(Input(search_)
                         .flex_none()
                         .prefix(Icon(IconName::Search).text_color(theme().colors.muted_foreground))
                         .clearable());

    // `move_selection` stops the event, so it must be called for list keys alone; otherwise
    // letters would not reach the search field.
    auto on_key = [this](const KeyDownEvent& event, Context& context) {
        if (const int step = step_for(event.keystroke))
            move_selection(step, context);
    };
    // The root tracks `focus_`, which holds the focus when there is no search field. The capturing
    // handlers see keys and move actions before the focused field does, which would otherwise use
    // up and down for its own caret.
    return v_flex()
        .size_full()
        .items_center()
        .pt(4_rem)
        .px(1_rem)
        .track_focus(focus_)
        .on_mouse_down(MouseButton::Left, context.listener(this,
                                                           [this](Context& context) {
                                                               // Typing goes on searching, wherever the user
                                                               // clicks.
                                                               if (!context.default_prevented())
                                                                   focus(context);
                                                               // Keeps the default handling of the press from
                                                               // taking the focus away from where `focus` has just
                                                               // put it. A child that prevented the default first
                                                               // keeps its own choice of focus.
                                                               context.prevent_default();
                                                           }))
        .capture_key_down(context.listener(this, on_key))
        .capture_action<base::input::MoveUp>(
            context.listener(this, [this](Context& context) { move_selection(-1, context); }))
        .capture_action<base::input::MoveDown>(
            context.listener(this, [this](Context& context) { move_selection(1, context); }))
        .child(std::move(column).child(render_body(context)).child(render_footer()));
}

// While an engine is missing, the banner offers the TeX manager and this row is left out. The
// button here opens the manager without the polling of `open_tex_setup`, which is there to notice
// a first engine.
Element Dashboard::render_footer() {
    if (tex_missing_)
        return std::nullopt;
    return h_flex()
        .flex_row_dir()
        .flex_none()
        .justify_end()
        .pt(0.5_rem)
        .pb(1.5_rem)
        .border_t(1_px)
        .border_color(theme().colors.border.opacity(0.5f))
        .child(Button("start-tex-manager")
                   .small()
                   .subtle()
                   .label("TeX engines & packages…")
                   .on_click(tex_manager::open));
}

// The buttons stand outside the search result, so they stay in reach when nothing matches. This
// button has no template of its own to offer, so it passes index 0.
Element Dashboard::render_header(Context& context) {
    return h_flex()
        .flex_row_dir()
        .flex_none()
        .gap(0.5_rem)
        .child(div().flex_1().text_xl().font_weight(FontWeight::Semibold).child("Projects"))
        .child(Button("open-folder")
                   .outline()
                   .icon(Icon(IconName::FolderOpen))
                   .label("Open folder…")
                   .on_click(context.listener(this, &Dashboard::pick_folder)))
        .child(Button("new-project")
                   .primary()
                   .icon(Icon(IconName::Plus))
                   .label("New project…")
                   .on_click(
                       context.listener(this, [this](Context& context) { new_project_from(0, context); })));
}

// Must be called only while `moving_` is set, as `render` makes sure, because it is read here
// without a check.
Element Dashboard::render_move(Context&) {
    // A shared copy, which the cancel button's handler keeps, so that a click still has a valid
    // object after `moving_` has been cleared.
    const auto progress = moving_->progress;
    const auto total = static_cast<double>(progress->total);
    // A total of zero gives an empty bar and a line without a percentage, and avoids dividing by
    // zero. With 30 of 120 copied this is 25; a count past the total is held at 100.
    const double percent = total > 0 ? std::min(static_cast<double>(progress->copied) / total, 1.0) * 100 : 0;
    const std::string line = fmt::format("Moving {}…{}", one_line(moving_->name),
                                         total > 0 ? fmt::format(" {:.0f}%", percent) : "");
    return v_flex()
        .flex_none()
        .gap(0.25_rem)
        .child(div().text_sm().child(line))
        .child(h_flex()
                   .flex_row_dir()
                   .gap(0.75_rem)
                   .child(Progress("move-progress").flex_1().value(static_cast<float>(percent)))
                   .child(Button("cancel-move").small().outline().label("Cancel").on_click([progress] {
                       // This just raises a flag for the code doing the move. The row stays until
                       // `moving_` is cleared.
                       progress->cancelled = true;
                   })));
}

// There are three cases: no recent projects at all, which shows the starting page; a search
// without matches, which offers to clear it; and the list. The order matters, since an empty
// `recent_` also gives no matches, and the search field is not drawn then.
Element Dashboard::render_body(Context& context) {
    if (recent_.empty()) {
        return div()
            .id("empty-dashboard")
            .flex_1()
            .min_h(0_px)
            .overflow_y_scroll()
            .child(render_empty(context.listener(this, &Dashboard::new_project_from),
                                context.listener(this, &Dashboard::pick_folder)));
    }
    const std::vector<RecentProject> shown = matches();
    if (shown.empty()) {
        return v_flex()
            .pt(1.5_rem)
            .items_center()
            .gap(0.5_rem)
            .child(div()
                       .text_sm()
                       .text_color(theme().colors.muted_foreground)
                       .child(fmt::format("No projects match “{}”", trim(search_->value()))))
            .child(Button("clear-project-search")
                       .small()
                       .outline()
                       .label("Clear search")
                       .on_click(context.listener(this, &Dashboard::clear_search)));
    }
    // `move_selection` scrolls by row index through `list_scroll_`, so the rows must be this
    // element's direct children, in the order of `matches`, with nothing between them.
    Div list = v_flex()
                   .id("recent-projects")
                   .role(Role::List)
                   .flex_1()
                   .min_h(0_px)
                   .overflow_y_scroll()
                   .track_scroll(list_scroll_)
                   .pb(1_rem);
    // The list may have shrunk since `selected_` was set: 5 with three rows left highlights row 2.
    // The subtraction cannot wrap, because an empty result has returned above.
    for (std::size_t index = 0; index < shown.size(); ++index)
        list.child(render_row(index, shown[index], index == std::min(selected_, shown.size() - 1), context));
    return list;
}

Element Dashboard::render_row(std::size_t index, const RecentProject& project, bool selected,
                              Context& context) {
    const Path& path = project.path;
    const bool missing = missing_.contains(path);
    const std::string name = core::projects::display_name(path);
    const Hsla muted = theme().colors.muted_foreground;
    const Style lit = Style().bg(theme().colors.accent_background);
    // The menu may be built long after this rendering, when the vector that `project` refers to is
    // gone, so it holds a copy of the path. The weak reference keeps an open menu from keeping the
    // dashboard alive.
    const MenuBuilder menu = [path, self = weak_from(this)](PopupMenu& popup) {
        self.update(&Dashboard::project_menu, popup, path);
    };

    auto more = Button({"recent-menu", index})
                    .small()
                    .subtle()
                    .icon(Icon(IconName::Ellipsis))
                    .tooltip("More actions")
                    .accessibility_label(fmt::format("More actions for {}", name));
    Div row = h_flex()
                  .flex_row_dir()
                  .id({"recent", index})
                  .role(Role::ListItem)
                  .aria_label(name)
                  .aria_selected(selected)
                  .flex_none()
                  .px(0.75_rem)
                  .py(0.5_rem)
                  .gap(0.75_rem)
                  .rounded(theme().radius)
                  .cursor_pointer()
                  .hover(lit)
                  .refine_style(selected ? lit : Style())
                  .on_click(context.listener(this, [this, path] { open(path); }))
                  .child(Icon(IconName::Folder).flex_none().text_color(muted))
                  .child(v_flex()
                             .flex_1()
                             .min_w(0_px)
                             .child(div().text_sm().truncate().child(one_line(name)))
                             .child(div().text_xs().text_color(muted).truncate().child(
                                 one_line(tilde_path(path, os::home_folder())))))
                  .child(div().flex_none().text_xs().text_color(muted).child(
                      missing ? "Not found" : opening_time(project)));
    // Dimming the row itself would dim its menus too.
    if (missing) {
        // Takes out the children added so far and puts them back inside one half-opaque box. The
        // menu button has to be added after this to stay at full strength.
        Elements parts = std::exchange(row.child_list(), {});
        row.child(h_flex().flex_row_dir().flex_1().min_w(0_px).gap(0.75_rem).opacity(0.5f).children(
            std::move(parts)));
    }
    // Stops the press at the button, so that the root's handler does not move the focus to the
    // search field while the menu opens.
    row.child(div()
                  .id({"recent-menu-slot", index})
                  .on_mouse_down(MouseButton::Left, [](Context& context) { context.stop_propagation(); })
                  .child(DropdownMenu(std::move(more), menu, Anchor::TopRight)));
    // The same builder serves the button and the context menu, so both offer the same commands.
    return ContextMenu(std::move(row), menu);
}

// Runs when a menu is built, so what is enabled follows `missing_` and `moving_` at that moment.
void Dashboard::project_menu(PopupMenu& menu, const Path& project) {
    auto item = [&](std::string_view label, auto command) {
        return PopupMenuItem(SharedString(label))
            .on_click(Context::listener(this, [=, this](Context& context) {
                // Picks the call by the command's signature: `open` and `forget` take just the
                // path, while `ask_rename` and the others also need the context. The handler has
                // its own copy of the path.
                if constexpr (std::invocable<decltype(command), Dashboard*, Path>)
                    (this->*command)(project);
                else
                    (this->*command)(project, context);
            }));
    };
    const bool missing = missing_.contains(project);
    // A missing project can still be removed from the list, but commands that need its folder,
    // such as renaming, are disabled. Moving is also disabled during another move, since `moving_`
    // has room for one.
    menu.item(item("Open", &Dashboard::open))
        .item(item("Rename…", &Dashboard::ask_rename).disabled(missing))
        .item(item("Move…", &Dashboard::ask_move).disabled(missing || moving_))
        .item(item(os::wording::reveal, &Dashboard::reveal).disabled(missing))
        .separator()
        .item(item("Move to Trash…", &Dashboard::ask_trash).disabled(missing))
        .item(item("Remove from list", &Dashboard::forget));
}

}  // namespace quorbin::application
