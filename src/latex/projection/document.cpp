#include "latex/editing/list_scopes.h"
#include "latex/labels/displays.h"
#include "latex/projection/caches.h"
#include "latex/projection/construct.h"
#include "latex/projection/projection.h"
#include "latex/projection/rechunk.h"
#include "latex/references/references.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/languages.h"
#include "latex/scanner/live_text.h"
#include "support/hash.h"
#include "support/strings.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

// What the projection reads of the document as a whole, beside the chunks it keeps in step with the text:
// its preamble and where its body begins, theorem and display numbers, lists, shorthand languages and
// graphics folders.

namespace quorbin::latex::projection {

void Projection::set_main_preamble(std::string text, std::optional<std::string> from_head) {
    main_hash_ = sip_hash_string(text) ^ (from_head ? sip_hash_string(*from_head) * 31 + 1 : 0);
    main_preamble_ = std::move(text);
    main_from_head_ = std::move(from_head);
    caches_->graphics_folders.reset();
}

bool Projection::set_image_chapters(std::vector<std::string> folders) {
    if (folders == image_chapters_)
        return false;
    image_chapters_ = std::move(folders);
    return true;
}

std::pair<std::vector<std::string>, std::vector<std::string>> Projection::image_folders() const {
    return {image_chapters_, graphics_folders()};
}

std::optional<std::string_view> Projection::preamble() const {
    if (chunks_.empty() || chunks_.kept(0).span.kind != ChunkKind::Preamble)
        return std::nullopt;
    return span_text(chunks_.span(0));
}

std::string_view Projection::bibliography_preamble() const {
    const auto own = preamble();
    if (!own)
        return main_preamble_;
    // Every chip shown asks, so the preamble is read once for each text it has, not once for each chip.
    const ChunkSpan span = chunks_.span(0);
    auto& read = caches_->own_bibliography;
    if (!read || !read->first.same_as(span))
        read.emplace(span, argument_range(*own, "addbibresource").has_value());
    return read->second ? *own : std::string_view(main_preamble_);
}

At Projection::body_start() const {
    if (chunks_.empty() || chunks_.kept(0).span.kind != ChunkKind::Preamble)
        return At{};
    if (chunks_.size() == 1)
        return chunks_.end(0);
    for (std::size_t i = 1; i < chunks_.size(); ++i) {
        const auto shown = view(i);
        if (!shown->sole || shown->sole->role != ConstructRole::Title)
            return chunks_.start(i);
    }
    return chunks_.start(1);
}

bool Projection::set_numbering_prelude(std::shared_ptr<const NumberingPrelude> prelude) {
    if (prelude == prelude_)
        return false;
    prelude_ = std::move(prelude);
    caches_->theorem_numbers.reset();
    return true;
}

const std::vector<Numbers>& Projection::theorem_numbers(const labels::Numbers* compiled) const {
    const auto labels = compiled ? compiled->labels : nullptr;
    const bool stale = compiled && compiled->stale;
    const bool same_compile = caches_->theorem_labels == labels && caches_->theorem_labels_stale == stale;
    if (auto& due = caches_->numbers_due; due && caches_->theorem_numbers && same_compile) {
        // A number counted from a compile's may hang on one far before or after the edits.
        const auto [from, to] = *std::exchange(due, std::nullopt);
        if (labels ||
            !declared_->renumber([&](const ChunkSpan& span) { return span_text(span); }, chunks_.size(),
                                 [&](std::size_t i) { return chunks_.span(i); }, caches_->numbering,
                                 prelude_.get(), from, to, *caches_->theorem_numbers))
            caches_->theorem_numbers.reset();
    }
    if (!caches_->theorem_numbers || !same_compile) {
        std::vector<ChunkSpan> spans;
        spans.reserve(chunks_.size());
        for (std::size_t i = 0; i < chunks_.size(); ++i)
            spans.push_back(chunks_.span(i));
        // Each chunk's bytes where they lie: the numbering reads only the chunks it has not read before, and
        // joining the text for it copied a book's every byte at each paragraph made or joined.
        caches_->theorem_numbers = declared_->numbers([&](const ChunkSpan& span) { return span_text(span); },
                                                      spans, caches_->numbering, prelude_.get(), compiled);
        caches_->theorem_labels = labels;
        caches_->theorem_labels_stale = stale;
        caches_->numbers_due.reset();
        ++whole_numberings_;
    }
    return *caches_->theorem_numbers;
}

const labels::Displays& Projection::displays() const {
    if (!caches_->displays) {
        auto all = std::make_shared<labels::Displays>();
        caches_->displays_of_pieces = true;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& chunk = chunks_.kept(i);
            const ChunkSpan span = chunks_.span(i);
            if (!chunk.displays) {
                auto piece = labels::Displays::of_piece(span_text(span));
                chunk.displays =
                    piece ? std::make_shared<const labels::Displays>(std::move(*piece)) : nullptr;
            }
            if (!*chunk.displays) {
                caches_->displays_of_pieces = false;
                all->join(span.start.value(),
                          labels::Displays::scan(text_.joined().substr(span.start.value())));
                break;
            }
            all->join(span.start.value(), **chunk.displays);
        }
        caches_->displays = std::move(all);
    }
    return *caches_->displays;
}

const editing::Lists& Projection::lists() const {
    if (!caches_->lists)
        caches_->lists = std::make_unique<editing::Lists>(text_.joined());
    return *caches_->lists;
}

