#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "os/files.h"
#include "platform/window/context.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/input/state.h"

#include <fmt/format.h>

namespace quorbin::application::git {

namespace {

constexpr std::string_view credential_advice = "Quorbin doesn't handle passwords or tokens. Set up an SSH "
                                               "key or a git credential helper outside the app, "
                                               "then try again.";
constexpr std::string_view example_address = "name@example.com";

/// A success text, or none; or the failure, which the panel describes.
using OpOutcome = Result<std::optional<std::string>>;
/// What an operation does on the workspace once it succeeded.
using Succeeded = std::function<void(Workspace&, Context&)>;

/// The text of a pull or push, or `quiet` when git printed nothing.
OpOutcome reported(Result<std::string> printed, std::string_view quiet) {
    if (!printed)
        return fail(printed.error());
    return printed->empty() ? std::string(quiet) : std::move(*printed);
}

/// `settled` follows what the operation did to the work tree, whether git then reported a failure or not, as
/// a merge that stops at a conflict does.
Task<> run_op(WeakEntity<Workspace> workspace, WindowHandle window, Task<OpOutcome> work, Succeeded succeeded,
              Succeeded settled = nullptr) {
    const OpOutcome outcome = co_await std::move(work);
    window.update(workspace, [&](Workspace& self, Context& window) {
        if (outcome && succeeded)
            succeeded(self, window);
        if (settled)
            settled(self, window);
        if (Panel* panel = self.git->panel.get()) {
            panel->running.reset();
            panel->notice.reset();
            if (!outcome)
                panel->notice = Notice{.is_error = true, .text = describe(outcome.error())};
            else if (*outcome)
                panel->notice = Notice{.is_error = false, .text = **outcome};
        }
        // The reading that follows redraws only if it finds the repository changed, which a refused
        // operation leaves as it was.
        self.notify();
        reload_git(self);
    });
}

/// Runs `blocking` on a worker after `save`, if there is one, has succeeded.
template <typename F>
Task<OpOutcome> after_save(std::optional<Task<Result<>>> save, F blocking) {
    if (save) {
        const Result<> saved = co_await std::move(*save);
        if (!saved)
            co_return fail(saved.error());
    }
    co_return co_await in_blocking_pool(std::move(blocking));
}

struct CommitInputs {
    core::git::Repo repo;
    std::string message;
    std::vector<std::string> paths;
    /// The chosen files, without the review threads, which go in with every commit.
    size_t count = 0;
    size_t threads = 0;
    /// Whether the commit concludes a merge.
    bool merge = false;
};

std::string committed(const CommitInputs& inputs) {
    if (inputs.merge)
        return "Committed the merge.";
    const std::string threads = counted(inputs.threads, "review thread");
    if (!inputs.count)
        return fmt::format("Committed {}.", threads);
    const std::string files = counted(inputs.count, "file");
    return inputs.threads ? fmt::format("Committed {} and {}.", files, threads)
                          : fmt::format("Committed {}.", files);
}

std::optional<CommitInputs> commit_inputs(Workspace& workspace) {
    Panel* panel = workspace.git->panel.get();
    const auto* repo = workspace.git->state.repo();
    if (!panel || !repo)
        return std::nullopt;
    const auto& status = repo->status;
    if (auto blocker = commit_blocker(status)) {
        panel->notice = Notice{.is_error = true, .text = std::move(*blocker)};
        return std::nullopt;
    }
    std::string message(trim(panel->message->value()));
    std::vector<FileStatus> chosen;
    for (const auto& file : status.files)
        if (!panel->excluded.contains(file.path))
            chosen.push_back(file);
    // A merge may be concluded with nothing left to choose, and under git's own message.
    const bool merge = status.operation == core::git::Operation::Merge;
    if ((!message.empty() || merge) && (!chosen.empty() || !status.threads.empty() || merge)) {
        auto paths = commit_paths(chosen);
        for (const auto& thread : status.threads)
            paths.push_back(thread.path);
        return CommitInputs{repo->repo,    std::move(message),    std::move(paths),
                            chosen.size(), status.threads.size(), merge};
    }
    panel->notice =
        Notice{.is_error = true,
               .text = chosen.empty() && status.threads.empty() ? "Pick at least one file to commit."
                                                                : "Write a commit message first."};
    return std::nullopt;
}

void commit_chosen(Workspace& workspace, std::optional<Identity> identity, Context& window) {
    auto inputs = commit_inputs(workspace);
    if (!inputs)
        return workspace.notify();
    show_running(workspace, Op::Commit);
    auto work = after_save(
        workspace.save(), [inputs = std::move(*inputs), identity = std::move(identity)]() -> OpOutcome {
            if (identity) {
                if (auto set = inputs.repo.set_identity(identity->name, identity->email); !set)
                    return fail(set.error());
            }
            if (auto made = inputs.repo.commit(inputs.message, inputs.paths); !made)
                return fail(made.error());
            return committed(inputs);
        });
    run_op(weak_from(&workspace), window.handle(), std::move(work), [](Workspace& self, Context&) {
        if (Panel* panel = self.git->panel.get())
            panel->message.update([](tamsi::base::input::InputBaseState& box) {
                box.change_text(tamsi::base::input::TextReplacement::whole(""),
                                tamsi::base::input::ChangeOptions::start_over());
            });
    }).detach();
}

}  // namespace

void show_running(Workspace& workspace, Op op) {
    if (Panel* panel = workspace.git->panel.get()) {
        panel->running = op;
        panel->notice.reset();
    }
    workspace.notify();
}

std::string describe(const Error& error) {
    if (core::git::needs_credentials(error))
        return fmt::format("{}\n\n{}", error.chain(), credential_advice);
    return error.chain();
}

std::optional<std::string> commit_blocker(const core::git::Status& status) {
    using core::git::Operation;
    if (!status.operation || status.operation == Operation::Merge)
        return std::nullopt;
    return fmt::format("A {} is under way, which git finishes by itself. {}",
                       operation_name(*status.operation), next_step(*status.operation));
}

std::string_view operation_name(core::git::Operation operation) {
    using core::git::Operation;
    switch (operation) {
    case Operation::Merge: return "merge";
    case Operation::Rebase: return "rebase";
    case Operation::CherryPick: return "cherry-pick";
    case Operation::Revert: return "revert";
    }
    std::unreachable();
}

std::string next_step(core::git::Operation operation) {
    if (operation == core::git::Operation::Merge)
        return "Resolve each conflicted file, tick it and commit to conclude the merge. Or run git merge "
               "--abort outside Quorbin to go back.";
    const std::string_view name = operation_name(operation);
    return fmt::format("Resolve each conflicted file and stage it with git add, then run git {} --continue "
                       "outside Quorbin. Or run git {} --abort to go back.",
                       name, name);
}

std::vector<std::string> commit_paths(const std::vector<FileStatus>& chosen) {
    std::vector<std::string> paths;
    for (const auto& file : chosen) {
        if (file.change == Change::Renamed)
            paths.push_back(file.from);
        paths.push_back(file.path);
    }
    return paths;
}

Result<Identity> checked_identity(std::string_view name, std::string_view email) {
    Identity identity{std::string(trim(name)), std::string(trim(email))};
    if (identity.name.empty())
        return fail("Enter your name.");
    const auto& address = identity.email;
    const size_t at = address.find('@');
    const bool spaced = std::ranges::any_of(utf8::chars(address), [](const auto& c) {
        return unicode::is_whitespace(c.value) || c.value == U'<' || c.value == U'>';
    });
    if (at == std::string::npos || at == 0 || at + 1 == address.size() || spaced)
        return fail("Enter an email address, like {}.", example_address);
    return identity;
}

void commit(Workspace& workspace, Context& window) {
    Panel* panel = workspace.git->panel.get();
    if (panel && (panel->identity || panel->running))
        return;
    auto inputs = commit_inputs(workspace);
    if (!inputs)
        return workspace.notify();
    show_running(workspace, Op::Commit);
    struct Asked {
        bool known = false;
        core::git::Identity suggested;
    };
    auto asked = in_blocking_pool([repo = inputs->repo, root = workspace.project->root()] {
        Asked asked{.known = repo.has_identity()};
        if (!asked.known)
            asked.suggested = core::git::suggested_identity(root);
        return asked;
    });
    spawn([workspace = weak_from(&workspace), window = window.handle(),
           asked = std::move(asked)] mutable -> Task<> {
        const Asked answer = co_await std::move(asked);
        window.update(workspace, [&](Workspace& self, Context& window) {
            Panel* panel = self.git->panel.get();
            if (panel)
                panel->running.reset();
            if (answer.known)
                return commit_chosen(self, std::nullopt, window);
            if (!panel)
                return;
            panel->identity = IdentityForm{
                .error = std::nullopt,
                .name = tamsi::base::input::make_input(
                    window,
                    {.placeholder = "Your name", .default_value = answer.suggested.name.value_or("")}),
                .email = tamsi::base::input::make_input(
                    window, {.placeholder = std::string(example_address),
                             .default_value = answer.suggested.email.value_or("")}),
            };
            self.notify();
        });
    }).detach();
}

void close_identity_form(Workspace& workspace, Context& window) {
    Panel* panel = workspace.git->panel.get();
    if (!panel || !panel->identity)
        return;
    // Its fields and buttons go with it: holding the focus, as a field typed into or a button reached with
    // Tab does, they would leave nothing to take the keys, so that neither Escape nor the workspace's keys
    // did anything until a click.
    if (panel->identity->area.contains_focused(window))
        window.focus(workspace.focus);
    panel->identity.reset();
    workspace.notify();
}

void submit_identity(Workspace& workspace, Context& window) {
    Panel* panel = workspace.git->panel.get();
    if (!panel || panel->running || !panel->identity)
        return;
    auto checked = checked_identity(panel->identity->name->value(), panel->identity->email->value());
    if (!checked) {
        panel->identity->error = checked.error().chain();
        return workspace.notify();
    }
    if (!commit_inputs(workspace)) {
        panel->identity->error.reset();
        return workspace.notify();
    }
    close_identity_form(workspace, window);
    commit_chosen(workspace, std::move(*checked), window);
}

using Renamed = std::vector<core::git::FileStatus>;

/// What a pull did to the work tree.
struct Pulled {
    /// The files it wrote, renamed ones under both their names.
    std::vector<std::string> written;
    /// The files it renamed that now stand under their new name alone.
    Renamed renamed;
};

/// What the commits a pull brought did, between the commit before it and the one it came to, or the one it
/// merges while it stops at a conflict.
Pulled pulled_since(const core::git::Repo& repo, const std::string& before) {
    auto after = repo.commit_of("HEAD");
    if (after && *after == before)
        after = repo.commit_of("MERGE_HEAD");
    if (!after || !*after || **after == before)
        return {};
    auto changed = repo.changed_between(before, **after);
    if (!changed)
        return {};
    Pulled pulled;
    for (auto& file : *changed) {
        pulled.written.push_back(file.path);
        if (file.change != core::git::Change::Renamed)
            continue;
        pulled.written.push_back(file.from);
        if (!os::exists(repo.root() / file.from) && os::is_file(repo.root() / file.path))
            pulled.renamed.push_back(std::move(file));
    }
    return pulled;
}

/// The open file goes on under the name that the pull gave it, as after a rename in the tree: left under its
/// old name, its next save would bring back the file that the co-author renamed, as a copy that nothing
/// includes.
void follow_renamed_open_file(Workspace& workspace, const Renamed& renamed) {
    const auto& open = workspace.document();
    const SharedString* path = nullptr;
    if (const auto* text = workspace.text_document())
        path = &text->path;
    else if (const auto* image = std::get_if<ImageDocument>(&open))
        path = &image->path;
    if (!path)
        return;
    auto moved = std::ranges::find(renamed, path->view(), &core::git::FileStatus::from);
    if (moved != renamed.end())
        workspace.follow_outside_rename(moved->from, moved->path);
}

/// The main document goes on under its new name too, named in the settings as a rename in the tree names it,
/// whether it was chosen or found: left on the old name, Compile would look for it in vain and settle on
/// whichever file with a \documentclass it met first. `main` is the one the pull began with: the watcher
/// may have seen the old name gone before the pull ends, and the workspace settle on another file meanwhile.
void follow_renamed_main_document(Workspace& workspace, const std::optional<SharedString>& main,
                                  const Renamed& renamed, Context& window) {
    if (!main)
        return;
    auto moved = std::ranges::find(renamed, main->view(), &core::git::FileStatus::from);
    if (moved == renamed.end())
        return;
    workspace.update_settings([&](core::ProjectSettings& settings) { settings.main_document = moved->path; },
                              window);
}

void pull(Workspace& workspace) {
    const auto* repo = workspace.git->state.repo();
    if (!repo)
        return;
    show_running(workspace, Op::Pull);
    // What the pull brings into the open file is the user's own doing, not another program's.
    workspace.disk_sync->own_change_began();
    auto pulled = std::make_shared<Pulled>();
    auto main_before = workspace.main_document.value();
    auto work = after_save(workspace.save(), [repo = repo->repo, branch = repo->status.branch, pulled] {
        const auto before = repo.commit_of("HEAD");
        auto outcome = reported(repo.pull(branch), "Pulled.");
        if (before && *before)
            *pulled = pulled_since(repo, **before);
        return outcome;
    });
    run_op(weak_from(&workspace), workspace.window(), std::move(work), nullptr,
           [pulled, main_before = std::move(main_before)](Workspace& self, Context& window) {
               follow_renamed_main_document(self, main_before, pulled->renamed, window);
               follow_renamed_open_file(self, pulled->renamed);
               DiskHost host(self);
               self.disk_sync->own_change_ended(host, pulled->written);
           })
        .detach();
}

void push(Workspace& workspace) {
    const auto* repo = workspace.git->state.repo();
    if (!repo)
        return;
    show_running(workspace, Op::Push);
    auto work = after_save(std::nullopt, [repo = repo->repo, branch = repo->status.branch] {
        return reported(repo.push(branch), "Pushed.");
    });
    run_op(weak_from(&workspace), workspace.window(), std::move(work), nullptr).detach();
}

void init_repo(Workspace& workspace) {
    show_running(workspace, Op::Init);
    auto work = after_save(std::nullopt, [root = workspace.project->root()]() -> OpOutcome {
        if (auto made = core::git::init(root); !made)
            return fail(made.error());
        return std::nullopt;
    });
    run_op(weak_from(&workspace), workspace.window(), std::move(work), [](Workspace& self, Context&) {
        self.git->state = {RepoState::Loading{}};
        self.emit(FilesChanged{});
    }).detach();
}

}  // namespace quorbin::application::git
