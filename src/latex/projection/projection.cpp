#include "latex/projection/projection.h"

#include "latex/editing/list_scopes.h"
#include "latex/labels/displays.h"
#include "latex/projection/caches.h"
#include "latex/projection/construct.h"
#include "latex/projection/rechunk.h"
#include "latex/references/references.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/languages.h"
#include "latex/scanner/live_text.h"
#include "os/worker_pool.h"
#include "support/hash.h"
#include "support/saturating.h"
#include "support/strings.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace quorbin::latex::projection {

namespace {

/// The commands of which one is in every chunk that may print a bibliography or name its style: a
/// `thebibliography` of hundreds of items, edited at each key, is then never projected again to look for one.
constexpr std::string_view bibliography_commands[] = {"\\bibliography", "\\printbibliography"};
constexpr std::string_view theorem_definition = "\\newtheorem";
constexpr std::string_view theorem_style = "\\theoremstyle";
/// The chunks follow the shown selection this many times at most, even if it keeps moving.
constexpr int settle_limit = 3;
/// A chunk longer than this is parsed afresh each time, as its trees would take tens of megabytes.
constexpr std::size_t most_kept_tree = 256 * 1024;

bool holds_position(const Caret& caret) {
    return caret.from.has_value() || caret.to.has_value();
}

/// Whether two runs of displays have the same rows, which is all that their numbers are counted from.
bool same_rows(std::span<const labels::Display> a, std::span<const labels::Display> b) {
    return std::ranges::equal(a, b, [](const labels::Display& x, const labels::Display& y) {
        return x.rows == y.rows || *x.rows == *y.rows;
    });
}

}  // namespace

Projection::Projection(const ViewBuilder& builder)
    : builder_(builder), declared_(std::make_shared<const Declared>()), caches_(std::make_unique<Caches>()) {
    main_hash_ = sip_hash_string("");
}

Projection::~Projection() = default;
Projection::Projection(Projection&&) noexcept = default;
Projection& Projection::operator=(Projection&&) noexcept = default;

std::string_view Projection::text(std::size_t index) const {
    return span_text(chunks_.span(index));
}

Excerpt Projection::excerpt(At start, At end, std::size_t around) const {
    if (chunks_.size() == 0)
        return text_.excerpt(0, text_.size());
    const std::size_t first = chunk_at(start);
    const std::size_t last = std::max(first, chunk_at(end));
    const std::size_t from = first - std::min(first, around);
    const std::size_t to = std::min(chunks_.size() - 1, last + around);
    return text_.excerpt(chunks_.start(from).value(), chunks_.end(to).value());
}

std::string_view Projection::span_text(const ChunkSpan& span) const {
    return text_.view(span.start.value(), span.end.value());
}

std::optional<std::size_t> Projection::index_of(ChunkId id) const {
    const auto found = index_.find(id);
    return found == index_.end() ? std::nullopt : std::optional(found->second);
}

ChunkInput Projection::input(const Chunk& chunk) const {
    ChunkTrees* trees = nullptr;
    if ((holds_position(chunk.caret) || chunk.raw) && chunk.span.size() <= most_kept_tree) {
        trees = &caches_->trees[chunk.id];
    } else if (const auto kept = caches_->trees.find(chunk.id);
               kept != caches_->trees.end() && chunk.span.size() <= most_kept_tree) {
        // Those of a chunk that the caret left at the last edit (`sync_caret`).
        trees = &kept->second;
    }
    return {span_text(chunk.span),
            declared_.get(),
            chunk.span.content_len,
            chunk.span.kind,
            chunk.end() == At{text_.size()},
            bibliography_,
            trees,
            &caches_->pieces};
}

