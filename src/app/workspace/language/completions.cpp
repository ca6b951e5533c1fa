#include "app/workspace/language/completions.h"

#include "app/common/completion_records.h"
#include "app/preferences/prefs.h"
#include "latex/bibtex/cite_index.h"
#include "latex/completion/completion.h"
#include "latex/index/index.h"
#include "latex/index/sites.h"
#include "latex/scanner/scanner.h"
#include "platform/window/context.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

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

/// Texts up to this size are read for their labels and citations at the request, so that a paper's menu
/// is ready at once; a longer one's reading can take milliseconds, as the first or after an edit that
/// reaches far, and runs on a worker.
constexpr size_t scanned_at_once = 64 * 1024;

/// What offering the labels or citations of a text needs besides the text: copies, so that a worker can
/// use them.
struct Names {
    std::shared_ptr<const latex::Index> index;
    std::string open_path;
    std::optional<latex::labels::Numbers> numbers;
    std::shared_ptr<const latex::bibtex::CiteIndex> cites;
};

/// The labels or citations that start like `key`, from the project and `names`, those of the open text.
Offer names_offer(const Names& names, std::shared_ptr<const latex::TextNames> open_names, Want kind,
                  std::string_view key) {
    static const latex::Index empty;
    const latex::Overlay overlay =
        (names.index ? *names.index : empty).overlay_names(names.open_path, std::move(open_names));
    if (kind == Want::Citation)
        return latex::completion::citation_offer(overlay, *names.cites, key);
    return latex::completion::label_offer(overlay, key, names.numbers ? &*names.numbers : nullptr);
}

