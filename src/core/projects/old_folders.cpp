/*
 * Pairs each per-user folder's earlier path with its current one, and moves the earlier one over
 * where it alone exists. `move_all` does this for the per-user folders and hands its failures
 * back, while `project` brings a single project root up to date and logs what fails.
 */
#include "core/projects/old_folders.h"

#include "core/git/attributes.h"
#include "core/project/migrate.h"
#include "core/project/project.h"
#include "os/files.h"
#include "os/user.h"
#include "support/log.h"

namespace quorbin::core::old_folders {

namespace {

std::optional<Folder> below(const std::optional<Path>& base, const char* earlier_name) {
    if (!base)
        return std::nullopt;
    return Folder{*base / earlier_name, *base / os::application_folder_name};
}

}  // namespace

std::optional<Folder> Folder::config() {
    return below(os::config_folder(), "ossiford-tamsi");
}

std::optional<Folder> Folder::cache() {
    return below(os::cache_folder(), "ossiford-tamsi");
}

std::optional<Folder> Folder::logs() {
    return below(os::logs_folder(), "Ossiford");
}

bool Folder::stranded() const {
    // The disk is asked on each call, so the answer turns false once a move has succeeded, and
    // `in_use` changes with it.
    return !os::exists(current) && os::exists(earlier);
}

std::vector<std::string> move_all() {
    std::vector<std::string> failures;
    for (const auto& folder : {Folder::config(), Folder::cache(), Folder::logs()}) {
        if (!folder || !folder->stranded())
            continue;
        // A failure doesn't end the loop: the other folders still get their turn.
        if (auto moved = os::rename_new(folder->earlier, folder->current); !moved)
            failures.push_back(
                fmt::format("moving {} to {}: {}", folder->earlier, folder->current, moved.error().chain()));
    }
    return failures;
}

void project(const Path& root) {
    auto outcome = migrate::project(root);
    log::if_failed(outcome);
    if (outcome && *outcome == migrate::MigrateOutcome::BothExist) {
        log::warn("{} has both {} and {}: using {} and leaving the other as it is", root,
                  migrate::earlier_folder, state_folder, state_folder);
    }
    // This runs whatever came of the migration above, even if that failed.
    log::if_failed(with_context(git::rename_note(root), "updating {}/.gitattributes", root));
}

}  // namespace quorbin::core::old_folders
