#include "app/workspace/language/completions.h"

#include "app/common/completion_records.h"
#include "app/preferences/prefs.h"
#include "latex/bibtex/cite_index.h"
#include "latex/completion/completion.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "platform/window/context.h"

#include <map>
#include <stop_token>

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
namespace lsp = input::lsp;
using latex::completion::ItemKind;
using latex::completion::Offer;
using latex::completion::Suggestion;
using latex::completion::Want;

/// The environment names that each window's last answer offered to complete.
std::map<WindowId, Range>& environment_offers() {
    thread_local std::map<WindowId, Range> kept;
    return kept;
}

/// The search index of the last index's bibliography, kept while the entries stay the same.
struct CiteCache {
    std::shared_ptr<const latex::Index> index;
    std::shared_ptr<const latex::bibtex::CiteIndex> cites;

    std::shared_ptr<const latex::bibtex::CiteIndex> get(const std::shared_ptr<const latex::Index>& wanted,
                                                        const latex::Index& entries_of) {
        const bool same =
            cites && (index == wanted || (index && wanted && index->entries == wanted->entries));
        if (!same)
            cites = std::make_shared<latex::bibtex::CiteIndex>(
                latex::bibtex::CiteIndex::build(entries_of.entries));
        index = wanted;
        return cites;
    }
};

CiteCache& cite_cache() {
    thread_local CiteCache cache;
    return cache;
}

std::vector<lsp::CompletionItem> menu_items(const std::vector<Suggestion>& suggestions,
                                            input::PositionRange range, std::string_view key) {
    std::vector<lsp::CompletionItem> items;
    items.reserve(suggestions.size());
    for (const Suggestion& suggestion : suggestions) {
        lsp::CompletionItem& item = items.emplace_back();
        item.label = suggestion.label;
        item.detail = suggestion.detail;
        item.kind = static_cast<lsp::CompletionItemKind>(suggestion.kind);
        item.text_edit = lsp::TextEdit{range, suggestion.label};
        item.filter_text =
            latex::completion::starts_like(suggestion.label, key) ? std::string(key) : std::string();
    }
    return items;
}

/// The answer to a citation request once `source` has added its items.
Task<Result<input::CompletionItems>> with_cited_items(CitationSource source, WindowId window,
                                                      std::vector<Suggestion> suggestions,
                                                      std::shared_ptr<const latex::Index> index, Rope text,
                                                      size_t start, std::string key,
                                                      input::PositionRange range) {
    const auto found =
        co_await source(window, std::move(suggestions), std::move(index), std::move(text), start, key);
    co_return menu_items(found, range, key);
}

/// Texts up to this size are scanned for their labels and citations at the request, so that a paper's menu
/// is ready at once; a longer one's scan takes milliseconds per key and runs on a worker.
constexpr size_t scanned_at_once = 64 * 1024;

/// What offering the labels or citations of a text needs besides the text: copies, so that a worker can
/// use them.
struct Names {
    std::shared_ptr<const latex::Index> index;
    std::string open_path;
    std::optional<latex::labels::Numbers> numbers;
    std::shared_ptr<const latex::bibtex::CiteIndex> cites;
};

/// The labels or citations that start like `key`, from the project and the whole of `text`.
Offer names_offer(const Names& names, const Rope& text, Want kind, std::string_view key,
                  const std::stop_token& stop = {}) {
    const std::string whole = text.to_string();
    if (stop.stop_requested())
        return {};
    const auto tokens = latex::scan(whole);
    if (stop.stop_requested())
        return {};
    static const latex::Index empty;
    const latex::Overlay overlay =
        (names.index ? *names.index : empty).overlay_names(names.open_path, whole, tokens);
    if (kind == Want::Citation)
        return latex::completion::citation_offer(overlay, *names.cites, key);
    return latex::completion::label_offer(overlay, key, names.numbers ? &*names.numbers : nullptr);
}

