#include "app/workspace/language/completions.h"

#include "app/common/completion_records.h"
#include "app/preferences/prefs.h"
#include "latex/bibtex/cite_index.h"
#include "latex/completion/completion.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "platform/window/context.h"

#include <map>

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
    const auto overlay_offer = [&](auto offer_of) {
        const std::string whole = text.to_string();
        const auto tokens = latex::scan(whole);
        const latex::Overlay overlay = index.overlay_names(*cells_.open_path, whole, tokens);
        return offer_of(overlay);
    };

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
        offer = overlay_offer([&](const latex::Overlay& overlay) {
            const auto& numbers = *cells_.numbers;
            return latex::completion::label_offer(overlay, wanted->prefix, numbers ? &*numbers : nullptr);
        });
        break;
    case Want::Citation:
        offer = overlay_offer([&](const latex::Overlay& overlay) {
            const auto cites = cite_cache().get(*cells_.index, index);
            return latex::completion::citation_offer(overlay, *cites, wanted->prefix);
        });
        break;
    case Want::File: offer = latex::completion::file_offer(index.inputs, wanted->prefix); break;
    case Want::Image: offer = latex::completion::file_offer(index.graphics, wanted->prefix); break;
    }

    const input::PositionRange range{input::offset_to_position(text, line_start + wanted->start),
                                     input::offset_to_position(text, cursor)};
    auto items = menu_items(offer.suggestions, range, wanted->prefix);
    keep_first(window, text, cursor,
               items.empty() || offer.exact ? std::nullopt : std::optional(items.front()));
    if (wanted->kind == Want::Citation && citations_ && Prefs::current().zotero_cite)
        return with_cited_items(citations_, window, std::move(offer.suggestions), *cells_.index, text,
                                line_start + wanted->start, std::string(wanted->prefix), range);
    return input::Answer<input::CompletionItems>::ready(std::move(items));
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