SyncResult Projection::sync(std::uint64_t version, FunctionRef<SourceEdit()> edit, At from, At to,
                            bool hold) {
    SyncResult result;
    // Those that a sync outside of `settle` left.
    drop_left_trees();
    if (synced_ != version) {
        // Asked before the version moves, so that it can tell what changed since the last one. An account
        // that does not fit the text last synced is asked for again with no version synced, as for the whole
        // text.
        SourceEdit changed = edit();
        if (!fits(changed)) {
            synced_.reset();
            changed = edit();
        }
        if (fits(changed)) {
            synced_ = version;
            sync_text(std::move(changed), result);
        }
    }
    sync_preamble(result);
    // After the preamble, whose declarations change what the chunks that mention a bibliography show.
    if (bibliography_due_ || bibliography_key_.declared != declared_)
        scan_bibliography(result);
    sync_caret(from, to, hold, result);
    return result;
}

Projection Projection::unsynced_copy() const {
    Projection copy(builder_);
    copy.next_id_ = next_id_;
    copy.set_main_preamble(main_preamble_, main_from_head_);
    copy.image_chapters_ = image_chapters_;
    copy.prelude_ = prelude_;
    return copy;
}

void Projection::take(Projection built) {
    std::string main = std::move(main_preamble_);
    std::optional<std::string> from_head = std::move(main_from_head_);
    std::vector<std::string> chapters = std::move(image_chapters_);
    std::shared_ptr<const NumberingPrelude> prelude = std::move(prelude_);
    const ChunkId next = std::max(next_id_, built.next_id_);
    // The old chunks, their views and the whole document's caches were mostly made on a worker: freeing them
    // here would wait on that worker's allocator, on the main thread, for as long as a book's take.
    os::drop_in_background(std::exchange(*this, std::move(built)));
    next_id_ = next;
    // The preamble's key holds the main preamble's hash, so another one is read again at the next sync.
    set_main_preamble(std::move(main), std::move(from_head));
    set_image_chapters(std::move(chapters));
    set_numbering_prelude(std::move(prelude));
}

void Projection::take_as(Projection built, std::uint64_t version) {
    built.synced_ = version;
    take(std::move(built));
}

Settled Projection::settle(std::uint64_t version, FunctionRef<SourceEdit()> edit, At from, At to, bool hold,
                           Placement place) {
    Settled settled{.rows = sync(version, edit, from, to, hold), .from = from, .to = to};
    std::pair followed{from, to};
    std::pair shown = place(from, to);
    for (int pass = 1; pass < settle_limit && shown != followed; ++pass) {
        followed = shown;
        sync_caret(shown.first, shown.second, hold, settled.rows);
        shown = place(shown.first, shown.second);
    }
    std::tie(settled.from, settled.to) = shown;
    drop_left_trees();
    return settled;
}

