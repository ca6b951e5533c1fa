#pragma once

#include "core/history/diff.h"
#include "core/history/version.h"
#include "platform/element/scroll_handle.h"
#include "platform/task/task.h"
#include "support/shared_string.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin::application::history {

using core::history::Row;
using core::history::Version;
using core::history::VersionId;
using Rows = std::shared_ptr<const std::vector<Row>>;

/// A version of the list with what it changed since the one before it.
struct Entry {
    Version version;
    std::vector<core::history::Change> changes;
};

/// A diff of one file of one version against the file on disk.
struct Shown {
    std::string path;
    Rows rows;
    /// The file's text in that version, as restoring it into the editor puts it there.
    SharedString text;
    VersionId version = 0;
    bool differs = false;
};

/// What the diff area shows.
struct Diff {
    /// Computing; goes on showing the diff of the same version and file meanwhile.
    struct Loading {
        std::optional<Shown> previous;
    };
    struct Ready {
        Shown shown;
    };
    struct Message {
        SharedString text;
    };

    std::variant<Loading, Ready, Message> state;

    /// Starts loading the diff of `path` in version `id`, keeping what shows if it is that one's.
    void reload(VersionId id, std::string_view path);
    /// The diff on screen, ready or still being replaced.
    const Shown* on_screen() const;
};

/// The history view's state, while it shows.
struct Panel {
    Diff diff;
    /// Newest first.
    std::vector<Entry> versions;
    /// The project path compared.
    std::optional<std::string> file;
    Task<> loading;
    /// The reading of the version list; a newer one replaces it, so that an older list never lands last.
    Task<> reading;
    std::size_t selected = 0;
    /// The file buttons, which are scrolled to the file compared whenever a version chooses it.
    ScrollHandle files_scroll;

    struct Choice {
        const Entry& entry;
        const Shown& shown;
        /// The file's blob in that version.
        std::string_view blob;
    };

    /// The selected version and its diff when the file can be restored from it: the diff is computed, is
    /// of the selected file, and differs from the disk.
    std::optional<Choice> restorable() const;
    /// The selected version and the diff of the selected file on screen, even while it is being replaced.
    std::optional<Choice> shown() const;
};

/// How a version's row sums up its changes; `oldest` is whether it is the first version of the history.
std::string summary(const Entry& entry, bool oldest);
/// The name a reason is shown by.
std::string_view reason_label(core::history::Reason why);

}  // namespace quorbin::application::history
