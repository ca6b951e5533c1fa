#include "app/common/debounce.h"
#include "app/workspace/alert.h"
#include "app/workspace/disk_events.h"
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/workspace.h"
#include "core/git/attributes.h"
#include "core/project/project.h"
#include "platform/window/context.h"
#include "support/log.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::git {

using namespace std::chrono_literals;

namespace {

/// A burst of requests, such as the writes of a save and the watcher's view of them, makes one reading.
constexpr Duration refresh_delay = 300ms;
/// However long a burst goes on, a reading follows its first request within this: the watcher reports a
/// writer that never pauses, such as a build writing its log, in batches closer together than the delay,
/// which would put the reading off until the writer stopped.
constexpr Duration refresh_delay_longest = 1s;
constexpr size_t message_lines_min = 3;
constexpr size_t message_lines_max = 8;

struct Reading {
    RepoState state;
    /// None when the log was not read.
    std::optional<Result<std::vector<Commit>>> log;
};

RepoState failed(const Error& error) {
    if (error.kind() == Error::Kind::NoProgram)
        return {RepoState::NoGit{}};
    return {RepoState::Failed{error.chain()}};
}

/// Runs on a worker: git's calls block.
Reading read_repository(const Path& root, std::optional<core::git::Repo> known, bool with_log,
                        std::stop_token stop) {
    if (!known) {
        auto opened = core::git::Repo::open(root, stop);
        if (!opened)
            return {failed(opened.error()), std::nullopt};
        if (!*opened)
            return {{RepoState::NotRepo{}}, std::nullopt};
        known = std::move(**opened);
    }
    auto status = known->status(stop);
    if (!status)
        return {failed(status.error()), std::nullopt};
    // The program's own files in a repository that the user made stay out of what git lists or adds.
    log::if_failed(core::git::ignore_own_state(root));
    Reading reading{{RepoState::Repo{*known, *status}}, std::nullopt};
    if (with_log && !status->initial)
        reading.log = known->log(stop);
    return reading;
}

bool same(const RepoState& one, const RepoState& other) {
    if (one.value.index() != other.value.index())
        return false;
    if (const auto* repo = one.repo())
        return repo->repo.root() == other.repo()->repo.root() &&
               repo->repo.prefix() == other.repo()->repo.prefix() && repo->status == other.repo()->status;
    if (const auto* failure = std::get_if<RepoState::Failed>(&one.value))
        return failure->message == std::get<RepoState::Failed>(other.value).message;
    return true;
}

/// Whether there is a repository to read; where there is none, the state says so.
bool readable(Workspace& workspace) {
    Repository& git = *workspace.git;
    if (git.state.repo() || git.panel)
        return true;
    if (std::holds_alternative<RepoState::NoGit>(git.state.value))
        return false;
    // Without a repository, a look for ".git" spares starting git for the badges of the tree.
    if (core::git::inside_repo(workspace.project->root()))
        return true;
    set_repo_state(workspace, {RepoState::NotRepo{}});
    return false;
}

/// The repository's folder that a reading started now would know.
std::optional<Path> known_root(const Repository& git) {
    if (const auto* repo = git.state.repo())
        return repo->repo.root();
    return std::nullopt;
}

Task<Reading> start_reading(Workspace& workspace) {
    Repository& git = *workspace.git;
    std::optional<core::git::Repo> known;
    if (const auto* repo = git.state.repo())
        known = repo->repo;
    git.reading = {workspace.project->root(), known_root(git), git.panel != nullptr};
    return in_blocking_pool([root = git.reading.root, known = std::move(known),
                             with_log = git.reading.with_log](std::stop_token stop) {
        return read_repository(root, known, with_log, stop);
    });
}

void apply(Workspace& workspace, Reading read) {
    set_repo_state(workspace, std::move(read.state));
    if (Panel* panel = workspace.git->panel.get(); panel && workspace.git->state.repo()) {
        if (read.log && !*read.log) {
            panel->notice = Notice{.is_error = true, .text = describe(read.log->error())};
            workspace.notify();
        } else if (auto commits = read.log ? std::move(**read.log) : std::vector<Commit>{};
                   commits != panel->commits) {
            panel->set_commits(std::move(commits));
            workspace.notify();
        }
    }
    check_restore(workspace);
}

/// Reads and shows the repository, and again as long as refreshes came during a reading.
Task<> read_and_apply(WeakEntity<Workspace> workspace, Task<Reading> reading) {
    for (;;) {
        Reading read = co_await std::move(reading);
        Task<Reading> next;
        workspace.update([&](Workspace& self) {
            apply(self, std::move(read));
            if (std::exchange(self.git->read_again, false) && readable(self))
                next = start_reading(self);
        });
        if (!next)
            co_return;
        reading = std::move(next);
    }
}

Task<> reload_after_save(WeakEntity<Workspace> workspace, Task<Result<>> save) {
    co_await alert::saved_before(std::move(save), "Git lists your files as they are on disk", workspace);
    workspace.update([](Workspace& self) { reload_git(self); });
}

/// What becomes of a reading under way when another is asked for.
enum class Running : std::uint8_t {
    /// For an operation that changed the repository, which the reading may have read before.
    Replaced,
    /// Followed by one more, unless it reads another folder or repository, or lacks the log that the open
    /// view needs, and is replaced.
    LeftToFinish,
};

void ask_for_reading(Workspace& workspace, Running running) {
    Repository& git = *workspace.git;
    // This reading begins after whatever change asked for the scheduled one.
    git.refresh.cancel();
    if (!readable(workspace)) {
        git.task.cancel();
        git.read_again = false;
        return;
    }
    // A reading that is still right is left to finish, so that in a busy folder readings slower than the
    // gaps between changes still land; one more follows it for the changes it may have missed.
    const Repository::Scope& scope = git.reading;
    if (running == Running::LeftToFinish && git.task.is_pending() &&
        scope.root == workspace.project->root() && scope.repo == known_root(git) &&
        (scope.with_log || !git.panel)) {
        git.read_again = true;
        return;
    }
    git.read_again = false;
    git.task = read_and_apply(weak_from(&workspace), start_reading(workspace));
}

}  // namespace