rechunk::Window Projection::apply(const rechunk::Change& change) {
    std::optional<rechunk::Window> window;
    // The preamble's chunking is read from the preamble alone, which holds where the document begins only
    // while no group it leaves open runs on into the body; where chunks cross, the body may hold the brace
    // that would close it, so an edit of the preamble reads the whole text then.
    const std::size_t old_end = text_.size() - change.suffix;
    const bool in_preamble = !chunks_.empty() && chunks_.span(0).kind == ChunkKind::Preamble &&
                             At{old_end} <= chunks_.end(0) &&
                             !(change.prefix == old_end && At{old_end} == chunks_.end(0));
    const bool in_crossed_preamble = crossing_count_ > 0 && in_preamble;
    // A group that the preamble leaves open may seek its close over the body's first lines, where a brace
    // typed, or one taken away, could close it over the line that begins the document. While one does, and
    // at an edit of the preamble, which may leave one so, the chunks follow an edit only while the search for
    // that line, which stops there, finds it where it was.
    const bool begin_read = in_preamble || preamble_reach_ > 0;
    std::optional<std::size_t> old_begin;
    if (chunks_.size() >= 3 && !tangled_ && !in_crossed_preamble) {
        if (begin_read) {
            if (const auto begin = begin_document(text_.view(0, chunks_.end(0).value())))
                old_begin = begin->start;
        }
        if (!begin_read || old_begin) {
            const auto span_of = [&](std::size_t index) { return chunks_.span(index); };
            window = rechunk::local(span_of, chunks_.size(), text_, change, unended_, leaving_open_count_ > 0,
                                    begin_read, crossing_count_, &window_chunker_);
        }
    }
    if (window) {
        // The window's chunks take its text as a whole, which the text may keep apart from the rest.
        if (!window->spans.empty()) {
            const std::size_t start = window->spans.front().start.value();
            text_.replace(start, chunks_.end(window->end - 1).value(), std::move(window->text), true);
        }
        bool kept = true;
        if (begin_read) {
            const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(change.middle.size()) -
                                         static_cast<std::ptrdiff_t>(old_end - change.prefix);
            const std::size_t moved = change.prefix < *old_begin ? offset_by(*old_begin, shift) : *old_begin;
            const auto begin = document_begin(text_.whole());
            kept = begin && begin->span.start == moved;
            if (kept)
                preamble_reach_ = begin->open_reach > begin->span.end ? begin->open_reach : 0;
        }
        // Where a verbatim body left open hides the document's beginning, the search for it may read the
        // window otherwise than its chunks do, as an end tag taken away in a display formula that lets the
        // body it ended run on over the one that hid the beginning: it is looked for again over the text.
        if (kept && !unended_.empty() && chunks_.span(0).kind != ChunkKind::Preamble)
            kept = !begin_document(text_.whole());
        if (kept)
            return std::move(*window);
    } else {
        text_.replace(change.prefix, text_.size() - change.suffix, std::string(change.middle), false);
    }
    Chunked chunked = Chunked::of(text_.whole());
    ++whole_chunkings_;
    tangled_ = chunked.tangled;
    preamble_reach_ = chunked.preamble_reach;
    unended_ = std::move(chunked.unended);
    return {0, chunks_.size(), std::move(chunked.spans), 0, 0};
}

bool Projection::fits(const SourceEdit& edit) const {
    return !edit.replaced ||
           (edit.replaced->first <= edit.replaced->second && edit.replaced->second <= At{text_.size()});
}

