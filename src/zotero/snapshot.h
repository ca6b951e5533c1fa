#pragma once

#include "os/files.h"
#include "os/temporary.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::zotero::database {

/// When each database, log and journal of a data folder was last modified; none for a missing one.
using Stamp = std::vector<std::optional<os::FileTime>>;

Stamp stamp(const Path& folder);

/// A private copy of the databases of a data folder, removed along with this object. Zotero keeps its own
/// files locked and writes to them at any time, so SQLite is only ever given a copy.
class Snapshot {
public:
    /// Copies until the folder's stamp is the same after as before, a few times at most. Also removes the
    /// snapshots that crashed processes left behind.
    static Result<Snapshot> take(const Path& folder,
                                 const std::function<Stamp(const Path&)>& stamp_of = stamp);

    const Path& path() const { return folder_.path(); }

    /// The citation keys of the Better BibTeX plug-in by item id; empty if they cannot all be read.
    std::map<int64_t, std::string> better_bibtex_keys() const;

private:
    explicit Snapshot(os::TemporaryFolder folder) : folder_(std::move(folder)) {}

    os::TemporaryFolder folder_;
};

}  // namespace quorbin::zotero::database