Panel::Panel(InputState message) : message(std::move(message)) {}
Panel::~Panel() = default;

void Panel::sync(const core::git::Status& status) {
    Paths conflicted;
    Paths changed;
    for (const auto& file : status.files) {
        changed.insert(file.path);
        if (file.change == Change::Conflicted)
            conflicted.insert(file.path);
    }
    std::erase_if(conflicts_seen, [&](const std::string& path) { return !conflicted.contains(path); });
    for (const auto& path : conflicted)
        if (conflicts_seen.insert(path).second)
            excluded.insert(path);
    std::erase_if(excluded, [&](const std::string& path) { return !changed.contains(path); });
    if (selection && !selection->pick.commit &&
        std::ranges::find(status.files, selection->pick.file) == status.files.end())
        selection.reset();
}

void Panel::set_commits(std::vector<Commit> listed) {
    if (picked && std::ranges::find(listed, picked->commit.hash, &Commit::hash) == listed.end()) {
        picked.reset();
        if (selection && selection->pick.commit)
            selection.reset();
    }
    commits = std::move(listed);
}

Repository::Repository() : changes(std::make_shared<const Changes>()) {}
Repository::~Repository() = default;

void open_git(Workspace& workspace, Task<Result<>> save, Context& window) {
    Repository& git = *workspace.git;
    window.focus(workspace.focus);
    auto message = tamsi::base::input::make_textarea(
        window, {.placeholder = "Describe this commit",
                 .default_value = std::exchange(git.saved_message, {}),
                 .auto_grow = tamsi::base::input::AutoGrowLayout{message_lines_min, message_lines_max}});
    git.panel = std::make_unique<Panel>(std::move(message));
    if (const auto* repo = git.state.repo())
        git.panel->sync(repo->status);
    reload_after_save(weak_from(&workspace), std::move(save)).detach();
    workspace.notify();
}

void close_git(Workspace& workspace) {
    Repository& git = *workspace.git;
    if (auto panel = std::move(git.panel))
        git.saved_message = panel->message->value();
}

std::shared_ptr<const Changes> changed_files(const Workspace& workspace) {
    return workspace.git->changes;
}

void join(Workspace& workspace) {
    workspace.keep(workspace.subscribe<Written>(entity_from(&workspace), &refresh_git));
    workspace.keep(workspace.subscribe<ChangedOnDisk>(entity_from(&workspace), &refresh_git));
    workspace.keep(workspace.subscribe<RepositoryChanged>(entity_from(&workspace), &refresh_git));
}

void reload_git(Workspace& workspace) {
    ask_for_reading(workspace, Running::Replaced);
}

void refresh_git(Workspace& workspace) {
    Repository& git = *workspace.git;
    const Instant asked = now();
    if (!git.refresh.is_pending())
        git.refresh_asked = asked;
    const Duration delay =
        std::clamp<Duration>(git.refresh_asked + refresh_delay_longest - asked, {}, refresh_delay);
    git.refresh = debounce::after(delay, workspace,
                                  [](Workspace& self) { ask_for_reading(self, Running::LeftToFinish); });
}

void set_repo_state(Workspace& workspace, RepoState state) {
    Repository& git = *workspace.git;
    if (same(git.state, state))
        return;
    auto changes = std::make_shared<Changes>();
    if (const auto* repo = state.repo())
        for (const auto& file : repo->status.files)
            changes->emplace(file.path, file.change);
    git.changes = std::move(changes);
    git.state = std::move(state);
    if (const auto* repo = git.state.repo(); repo && git.panel)
        git.panel->sync(repo->status);
    workspace.notify();
}

void show_tab(Workspace& workspace, Tab tab) {
    Panel* panel = workspace.git->panel.get();
    if (!panel)
        return;
    panel->tab = tab;
    if (panel->selection) {
        const bool fits = panel->selection->pick.commit.has_value() == (tab == Tab::Commits);
        if (fits)
            return workspace.notify();
        panel->selection.reset();
        panel->diff_task.cancel();
    }
    if (tab == Tab::Commits && panel->picked) {
        if (const auto* files = panel->picked->listed(); files && !files->empty()) {
            const Commit& commit = panel->picked->commit;
            show_diff(workspace, Pick{Pick::Commit{commit.hash, commit.short_hash}, files->front()});
        }
    }
    workspace.notify();
}

void toggle_included(Workspace& workspace, std::string path) {
    Panel* panel = workspace.git->panel.get();
    if (!panel)
        return;
    if (!panel->excluded.erase(path))
        panel->excluded.insert(std::move(path));
    workspace.notify();
}

}  // namespace quorbin::application::git