/// A request, with what its answer needs once the offer is known.
struct Asked {
    WindowId window;
    Rope text;
    size_t cursor = 0;
    size_t start = 0;
    std::string key;
    input::PositionRange range;
    /// Where citations come from besides the bibliography, when the request is for one and asks for them.
    CitationSource citations;
    std::shared_ptr<const latex::Index> index;
};

/// Counts the answer that `offer` makes, keeps its first item, and lets the other citations join it.
input::Answer<input::CompletionItems> answer_with(Offer offer, const Asked& asked) {
    auto items = menu_items(offer.suggestions, asked.range, asked.key);
    keep_first(asked.window, asked.text, asked.cursor,
               items.empty() || offer.exact ? std::nullopt : std::optional(items.front()));
    if (asked.citations)
        return with_cited_items(asked.citations, asked.window, std::move(offer.suggestions), asked.index,
                                asked.text, asked.start, asked.key, asked.range);
    return input::Answer<input::CompletionItems>::ready(std::move(items));
}

/// The answer once the worker has made the offer: back on the main thread, where the answers are counted.
input::Answer<input::CompletionItems> answer_later(Task<Offer> offer, Asked asked) {
    co_return co_await answer_with(co_await std::move(offer), asked);
}

}  // namespace

input::Answer<input::CompletionItems>
Completions::completions(const Rope& text, size_t cursor, const lsp::CompletionContext&, Context& context) {
    const WindowId window = context.handle().id();
    cursor = std::min(cursor, text.size());
    const size_t line_start = text.line_start_offset(text.offset_to_row(cursor));
    const std::string line = text.slice({line_start, cursor});
    environment_offers().erase(window);

    const auto wanted = latex::completion::classify(line);
    if (!wanted) {
        keep_first(window, text, cursor, std::nullopt);
        return input::Answer<input::CompletionItems>::ready();
    }
    const latex::Index& index = index_or_empty(cells_);
    Asked asked{window,
                text,
                cursor,
                line_start + wanted->start,
                std::string(wanted->prefix),
                {input::offset_to_position(text, line_start + wanted->start),
                 input::offset_to_position(text, cursor)},
                {},
                *cells_.index};
    if (wanted->kind == Want::Citation && citations_ && Prefs::current().zotero_cite)
        asked.citations = citations_;

    Offer offer;
    switch (wanted->kind) {
    case Want::Command:
        offer.suggestions =
            latex::completion::matching(latex::completion::commands(), wanted->prefix, ItemKind::Function);
        break;
    case Want::Environment:
        environment_offers().insert_or_assign(window, Range{line_start + wanted->start, cursor});
        offer.suggestions =
            latex::completion::matching(latex::completion::environments(), wanted->prefix, ItemKind::Module);
        break;
    case Want::Label:
    case Want::Citation: {
        Names names{*cells_.index, *cells_.open_path, {}, {}};
        if (wanted->kind == Want::Label)
            names.numbers = *cells_.numbers;
        else
            names.cites = cite_cache().get(*cells_.index, index);
        if (text.size() > scanned_at_once)
            return answer_later(in_background([names = std::move(names), text = Rope(text),
                                               kind = wanted->kind, key = asked.key](std::stop_token stop) {
                                    return names_offer(names, text, kind, key, stop);
                                }),
                                std::move(asked));
        offer = names_offer(names, text, wanted->kind, wanted->prefix);
        break;
    }
    case Want::File: offer = latex::completion::file_offer(index.inputs, wanted->prefix); break;
    case Want::Image: offer = latex::completion::file_offer(index.graphics, wanted->prefix); break;
    }
    return answer_with(std::move(offer), asked);
}

bool Completions::is_completion_trigger(size_t, std::string_view typed) {
    return latex::completion::is_trigger(typed);
}

bool environment_picked(WindowId window, Range replaced) {
    const auto found = environment_offers().find(window);
    if (found == environment_offers().end() || found->second != replaced)
        return false;
    environment_offers().erase(found);
    return true;
}

}  // namespace quorbin::application::language
