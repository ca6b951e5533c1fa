/*
 * Draws the TeX dialog from the state of `TexManagerView`: a header with the tabs and Refresh, and
 * below it either the engines or the packages tab. The elements are built anew at each draw, and
 * changes of state end in a `notify`, which brings the next one. The packages tab chooses its
 * content in steps: a probe under way, no package manager, then the search box with its results. A
 * result's row joins the catalogue entry with the job that the install record holds for the same
 * package.
 */
#include "app/common/muted_text.h"
#include "app/tex_manager/tex_manager_view.h"
#include "os/wording.h"
#include "platform/window/app.h"
#include "support/log.h"
#include "tamsi/base/actions.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/button_group.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::tex_manager {

using namespace tamsi;
namespace wording = os::wording;

namespace {

constexpr Length tools_list_height = 280_px;
constexpr Length results_list_height = 320_px;
/// What the dialog may take of the window's height, and what its frame and title take of that.
constexpr float dialog_height_share = 0.9f;
constexpr float dialog_chrome = 16 + 96;

const ThemeColor& colors() {
    return theme().colors;
}

/// A row of a bordered list, with a faint line above all but the first.
Div list_row(std::size_t index, float gap) {
    // `gap` counts in rem: the tools list passes 0.125 and the package results 0.25.
    Div row = v_flex().px(0.75_rem).py(0.5_rem).gap(rems(gap));
    if (index > 0)
        row.border_t(1_px).border_color(colors().border.opacity(0.5f));
    return row;
}

// A list that grows with its rows up to `max_height` and scrolls from there on. Callers add either
// rows or a single hint line, so the border stays in place while the content changes.
Div bordered_list(ElementId id, Length max_height) {
    return v_flex()
        .id(id)
        .max_h(max_height)
        .overflow_y_scroll()
        .rounded(px(theme().radius))
        .border(1_px)
        .border_color(colors().border);
}

Div hint_line(SharedString text) {
    return div().p(1_rem).text_sm().text_color(colors().muted_foreground).child(std::move(text));
}

// The "Not found" form appears in the tools list alone; package rows ask for the badge only once a
// package is installed, and show a button otherwise.
Element installed_badge(bool installed) {
    const ThemeColor& c = colors();
    return div()
        .flex_none()
        .rounded(999_px)
        .px(0.5_rem)
        .py(0.125_rem)
        .text_xs()
        .font_weight(FontWeight::Medium)
        .text_color(installed ? c.success_background : c.muted_foreground)
        .bg(installed ? c.success_background.opacity(0.14f) : c.secondary_background)
        .child(installed ? "Installed" : "Not found");
}

/// Puts `text` on the clipboard and says so in the window.
void copy(const std::string& text, std::string notice, Context& context) {
    app().write_clipboard(ClipboardItem::from_text(text));
    push_notification(context, std::move(notice));
}

/// One way to install TeX: its name, its command with buttons to download it and copy it, and what it does.
Div recipe_row(std::size_t index) {
    const ThemeColor& c = colors();
    // The index is not checked here: the caller must keep it below the size of `install_recipes`.
    // It also tells the buttons of one recipe from those of the next, as part of their ids.
    const auto& recipe = wording::install_recipes[index];
    Div row = v_flex().px(0.75_rem).py(0.5_rem).gap(0.25_rem);
    if (index > 0)
        row.border_t(1_px).border_color(c.border.opacity(0.4f));
    // Owned copies, because the click handlers run long after this function has returned and must
    // not refer to its locals.
    const std::string command(recipe.command);
    const std::string url(recipe.url);
    auto chip = div()
                    .px(0.5_rem)
                    .py(0.25_rem)
                    .rounded(px(theme().radius))
                    .bg(c.background)
                    .border(1_px)
                    .border_color(c.border.opacity(0.6f))
                    .min_w(0_px)
                    .text_xs()
                    .font_family(theme().mono_font_family)
                    .truncate()
                    .child(SharedString(recipe.command));
    // A long command gives way before the buttons do; the whole of it is copied all the same.
    auto actions =
        h_flex()
            .flex_row_dir()
            .flex_1()
            .min_w(0_px)
            .justify_end()
            .gap(0.375_rem)
            .child(std::move(chip))
            .child(
                Button(ElementId("get-recipe", index)).small().flex_none().label("Download").on_click([url] {
                    // Failing to open the page only reaches the log; the dialog shows nothing of
                    // it.
                    log::if_failed(app().desktop().open_url(url));
                }))
            .child(Button(ElementId("copy-recipe", index))
                       .small()
                       .flex_none()
                       .icon(Icon(IconName::Copy))
                       .label("Copy command")
                       .on_click([command](Context& context) {
                           copy(command, fmt::format(wording::recipe_copied, command), context);
                       }));
    row.child(h_flex()
                  .flex_row_dir()
                  .gap(0.75_rem)
                  .child(div()
                             .flex_none()
                             .whitespace_nowrap()
                             .text_sm()
                             .font_weight(FontWeight::Medium)
                             .child(SharedString(recipe.name)))
                  .child(std::move(actions)))
        .child(muted_text(SharedString(recipe.description)));
    return row;
}

}  // namespace