void Projection::sync_text(SourceEdit edit, SyncResult& result) {
    const auto [start, end] = edit.replaced
                                  ? std::pair(edit.replaced->first.value(), edit.replaced->second.value())
                                  : std::pair(std::size_t{0}, text_.size());
    // Only what the edit really changed counts, however widely it was told. A whole text is compared with
    // the whole text; a range with its own bytes.
    std::string old_bytes;
    if (edit.replaced)
        text_.append_to(old_bytes, start, end);
    const auto [same_front, same_back] = rechunk::common_ends(
        edit.replaced ? std::string_view(old_bytes) : std::string_view(text_.whole()), edit.text);
    const std::string_view middle =
        std::string_view(edit.text).substr(same_front, edit.text.size() - same_front - same_back);
    const std::size_t old_size = text_.size();
    caches_->edited = true;
    rechunk::Window window = apply({start + same_front, text_.size() - end + same_back, middle});

    // What did not change at the window's two ends keeps its chunk, with the span of its new place.
    const std::vector<ChunkSpan>& spans = window.spans;
    const std::size_t replaced = window.end - window.first;
    std::size_t front = 0;
    while (front < replaced && front < spans.size() &&
           chunks_.span(window.first + front).same_as(spans[front]))
        ++front;
    std::size_t back = 0;
    while (back < replaced - front && back < spans.size() - front &&
           chunks_.span(window.end - 1 - back).same_as(spans[spans.size() - 1 - back]))
        ++back;
    // The chunks after the window move by their blocks, not one by one.
    chunks_.shift(window.end, window.bytes, window.lines);
    // A chunk whose bytes stayed may cross or not as the rest of the text now has it.
    const auto keep = [&](std::size_t index, const ChunkSpan& span) {
        crossing_count_ -= chunks_.kept(index).span.crosses;
        crossing_count_ += span.crosses;
        leaving_open_count_ -= chunks_.kept(index).span.leaves_open;
        leaving_open_count_ += span.leaves_open;
        chunks_.set_span(index, span);
    };
    for (std::size_t n = 0; n < front; ++n)
        keep(window.first + n, spans[n]);
    for (std::size_t n = 0; n < back; ++n)
        keep(window.end - 1 - n, spans[spans.size() - 1 - n]);

    result.start = window.first + front;
    result.end = window.end - back;
    result.count = spans.size() - front - back;
    const auto added = std::span(spans).subspan(front, result.count);
    // Theorem numbers stay when what the edit replaced held the same headings and numbered environments, in
    // the same order: typing before an environment only moves where it begins, and a paragraph broken in two
    // or a list begun moves no number.
    std::optional<std::vector<Numbers>> followed;
    const bool numbered = caches_->theorem_numbers && result.end <= caches_->theorem_numbers->size();
    if (auto& numbers = caches_->theorem_numbers; numbered) {
        std::vector<ChunkSpan> removed;
        removed.reserve(result.end - result.start);
        for (std::size_t i = result.start; i < result.end; ++i)
            removed.push_back(chunks_.span(i));
        followed = caches_->numbering.follow(
            *declared_, removed, added, [&](const ChunkSpan& span) { return span_text(span); },
            std::span(*numbers).subspan(result.start, result.end - result.start));
    }
    // The bibliography is looked for again only when the edit replaced or made a chunk that mentions one:
    // the others only moved, and their bytes are what the last look went by.
    const auto mention_in = [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) {
            if (chunks_.kept(i).mentions_bibliography)
                return true;
        }
        return false;
    };
    // So is it when another chunk became the last, and the old or the new last one mentions it: the last
    // chunk is read as the end of the text.
    const auto last = [&]() -> const Chunk& { return chunks_.kept(chunks_.size() - 1); };
    const std::optional<ChunkId> last_before = chunks_.empty() ? std::nullopt : std::optional(last().id);
    const bool last_mentioned = !chunks_.empty() && last().mentions_bibliography;
    const bool mentioned = mention_in(result.start, result.end - result.start);
    const auto shift = static_cast<std::ptrdiff_t>(text_.size()) - static_cast<std::ptrdiff_t>(old_size);
    auto displays = follow_displays(result, added, shift, window.words_only);
    // The last builds of the chunks replaced, by where they ended, moved with the text.
    std::vector<std::pair<std::size_t, std::shared_ptr<const project::LastBuild>>> ended;
    for (std::size_t i = result.start; i < result.end; ++i) {
        const auto kept = caches_->trees.find(chunks_.kept(i).id);
        if (kept != caches_->trees.end() && kept->second.last)
            ended.emplace_back(offset_by(chunks_.end(i).value(), shift), kept->second.last);
    }
    replace_run(result.start, result.end, added, window.words_only, window.lists_alike);
    follow_tails(result, ended);
    const bool mentions = mentioned || mention_in(result.start, result.count);
    const bool last_moved =
        !chunks_.empty() && last().id != last_before && (last_mentioned || last().mentions_bibliography);
    auto numbers = std::move(caches_->theorem_numbers);
    auto display_numbers = std::move(caches_->display_numbers);
    clear_document_caches();
    if (numbered)
        keep_numbers(std::move(*numbers), std::move(followed), result);
    if (displays) {
        for (std::size_t n = 0; n < result.count; ++n)
            chunks_.kept(result.start + n).displays = std::move(displays->pieces[n]);
        caches_->displays = std::move(displays->all);
        caches_->displays_of_pieces = true;
        caches_->display_numbers = std::move(display_numbers);
    }
    if (mentions || last_moved)
        bibliography_due_ = true;
}

