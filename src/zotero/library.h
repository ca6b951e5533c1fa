#pragma once

#include "latex/bibtex/cite_index.h"
#include "os/path.h"
#include "support/result.h"
#include "support/string_map.h"
#include "zotero/item.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorbin::zotero {

/// The items of a Zotero library, ready to search. It never changes, so threads may share it.
class Library {
public:
    explicit Library(std::vector<Item> items);

    size_t size() const { return items_.size(); }

    /// The best `limit` items for `query`, best first. They live as long as the library.
    std::vector<const Item*> search(std::string_view query, size_t limit) const;

private:
    latex::bibtex::CiteIndex index_;
    StringMap<Item> items_;
};

using SharedLibrary = std::shared_ptr<const Library>;

namespace library {

/// The user's library, read again only when Zotero's files have changed. Blocks, so keep it off the main
/// thread. The error's `message` is for the user.
Result<SharedLibrary> library();
/// The same for the user whose home folder is `home`.
Result<SharedLibrary> library_in(const Path& home);

/// Whether a read is under way, for which those calls might have to wait. Never blocks.
bool reading();
/// Calls `done` once no read is under way: at once, or on the reading thread as the read ends.
void when_idle(std::function<void()> done);

}  // namespace library
}  // namespace quorbin::zotero
