#pragma once

#include "latex/bibtex/entry.h"
#include "latex/completion/completion.h"
#include "platform/task/task.h"
#include "platform/window/window_handle.h"
#include "support/rope.h"
#include "zotero/item.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Zotero items among the citation completions, and the entries of those that the user accepts.
namespace quorbin::tamsi::base::input {
class EditRecord;
}
namespace quorbin::zotero {
class Library;
}
namespace quorbin::latex {
struct Index;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::zotero_picker {

/// An item under the key it was offered with.
using Offered = std::pair<std::string, zotero::Item>;

/// The Zotero items that a window's last citation answer offered, and what they were offered for.
struct ZoteroOffer {
    Rope text;
    std::vector<Offered> items;
    /// Where the typed key begins, in bytes.
    size_t start = 0;
    size_t len = 0;
};

inline constexpr size_t most_zotero_offers = 30;

/// Appends to `suggestions` the library's best items for `key`, each under the key it would be cited with,
/// leaving out those whose key is offered already or is the typed one. Returns what it appended.
std::vector<Offered> add_zotero_suggestions(const zotero::Library& library, const latex::BibEntries& entries,
                                            std::string_view key,
                                            std::vector<latex::completion::Suggestion>& suggestions);

/// The citation suggestions with the library's items among them, once the library is read. A read of the
/// library that is under way is waited for without taking a worker; the first one of a process is done by the
/// pool that may block. Keeps what it offered for `zotero_pick`.
Task<std::vector<latex::completion::Suggestion>>
with_library_items(WindowId window, std::vector<latex::completion::Suggestion> suggestions,
                   std::shared_ptr<const latex::Index> index, Rope text, size_t start, std::string key);

/// Starts a citation answer of the window, which outdates the offer of any earlier one.
uint64_t new_request(WindowId window);
/// Keeps `offer` unless a newer request of the window has started since `request`.
void keep_offer(WindowId window, uint64_t request, ZoteroOffer offer);

/// The offered item whose key one accepted completion has just put in place of the typed key, and nothing
/// else; consumes the window's offer in any case.
std::optional<Offered> zotero_pick(WindowId window, std::span<const tamsi::base::input::EditRecord> edits,
                                   size_t caret);

/// Adds the entry of each Zotero item that citation completion inserts, for as long as the workspace lives.
void follow_zotero_picks(Workspace& workspace);

}  // namespace quorbin::application::zotero_picker