std::optional<Projection::FollowedDisplays> Projection::follow_displays(const SyncResult& result,
                                                                        std::span<const ChunkSpan> added,
                                                                        std::ptrdiff_t shift,
                                                                        bool words_only) const {
    if (!caches_->displays || !caches_->displays_of_pieces || result.end == result.start || added.empty())
        return std::nullopt;
    const auto& entries = caches_->displays->entries;
    const std::size_t old_start = chunks_.start(result.start).value();
    const std::size_t old_end = chunks_.end(result.end - 1).value();
    const auto at_or_after = [&](std::size_t offset) {
        return static_cast<std::size_t>(
            std::ranges::lower_bound(entries, offset, {}, &labels::Display::offset) - entries.begin());
    };
    const std::size_t first = at_or_after(old_start);
    const std::size_t end = at_or_after(old_end);

    FollowedDisplays followed;
    auto all = std::make_shared<labels::Displays>();
    all->entries.reserve(entries.size() - (end - first));
    all->entries.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first));
    followed.pieces.reserve(added.size());
    // A paragraph with no display that only had its words changed has none still: it is not read again.
    const auto& kept = chunks_.kept(result.start).displays;
    if (words_only && added.size() == 1 && result.end - result.start == 1 && first == end && kept && *kept &&
        (*kept)->entries.empty()) {
        followed.pieces.push_back(*kept);
    } else {
        for (const ChunkSpan& span : added) {
            auto piece = labels::Displays::of_piece(span_text(span));
            if (!piece)
                return std::nullopt;
            all->join(span.start.value(), *piece);
            followed.pieces.push_back(std::make_shared<const labels::Displays>(std::move(*piece)));
        }
    }
    if (!same_rows(std::span(entries).subspan(first, end - first), std::span(all->entries).subspan(first)))
        return std::nullopt;
    for (std::size_t i = end; i < entries.size(); ++i)
        all->entries.push_back({offset_by(entries[i].offset, shift), entries[i].rows});
    followed.all = std::move(all);
    return followed;
}

void Projection::follow_tails(
    const SyncResult& result,
    std::span<const std::pair<std::size_t, std::shared_ptr<const project::LastBuild>>> ended) {
    // A new chunk that ends where a replaced one ended, as the second half of a paragraph that Enter parts,
    // or the paragraph that Backspace joins, holds that one's last bytes: its view's walk may take what that
    // one's last build placed for them.
    for (std::size_t n = result.start; n < result.start + result.count && !ended.empty(); ++n) {
        const auto end = chunks_.end(n).value();
        const auto found = std::ranges::find(ended, end, [](const auto& entry) { return entry.first; });
        if (found == ended.end())
            continue;
        auto& trees = caches_->trees[chunks_.kept(n).id];
        if (trees.last != found->second)
            trees.tail = found->second;
    }
}

