#pragma once

#include "app/workspace/git/git_view.h"
#include "os/path.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"

#include <memory>
#include <optional>
#include <string>

// What the workspace knows of the repository, which only the sources of this folder see; the others go
// through `git_view.h`.
namespace quorbin::application::git {

/// The repository as the workspace last read it, and the readings under way; the git view's own state is
/// `panel`.
struct Repository {
    Repository();
    ~Repository();

    RepoState state;
    /// The changed files of the last reading by project path, for the file tree. Replaced whole.
    std::shared_ptr<const Changes> changes;
    /// The running reading.
    Task<> task;
    /// What the running reading reads: the project's folder, the repository it knew of, and whether the log.
    struct Scope {
        Path root;
        std::optional<Path> repo;
        bool with_log = false;
    };
    Scope reading;
    /// A refresh asked for while a reading ran: one more reading follows it, however many asked.
    bool read_again = false;
    /// A reading asked for once a burst of changes has passed. Waiting for it leaves a running one be, whose
    /// result is still the newest there is.
    Task<> refresh;
    /// When the first request of the burst that `refresh` waits for came.
    Instant refresh_asked{};
    std::unique_ptr<Panel> panel;
    /// The commit message while the view is closed.
    std::string saved_message;
};

/// Shows the view with `op` running, in place of what the last one told.
void show_running(Workspace& workspace, Op op);

}  // namespace quorbin::application::git
