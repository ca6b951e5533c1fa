/*
 * Builds the git view from the panel and the repository's state, changing neither. render_git sets
 * the header above a body: with a repository, a column of changes or commits beside the selected
 * diff; without one, a message. Clicks pass through on(), which hands the workspace to functions
 * such as pull, commit and show_diff, and these act on the state that a later rendering reads. The
 * blocker functions turn that state into a reason, which both disables a button and becomes its
 * tooltip.
 */
#include "app/common/muted_text.h"
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/history/diff_list.h"
#include "app/workspace/workspace.h"
#include "core/history/version.h"
#include "os/system.h"
#include "os/wording.h"
#include "platform/element/div.h"
#include "platform/input/clipboard.h"
#include "platform/window/app.h"
#include "platform/window/context.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/checkbox.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

namespace quorbin::application::git {

using namespace tamsi;

namespace {

constexpr Length header_height = 2.5_rem;
constexpr Length column_width = 340_px;
constexpr Length notice_height = 160_px;
// A notice may shrink from notice_height down to this when space is short; text that doesn't fit
// scrolls.
constexpr Length notice_height_least = 2.5_rem;
constexpr Length body_size = 0.875_rem;
constexpr Length badge_width = 12_px;

// Asked for at each use instead of being kept, so a rendering takes its colours from the theme in
// force at that time.
const auto& colors() {
    return theme().colors;
}

/// A pull or push would leave git's operation under way tangled with another.
std::optional<std::string> operation_blocker(const core::git::Status& status) {
    if (!status.operation)
        return std::nullopt;
    return fmt::format("Finish the {} first.", operation_name(*status.operation));
}

// Gives the first reason that applies, or nothing if a pull may start. The order decides which
// advice the user sees: a new repository with neither commit nor remote hears about the commit
// first.
std::optional<std::string> pull_blocker(const Panel& panel, const core::git::Status& status) {
    if (panel.running)
        return "Another git operation is running.";
    if (auto blocker = operation_blocker(status))
        return blocker;
    if (status.initial)
        return "Nothing to pull yet: this repository has no commit.";
    // Must come before the upstream test: a detached HEAD follows no remote branch either, and
    // would otherwise get the advice to push.
    if (!status.branch.head)
        return "HEAD is detached. Switch to a branch outside Quorbin first.";
    // Also ahead of the upstream test, since pushing to set up an upstream needs a remote to push
    // to.
    if (status.remotes.empty())
        return "This repository has no remote to pull from. Add one outside Quorbin with git remote add.";
    if (!status.branch.upstream)
        return "This branch doesn't follow a remote branch yet. Push to set that up, or run git branch "
               "--set-upstream-to outside Quorbin.";
    return std::nullopt;
}

std::optional<std::string> push_blocker(const Panel& panel, const core::git::Status& status) {
    if (panel.running)
        return "Another git operation is running.";
    if (auto blocker = operation_blocker(status))
        return blocker;
    // The remaining rules for a push belong to Status. This function puts in front of them what
    // only the panel knows, a running operation, and the shared wording for an operation under
    // way.
    if (auto blocker = status.push_blocker())
        return std::string(*blocker);
    return std::nullopt;
}

// The short text beside the header's buttons. The rebase test comes first because a missing head
// would otherwise read as "detached HEAD" in the middle of a rebase.
std::string branch_label(const core::git::Status& status) {
    const core::git::Branch& branch = status.branch;
    // A rebase works on a detached HEAD, and puts the branch back when it is done.
    if (status.operation == core::git::Operation::Rebase)
        return "rebasing";
    if (!branch.head)
        return "detached HEAD";
    // Both counts appear as soon as one of them isn't zero: a branch "main" that is 2 ahead and 0
    // behind reads "main  ↑2 ↓0". With both at zero the name stands alone.
    if (branch.ahead || branch.behind)
        return fmt::format("{}  \u2191{} \u2193{}", *branch.head, branch.ahead, branch.behind);
    return *branch.head;
}

// Ties a handler to the workspace, which arrives as its first argument, so the lambdas needn't
// capture a reference to it. What else a handler takes, such as a Context or a check's new value,
// depends on the event.
template <typename F>
auto on(Workspace& workspace, Context& context, F f) {
    return context.listener(&workspace, std::move(f));
}

// The blocker does two jobs: its presence disables the button and its text says why. Without one
// the button is live and has no tooltip.
Button remote_button(ElementId id, Icon icon, std::string_view label, std::optional<std::string> blocker) {
    Button button = Button(id).small().outline().icon(std::move(icon)).label(std::string(label));
    if (blocker)
        button.disabled(true).tooltip(std::move(*blocker));
    return button;
}

// Refresh and close are there in every state, so a reading that failed can be tried again from
// here.
Element header(Workspace& workspace, const Panel& panel, Context& context) {
    Div row =
        h_flex()
            .flex_row_dir()
            .flex_none()
            .h(header_height)
            .px(0.75_rem)
            .gap(0.5_rem)
            .items_center()
            .border_b()
            .border_color(colors().border)
            .child(div().text_size(body_size).font_weight(FontWeight::Semibold).child("Git"))
            .child(muted_text("Commits in this folder's git repository. History keeps its own automatic "
                              "snapshots.")
                       .flex_1()
                       .min_w(0_px)
                       .truncate());
    // Without a repository there is no branch to name and nothing to pull or push, so these parts
    // are left out.
    if (const auto* repo = workspace.git->state.repo()) {
        const auto& status = repo->status;
        row.child(muted_text(branch_label(status)));
        // The label follows the operation that runs, while the blocker reacts to any operation.
        // During a push this button still says "Pull" and the other says "Pushing…", yet both are
        // disabled.
        row.child(remote_button("git-pull", Icon(IconName::ArrowDown),
                                panel.running == Op::Pull ? "Pulling…" : "Pull", pull_blocker(panel, status))
                      .on_click(on(workspace, context, [](Workspace& self) { pull(self); })));
        row.child(remote_button("git-push", Icon(IconName::ArrowUp),
                                panel.running == Op::Push ? "Pushing…" : "Push", push_blocker(panel, status))
                      .on_click(on(workspace, context, [](Workspace& self) { push(self); })));
    }
    return std::move(row)
        .child(Button("git-refresh")
                   .small()
                   .subtle()
                   .icon(Icon(IconName::RefreshCw))
                   .tooltip("Read the repository again")
                   .on_click(on(workspace, context, [](Workspace& self) { reload_git(self); })))
        .child(Button("close-git")
                   .small()
                   .subtle()
                   .icon(Icon(IconName::Close))
                   .label("Back to editor")
                   .on_click(on(workspace, context, [](Workspace& self, Context& context) {
                       // Decided by the main view at the time of the click, not at the time of the
                       // rendering.
                       self.set_main_view(
                           self.main_view() == MainView::Git ? MainView::Editor : MainView::Git, context);
                   })));
}

// Any running operation is labelled as the initializing one, since the buttons for pull, push and
// commit are drawn only when there is a repository.
Element render_no_repo(Workspace& workspace, const Panel& panel, Context& context) {
    return v_flex()
        .items_center()
        .gap(0.75_rem)
        .child(div().text_size(body_size).child("This project folder isn't a git repository."))
        .child(muted_text(
            "History still keeps automatic snapshots. Git adds commits you name, and pull and push."))
        .child(Button("git-init")
                   .primary()
                   .label(panel.running ? "Initializing…" : "Initialize git repository")
                   .disabled(panel.running.has_value())
                   .on_click(on(workspace, context, [](Workspace& self) { init_repo(self); })));
}

// Called when state.repo() gives nothing. The branches below choose by the type of the state; a
// type without a branch adds nothing, so a new state needs its own branch to be seen.
Element no_repo_body(Workspace& workspace, const Panel& panel, Context& context) {
    Div content = v_flex().items_center().gap(0.5_rem);
    std::visit(
        [&](const auto& state) {
            using State = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<State, RepoState::Loading>)
                content.child(div()
                                  .text_size(body_size)
                                  .text_color(colors().muted_foreground)
                                  .child("Reading the repository…"));
            else if constexpr (std::is_same_v<State, RepoState::NoGit>)
                content.child(div().text_size(body_size).child(std::string(os::wording::no_git)));
            else if constexpr (std::is_same_v<State, RepoState::Failed>)
                content.child(div().text_size(body_size).child(state.message));
            else if constexpr (std::is_same_v<State, RepoState::NotRepo>)
                content.child(render_no_repo(workspace, panel, context));
        },
        workspace.git->state.value);
    // The column that otherwise carries the notice isn't built without a repository, so the notice
    // has to be shown here.
    if (panel.notice)
        content.child(div().text_xs().text_color(colors().danger_background).child(panel.notice->text));
    return div().size_full().flex().items_center().justify_center().child(std::move(content));
}

// The caller must have checked that panel.identity is set, since it is dereferenced at once. The
// form sits above the commit message, and saving it goes on to the commit.
Element render_identity_form(Workspace& workspace, const Panel& panel, Context& context) {
    const IdentityForm& form = *panel.identity;
    Div column =
        v_flex()
            .id("git-identity")
            .track_focus(form.area)
            .gap(0.5_rem)
            .p(0.5_rem)
            .border()
            .border_color(colors().border)
            .rounded(0.375_rem)
            .child(div().text_size(body_size).font_weight(FontWeight::Semibold).child("Who are you?"))
            .child(muted_text("Git records a name and email with each commit, and this repository has none. "
                              "They are saved in this repository only."))
            .child(Input(form.name).small())
            .child(Input(form.email).small());
    if (form.error)
        column.child(div().text_xs().text_color(colors().danger_background).child(*form.error));
    // Only saving waits for a running operation; the form can be cancelled at any time.
    return std::move(column).child(
        h_flex()
            .flex_row_dir()
            .gap(0.5_rem)
            .child(
                Button("git-identity-save")
                    .small()
                    .primary()
                    .label("Save and commit")
                    .disabled(panel.running.has_value())
                    .on_click(on(workspace, context,
                                 [](Workspace& self, Context& context) { submit_identity(self, context); })))
            .child(Button("git-identity-cancel")
                       .small()
                       .subtle()
                       .label("Cancel")
                       .on_click(on(workspace, context, [](Workspace& self, Context& context) {
                           close_identity_form(self, context);
                       }))));
}

// Selected and included are independent: one marks the file whose diff is shown, the other the
// files for the next commit. The click handler holds its own copy of the file, because a new
// reading may replace the list before the click comes. Its Pick names no commit, which makes
// show_diff compare HEAD with the disk.
Element change_row(Workspace& workspace, const FileStatus& file, bool selected, bool included,
                   Context& context) {
    // A row and its check are known by the file's path, not its place in the list: a reading that lands
    // during a click moves the rows below a file that left, and a press on one file's check must not become a
    // click on the next one's.
    Div row = h_flex()
                  .flex_row_dir()
                  .id(ElementId("git-change", file.path))
                  .px(0.5_rem)
                  .py(0.25_rem)
                  .gap(0.5_rem)
                  .text_size(body_size)
                  .cursor_pointer()
                  .on_click(on(workspace, context,
                               [file](Workspace& self) { show_diff(self, Pick{std::nullopt, file}); }));
    if (selected)
        row.bg(colors().list_active_background);
    else
        row.hover(Style().bg(colors().list_hover_background));
    // A rename shows both names, old before new, as in "a.tex → b.tex".
    const std::string name =
        file.change == Change::Renamed ? fmt::format("{} \u2192 {}", file.from, file.path) : file.path;
    // The exact path goes into the ids and handlers. Only the visible name is decoded and put on
    // one line, because a path may hold bytes that aren't UTF-8, or line breaks.
    return std::move(row)
        .child(Checkbox(ElementId("git-include", file.path))
                   .checked(included)
                   .tooltip("Include in the next commit")
                   .on_click(on(workspace, context,
                                [path = file.path](Workspace& self, bool) { toggle_included(self, path); })))
        .child(change_badge(file.change))
        .child(div().flex_1().min_w(0_px).truncate().child(one_line(utf8::decode_lossy(name))));
}

/// What git has under way, and what it expects next.
Element operation_banner(core::git::Operation operation, const core::git::Status& status) {
    // One conflicted file is enough to change the advice for a merge.
    const bool conflicted = std::ranges::any_of(
        status.files, [](const FileStatus& file) { return file.change == Change::Conflicted; });
    std::string text = fmt::format("A {} is under way. ", operation_name(operation));
    // A merge without conflicts needs only a commit, which the button below this banner can make.
    // A merge that still has conflicts, and every other kind of operation, gets the words of
    // next_step.
    if (operation == core::git::Operation::Merge && !conflicted)
        text += "Commit to conclude it.";
    else
        text += next_step(operation);
    return div()
        .id("git-operation")
        .flex_none()
        .mx(0.5_rem)
        .mt(0.5_rem)
        .px(0.5_rem)
        .py(0.375_rem)
        .rounded(0.375_rem)
        .border()
        .border_color(colors().warning_background)
        .text_xs()
        .child(std::move(text));
}

// Stacks the operation banner, the scrolling list and the commit area. The list alone gives way
// when the window is short, so the message and the button stay in view.
Element render_changes(Workspace& workspace, const Panel& panel, const core::git::Status& status,
                       Context& context) {
    const std::vector<FileStatus>& files = status.files;
    // Without the zero minimum height a flex item doesn't shrink below its content, and a long
    // list would push the commit area out instead of scrolling.
    Div list = v_flex().id("git-changes").flex_1().min_h(0_px).overflow_y_scroll().py(0.25_rem);
    // Null when the selection belongs to a commit, so that a file of the same path isn't marked
    // here as if its uncommitted changes were shown.
    const std::string* selected =
        panel.selection && !panel.selection->pick.commit ? &panel.selection->pick.file.path : nullptr;
    size_t included = 0;
    for (const FileStatus& file : files) {
        // The panel remembers what is left out, not what is taken in, so a file that turns up in a
        // later reading is included without further ado.
        const bool in = !panel.excluded.contains(file.path);
        // Counts by adding the bool as 0 or 1. The total feeds both the label and the test for an
        // empty commit.
        included += in;
        list.child(change_row(workspace, file, selected && *selected == file.path, in, context));
    }
    // The review threads go with every commit, however the files are chosen, as one line.
    if (const size_t threads = status.threads.size())
        list.child(div()
                       .id("git-threads")
                       .px(0.5_rem)
                       .py(0.25_rem)
                       .text_size(body_size)
                       .text_color(colors().muted_foreground)
                       .child(files.empty() ? counted(threads, "review thread")
                                            : fmt::format("and {}", counted(threads, "review thread"))));
    else if (files.empty())
        list.child(div()
                       .p(0.75_rem)
                       .text_size(body_size)
                       .text_color(colors().muted_foreground)
                       .child("No changes since the last commit."));
    const bool merge = status.operation == core::git::Operation::Merge;
    // The first match wins. With 5 files of which 3 are checked, the label is "Commit 3 of 5";
    // with all 5 checked it is "Commit all". No files at all also gives "Commit all", since 0
    // equals 0, which suits a commit of review threads alone.
    std::string label = panel.running == Op::Commit ? "Committing…"
                        : merge                     ? "Commit the merge"
                        : included == files.size()  ? "Commit all"
                                                    : fmt::format("Commit {} of {}", included, files.size());
    const std::optional<std::string> blocker = commit_blocker(status);
    // Review threads go along unchecked, and a merge may be concluded with no file of its own, so
    // either one makes an empty choice worth committing. With 4 files, none checked, and no
    // threads or merge, the button says "Commit 0 of 4" and is disabled; a single thread is enough
    // to lift this reason.
    const bool nothing = included == 0 && status.threads.empty() && !merge;
    Div area = v_flex().flex_none().p(0.5_rem).gap(0.5_rem).border_t().border_color(colors().border);
    if (panel.identity)
        area.child(render_identity_form(workspace, panel, context));
    // While the identity form is open its own button leads to the commit, so this one is disabled.
    // Running operations, an empty choice and a blocker disable it too.
    Button button = Button("git-commit")
                        .small()
                        .primary()
                        .icon(Icon(IconName::Check))
                        .label(std::move(label))
                        .disabled(panel.running || panel.identity || nothing || blocker)
                        .on_click(on(workspace, context,
                                     [](Workspace& self, Context& context) { commit(self, context); }));
    // Of the reasons to disable the button only this one gets a tooltip; the others can be read
    // from the label, the form or the checks.
    if (blocker)
        button.tooltip(*blocker);
    area.child(Input(panel.message).small()).child(std::move(button));
    Div column = v_flex().flex_1().min_h(0_px);
    if (status.operation)
        column.child(operation_banner(*status.operation, status));
    return std::move(column).child(std::move(list)).child(std::move(area));
}

// Lists the commits in the order the panel holds them. A click hands the commit to select_commit,
// which fetches its files and opens the first.
Element render_commits(Workspace& workspace, const Panel& panel, Context& context) {
    Div list = v_flex().id("git-commits").flex_1().min_h(0_px).overflow_y_scroll();
    if (panel.commits.empty())
        return std::move(list).child(div()
                                         .p(0.75_rem)
                                         .text_size(body_size)
                                         .text_color(colors().muted_foreground)
                                         .child("No commits yet."));
    // Read once for the whole list, so that the ages in all rows are measured from the same
    // moment.
    const uint64_t now = os::milliseconds_since_epoch();
    for (size_t index = 0; index < panel.commits.size(); ++index) {
        const Commit& commit = panel.commits[index];
        // The id is the place in the list, but the handler carries a copy of the commit itself, so
        // it acts on the commit that was drawn with it.
        Div row =
            v_flex()
                .id(ElementId("git-commit-row", index))
                .px(0.75_rem)
                .py(0.5_rem)
                .gap(0.125_rem)
                .border_b()
                .border_color(colors().border)
                .cursor_pointer()
                .on_click(on(workspace, context, [commit](Workspace& self) { select_commit(self, commit); }));
        // Compared by hash, so the mark stays with its commit when newer ones push it down the
        // list.
        if (panel.picked && panel.picked->commit.hash == commit.hash)
            row.bg(colors().list_active_background);
        else
            row.hover(Style().bg(colors().list_hover_background));
        // Commit times are in seconds while the clock above gives milliseconds, hence the factor:
        // 1700000000 becomes 1700000000000 before the age is worked out.
        list.child(std::move(row)
                       .child(div()
                                  .text_size(body_size)
                                  .font_weight(FontWeight::Medium)
                                  .truncate()
                                  .child(commit.subject))
                       .child(h_flex()
                                  .flex_row_dir()
                                  .gap(0.5_rem)
                                  .text_xs()
                                  .text_color(colors().muted_foreground)
                                  .child(div().font_family(theme().mono_font_family).child(commit.short_hash))
                                  .child(commit.author)
                                  .child(core::history::ago(now, commit.time * 1000))));
    }
    return list;
}

// The mark comes from panel.tab and the click goes to show_tab, so the button keeps no state of
// its own.
Element tab_button(Workspace& workspace, const Panel& panel, ElementId id, std::string label, Tab tab,
                   Context& context) {
    return Button(id)
        .small()
        .subtle()
        .selected(panel.tab == tab)
        .label(std::move(label))
        .on_click(on(workspace, context, [tab](Workspace& self) { show_tab(self, tab); }));
}

/// Git's words, however many: they scroll, give way to the lists when the window is short, and copy whole.
Element render_notice(const Notice& notice) {
    return v_flex()
        .id("git-notice")
        .shrink()
        .min_h(notice_height_least)
        .max_h(notice_height)
        .overflow_y_scroll()
        .border_t()
        .border_color(colors().border)
        .child(h_flex()
                   .flex_row_dir()
                   .flex_none()
                   .items_start()
                   .child(div()
                              .flex_1()
                              .min_w(0_px)
                              .px(0.75_rem)
                              .py(0.5_rem)
                              .text_xs()
                              .text_color(notice.is_error ? colors().danger_background
                                                          : colors().muted_foreground)
                              .child(notice.text))
                   .child(Button("git-notice-copy")
                              .xsmall()
                              .subtle()
                              .flex_none()
                              .m(0.25_rem)
                              .icon(Icon(IconName::Copy))
                              .tooltip("Copy this message")
                              .on_click([text = notice.text] {
                                  // This is a copy taken at rendering, so the clipboard gets the
                                  // words that were on screen even if the panel's notice has
                                  // changed since.
                                  app().write_clipboard(ClipboardItem::from_text(text));
                              })));
}

// The width is fixed, so long paths and subjects are cut short instead of narrowing the diff
// beside them. The dot on the Changes tab tells of files or review threads to commit, even while
// the other tab is open.
Element render_git_column(Workspace& workspace, const Panel& panel, const core::git::Status& status,
                          Context& context) {
    Div column = v_flex()
                     .flex_none()
                     .w(column_width)
                     .h_full()
                     .border_e()
                     .border_color(colors().border)
                     .bg(colors().sidebar_background)
                     .child(h_flex()
                                .flex_row_dir()
                                .flex_none()
                                .px(0.5_rem)
                                .py(0.25_rem)
                                .gap(0.25_rem)
                                .border_b()
                                .border_color(colors().border)
                                .child(tab_button(
                                    workspace, panel, "git-tab-changes",
                                    status.files.empty() && status.threads.empty() ? "Changes" : "Changes •",
                                    Tab::Changes, context))
                                .child(tab_button(workspace, panel, "git-tab-commits", "Commits",
                                                  Tab::Commits, context)));
    // Only the open tab's list is built.
    if (panel.tab == Tab::Changes)
        column.child(render_changes(workspace, panel, status, context));
    else
        column.child(render_commits(workspace, panel, context));
    // Added after either list, so the result of an operation stays visible when the user changes
    // tabs.
    if (panel.notice)
        column.child(render_notice(*panel.notice));
    return column;
}

// One sentence that explains the diff area. A selection has the first say, then a picked commit,
// then the open tab. States without rows have no other place to speak, so a failure or a file that
// isn't text must be told here.
std::string status_line(const Panel& panel) {
    if (const auto& selection = panel.selection) {
        const Pick& pick = selection->pick;
        return std::visit(
            [&](const auto& diff) -> std::string {
                using State = std::decay_t<decltype(diff)>;
                if constexpr (std::is_same_v<State, DiffState::Loading>) {
                    return "Loading…";
                } else if constexpr (std::is_same_v<State, DiffState::Failed>) {
                    return diff.message;
                } else if constexpr (std::is_same_v<State, DiffState::NotText>) {
                    return pick.commit
                               ? "This file isn't text, so no diff is shown and it can't be restored here."
                               : "This file isn't text, so no diff is shown.";
                } else {
                    // What is left is Rows. For a commit the two sides are the commit and its
                    // parent; without one they are the last commit and the file on disk, hence the
                    // different wording.
                    if (pick.commit)
                        return fmt::format(
                            "What commit {} changed: red lines were removed, green lines added.",
                            pick.commit->short_hash);
                    switch (pick.file.change) {
                    case Change::Deleted: return "Deleted: the red lines are its text in the last commit.";
                    case Change::Added:
                    case Change::Untracked:
                        return fmt::format("{}: a new file, not in the last commit.",
                                           core::git::label(pick.file.change));
                    // Takes in modified, renamed and conflicted files, which can have text on both
                    // sides.
                    default:
                        return fmt::format("{}: red lines are in the last commit, green lines are new.",
                                           core::git::label(pick.file.change));
                    }
                }
            },
            selection->diff.value);
    }
    // Reached only without a selection, for instance after select_commit found no file to open.
    if (panel.picked) {
        // Two layers are told apart here: no value means that the listing is still under way,
        // while a value may hold the files or an error.
        if (panel.picked->files) {
            if (!*panel.picked->files)
                return describe(panel.picked->files->error());
            // A finished listing opens its first file by itself on this tab, so being here without
            // a selection is taken to mean that the list was empty.
            if (panel.tab == Tab::Commits)
                return "This commit changed no files in this project.";
        }
        return "Pick a file to see its changes.";
    }
    return panel.tab == Tab::Commits ? "Pick a commit to see what it changed."
                                     : "Pick a file to see its changes.";
}

// Enabled only when a comparison for exactly this commit and path has come in, found a difference,
// and no operation is running. Until then the button stays disabled, so a click can't act on the
// result for another file.
Element restore_button(Workspace& workspace, const Panel& panel, Context& context) {
    const bool ready = restorable(panel);
    const auto& compared = panel.compared;
    // The test of ready must stay first: the rest dereferences the selection and its commit, and
    // restorable has to vouch for both.
    const bool matches = ready && compared && compared->commit == panel.selection->pick.commit->hash &&
                         compared->path == panel.selection->pick.file.path;
    // Requires a match, so an old comparison can't speak for a new selection. If "a.tex" was found
    // unchanged and "b.tex" is now selected, both flags are false: the button is disabled but
    // keeps its ordinary tooltip.
    const bool same = matches && compared->unchanged;
    return Button("git-restore")
        .small()
        .primary()
        .icon(Icon(IconName::Undo2))
        .label("Restore this file")
        .tooltip(same ? "This file is already the same as in this commit, so there is nothing to restore"
                      : "Replace the file on disk with its text in this commit")
        .disabled(!matches || same || panel.running)
        .on_click(
            on(workspace, context, [](Workspace& self, Context& context) { ask_restore(self, context); }));
}

// The right side of the view: the commit's files as small buttons, the status sentence, and the
// diff below. The file buttons and the restore button belong to the Commits tab, since changes are
// picked from the list in the column.
Element render_git_diff_bar(Workspace& workspace, const Panel& panel, Context& context) {
    Div bar =
        v_flex().flex_none().px(0.75_rem).py(0.5_rem).gap(0.5_rem).border_b().border_color(colors().border);
    const std::string* selected = panel.selection ? &panel.selection->pick.file.path : nullptr;
    if (panel.tab == Tab::Commits && panel.picked) {
        // Null while there is no list to show; status_line then gives the error, if there is one.
        if (const auto* files = panel.picked->listed()) {
            Div chips = h_flex().flex_row_dir().flex_wrap().gap(0.25_rem);
            const Commit& commit = panel.picked->commit;
            for (size_t k = 0; k < files->size(); ++k) {
                const FileStatus& file = (*files)[k];
                // As in the other lists, the handler copies the file and the commit, because both
                // are references into the panel, which may have moved on by the time of the click.
                chips.child(Button(ElementId("git-commit-file", k))
                                .xsmall()
                                .subtle()
                                .selected(selected && *selected == file.path)
                                .child(h_flex()
                                           .flex_row_dir()
                                           .gap(0.25_rem)
                                           .child(change_badge(file.change))
                                           .child(one_line(utf8::decode_lossy(file.path))))
                                .on_click(on(workspace, context, [file, commit](Workspace& self) {
                                    show_diff(self, Pick{Pick::Commit{commit.hash, commit.short_hash}, file});
                                })));
            }
            bar.child(std::move(chips));
        }
    }
    Div status =
        h_flex().flex_row_dir().gap(0.5_rem).child(muted_text(status_line(panel)).flex_1().min_w(0_px));
    if (panel.tab == Tab::Commits)
        status.child(restore_button(workspace, panel, context));
    bar.child(std::move(status));
    // The empty element takes up the room of the diff, so the bar keeps its place while there are
    // no rows.
    Element diff = div().flex_1();
    // Only Rows has something to draw; for loading, failed and non-text files the sentence in the
    // bar has already said what is the matter.
    if (panel.selection)
        if (const auto* rows = std::get_if<DiffState::Rows>(&panel.selection->diff.value))
            diff = history::diff_list("git-diff", rows->rows);
    return v_flex().flex_1().min_w(0_px).h_full().child(std::move(bar)).child(std::move(diff));
}

}  // namespace

