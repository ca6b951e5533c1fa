#pragma once

#include "core/git/records.h"
#include "core/git/repo.h"
#include "core/history/diff.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"
#include "platform/input/focus.h"
#include "platform/task/task.h"
#include "support/result.h"
#include "support/shared_string.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quorbin {
class Context;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::application {
class Workspace;
}

// The project's git repository as the workspace shows it: the badges of the file tree, and the git view with
// its changes, commits, diffs, commit, pull, push, initialising and restoring from a commit.
namespace quorbin::application::git {

using core::git::Change;
using core::git::Commit;
using core::git::FileStatus;
using InputState = Entity<tamsi::base::input::InputBaseState>;
using Paths = std::set<std::string, std::less<>>;
using Changes = std::map<std::string, Change, std::less<>>;

/// The last reading of the repository.
struct RepoState {
    struct Loading {};
    struct NoGit {};
    struct NotRepo {};
    struct Repo {
        core::git::Repo repo;
        core::git::Status status;
    };
    struct Failed {
        std::string message;
    };

    std::variant<Loading, NoGit, NotRepo, Repo, Failed> value;

    const Repo* repo() const { return std::get_if<Repo>(&value); }
};

enum class Tab : std::uint8_t { Changes, Commits };
enum class Op : std::uint8_t { Commit, Pull, Push, Init, Restore };

struct Notice {
    bool is_error = false;
    std::string text;
};

/// A file to diff: a change in the work tree, or a file of a commit.
struct Pick {
    struct Commit {
        std::string hash;
        std::string short_hash;
        bool operator==(const Commit&) const = default;
    };
    /// None for a change in the work tree.
    std::optional<Commit> commit;
    FileStatus file;

    bool operator==(const Pick&) const = default;
};

struct DiffState {
    struct Loading {};
    struct Rows {
        std::shared_ptr<const std::vector<core::history::Row>> rows;
    };
    struct NotText {};
    struct Failed {
        std::string message;
    };
    std::variant<Loading, Rows, NotText, Failed> value;
};

struct Selection {
    Pick pick;
    DiffState diff;
};

struct PickedCommit {
    Commit commit;
    /// The files it changed, or why they could not be read; none while they are read.
    std::optional<Result<std::vector<FileStatus>>> files;

    const std::vector<FileStatus>* listed() const { return files && *files ? &**files : nullptr; }
};

/// Whether the file on disk holds the bytes of a commit's version.
struct Compared {
    std::string commit;
    std::string path;
    bool unchanged = false;
};

/// Asks for the name and address that a commit needs.
struct IdentityForm {
    std::optional<std::string> error;
    InputState name;
    InputState email;
    /// Holds the fields and the buttons.
    FocusHandle area = FocusHandle::create();
};

/// The git view's state, while it shows.
struct Panel {
    explicit Panel(InputState message);
    ~Panel();

    InputState message;
    /// Changed files left out of the next commit; all others go in.
    Paths excluded;
    Paths conflicts_seen;
    std::vector<Commit> commits;
    std::optional<PickedCommit> picked;
    std::optional<Selection> selection;
    Task<> diff_task;
    std::optional<Notice> notice;
    std::optional<Compared> compared;
    Task<> check_task;
    std::optional<IdentityForm> identity;
    Tab tab = Tab::Changes;
    std::optional<Op> running;

    /// Leaves out conflicts that are new since the last reading, and forgets what no longer applies.
    void sync(const core::git::Status& status);
    /// Takes a new commit list, dropping a picked commit that left it.
    void set_commits(std::vector<Commit> listed);
};

struct Repository;

// Reading

/// Reads the repository again after what the program writes and what other programs change.
void join(Workspace& workspace);
/// The changed files of the last reading by project path, for the file tree and the header.
std::shared_ptr<const Changes> changed_files(const Workspace& workspace);
/// Sets up the view's state as the main view becomes the git view; `save` is the open file's save.
void open_git(Workspace& workspace, Task<Result<>> save, Context& window);
/// Keeps the commit message and drops the view's state.
void close_git(Workspace& workspace);
/// Reads the repository now, in place of a scheduled or running reading, which may have read it before an
/// operation changed it.
void reload_git(Workspace& workspace);
/// Reads the repository 300 ms after the last of a burst of requests, and a second at the latest after the
/// first of a burst that goes on. A running reading is left to finish and is followed by one more, unless it
/// reads another folder or repository, or lacks the log that the open view needs.
void refresh_git(Workspace& workspace);
void set_repo_state(Workspace& workspace, RepoState state);
void show_tab(Workspace& workspace, Tab tab);
void toggle_included(Workspace& workspace, std::string path);

// Operations

void commit(Workspace& workspace, Context& window);
void submit_identity(Workspace& workspace, Context& window);
/// Drops the identity form, giving the focus back to the workspace when one of its fields held it.
void close_identity_form(Workspace& workspace, Context& window);
void pull(Workspace& workspace);
void push(Workspace& workspace);
void init_repo(Workspace& workspace);
/// What the user is told of a failure, with advice where git wanted a password or a key.
std::string describe(const Error& error);
/// Why no commit can be made now: a rebase, cherry-pick or revert under way, which git concludes itself.
std::optional<std::string> commit_blocker(const core::git::Status& status);
/// As the view names it: "merge", "rebase".
std::string_view operation_name(core::git::Operation operation);
/// What git expects of the user to go on with the operation.
std::string next_step(core::git::Operation operation);
/// The paths to stage and commit: a moved file's old path and then its new one.
std::vector<std::string> commit_paths(const std::vector<FileStatus>& chosen);
struct Identity {
    std::string name;
    std::string email;
};
/// The trimmed name and address, or what is wrong with them.
Result<Identity> checked_identity(std::string_view name, std::string_view email);

// Details

void select_commit(Workspace& workspace, Commit commit);
void show_diff(Workspace& workspace, Pick pick);

// Restoring

void check_restore(Workspace& workspace);
void ask_restore(Workspace& workspace, Context& window);
void restore(Workspace& workspace, std::string hash, std::string short_hash, std::string path);
/// Whether the selection is a file of a commit that restoring could bring back.
bool restorable(const Panel& panel);

// Drawing

Element render_git(Workspace& workspace, Context& context);
/// The one-letter mark of a kind of change, as the lists and the file tree show it.
Element change_badge(Change change);

}  // namespace quorbin::application::git