Element TexManagerView::render(Context& context) {
    // The height left for the content, never below zero. In a window 800 high this is 0.9 * 800 -
    // 112 = 608; in one 100 high, 90 - 112 would give -22, so it becomes 0.
    const float height = std::max(dialog_height_share * context.viewport_size().height - dialog_chrome, 0.0f);
    Div frame = v_flex()
                    .id("tex-manager")
                    .w_full()
                    .max_h(px(height))
                    .overflow_y_scroll()
                    .gap(0.75_rem)
                    .child(render_header(context));
    // Only the tab on show is built. What the other one displays lives in the view's fields, so
    // switching back and forth loses neither the tools nor the search results.
    if (tab_ == Tab::Engines)
        return std::move(frame).child(render_engines(context));
    return std::move(frame).child(render_packages(context));
}

Element TexManagerView::render_header(Context& context) {
    // The helper itself takes its surroundings by reference, as it is used only within this call,
    // but the click handler outlives the call and so takes `shown` by value.
    auto tab = [&](ElementId id, SharedString label, Tab shown) {
        return Button(id)
            .small()
            .label(std::move(label))
            .selected(tab_ == shown)
            .on_click(context.listener(this, [this, shown] { show_tab(shown); }));
    };
    return h_flex()
        .flex_row_dir()
        .justify_between()
        .gap(0.5_rem)
        .child(ButtonGroup("tex-manager-tabs")
                   .child(tab("tab-engines", "Engines", Tab::Engines))
                   .child(tab("tab-packages", "Packages", Tab::Packages)))
        .child(Button("tex-refresh")
                   .small()
                   .icon(Icon(IconName::RefreshCw))
                   .label("Refresh")
                   .disabled(probing_)
                   .on_click(context.listener(this, &TexManagerView::refresh)));
}

Element TexManagerView::render_engines(Context& context) {
    // `tools_` also lists tools that were not found, which have no path. With 12 entries of which
    // 9 have a path, the line below reads "9 of 12 TeX tools installed".
    const auto found =
        std::ranges::count_if(tools_, [](const ToolStatus& tool) { return tool.path.has_value(); });
    Div list = bordered_list("tex-tools-list", tools_list_height);
    // Seen during the first probe. A later refresh keeps the earlier tools in `tools_` until the
    // new ones arrive, so their rows stay on show and only the summary line says that a probe is
    // running.
    if (tools_.empty() && probing_)
        list.child(hint_line("Detecting TeX tools…"));
    for (std::size_t index = 0; index < tools_.size(); ++index)
        list.child(render_tool(index, tools_[index]));
    return v_flex()
        .gap(0.75_rem)
        .child(muted_text(
            probing_ ? SharedString("Probing installed TeX engines and tools…")
                     : SharedString(fmt::format("{} of {} TeX tools installed", found, tools_.size()))))
        .child(std::move(list))
        .child(render_install_guide(context));
}

// The name and description may shrink and the description is cut short, while the badge keeps its
// width. Version and path each add a line only if the probe reported them, so a tool with neither
// takes a single line.
Element TexManagerView::render_tool(std::size_t index, const ToolStatus& tool) {
    Div row = list_row(index, 0.125f)
                  .child(h_flex()
                             .flex_row_dir()
                             .justify_between()
                             .gap(0.5_rem)
                             .child(div()
                                        .flex_row_dir()
                                        .items_baseline()
                                        .gap(0.5_rem)
                                        .min_w(0_px)
                                        .shrink()
                                        .child(div()
                                                   .text_sm()
                                                   .font_weight(FontWeight::Medium)
                                                   .child(SharedString(tool.name)))
                                        .child(muted_text(SharedString(tool.description)).truncate()))
                             .child(installed_badge(tool.path.has_value())));
    if (tool.version)
        row.child(muted_text(*tool.version).truncate());
    if (tool.path)
        row.child(muted_text(os::display(*tool.path)).font_family(theme().mono_font_family).truncate());
    return row;
}