/// The reading of each window's open names, which its requests share. A book's holds two copies of its text
/// and its tokens: those of the windows asked last are kept, so that a closed window's go in time.
std::shared_ptr<OpenNames> open_names(WindowId window) {
    constexpr std::size_t windows_kept = 4;
    thread_local std::vector<std::pair<WindowId, std::shared_ptr<OpenNames>>> kept;
    auto found = std::ranges::find(kept, window, &std::pair<WindowId, std::shared_ptr<OpenNames>>::first);
    if (found == kept.end()) {
        if (kept.size() == windows_kept)
            kept.pop_back();
        found = kept.emplace(kept.end(), window, std::make_shared<OpenNames>());
    }
    std::rotate(kept.begin(), found, std::next(found));
    return kept.front().second;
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

/// The last version of the text read, from which the next is read: its bytes in one piece, edited in place
/// to those of each version read since, its tokens and its names.
struct OpenNames::Reading {
    Rope rope;
    std::string text;
    latex::Scan scan;
    /// They view a copy of the text that they were read from, which they keep.
    std::shared_ptr<const latex::TextNames> names;
    /// Whether `names` are those of this version: a reading stopped before it came to them leaves those
    /// of an earlier one.
    bool names_read = false;
};

OpenNames::OpenNames() = default;
OpenNames::~OpenNames() = default;

namespace {

/// What a token gives a text's names.
enum class Gives : std::uint8_t { Label, BibItem, Begin, End };

/// What `token` of `text` gives its names, with the name: that of a label or a `\bibitem`, or of an
/// environment opened or closed, which tells the environment of the labels in it.
std::optional<std::pair<Gives, std::string_view>> gives(const latex::Token& token, std::string_view text) {
    if (token.kind == latex::TokenKind::Begin || token.kind == latex::TokenKind::End)
        return std::pair(token.kind == latex::TokenKind::Begin ? Gives::Begin : Gives::End,
                         slice(text, token.name));
    if (const auto definition = latex::Definition::of(token, text))
        return std::pair(definition->kind == latex::Definition::Kind::Label ? Gives::Label : Gives::BibItem,
                         slice(text, definition->name));
    return std::nullopt;
}

/// `removed`, bytes of a text from `at` on, gave way to `inserted` others.
struct Replaced {
    std::size_t at = 0;
    std::string_view removed;
    std::size_t inserted = 0;

    /// The bytes of `range` of the text before, read from `after`, the text since.
    std::string before(std::string_view after, Range range) const {
        const std::size_t removed_end = at + removed.size();
        std::string bytes;
        if (range.start < at)
            bytes += after.substr(range.start, std::min(range.end, at) - range.start);
        if (range.start < removed_end && at < range.end) {
            const std::size_t from = std::max(range.start, at);
            bytes += removed.substr(from - at, std::min(range.end, removed_end) - from);
        }
        if (removed_end < range.end) {
            const std::size_t from = std::max(range.start, removed_end);
            bytes += after.substr(from - removed.size() + inserted, range.end - from);
        }
        return bytes;
    }
};

/// Whether the tokens that `now`, a scan made from `was`, read again give the text's names what those that
/// they replaced gave: the same labels and `\bibitem`s, in the same environments. Those around them are
/// the same tokens, so that the names are the same. `text` is the text scanned into `now`.
bool same_names(const latex::Scan& was, const latex::Scan& now, std::string_view text, const Replaced& edit) {
    const latex::Splice& splice = *now.splice;
    std::vector<std::pair<Gives, std::string>> before;
    const latex::TokenView old(was.tokens);
    for (std::size_t i = splice.first; i < splice.old_end; ++i) {
        const latex::Token token = old[i];
        if (token.kind != latex::TokenKind::Begin && token.kind != latex::TokenKind::End &&
            token.kind != latex::TokenKind::Command)
            continue;
        Range bytes = token.span;
        for (const latex::TokenRange part : {token.name, token.argument}) {
            if (part != latex::TokenRange{})
                bytes = bytes.hull(part);
        }
        const std::string read = edit.before(text, bytes);
        if (const auto found = gives(latex::shifted(token, -std::ptrdiff_t(bytes.start)), read))
            before.emplace_back(found->first, found->second);
    }
    const latex::TokenView tokens(now.tokens);
    std::size_t matched = 0;
    for (std::size_t i = splice.first; i < splice.end; ++i) {
        const auto found = gives(tokens[i], text);
        if (!found)
            continue;
        if (matched == before.size() || before[matched].first != found->first ||
            before[matched].second != found->second)
            return false;
        ++matched;
    }
    return matched == before.size();
}

}  // namespace

std::shared_ptr<const latex::TextNames> OpenNames::of(const Rope& text, const std::stop_token& stop) {
    // Each reading edits the last one's text and tokens in place; they are consistent again before a stop
    // is heeded.
    std::scoped_lock lock(mutex_);
    if (stop.stop_requested())
        return nullptr;
    if (!last_) {
        last_ = std::make_unique<Reading>();
        last_->rope = text;
        last_->text = text.to_string();
        last_->scan = latex::scan_whole(last_->text);
    } else if (!text.is_same(last_->rope)) {
        Reading& read = *last_;
        const auto [prefix, suffix] = Rope::common_ends(read.rope, text);
        const std::size_t inserted = text.size() - prefix - suffix;
        const std::string removed = read.text.substr(prefix, read.text.size() - suffix - prefix);
        read.text.replace(prefix, removed.size(), text.slice({prefix, prefix + inserted}));
        read.rope = text;
        if (!removed.empty() || inserted > 0) {
            latex::Scan scan =
                latex::rescan(read.scan, read.text, {prefix, prefix + removed.size()}, inserted);
            // Most keys, as those of a reference being typed, change no name even where the paragraph
            // read again has some.
            read.names_read = read.names_read && scan.splice &&
                              same_names(read.scan, scan, read.text, {prefix, removed, inserted});
            read.scan = std::move(scan);
        }
    }
    Reading& read = *last_;
    if (!read.names_read) {
        if (stop.stop_requested())
            return nullptr;
        struct Viewing {
            std::shared_ptr<const std::string> text;
            latex::TextNames names;
        };
        auto copy = std::make_shared<const std::string>(read.text);
        auto made = std::make_shared<const Viewing>(
            copy, latex::TextNames::of(*copy, read.scan.tokens, read.names.get()));
        read.names = std::shared_ptr<const latex::TextNames>(made, &made->names);
        read.names_read = true;
    }
    return read.names;
}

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
        auto reading = open_names(window);
        if (text.size() > scanned_at_once)
            return answer_later(
                in_background([names = std::move(names), reading = std::move(reading), text = Rope(text),
                               kind = wanted->kind, key = asked.key](std::stop_token stop) {
                    auto found = reading->of(text, stop);
                    return found ? names_offer(names, std::move(found), kind, key) : Offer();
                }),
                std::move(asked));
        offer = names_offer(names, reading->of(text), wanted->kind, wanted->prefix);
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