void Projection::replace_run(std::size_t first, std::size_t end, std::span<const ChunkSpan> spans,
                             bool words_only, bool lists_alike) {
    if (first == 0 && (end > first || !spans.empty()))
        caches_->graphics_folders.reset();
    // Ids pass by position to new chunks of the same kind.
    std::vector<Chunk> fresh;
    fresh.reserve(spans.size());
    bool ids_in_place = end - first == spans.size();
    for (std::size_t n = 0; n < spans.size(); ++n) {
        Chunk chunk;
        chunk.span = spans[n];
        const std::string_view text = span_text(spans[n]);
        // Words typed or taken away neither make nor unmake a command: the chunk names those it named.
        const bool words_changed = words_only && spans.size() == 1 && end - first == 1;
        if (words_changed) {
            const Chunk& old = chunks_.kept(first);
            chunk.mentions_bibliography = old.mentions_bibliography;
            chunk.defines_theorems = old.defines_theorems;
        } else {
            chunk.mentions_bibliography = std::ranges::any_of(
                bibliography_commands, [&](std::string_view name) { return text.contains(name); });
            chunk.defines_theorems = spans[n].kind != ChunkKind::Preamble &&
                                     spans[n].kind != ChunkKind::DocumentEnd &&
                                     (text.contains(theorem_definition) || text.contains(theorem_style));
        }
        if (words_changed && lists_alike)
            chunk.list_edges = chunks_.kept(first).list_edges;
        else if (auto edges = editing::list_edges(text))
            chunk.list_edges = std::make_shared<const editing::ListEdges>(*std::move(edges));
        chunk.names_shorthand_language = language_count_ && latex::names_shorthand_language(text);
        chunk.language_command_reads_on = language_count_ && latex::read_language_commands(text).read_to_end;
        if (first + n < end && chunks_.kept(first + n).span.kind == spans[n].kind) {
            chunk.id = chunks_.kept(first + n).id;
        } else {
            chunk.id = fresh_id();
            ids_in_place = false;
        }
        fresh.push_back(std::move(chunk));
    }
    for (std::size_t i = first; i < end; ++i) {
        const Chunk& old = chunks_.kept(i);
        crossing_count_ -= old.span.crosses;
        leaving_open_count_ -= old.span.leaves_open;
        list_edge_count_ -= old.list_edges != nullptr;
        theorem_chunk_count_ -= old.defines_theorems;
        theorem_chunks_changed_ |= old.defines_theorems;
        if (language_count_) {
            *language_count_ -= old.names_shorthand_language;
            reading_on_count_ -= old.language_command_reads_on;
        }
        if (!ids_in_place)
            index_.erase(old.id);
    }
    for (const Chunk& chunk : fresh) {
        crossing_count_ += chunk.span.crosses;
        leaving_open_count_ += chunk.span.leaves_open;
        list_edge_count_ += chunk.list_edges != nullptr;
        theorem_chunk_count_ += chunk.defines_theorems;
        theorem_chunks_changed_ |= chunk.defines_theorems;
        if (language_count_) {
            *language_count_ += chunk.names_shorthand_language;
            reading_on_count_ += chunk.language_command_reads_on;
        }
    }
    const std::size_t count = fresh.size();
    chunks_.replace(first, end, std::move(fresh));
    if (ids_in_place)
        return;
    // Only the new chunks and those after them take other indices: remaking the whole index made and freed
    // a node for every chunk of a book at each paragraph broken or joined.
    const std::size_t moved_end = end - first == count ? first + count : chunks_.size();
    for (std::size_t i = first; i < moved_end; ++i)
        index_.insert_or_assign(chunks_.kept(i).id, i);
}

void Projection::keep_numbers(std::vector<Numbers> numbers, std::optional<std::vector<Numbers>> followed,
                              const SyncResult& result) {
    // The replaced chunks' numbers give way to those followed, or to none until they are counted again.
    const auto first = numbers.begin() + static_cast<std::ptrdiff_t>(result.start);
    const auto at = numbers.erase(first, first + static_cast<std::ptrdiff_t>(result.end - result.start));
    if (followed)
        numbers.insert(at, std::make_move_iterator(followed->begin()),
                       std::make_move_iterator(followed->end()));
    else
        numbers.insert(at, result.count, Numbers{});
    caches_->numbering.replaced(result.start, result.end, result.count);
    caches_->numbering.forget_gone(chunks_.size(), [&](std::size_t i) { return chunks_.span(i); });
    // The chunks due to be counted again move with the edit, and take in those it made.
    const std::size_t new_end = result.start + result.count;
    const auto moved = [&](std::size_t index, bool from) {
        if (index >= result.end)
            return index - result.end + new_end;
        if (index <= result.start)
            return index;
        return from ? result.start : new_end;
    };
    auto& due = caches_->numbers_due;
    if (due)
        due = std::pair(moved(due->first, true), moved(due->second, false));
    // Where a run was taken away, the checkpoint left holds the counters from before it, which the chunk now
    // in its place does not count on from: that chunk is counted again too.
    const std::size_t due_end = result.count == 0 ? new_end + 1 : new_end;
    if (!followed)
        due = due ? std::pair(std::min(due->first, result.start), std::max(due->second, due_end))
                  : std::pair(result.start, due_end);
    caches_->theorem_numbers = std::move(numbers);
}

