/*
 * Keeps at most one completion item for each window, with the text and cursor it was offered for,
 * and hands it back while both still match. One counter numbers the answers of all windows, so a
 * dismissal is compared with an answer by number alone.
 */
#include "app/common/completion_records.h"

#include <map>
#include <utility>

namespace quorbin::application {
namespace {

namespace lsp = tamsi::base::input::lsp;

/// The first item of a window's last answer, with what it was offered for.
struct First {
    Rope text;
    size_t cursor = 0;
    uint64_t request = 0;
    lsp::CompletionItem item;
};

/// What the main thread remembers of the answers it gave.
struct Records {
    std::map<WindowId, First> first;
    uint64_t requests = 0;
};

Records& records() {
    thread_local Records kept;
    return kept;
}

}  // namespace

void keep_first(WindowId window, const Rope& text, size_t cursor, std::optional<lsp::CompletionItem> item) {
    Records& kept = records();
    ++kept.requests;
    // An answer without items gives no kind, matches none of the three below and so clears the
    // window's record.
    const auto kind = item ? item->kind : std::nullopt;
    if (kind != lsp::CompletionItemKind::Value && kind != lsp::CompletionItemKind::File &&
        kind != lsp::CompletionItemKind::Reference) {
        kept.first.erase(window);
        return;
    }
    kept.first.insert_or_assign(window, First{text, cursor, kept.requests, std::move(*item)});
}

std::optional<lsp::CompletionItem> first_suggestion(WindowId window, size_t cursor, uint64_t dismissed,
                                                    const Rope& text) {
    const auto found = records().first.find(window);
    if (found == records().first.end())
        return std::nullopt;
    const First& first = found->second;
    // If the menu was dismissed at 5, the item of answer 5 stays hidden and that of answer 6 is
    // offered.
    if (first.cursor != cursor || dismissed >= first.request || first.text != text)
        return std::nullopt;
    return first.item;
}

uint64_t completion_requests() {
    return records().requests;
}

}  // namespace quorbin::application