// The whole title line is the switch, not just the chevron. Whether the guide is open is a field
// of the view, so it survives redraws and a change of tab, and the packages tab can open it too.
Element TexManagerView::render_install_guide(Context& context) {
    const ThemeColor& c = colors();
    Div guide =
        v_flex()
            .rounded(px(theme().radius))
            .border(1_px)
            .border_color(c.border)
            .bg(c.secondary_background.opacity(0.35f))
            .child(h_flex()
                       .flex_row_dir()
                       .id("toggle-install-guide")
                       .px(0.75_rem)
                       .py(0.5_rem)
                       .justify_between()
                       .gap(0.75_rem)
                       .cursor_pointer()
                       .on_click(context.listener(this,
                                                  [this] {
                                                      guide_open_ = !guide_open_;
                                                      // The chevron and the recipes both depend on the
                                                      // flag at the time of drawing, so without this the
                                                      // click would have no visible effect until something
                                                      // else redrew the view.
                                                      notify();
                                                  }))
                       .child(h_flex()
                                  .flex_row_dir()
                                  .flex_none()
                                  .gap(0.375_rem)
                                  .child(Icon(guide_open_ ? IconName::ChevronDown : IconName::ChevronRight)
                                             .text_color(c.muted_foreground))
                                  .child(div()
                                             .text_sm()
                                             .font_weight(FontWeight::Medium)
                                             .child("Install a TeX engine")))
                       .child(muted_text(SharedString(wording::install_hint)).min_w(0_px).truncate()));
    // The recipe rows are built only while the guide is open; closed, it consists of its title
    // line.
    if (!guide_open_)
        return guide;
    Div recipes = v_flex().border_t(1_px).border_color(c.border.opacity(0.6f));
    for (std::size_t index = 0; index < wording::install_recipes.size(); ++index)
        recipes.child(recipe_row(index));
    return std::move(guide).child(std::move(recipes));
}

Element TexManagerView::render_packages(Context& context) {
    // This test must precede the one for a manager. The manager is derived from `tools_`, which is
    // empty until the first probe ends, so the dialog would otherwise claim at first that there is
    // none. A refresh hides the search box in the same way, but its text and the results are kept.
    if (probing_)
        return v_flex().py(1.5_rem).items_center().child(div()
                                                             .text_sm()
                                                             .text_color(colors().muted_foreground)
                                                             .child("Checking for TeX package managers…"));
    // Worked out at each draw and stored nowhere, so a refresh that finds or loses a manager takes
    // effect at once.
    const auto manager = this->manager();
    if (!manager)
        return render_no_manager(context);
    const auto program = os::display(manager->program);
    // Only two kinds are told apart: whatever is not `TexLive` is shown as mpm, so a third kind
    // would need its own text here.
    Div column =
        v_flex()
            .gap(0.75_rem)
            .child(muted_text(manager->kind == Manager::TexLive ? fmt::format("Using tlmgr ({})", program)
                                                                : fmt::format("Using mpm ({})", program))
                       .truncate())
            .child(
                h_flex()
                    .flex_row_dir()
                    .gap(0.5_rem)
                    // Enter searches, and must not go on to confirm, and so close, the dialog.
                    .child(
                        div()
                            .flex_1()
                            .min_w(0_px)
                            .on_action<base::Confirm>([](Context&) {})
                            .child(Input(search_input_)
                                       .id("pkg-search")
                                       .prefix(Icon(IconName::Search).text_color(colors().muted_foreground))))
                    .child(Button("pkg-search-btn")
                               .label(searching_ ? "Searching…" : "Search")
                               .disabled(searching_)
                               .on_click(context.listener(this, &TexManagerView::run_search))));
    // The error stands above the results, which are still drawn below it as an empty list.
    if (search_error_)
        column.child(div().text_xs().text_color(colors().danger_background).child(*search_error_));
    return std::move(column).child(render_results(context));
}

Element TexManagerView::render_no_manager(Context& context) {
    // An entry named "tectonic" is not enough, as the list holds missing tools too: it must also
    // have a path. This changes the heading and the explanation, while the button to the install
    // commands is offered either way.
    const bool has_tectonic = std::ranges::any_of(
        tools_, [](const ToolStatus& tool) { return tool.name == "tectonic" && tool.path; });
    const ThemeColor& c = colors();
    return v_flex()
        .p(1_rem)
        .gap(0.75_rem)
        .rounded(px(theme().radius))
        .border(1_px)
        .border_color(c.border)
        .bg(c.secondary_background.opacity(0.35f))
        .child(div()
                   .text_sm()
                   .font_weight(FontWeight::Semibold)
                   .child(has_tectonic ? "Automatic package management with Tectonic"
                                       : "No TeX package manager found"))
        .child(div()
                   .text_sm()
                   .text_color(c.muted_foreground)
                   .child(SharedString(has_tectonic ? wording::tectonic_needs_no_manager
                                                    : wording::no_package_manager)))
        .child(h_flex().flex_row_dir().pt(0.25_rem).child(Button("switch-to-engines")
                                                              .small()
                                                              .label("View install commands")
                                                              .on_click(context.listener(this, [this] {
                                                                  // Set before the switch of tab, whose `notify` then
                                                                  // covers both changes, so the engines tab appears
                                                                  // with its commands already unfolded.
                                                                  guide_open_ = true;
                                                                  show_tab(Tab::Engines);
                                                              }))));
}