editing::ItemMoves Projection::item_moves(At at) const {
    if (chunks_.empty())
        return {};
    const Excerpt near = lists_around(at, at);
    // The lists around are read once until the text changes, not at each caret: the toolbar asks at every
    // move, and a list that runs over much of a book has the chunks of most of it read.
    if (near.base() == 0 && near.end() == text_.size())
        return lists().item_moves(at.value());
    auto& kept = caches_->near_lists;
    const std::pair read{near.base(), near.end()};
    if (!kept || kept->first != read)
        kept.emplace(read, editing::Lists(near.text()));
    return kept->second.item_moves(at.value() - near.base());
}

std::pair<std::size_t, std::size_t> Projection::list_window(std::size_t first, std::size_t last) const {
    auto& runs = caches_->list_runs;
    if (!runs) {
        // The whole text's list scan, told by the chunks where lists cross their edges: an end that closes
        // no list of its own chunk closes the innermost list of its name still open before it. The chunks
        // of most texts have no such edge, and then there is nothing to read.
        runs.emplace();
        struct Open {
            std::string_view name;
            std::size_t chunk = 0;
        };
        std::vector<Open> open;
        std::vector<std::pair<std::size_t, std::size_t>> joined;
        for (std::size_t i = 0, seen = 0; i < chunks_.size() && seen < list_edge_count_; ++i) {
            const auto& edges = chunks_.kept(i).list_edges;
            if (!edges)
                continue;
            ++seen;
            for (const std::string_view name : edges->ends_before) {
                const auto begun = std::ranges::find(open.rbegin(), open.rend(), name, &Open::name);
                if (begun == open.rend())
                    continue;
                joined.emplace_back(begun->chunk, i);
                open.erase(std::prev(begun.base()));
            }
            for (const std::string_view name : edges->left_open)
                open.push_back({name, i});
        }
        std::ranges::sort(joined);
        for (const auto& [from, to] : joined) {
            if (!runs->empty() && from <= runs->back().second)
                runs->back().second = std::max(runs->back().second, to);
            else
                runs->emplace_back(from, to);
        }
    }
    // The runs that meet the chunks asked for widen them; each run holds its lists whole, so a widened
    // window meets no other run.
    const auto meets = std::ranges::lower_bound(*runs, first, {}, [](const auto& run) { return run.second; });
    for (auto run = meets; run != runs->end() && run->first <= last; ++run) {
        first = std::min(first, run->first);
        last = std::max(last, run->second);
    }
    return {first, last};
}

bool Projection::names_shorthand_language() const {
    if (!language_count_) {
        std::size_t count = 0;
        std::size_t reading_on = 0;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& chunk = chunks_.kept(i);
            const std::string_view text = span_text(chunks_.span(i));
            chunk.names_shorthand_language = latex::names_shorthand_language(text);
            chunk.language_command_reads_on = latex::read_language_commands(text).read_to_end;
            count += chunk.names_shorthand_language;
            reading_on += chunk.language_command_reads_on;
        }
        language_count_ = count;
        reading_on_count_ = reading_on;
    }
    return *language_count_ > 0;
}

std::vector<std::size_t> Projection::shorthand_language_chunks() const {
    std::vector<std::size_t> found;
    if (!names_shorthand_language())
        return found;
    for (std::size_t i = 0; i < chunks_.size() && found.size() < *language_count_; ++i)
        if (chunks_.kept(i).names_shorthand_language)
            found.push_back(i);
    return found;
}

std::vector<std::size_t> Projection::language_commands_reading_on() const {
    std::vector<std::size_t> found;
    if (!names_shorthand_language())
        return found;
    for (std::size_t i = 0; i < chunks_.size() && found.size() < reading_on_count_; ++i)
        if (chunks_.kept(i).language_command_reads_on)
            found.push_back(i);
    return found;
}

Excerpt Projection::lists_around(At start, At end, std::size_t around) const {
    if (chunks_.empty())
        return text_.excerpt(0, text_.size());
    const std::size_t first = chunk_at(start);
    auto [from, to] = list_window(first, std::max(first, chunk_at(end)));
    // The chunks around are those beside the lists' own, which may then join lists of their own.
    std::tie(from, to) =
        list_window(from - std::min(from, around), std::min(chunks_.size() - 1, to + around));
    return text_.excerpt(chunks_.start(from).value(), chunks_.end(to).value());
}

std::optional<Excerpt> Projection::structure_around(At start, At end) const {
    if (chunks_.empty() || tangled_ || !unended_.empty())
        return std::nullopt;
    return lists_around(start, end, 1);
}

const std::vector<std::string>& Projection::graphics_folders() const {
    if (!caches_->graphics_folders) {
        auto folders = references::graphics_folders(main_preamble_);
        if (folders.empty())
            folders = references::graphics_folders(preamble().value_or(std::string_view()));
        caches_->graphics_folders = std::move(folders);
    }
    return *caches_->graphics_folders;
}

std::shared_ptr<const std::vector<std::vector<std::optional<labels::Number>>>>
Projection::display_numbers(const labels::Numbers& numbers) const {
    auto& cache = caches_->display_numbers;
    if (cache && cache->made_for.labels == numbers.labels && cache->made_for.stale == numbers.stale)
        return cache->list;
    auto list = std::make_shared<const std::vector<std::vector<std::optional<labels::Number>>>>(
        numbers.displays(displays()));
    cache = Caches::DisplayNumbers{numbers, list};
    return list;
}

}  // namespace quorbin::latex::projection