void Projection::clear_document_caches() {
    caches_->theorem_numbers.reset();
    caches_->displays.reset();
    caches_->lists.reset();
    caches_->near_lists.reset();
    caches_->list_runs.reset();
    caches_->display_numbers.reset();
}

void Projection::scan_bibliography(SyncResult& result) {
    std::vector<std::size_t> mentioning;
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        if (chunks_.kept(i).mentions_bibliography)
            mentioning.push_back(i);
    }
    bibliography_due_ = false;
    // What the look goes by: the bytes and place of each chunk that mentions a bibliography, and the
    // declarations they are read with.
    BibliographyKey key{{}, declared_};
    key.chunks.reserve(mentioning.size());
    for (const std::size_t chunk : mentioning) {
        const ChunkInput read = input(chunks_.whole(chunk));
        key.chunks.push_back({sip_hash_string(read.text), read.content_len, read.kind, read.last});
    }
    if (key == bibliography_key_)
        return;

    bool printed = false;
    std::optional<std::string> style;
    for (const std::size_t chunk : mentioning) {
        // Read as if none were printed, as the first look reads them, so that what the last look found
        // does not change what this one finds.
        ChunkInput read = input(chunks_.whole(chunk));
        read.bibliography = false;
        const ChunkView view = builder_.project(read, Caret{}, false);
        if (std::ranges::any_of(view.leaves, [](const Leaf& leaf) { return leaf.is<leaf_role::Source>(); }))
            continue;
        const std::string_view text = span_text(chunks_.span(chunk));
        for (const Occurrence& occurrence : view.constructs) {
            if (!occurrence.construct)
                continue;
            if (occurrence.construct->role == ConstructRole::Chip &&
                occurrence.construct->chip() == Chip::Bibliography)
                printed = true;
            if (occurrence.construct->role == ConstructRole::Chip &&
                occurrence.construct->chip() == Chip::BibliographyStyle && !style && occurrence.group) {
                const std::string_view name = trim(local_slice(text, *occurrence.group));
                if (!name.empty())
                    style = std::string(name);
            }
        }
    }
    bibliography_key_ = std::move(key);
    bibliography_style_ = std::move(style);
    if (printed != bibliography_) {
        bibliography_ = printed;
        result.remeasure.clear();
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            chunks_.kept(i).view.reset();
            result.remeasure.push_back(i);
        }
    }
}

void Projection::sync_preamble(SyncResult& result) {
    PreambleKey key{true, std::nullopt, main_hash_, preamble_key_.body};
    if (!chunks_.empty() && chunks_.kept(0).span.kind == ChunkKind::Preamble)
        key.own = chunks_.kept(0).span.hash;
    // The chunks are looked over only after an edit made or took away one that defines theorems.
    std::vector<std::string_view> body;
    const auto read_body = [&](bool texts) {
        key.body.clear();
        for (std::size_t i = 0; i < chunks_.size() && key.body.size() < theorem_chunk_count_; ++i) {
            if (const Chunk& chunk = chunks_.kept(i); chunk.defines_theorems) {
                key.body.push_back(chunk.span.hash);
                if (texts)
                    body.push_back(span_text(chunk.span));
            }
        }
    };
    if (std::exchange(theorem_chunks_changed_, false))
        read_body(false);
    if (preamble_key_ == key)
        return;
    preamble_key_ = key;
    read_body(true);
    std::string_view own = preamble().value_or(std::string_view());
    if (main_from_head_) {
        const auto begin = begin_document(own);
        if (own.substr(0, begin ? begin->start : own.size()) == *main_from_head_)
            own = {};
    }
    Declared read = Declared::read(main_preamble_, own, body);
    if (read == *declared_)
        return;
    declared_ = std::make_shared<const Declared>(std::move(read));
    caches_->theorem_numbers.reset();
    // Blocks built for the old declarations are not taken again, even should the new ones share an address.
    for (auto& [id, trees] : caches_->trees) {
        trees.last.reset();
        trees.tail.reset();
    }
    result.remeasure.clear();
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        chunks_.kept(i).view.reset();
        result.remeasure.push_back(i);
    }
}