// The order of the tests matters. A running search hides the results of the one before, then comes
// the invitation to search, shown until a first search has been started, and only after that can
// an empty result mean that nothing matched.
Element TexManagerView::render_results(Context& context) {
    Div list = bordered_list("pkg-results-list", results_list_height);
    if (searching_)
        return std::move(list).child(hint_line("Searching package catalog…"));
    if (!searched_)
        return std::move(list).child(
            hint_line("Enter a package name and press Search to find LaTeX packages."));
    // A failed search empties `results_` as well. Without the test for an error, the list would
    // say that nothing matched, right below the message that the search had failed.
    if (!search_error_ && results_.empty())
        return std::move(list).child(hint_line("No matching packages found."));
    // Read once, so that all rows of a draw agree. While it is true, every install button is
    // disabled, as a click would be refused without a word; Cancel stays enabled.
    const bool any_running = installs_->is_busy();
    for (std::size_t index = 0; index < results_.size(); ++index)
        list.child(render_result(index, results_[index], any_running, context));
    return list;
}

Element TexManagerView::render_result(std::size_t index, const PackageInfo& package, bool any_running,
                                      Context& context) {
    const ThemeColor& c = colors();
    // The handlers keep their own copy of the name, because `package` refers into `results_`,
    // which the next search replaces.
    const std::string name = package.name;
    // Makes the button for a first install, a retry after a failure and another try after a
    // cancel. They all start the same job and differ only in id and label.
    auto install = [&](std::string_view id, SharedString label) -> Element {
        return Button(ElementId(id, index))
            .small()
            .label(std::move(label))
            .disabled(any_running)
            .on_click(
                context.listener(this, [this, name](Context& context) { start_install(name, context); }));
    };
    // A job tells more than the catalogue.
    Element action;
    std::optional<Div> status;
    // The key must be built as in `start_install` and `cancel_install`, or the row would not find
    // its job. The pointer is used during this draw only, and what a handler needs later is
    // copied.
    const InstallState* job = installs_->state_of(Wanted::package(name));
    if (!job) {
        // Without a job the catalogue decides: only a value equal to true gives the badge, and
        // anything else offers the install.
        action = package.installed == true ? installed_badge(true) : install("pkg-install", "Install");
    } else if (job->kind == InstallState::Running) {
        action = Button(ElementId("pkg-cancel", index))
                     .small()
                     .label("Cancel")
                     .on_click(context.listener(this, [this, name] { cancel_install(name); }));
        status = muted_text(job->text).truncate();
    } else if (job->kind == InstallState::Installed) {
        action = installed_badge(true);
    } else if (job->kind == InstallState::NeedsAdmin) {
        // The meaning of `text` depends on the state: here it is the command for an administrator
        // to run, for a running job its status line, and for a failed one the error.
        const std::string command = job->text;
        action = Button(ElementId("pkg-copy-admin", index))
                     .small()
                     .icon(Icon(IconName::Copy))
                     .label("Copy command")
                     .on_click([command](Context& context) {
                         copy(command, "Copied administrator install command.", context);
                     });
        // Not truncated, unlike the status of a running job, since the user has to run this
        // command.
        status = muted_text(fmt::format("Needs admin: {}", command)).font_family(theme().mono_font_family);
    } else if (job->kind == InstallState::Failed) {
        action = install("pkg-retry", "Retry");
        status = div().text_xs().text_color(c.danger_background).child(job->text);
    } else {
        // Takes in every state not named above and calls it cancelled, so a new kind of
        // `InstallState` needs a branch before this one.
        action = install("pkg-reinstall", "Install");
        status = muted_text("Cancelled.");
    }
    // The minimum width of zero lets a long name or description give way, so that the button or
    // badge beside it keeps its room.
    Div names = v_flex().flex_1().min_w(0_px).gap(0.125_rem).child(
        div().text_sm().font_weight(FontWeight::Medium).child(package.name));
    if (!package.description.empty())
        names.child(muted_text(package.description));
    Div row = list_row(index, 0.25f)
                  .child(h_flex()
                             .flex_row_dir()
                             .justify_between()
                             .gap(0.75_rem)
                             .child(std::move(names))
                             .child(div().flex_none().child(std::move(action))));
    // Packages without a job and installed ones have no status, and their rows get no empty line
    // for it.
    if (status)
        row.child(std::move(*status));
    return row;
}

}  // namespace quorbin::application::tex_manager