// Shared by the list of changes and the file buttons of a commit. The starting values are those of
// a modified file, so that case changes nothing, and a rename changes the letter but keeps the
// colour.
Element change_badge(Change change) {
    Hsla colour = colors().warning_background;
    std::string_view letter = "M";
    switch (change) {
    case Change::Modified: break;
    case Change::Renamed: letter = "R"; break;
    case Change::Added: letter = "A", colour = colors().success_background; break;
    case Change::Untracked: letter = "U", colour = colors().success_background; break;
    case Change::Deleted: letter = "D", colour = colors().danger_background; break;
    case Change::Conflicted: letter = "C", colour = colors().danger_background; break;
    }
    // The fixed width makes the names after the badges line up, whichever letter is shown.
    return div()
        .flex_none()
        .w(badge_width)
        .text_xs()
        .font_weight(FontWeight::Semibold)
        .text_color(colour)
        .child(std::string(letter));
}

// The way in to everything above. Without a panel it gives an empty element of full size, so the
// functions below can take the panel by reference and needn't test for it.
Element render_git(Workspace& workspace, Context& context) {
    const Panel* panel = workspace.git->panel.get();
    if (!panel)
        return div().size_full();
    Element body;
    // The repository's status is passed down from here, so the column can rely on having one.
    if (const auto* repo = workspace.git->state.repo())
        body = h_flex()
                   .flex_row_dir()
                   .size_full()
                   .items_stretch()
                   .child(render_git_column(workspace, *panel, repo->status, context))
                   .child(render_git_diff_bar(workspace, *panel, context));
    else
        body = no_repo_body(workspace, *panel, context);
    // The header keeps its height and the body takes the rest. The zero minimum height lets the
    // body be shorter than its content, which the scrolling lists inside depend on.
    return v_flex()
        .size_full()
        .child(header(workspace, *panel, context))
        .child(div().flex_1().min_h(0_px).child(std::move(body)));
}

}  // namespace quorbin::application::git
