/*
 * Copies Zotero's databases to a temporary folder, so that they can be read while Zotero goes on
 * writing. File times taken before and after the copying show whether the copies belong together.
 * Each new snapshot first clears away those that ended processes left behind.
 */
#include "zotero/snapshot.h"

#include "os/leftovers.h"
#include "os/system.h"
#include "os/user.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "zotero/data_folder.h"
#include "zotero/sqlite.h"

#include <atomic>

namespace quorbin::zotero::database {
namespace {

constexpr std::string_view snapshot_prefix = "qrb-zotero-snapshot-";
constexpr int copy_attempts = 3;

std::vector<Path> database_files(const Path& folder) {
    std::vector<Path> files;
    for (const std::string_view name : {zotero_file, better_bibtex_file}) {
        // SQLite may keep committed changes in the "-wal" file, and needs a "-journal" to undo an
        // unfinished transaction, so a database copied without them could be stale or
        // inconsistent.
        for (const std::string_view suffix : {"", "-wal", "-journal"})
            files.push_back(os::with_suffix(folder / name, suffix));
    }
    return files;
}

void remove_abandoned_snapshots() {
    const auto entries = os::list_folder(os::temporary_folder());
    if (!entries)
        return;
    for (const os::FolderEntry& entry : *entries) {
        std::string_view name = entry.name;
        if (!consume_prefix(name, snapshot_prefix))
            continue;
        // Relies on the names that `next_snapshot_path` makes: in "qrb-zotero-snapshot-812-3" the
        // process is 812. The folders of running processes, this one included, stay.
        const auto process = parse_integer<int32_t>(name.substr(0, name.find('-')));
        if (process && !os::process_exists(*process) && os::is_own_folder(entry.path))
            std::ignore = os::remove_all(entry.path);
    }
}

Path next_snapshot_path() {
    static std::atomic<uint64_t> sequence = 0;
    // The process id keeps programs apart, and the sequence keeps snapshots within one program
    // apart.
    return os::temporary_folder() / fmt::format("{}{}-{}", snapshot_prefix, os::process_id(), sequence++);
}

Result<> copy_databases(const Path& from, const Path& to) {
    for (const Path& file : database_files(from)) {
        // Asked afterwards, since a journal vanishes when its transaction ends. The stamps then differ.
        if (const auto copied = os::copy_file(file, to / file.filename()); !copied && os::exists(file))
            return with_context(copied, "copying {}", file);
    }
    return {};
}

}  // namespace

Stamp stamp(const Path& folder) {
    Stamp times;
    for (const Path& file : database_files(folder)) {
        const auto metadata = os::metadata(file);
        // A missing file is recorded as such, so that a file that appears or vanishes changes the
        // stamp too.
        times.push_back(metadata ? std::optional(metadata->modified) : std::nullopt);
    }
    return times;
}

Result<Snapshot> Snapshot::take(const Path& folder, const std::function<Stamp(const Path&)>& stamp_of) {
    remove_abandoned_snapshots();
    const Path path = next_snapshot_path();
    TRY(os::create_folders(path.parent_path()));
    for (int attempt = 0; attempt < copy_attempts; ++attempt) {
        const Stamp before = stamp_of(folder);
        // Local to the attempt, so a rejected copy is destroyed before the next attempt creates
        // the same path.
        auto copy = TRY(os::TemporaryFolder::create_at(path));
        TRY(copy_databases(folder, path));
        // Equal stamps mean that no change was seen during the copying. Otherwise the files may
        // stem from different moments, and the copy is given up.
        if (stamp_of(folder) == before)
            return Snapshot(std::move(copy));
    }
    return fail("Zotero kept changing its database while it was copied");
}

std::map<int64_t, std::string> Snapshot::better_bibtex_keys() const {
    const Path file = path() / better_bibtex_file;
    if (!os::exists(file))
        return {};
    std::map<int64_t, std::string> keys;
    const auto add_key = [&](sqlite::Row row) -> Result<> {
        const int64_t id = TRY(row.integer(0));
        keys[id] = TRY(row.text(1));
        return {};
    };
    const auto connection = sqlite::Connection::open(file);
    // These keys are optional: a failure gives an empty map, not an error, and drops any keys read
    // before it.
    if (!connection || !connection->for_each_row("SELECT itemID, citationKey FROM citationkey", add_key))
        return {};
    return keys;
}

}  // namespace quorbin::zotero::database
