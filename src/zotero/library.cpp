/*
 * Offers a searchable library and the one cache through which the whole program reads it. A
 * request finds the home folder, then the data folder, and asks the cache for that folder's
 * library.
 */
#include "zotero/library.h"

#include "os/user.h"
#include "zotero/cache.h"
#include "zotero/data_folder.h"
#include "zotero/database.h"

namespace quorbin::zotero {

Library::Library(std::vector<Item> items) {
    latex::BibEntries entries;
    items_.reserve(items.size());
    for (Item& item : items) {
        entries.emplace(item.key, item.entry);
        // The entry was copied for the index before this moves the item. If a key occurs twice,
        // the first item stays in both.
        items_.emplace(std::string(item.key), std::move(item));
    }
    index_ = latex::bibtex::CiteIndex::build(entries);
}

std::vector<const Item*> Library::search(std::string_view query, size_t limit) const {
    std::vector<const Item*> found;
    for (const auto& hit : index_.search(query, std::nullopt, limit)) {
        if (const auto item = items_.find(hit.key); item != items_.end())
            found.push_back(&item->second);
    }
    return found;
}

namespace library {
namespace {

Cache& shared_cache() {
    // Never destroyed: a worker may still be reading when the program ends.
    static Cache* const cache = new Cache(database::read, Cache::Clock::now);
    return *cache;
}

}  // namespace

Result<SharedLibrary> library() {
    const auto home = os::home_folder();
    if (!home)
        return fail("No home folder");
    return library_in(*home);
}

Result<SharedLibrary> library_in(const Path& home) {
    // The folder is located anew on each call, so changed settings take effect at once. A failure
    // to locate it does not reach the cache.
    return shared_cache().get(TRY(database::locate(home)));
}

bool reading() {
    return shared_cache().is_reading();
}

void when_idle(std::function<void()> done) {
    shared_cache().when_idle(std::move(done));
}

}  // namespace library
}  // namespace quorbin::zotero
