/*
 * Adds Zotero items to the citation completions and notices when the user accepts one.
 * `with_library_items` numbers its request, waits for the library, appends the matches and keeps
 * them for the window along with the text they were made for. The next edit event takes that
 * offer: `zotero_pick` checks that the edit is exactly one accepted key, and `follow_zotero_picks`
 * then has the entry added. The offers are thread-local, so requests, keeping and picking must all
 * happen on the same thread.
 */
#include "app/workspace/zotero_picker/offers.h"

#include "app/workspace/language_cells.h"
#include "app/workspace/workspace.h"
#include "app/workspace/zotero_picker/cite.h"
#include "latex/index/index.h"
#include "platform/task/channel.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"
#include "zotero/library.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>

namespace quorbin::application::zotero_picker {

namespace input = tamsi::base::input;
using latex::completion::ItemKind;
using latex::completion::Suggestion;

namespace {

// `request` counts the window's citation answers and outlives `offer`, so a late answer can be
// told from the newest even after an offer was taken.
struct Offers {
    std::optional<ZoteroOffer> offer;
    uint64_t request = 0;
};

std::map<WindowId, Offers>& offers() {
    thread_local std::map<WindowId, Offers> kept;
    return kept;
}

}  // namespace

std::vector<Offered> add_zotero_suggestions(const zotero::Library& library, const latex::BibEntries& entries,
                                            std::string_view key, std::vector<Suggestion>& suggestions) {
    std::vector<Offered> offered;
    for (const zotero::Item* item : library.search(key, most_zotero_offers)) {
        zotero::Place place = zotero::place(*item, entries);
        // Accepting a key equal to the typed one would change nothing. Since each offered key
        // joins `suggestions` at once, the search also drops a second library item that would get
        // the same key.
        if (place.key.empty() || place.key == key ||
            std::ranges::find(suggestions, place.key, &Suggestion::label) != suggestions.end())
            continue;
        const auto detail = latex::completion::cite_detail(item->entry);
        suggestions.push_back({place.key,
                               detail ? fmt::format("Zotero · {}", *detail) : std::string("Zotero"),
                               ItemKind::Reference});
        // The item is copied, so the offer does not depend on the library staying loaded. The key
        // is moved only here, after the suggestion above has taken its copy.
        offered.emplace_back(std::move(place.key), *item);
    }
    return offered;
}

uint64_t new_request(WindowId window) {
    // The offer stays until the next edit takes it: accepting one of its keys asks for completions again
    // before the editor reports the edit.
    return ++offers()[window].request;
}

void keep_offer(WindowId window, uint64_t request, ZoteroOffer offer) {
    // If answers 4 and 5 are both under way, `request` is 5, and answer 4 is dropped whenever it
    // finishes. An unknown window is left alone rather than given a new record.
    const auto found = offers().find(window);
    if (found != offers().end() && found->second.request == request)
        found->second.offer = std::move(offer);
}

std::optional<Offered> zotero_pick(WindowId window, std::span<const input::EditRecord> edits, size_t caret) {
    const auto found = offers().find(window);
    if (found == offers().end() || !found->second.offer)
        return std::nullopt;
    // Taken out before any check, so an edit that does not match uses the offer up too: its text
    // and positions hold only for the very next edit.
    const ZoteroOffer offer = *std::exchange(found->second.offer, std::nullopt);
    if (edits.size() != 1)
        return std::nullopt;
    const input::InputEdit& edit = edits.front().edit;
    const Rope after = edits.front().text();
    const size_t replaced_end = offer.start + offer.len;
    // For `\cite{knu}` the offer has start 6 and length 3. Accepting `knuth84` replaces 6 to 9 and
    // ends at 13, where the caret must be. The two size checks keep the slices below within their
    // texts.
    if (edit.start != offer.start || edit.old_end != replaced_end || edit.new_end != caret ||
        caret > after.size() || replaced_end > offer.text.size())
        return std::nullopt;
    const std::string inserted = after.slice({offer.start, caret});
    const auto picked = std::ranges::find(offer.items, inserted, &Offered::first);
    if (picked == offer.items.end())
        return std::nullopt;
    // The rest of the text must be as it was: a batch that also changed something else is no pick.
    if (after.slice({0, offer.start}) != offer.text.slice({0, offer.start}) ||
        after.slice({caret, after.size()}) != offer.text.slice({replaced_end, offer.text.size()}))
        return std::nullopt;
    return *picked;
}

void follow_zotero_picks(Workspace& workspace) {
    workspace.keep(workspace.subscribe_in<input::InputEditsEvent>(
        workspace.window(), workspace.source,
        [](Workspace& self, const input::InputEditsEvent& event, Context& window) {
            auto picked = zotero_pick(window.handle().id(), event.edits, self.source->cursor());
            // A key that the project's bibliography has already names the work there, maybe in another
            // file than the one that new entries go to, which would then hold it twice.
            if (picked && self.latex_open() && !index_or_empty(self.cells).entries.contains(picked->first))
                add_zotero_entry(self, picked->second, std::move(picked->first), window);
        }));
}

Task<std::vector<Suggestion>> with_library_items(WindowId window, std::vector<Suggestion> suggestions,
                                                 std::shared_ptr<const latex::Index> index, Rope text,
                                                 size_t start, std::string key) {
    // Numbered before the first wait, so the numbers follow the order in which answers were asked
    // for, not the order in which they finish.
    const uint64_t request = new_request(window);
    // Asked again after each wake-up, since another read may have begun before this coroutine
    // resumes.
    while (zotero::library::reading()) {
        auto [sender, receiver] = channel<bool>();
        zotero::library::when_idle([sender = std::move(sender)] { sender.send(true); });
        co_await receiver.receive();
    }
    struct Found {
        std::vector<Suggestion> suggestions;
        std::vector<Offered> items;
    };
    // The suggestions move into the pool and come back in `Found`. If the library cannot be read
    // they return unchanged, so the other completions still reach the user.
    Found found = co_await in_blocking_pool([suggestions = std::move(suggestions), index, key]() mutable {
        std::vector<Offered> items;
        if (const auto library = zotero::library::library()) {
            static const latex::BibEntries none;
            items = add_zotero_suggestions(**library, index ? index->entries : none, key, suggestions);
        }
        return Found{std::move(suggestions), std::move(items)};
    });
    // An offer without items is kept as well and replaces an older one, whose positions belong to
    // an earlier text.
    keep_offer(window, request, {std::move(text), std::move(found.items), start, key.size()});
    co_return std::move(found.suggestions);
}

}  // namespace quorbin::application::zotero_picker