void Projection::sync_caret(At from, At to, bool hold, SyncResult& result) {
    if (chunks_.empty()) {
        caret_chunks_.clear();
        os::drop_in_background(std::exchange(caches_->trees, {}));
        return;
    }
    const std::size_t start_chunk = chunk_at(from);
    const std::size_t end_chunk = chunk_at(to);
    if (raw_) {
        // The chunk goes back to rendered when the selection's start leaves it, or when it is gone.
        const auto raw_index = index_of(*raw_);
        if (!raw_index || (!hold && *raw_index != start_chunk))
            raw_.reset();
    }
    std::vector<std::size_t> visit;
    for (const ChunkId id : caret_chunks_) {
        if (const auto index = index_of(id))
            visit.push_back(*index);
    }
    visit.push_back(start_chunk);
    visit.push_back(end_chunk);
    if (raw_) {
        if (const auto index = index_of(*raw_))
            visit.push_back(*index);
    }
    std::ranges::sort(visit);
    visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
    const std::vector<ChunkId> held = std::exchange(caret_chunks_, {});

    const auto local_in = [&](const ChunkSpan& span, At at) -> std::optional<Local> {
        if (span.start <= at && (at < span.end || (at == span.end && at == At{text_.size()})))
            return static_cast<Local>((at - span.start).value());
        return std::nullopt;
    };
    for (const std::size_t i : visit) {
        Chunk& chunk = chunks_.kept(i);
        const ChunkSpan span = chunks_.span(i);
        const Caret caret{local_in(span, from), local_in(span, to)};
        const bool raw = raw_ && *raw_ == chunk.id;
        if (caret != chunk.caret || raw != chunk.raw) {
            if (!hold) {
                if (chunk.view && !builder_.is_current(*chunk.view, input(chunks_.whole(i)), caret, raw)) {
                    chunk.view.reset();
                    result.remeasure.push_back(i);
                }
                chunk.caret = caret;
                chunk.raw = raw;
            } else if (!chunk.view) {
                chunk.caret = caret;
                chunk.raw = raw;
            }
        }
        if (holds_position(chunk.caret) || chunk.raw)
            caret_chunks_.push_back(chunk.id);
    }
    // The trees of a chunk that the caret left are let go of on the drop thread once the views are built:
    // that of a long paragraph is tens of thousands of nodes, and Enter or Backspace in one leaves the caret
    // in another chunk at every key. Those of the chunks that the caret left at the last edit are kept up to
    // the next one: the first half of a paragraph that Enter parts keeps its id, and its view, read and
    // walked on from the whole paragraph's, builds again only its last lines; the Backspace that joins the
    // halves again goes on from there.
    auto& left = caches_->left_at_edit;
    if (std::exchange(caches_->edited, false)) {
        left.clear();
        for (const ChunkId id : held) {
            if (std::ranges::find(caret_chunks_, id) == caret_chunks_.end())
                left.push_back(id);
        }
    }
    for (auto entry = caches_->trees.begin(); entry != caches_->trees.end();) {
        if (std::ranges::find(caret_chunks_, entry->first) != caret_chunks_.end() ||
            (std::ranges::find(left, entry->first) != left.end() && index_of(entry->first))) {
            ++entry;
            continue;
        }
        caches_->left_trees.push_back(std::move(entry->second));
        entry = caches_->trees.erase(entry);
    }
}

void Projection::drop_left_trees() {
    if (!caches_->left_trees.empty())
        os::drop_in_background(std::exchange(caches_->left_trees, {}));
    caches_->pieces.trim();
}

}  // namespace quorbin::latex::projection
