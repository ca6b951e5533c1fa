/*
 * Builds the text that find searches, maps each match in it back to a source range, and keeps both
 * in step with the projection. Chunks are rendered into cached parts, which are joined into one
 * screen with a rope of the same text, so an offset from the matcher is also an offset into the
 * screen. `refresh` either rebuilds everything or splices in the run of changed chunks. A full
 * join can also run apart, through `assembly`, `Assembly::run` and `take`, with the parts lent out
 * meanwhile. `search` may cover part of the text first; `rest` and `finish` add the remainder, and
 * `generation_` rejects results made for an earlier state.
 */
#include "app/visual/find/screen.h"

#include "os/worker_pool.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/text_change.h"

#include <algorithm>
#include <unordered_set>

namespace quorbin::application::visual::find {
namespace {

namespace projection = latex::projection;
using Kind = ShownSpan::Kind;

// Compares which control block the pointers share, not their addresses, so it also works once the
// objects have expired. Two empty pointers count as the same.
bool same_declared(const std::weak_ptr<const projection::Declared>& a,
                   const std::weak_ptr<const projection::Declared>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

/// The title and author lines of the preamble, as source runs of the file, in title order.
std::vector<std::vector<projection::TitleRun>> title_lines_of(const projection::Projection& projection) {
    const auto chunks = projection.chunks();
    // A title is shown when the first chunk is a preamble, is not shown raw, and `title_chunk`
    // finds one. Otherwise the empty result makes `layout_of` treat chunk 0 like the others.
    if (chunks.empty() || chunks[0].span.kind != projection::ChunkKind::Preamble || chunks[0].raw ||
        projection.raw_chunk() == chunks[0].id || !title_chunk(projection))
        return {};
    const std::string_view preamble = projection.text(0);
    auto runs = projection.declared().title_runs(preamble);
    std::vector<std::vector<projection::TitleRun>> lines;
    lines.push_back(std::move(runs.title));
    for (auto& author : runs.authors)
        lines.push_back(std::move(author));
    // `emit_title` reads the first run of each line, so a line without runs must not reach it.
    std::erase_if(lines, [](const auto& line) { return line.empty(); });
    for (auto& line : lines)
        for (auto& run : line) {
            // The runs were found in the text of chunk 0, so their offsets count from its start.
            // With the chunk at 10, a run at 5 to 9 becomes 15 to 19 in the file.
            run.start += chunks[0].start().value();
            run.end += chunks[0].start().value();
        }
    return lines;
}

// Writes the lines in source order, because lookups in `spans` are binary searches that need
// ascending source offsets. `title_lines` keeps the title order instead: if the title starts at 80
// and an author at 20, the author's text comes first, yet `title_lines[0]` is still the title's
// range.
void emit_title(Screen& whole, const std::vector<std::vector<projection::TitleRun>>& lines) {
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return lines[i].front().start; });
    whole.title_lines.assign(lines.size(), {});
    for (const std::size_t i : order) {
        const std::size_t start = whole.text.size();
        for (const auto& run : lines[i]) {
            if (run.text.empty())
                continue;
            const Range shown = Range::sized(whole.text.size(), run.text.size());
            whole.text.append(run.text);
            // A literal run maps offset by offset. Another run shows text that differs from its
            // source, so it becomes an atom that maps as one piece.
            whole.spans.push_back({shown, {run.start, run.end}, run.literal ? Kind::Text : Kind::Atom});
        }
        whole.title_lines[i] = {start, whole.text.size()};
        // The line feed belongs to no span and lies outside the line's range.
        whole.text.push_back('\n');
    }
}

void append(Screen& whole, const Screen& part, std::size_t source_start) {
    // Taken before the text grows: this is where the part's shown offset 0 lands. Source offsets
    // in a part count from its chunk, so they move by `source_start` instead.
    const std::size_t shift = whole.text.size();
    whole.text.append(part.text);
    for (const auto& span : part.spans)
        whole.spans.push_back({{span.shown.start + shift, span.shown.end + shift},
                               {span.source.start + source_start, span.source.end + source_start},
                               span.kind});
    for (const auto& edge : part.edges)
        whole.edges.push_back({{edge.first.start + source_start, edge.first.end + source_start},
                               {edge.second.start + source_start, edge.second.end + source_start},
                               edge.opener});
}

/// The source offset of a shown offset inside (or before) a span; `end` says which side of an atom.
std::size_t to_source(const ShownSpan& span, std::size_t shown, bool end) {
    // An offset in a gap before the span, such as on a line feed, falls to the span's source
    // start, whichever side is asked for.
    if (shown <= span.shown.start)
        return span.source.start;
    // Nothing inside an atom or chip has a source offset of its own. With shown 10 to 13 and
    // source 40 to 48, offset 12 gives 40 as a start and 48 as an end.
    if (span.kind == Kind::Atom || span.kind == Kind::Chip)
        return end ? span.source.end : span.source.start;
    // With shown 10 to 15 and source 100 to 105, offset 12 gives 102. The limit keeps the result
    // inside the span when it shows more than its source holds.
    return std::min(span.source.start + (shown - span.shown.start), span.source.end);
}

/// Replaces the `count` items of `items` from `at` on by `with`, and moves each item after them.
template <typename T, typename With, typename Move>
void splice(std::vector<T>& items, std::size_t at, std::size_t count, const With& with, Move move) {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(at);
    // `insert` returns the first new item, or the place of insertion when there are none, so
    // adding the size of `with` lands on the first old item behind them. `first` cannot serve for
    // this, as inserting may reallocate.
    const auto rest = items.insert(items.erase(first, first + static_cast<std::ptrdiff_t>(count)),
                                   std::ranges::begin(with), std::ranges::end(with)) +
                      static_cast<std::ptrdiff_t>(std::ranges::size(with));
    std::for_each(rest, items.end(), move);
}

/// Maps `matches`, which lie after the hits in `hits` already, to hits added to it. A match that maps to the
/// source range of the last hit stands for it too; one that overlaps it is left out.
/// The first of `[from, end)` for which `before` fails, where those for which it holds come first and
/// `from` is one of them or the answer. It looks near `from` first, widening the step each time.
template <typename Iterator, typename Before>
Iterator partition_point_after(Iterator from, Iterator end, Before before) {
    // With the answer at index 5 of a long list and `from` at 0, it probes 0, then 2, then 6,
    // where `before` fails, and ends with a binary search from 3 to 6. The cost grows with the
    // logarithm of the distance moved, not of the whole list.
    for (std::ptrdiff_t step = 1;; step *= 2) {
        // Fewer items than a full step remain, or just as many, so the rest is searched directly.
        // This also keeps the probe below `end`.
        if (end - from <= step)
            return std::partition_point(from, end, before);
        const Iterator probe = from + (step - 1);
        if (!before(*probe))
            return std::partition_point(from, probe, before);
        from = probe + 1;
    }
}

// `matches` must be ascending and must follow the hits already there, since the last hit decides
// whether a new one shares its source range or overlaps it. `follow_hits` relies on this by
// passing in the hits just before an edit.
void map_matches(const Screen& whole, std::span<const Range> matches, std::vector<FindHit>& hits) {
    const auto& spans = whole.spans;
    const auto& edges = whole.edges;
    hits.reserve(hits.size() + matches.size());

    // Whether some span shows source text between the two source offsets.
    const auto text_between = [&](std::size_t from, std::size_t to) {
        if (from >= to)
            return false;
        // Finds the first span that ends after `from`; if that one starts at `to` or later, so do
        // those behind it, and the gap shows nothing.
        const auto span = std::ranges::partition_point(
            spans, [&](const ShownSpan& span) { return span.source.end <= from; });
        return span != spans.end() && span->source.start < to;
    };

    // The matches are ascending, so the spans of each lie at or after those of the one before: in a book a
    // first letter has tens of thousands of matches, and the spans are looked for from there.
    auto first = spans.begin();
    auto edges_from = edges.begin();
    for (const Range match : matches) {
        first = partition_point_after(first, spans.end(),
                                      [&](const ShownSpan& span) { return span.shown.end <= match.start; });
        // Looks for the first span that reaches the end of the match, starting at `first`, so
        // `last` is never before it. For a match within one span both are the same.
        const auto last = partition_point_after(
            first, spans.end(), [&](const ShownSpan& span) { return span.shown.end < match.end; });
        // The match runs past the last span, so it has no source range to stand for.
        if (first == spans.end() || last == spans.end())
            continue;
        Range source{to_source(*first, match.start, false), to_source(*last, match.end, true)};
        if (source.end < source.start)
            source.end = source.start;

        // Takes in the other half of a pair when the range holds one half and nothing shown lies
        // between. With source 0 to 10, an opener at 2 to 8 and its partner at 10 to 11, the end
        // moves to 11. The wider range may now hold half of another pair, so it looks again; each
        // round makes the range longer, so the loop ends.
        for (bool widened = true; widened;) {
            widened = false;
            // Widening may move the start back before the last match's, but seldom does.
            const auto edge_before = [&](const Edge& edge) { return edge.first.start < source.start; };
            // The search may go on from the last place only if the edge before it still starts
            // before this range. Otherwise the start has moved back and the whole list is
            // searched.
            edges_from = edges_from == edges.begin() || edge_before(*std::prev(edges_from))
                             ? partition_point_after(edges_from, edges.end(), edge_before)
                             : std::ranges::partition_point(edges, edge_before);
            const auto from = edges_from;
            // `source.end` is read afresh at each step, so an end widened here already brings
            // later edges into reach. A start moved back needs the next round, which looks up
            // `from` again.
            for (auto edge = from; edge != edges.end() && edge->first.start <= source.end; ++edge) {
                if (edge->first.end > source.end)
                    continue;
                if (edge->opener && edge->second.start >= source.end && edge->second.end > source.end &&
                    !text_between(source.end, edge->second.start)) {
                    source.end = edge->second.end;
                    widened = true;
                } else if (!edge->opener && edge->second.end <= source.start &&
                           edge->second.start < source.start &&
                           !text_between(edge->second.end, source.start)) {
                    source.start = edge->second.start;
                    widened = true;
                }
            }
        }

        // Several matches inside one atom map to the same source range. They become separate hits
        // that share it, while a partial overlap is dropped so that the source ranges stay in
        // order and apart.
        const bool shared = !hits.empty() && hits.back().source == source;
        if (!shared && !hits.empty() && source.start < hits.back().source.end)
            continue;
        bool keep = shared && hits.back().keep;
        for (auto span = first; span <= last && span != spans.end(); ++span) {
            // When the match ends in a gap, `last` is a span it does not touch, and that span must
            // not affect `keep`.
            if (span->shown.end <= match.start || span->shown.start >= match.end)
                continue;
            // An atom shown at 10 to 13 can be replaced by a match at 9 to 13, but one at 11 to 12
            // covers just a piece of it, and that piece has no source of its own.
            const bool whole_atom = match.start <= span->shown.start && span->shown.end <= match.end;
            if (span->kind == Kind::Formula || span->kind == Kind::Chip ||
                (span->kind == Kind::Atom && !whole_atom))
                keep = true;
        }
        // Replace leaves a source range whole or not at all: what one of its hits must leave, all do.
        if (keep && shared && !hits.back().keep) {
            for (auto hit = hits.rbegin(); hit != hits.rend() && hit->source == source; ++hit)
                hit->keep = true;
        }
        hits.push_back({match, source, keep});
    }
}

}  // namespace

// The raw chunk and the declared state are compared besides the version, as both affect how chunks
// are shown.
bool ScreenSearch::up_to_date(const projection::Projection& projection) const {
    return read && read->version == projection.synced() && read->raw == projection.raw_chunk() &&
           same_declared(read->declared, projection.shared_declared());
}

bool ScreenSearch::builds_whole(const projection::Projection& projection) const {
    // A query across lines could find a match that runs from a chunk that changed into one that did not.
    const bool one_line = !matcher.query().contains('\n') && !matcher.query().contains('\r');
    // Splicing needs an earlier layout to compare with, and parts rendered under the same declared
    // state.
    return !read || !same_declared(read->declared, projection.shared_declared()) || placed_.empty() ||
           !one_line;
}

std::vector<Placed> ScreenSearch::layout_of(const projection::Projection& projection, bool titled) {
    const auto chunks = projection.chunks();
    std::vector<Placed> layout(chunks.size());
    for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
        const auto& entry = chunks[chunk];
        // The text, span and edge counts stay unset here; they are filled in when the chunk is
        // joined to a screen.
        layout[chunk] = {.id = entry.id, .key = key_of(projection, chunk), .title = chunk == 0 && titled};
    }
    return layout;
}

bool ScreenSearch::refresh(const projection::Projection& projection) {
    take_back_parts();
    if (up_to_date(projection))
        return false;
    // Decided before `read` is overwritten, since the answer depends on what was read last time.
    const bool whole = builds_whole(projection);
    const std::weak_ptr<const projection::Declared> declared = projection.shared_declared();
    forget_parts_unless(declared);
    read = Read{projection.synced(), projection.raw_chunk(), declared};

    // Must come before the rebuild, which writes the title block from `title_`.
    title_ = title_lines_of(projection);
    std::vector<Placed> layout = layout_of(projection, !title_.empty());
    if (whole) {
        rebuild(projection, std::move(layout));
    } else {
        std::size_t head = 0;
        while (head < placed_.size() && head < layout.size() && placed_[head].shows_as(layout[head]))
            ++head;
        std::size_t tail = 0;
        // The bounds keep the tail from overlapping the head. Going from two equal chunks to one,
        // the head takes 1 and leaves no room for a tail, so exactly one old chunk is removed.
        while (tail < placed_.size() - head && tail < layout.size() - head &&
               placed_[placed_.size() - 1 - tail].shows_as(layout[layout.size() - 1 - tail]))
            ++tail;
        rebuild_between(projection, std::move(layout), head, tail);
    }
    // Set last, because `rebuild_between` takes the difference from the old size to move the
    // source offsets behind the change.
    source_size_ = projection.size();
    return true;
}

// Gives nothing when the screen is current, when splicing will do, or when some part is still to
// be rendered; `prepare` renders those. `read` and `title_` stay as they are until `take` accepts
// the result.
std::optional<Assembly> ScreenSearch::assembly(const projection::Projection& projection) {
    take_back_parts();
    if (up_to_date(projection) || !builds_whole(projection))
        return std::nullopt;
    const std::weak_ptr<const projection::Declared> declared = projection.shared_declared();
    forget_parts_unless(declared);
    auto title = title_lines_of(projection);
    std::vector<Placed> layout = layout_of(projection, !title.empty());
    const auto chunks = projection.chunks();
    std::vector<std::size_t> starts(chunks.size());
    for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
        const Placed& place = layout[chunk];
        const auto found = parts.find(place.id);
        if (!place.title && (found == parts.end() || found->second.first != place.key))
            return std::nullopt;
        starts[chunk] = chunks[chunk].start().value();
    }
    // The assembly and `lent_` share the parts from here on. `lent_` brings them back, and lets
    // `take` recognize the assembly they were lent to.
    lent_ = std::make_shared<Parts>(std::move(parts));
    parts.clear();
    return Assembly{.layout = std::move(layout),
                    .starts = std::move(starts),
                    .parts = lent_,
                    .title = std::move(title),
                    .read = Read{projection.synced(), projection.raw_chunk(), declared},
                    .source_size = projection.size()};
}

ScreenSearch::Taken ScreenSearch::take(Assembly& assembly, Assembly::Made made,
                                       const projection::Projection& projection) {
    // Compared before the assembly lets go of its pointer. If the parts were taken back in the
    // meantime, `lent_` is null or belongs to a later assembly, and this result is dropped.
    const bool lent = lent_ && lent_ == assembly.parts;
    // The parts are moved back, not copied, once the assembly holds them no more.
    assembly.parts.reset();
    if (!lent) {
        os::drop_in_background(std::move(made));
        return Taken::Dropped;
    }
    take_back_parts();
    const Read& was = assembly.read;
    // The projection may have moved on while the assembly ran. The result is then useless, but the
    // parts are back already and can serve the next build.
    if (!(was.version == projection.synced() && was.raw == projection.raw_chunk() &&
          same_declared(was.declared, projection.shared_declared()))) {
        os::drop_in_background(std::move(made));
        return Taken::Changed;
    }
    read = was;
    title_ = std::move(assembly.title);
    // Needs the layout, so it comes before `made` is moved away.
    keep_parts_of(made.layout);
    install(std::move(made));
    source_size_ = assembly.source_size;
    ++assembled_apart;
    return Taken::Whole;
}

void ScreenSearch::take_back_parts() {
    if (!lent_)
        return;
    // With no other holder the parts can be moved. Otherwise an assembly may still be reading
    // them, so they are copied and its own stay untouched.
    if (lent_.use_count() == 1)
        parts = std::move(*lent_);
    else
        parts = *lent_;
    lent_.reset();
}

// Renders missing or outdated parts ahead of time, and returns whether none are left to do.
// Calling it again goes on where it stopped, since finished parts are found by their key.
bool ScreenSearch::prepare(const projection::Projection& projection, std::size_t budget) {
    take_back_parts();
    forget_parts_unless(projection.shared_declared());
    // The shown text made for this very projection has nothing left to build: each letter of a query asks,
    // and a book has thousands of chunks to look up.
    if (up_to_date(projection))
        return true;
    const auto chunks = projection.chunks();
    std::size_t read = 0;
    for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
        const PartKey key = key_of(projection, chunk);
        const auto& entry = chunks[chunk];
        // The title block shows the title lines, which are read afresh at each refresh.
        if (chunk == 0 && !placed_.empty() && placed_[0].title && placed_[0].id == entry.id &&
            placed_[0].key == key)
            continue;
        const auto found = parts.find(entry.id);
        if (found != parts.end() && found->second.first == key)
            continue;
        // Checked before a chunk is rendered, not after, so one chunk may overshoot. With a budget
        // of 100 and chunks of 80, 60 and 10 to render, the first two are done, for 140, and the
        // third waits. A budget of 0 renders nothing.
        if (read >= budget)
            return false;
        read += entry.end().value() - entry.start().value();
        parts.insert_or_assign(entry.id, std::pair{key, screen_of(projection, chunk)});
    }
    return true;
}

PartKey ScreenSearch::key_of(const projection::Projection& projection, std::size_t chunk) {
    const auto& entry = projection.chunks()[chunk];
    // The id alone does not tell whether a part is still good: the same chunk may have new text,
    // or switch between raw and rendered.
    return {entry.span.hash, entry.raw || projection.raw_chunk() == entry.id};
}

void ScreenSearch::forget_parts_unless(const std::weak_ptr<const projection::Declared>& declared) {
    if (same_declared(parts_declared_, declared))
        return;
    // Parts rendered under another declared state may show differently even where the text of
    // their chunks is the same, so none is kept.
    parts.clear();
    parts_declared_ = declared;
}

void ScreenSearch::add_part(const projection::Projection& projection, std::size_t chunk, Placed& place,
                            Screen& into, Parts& kept) {
    const std::size_t text = into.text.size();
    const std::size_t spans = into.spans.size();
    const std::size_t edges = into.edges.size();
    if (place.title) {
        emit_title(into, title_);
    } else {
        const auto found = parts.find(place.id);
        std::pair<PartKey, Screen> part;
        if (found != parts.end() && found->second.first == place.key)
            part = std::move(found->second);
        else
            part = {place.key, screen_of(projection, chunk)};
        append(into, part.second, projection.chunks()[chunk].start().value());
        kept.emplace(place.id, std::move(part));
    }
    // The counts are what this chunk added to `into`. Later splices add them up to find where a
    // chunk's text, spans and edges begin.
    place.text = into.text.size() - text;
    place.spans = into.spans.size() - spans;
    place.edges = into.edges.size() - edges;
}

namespace {

// Works from its arguments alone, so it can run apart from the `ScreenSearch`. Each place that is
// not the title needs its part in `parts`, as `at` throws for a missing one.
Assembly::Made assemble(const Assembly& assembly, const Parts& parts) {
    const auto& title = assembly.title;
    Assembly::Made made{.whole = std::make_shared<Screen>(), .shown = {}, .layout = assembly.layout};
    Screen& built = *made.whole;
    // A book's shown text is megabytes: grown piece by piece it would be copied over and over as it grows.
    std::size_t text = 0;
    std::size_t spans = 0;
    std::size_t edges = 0;
    for (const Placed& place : made.layout) {
        if (place.title) {
            for (const auto& line : title) {
                // One for the line feed after the line. The span count includes runs without text,
                // which get no span, so it is an upper bound.
                text += 1;
                for (const auto& run : line) {
                    text += run.text.size();
                    spans += 1;
                }
            }
        } else if (const auto found = parts.find(place.id); found != parts.end()) {
            text += found->second.second.text.size();
            spans += found->second.second.spans.size();
            edges += found->second.second.edges.size();
        }
    }
    built.text.reserve(text);
    built.spans.reserve(spans);
    built.edges.reserve(edges);
    for (std::size_t chunk = 0; chunk < made.layout.size(); ++chunk) {
        Placed& place = made.layout[chunk];
        const std::size_t text_before = built.text.size();
        const std::size_t spans_before = built.spans.size();
        const std::size_t edges_before = built.edges.size();
        if (place.title)
            emit_title(built, title);
        else
            append(built, parts.at(place.id).second, assembly.starts[chunk]);
        place.text = built.text.size() - text_before;
        place.spans = built.spans.size() - spans_before;
        place.edges = built.edges.size() - edges_before;
    }
    made.shown = Rope(built.text);
    return made;
}

}  // namespace

Assembly::Made Assembly::run() const {
    // Reads the lent parts through the pointer, which `take` resets, so it must run before the
    // assembly is handed to `take`.
    return assemble(*this, *parts);
}

void ScreenSearch::rebuild(const projection::Projection& projection, std::vector<Placed> layout) {
    const auto chunks = projection.chunks();
    Assembly assembly{.layout = std::move(layout), .starts = std::vector<std::size_t>(chunks.size())};
    for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
        const Placed& place = assembly.layout[chunk];
        assembly.starts[chunk] = chunks[chunk].start().value();
        const auto found = parts.find(place.id);
        // Fills the gaps in the cache first, so that `assemble` finds a part for each place but
        // the title.
        if (!place.title && (found == parts.end() || found->second.first != place.key))
            parts.insert_or_assign(place.id, std::pair{place.key, screen_of(projection, chunk)});
    }
    assembly.title = title_;
    Assembly::Made made = assemble(assembly, parts);
    keep_parts_of(made.layout);
    install(std::move(made));
    ++assembled_here;
}

void ScreenSearch::install(Assembly::Made made) {
    whole_ = std::move(made.whole);
    // From here on, a `RestSearch` started on the previous screen is refused by `finish`.
    ++generation_;
    placed_ = std::move(made.layout);
    shown_ = std::move(made.shown);
    // The matcher searches the new text first; `take_hits` then maps its matches through `whole_`,
    // which must already be the screen of that same text.
    matcher.update(shown_);
    take_hits();
}

void ScreenSearch::keep_parts_of(const std::vector<Placed>& layout) {
    const auto shown = static_cast<std::size_t>(std::ranges::count(layout, false, &Placed::title));
    // Each shown chunk has its part by now, so equal counts mean there is nothing extra to remove,
    // and the set of ids need not be built.
    if (parts.size() == shown)
        return;
    std::unordered_set<projection::ChunkId> ids;
    ids.reserve(layout.size());
    for (const Placed& place : layout)
        if (!place.title)
            ids.insert(place.id);
    std::erase_if(parts, [&](const auto& part) { return !ids.contains(part.first); });
}

// Replaces the chunks between the first `head` and the last `tail`, which show as before. What
// lies in front stays in place, and what lies behind is only moved.
void ScreenSearch::rebuild_between(const projection::Projection& projection, std::vector<Placed> layout,
                                   std::size_t head, std::size_t tail) {
    const auto sum = [](std::span<const Placed> chunks) {
        Placed total;
        for (const Placed& chunk : chunks) {
            total.text += chunk.text;
            total.spans += chunk.spans;
            total.edges += chunk.edges;
        }
        return total;
    };
    const std::span<const Placed> old = placed_;
    // The sums over the head are the positions where the change begins in the text, spans and
    // edges; those over the replaced chunks say how much to take out.
    const Placed at = sum(old.first(head));
    const Placed gone = sum(old.subspan(head, old.size() - head - tail));

    Screen middle;
    Parts built;
    for (std::size_t chunk = head; chunk < layout.size() - tail; ++chunk)
        add_part(projection, chunk, layout[chunk], middle, built);
    for (std::size_t chunk = head; chunk < old.size() - tail; ++chunk)
        parts.erase(old[chunk].id);
    parts.merge(built);

    const auto shown_moved =
        static_cast<std::ptrdiff_t>(middle.text.size()) - static_cast<std::ptrdiff_t>(gone.text);
    // Head and tail did not change, so the whole difference in size comes from the middle. From
    // 1000 to 1004, the source offsets behind it move by 4.
    const auto source_moved =
        static_cast<std::ptrdiff_t>(projection.size()) - static_cast<std::ptrdiff_t>(source_size_);
    Screen& whole = changed_whole();
    whole.text.replace(at.text, gone.text, middle.text);
    // The middle was built from an empty text, so its shown offsets start at 0. Its source offsets
    // are already those of the file, because `add_part` used the chunk starts.
    for (auto& span : middle.spans)
        span.shown = span.shown.shifted(static_cast<std::ptrdiff_t>(at.text));
    splice(whole.spans, at.spans, gone.spans, middle.spans, [&](ShownSpan& span) {
        span.shown = span.shown.shifted(shown_moved);
        span.source = span.source.shifted(source_moved);
    });
    splice(whole.edges, at.edges, gone.edges, middle.edges, [&](Edge& edge) {
        edge.first = edge.first.shifted(source_moved);
        edge.second = edge.second.shifted(source_moved);
    });
    // The title block can only be chunk 0, so the title lines change just when that chunk was
    // replaced. Without a title this clears them.
    if (head == 0)
        whole.title_lines = std::move(middle.title_lines);
    // The old entries of head and tail stay, as they hold the counts that the new layout lacks
    // there. They are lengths, not offsets, so nothing needs to move. `old` views `placed_` and
    // must not be used after this.
    splice(placed_, head, old.size() - head - tail,
           std::span(layout).subspan(head, layout.size() - head - tail), [](Placed&) {});

    const Range replaced = Range::sized(at.text, gone.text);
    // Starts with the old text on both sides, then edits `after`, so the matcher gets both texts
    // along with the range replaced and its new length.
    tamsi::base::input::EditBatch batch{shown_, shown_, {{replaced, middle.text.size()}}};
    batch.after.replace(replaced, middle.text);
    shown_ = batch.after;
    matcher.follow_edits(batch);
    // Comes last: it needs the matcher's updated matches and the spliced screen to map them.
    follow_hits(at.text, gone.text, middle.text.size(), source_moved);
}

Screen& ScreenSearch::changed_whole() {
    // A `RestSearch` may still hold this screen and read it, so a shared one is copied before it
    // is changed. The new generation then makes `finish` refuse that search.
    if (whole_.use_count() > 1)
        whole_ = std::make_shared<Screen>(*whole_);
    ++generation_;
    return *whole_;
}

bool ScreenSearch::search(std::string_view query, bool case_insensitive, std::size_t near) {
    // `near` is a source offset, while the matcher works on the shown text. When it reports no
    // change, the hits and the current one stay as they are.
    if (!matcher.update_near(shown_, query, case_insensitive, shown_of(near)))
        return false;
    take_hits();
    return true;
}

std::optional<RestSearch> ScreenSearch::rest() const {
    if (!matcher.is_partial())
        return std::nullopt;
    // Shares the screen rather than copying it, so the search keeps the spans its matches were
    // made for even if this one is edited later.
    return RestSearch{matcher.whole_search(), whole_, generation_};
}

RestSearch::Found RestSearch::run() const {
    Found found{search.run(), {}};
    std::vector<FindHit> mapped;
    map_matches(*screen, found.matches.to_vector(), mapped);
    found.hits = FindHits(mapped);
    return found;
}

bool ScreenSearch::finish(const RestSearch& rest, RestSearch::Found found) {
    if (rest.generation != generation_) {
        os::drop_in_background(std::move(found));
        return false;
    }
    // Copied before the hits are replaced, since an index into the partial hits means nothing in
    // the full list.
    const auto before = current ? std::optional(hits[*current]) : std::nullopt;
    if (!matcher.finish(rest.search, std::move(found.matches))) {
        os::drop_in_background(std::move(found.hits));
        return false;
    }
    replace_hits(std::move(found.hits));
    // Also keeps the same `RestSearch` from being taken a second time.
    ++generation_;
    if (hits.empty()) {
        current.reset();
    } else if (before) {
        // The hits of the part searched first are among those of the whole text, in the same order.
        const std::size_t same = hits.first_shown_starting_at_or_after(before->shown.start);
        // The hit that was number 3 of the part may be number 40 of the whole text; its shown
        // start finds it again. The limit covers the case where no hit starts there or later.
        current = std::min(same, hits.size() - 1);
    }
    return true;
}

void ScreenSearch::take_hits() {
    std::vector<FindHit> found;
    map_matches(*whole_, matcher.matches().to_vector(), found);
    replace_hits(FindHits(found));
    ++generation_;
    if (current && !hits.empty())
        current = std::min(*current, hits.size() - 1);
    else
        current.reset();
}

void ScreenSearch::replace_hits(FindHits next) {
    // Those of a first letter in a book are tens of thousands: freeing them took a millisecond of the key
    // that replaced them.
    if (hits.empty())
        hits = std::move(next);
    else
        os::drop_in_background(std::exchange(hits, std::move(next)));
}

// Redoes the hits around an edit at shown offset `at`, where `before` long text became `after`
// long. With 100, 20 and 25, hits that end by 100 stay, those starting at 120 or later move by 5,
// and those between are mapped anew.
void ScreenSearch::follow_hits(std::size_t at, std::size_t before, std::size_t after, std::ptrdiff_t moved) {
    // No match runs over a line feed, and the text of every chunk ends with one: a hit lies in one chunk.
    const std::size_t first_changed = hits.first_shown_ending_after(at);
    const std::size_t first_after =
        std::max(first_changed, hits.first_shown_starting_at_or_after(at + before));
    // The hits of the last source range before the edit are taken again, since a match of the edited text
    // may stand for that range too.
    std::size_t replaced = first_changed;
    if (replaced > 0) {
        --replaced;
        // Goes back to the first hit of the group. It stops at 0 at the latest, since the first
        // hit shares with none before it.
        while (hits.shares_source(replaced))
            --replaced;
    }
    std::vector<FindHit> next;
    // Given to `map_matches` as the hits already found, so a new match is checked against them for
    // a shared or overlapping source range. They lie before the edit, so their offsets still hold.
    for (std::size_t hit = replaced; hit < first_changed; ++hit)
        next.push_back(hits[hit]);

    const auto& matches = matcher.matches();
    // The matcher has followed the edit already, so its offsets are those of the new text, and the
    // stretch ends at `at + after`.
    const std::size_t from = matches.first_starting_at_or_after(at);
    const std::size_t to = std::max(from, matches.first_ending_after(at + after));
    map_matches(*whole_, matches.slice({from, to}), next);
    hits.replace({replaced, first_after}, next,
                 static_cast<std::ptrdiff_t>(after) - static_cast<std::ptrdiff_t>(before), moved);
    if (current && !hits.empty())
        current = std::min(*current, hits.size() - 1);
    else
        current.reset();
}

std::optional<Range> ScreenSearch::step_past() {
    if (hits.empty())
        return std::nullopt;
    if (!current) {
        current = 0;
        return range_of(0);
    }
    const Range here = range_of(*current);
    // Tries the other hits once, wrapping at the end: from 3 of 5 it looks at 4, 0, 1 and 2. Hits
    // with the same range are passed over, and if all have it, the current hit stays.
    for (std::size_t step = 1; step < hits.size(); ++step) {
        const std::size_t next = (*current + step) % hits.size();
        if (range_of(next) != here) {
            current = next;
            break;
        }
    }
    return range_of(*current);
}

// Counts matches through the title lines in title order, which can differ from their order in the
// shown text. It counts matches rather than hits, so one that was left out of the hits still takes
// a number.
std::optional<std::size_t> ScreenSearch::title_hit() const {
    if (!current || *current >= hits.size())
        return std::nullopt;
    const Range target = hits[*current].shown;
    const auto& matches = matcher.matches();
    std::size_t count = 0;
    for (const Range line : whole_->title_lines) {
        // The title lines come first and are few; the matches after them may be many.
        for (auto match = matches.from(matches.first_starting_at_or_after(line.start));
             match != matches.end() && (*match).end <= line.end; ++match) {
            if (*match == target)
                return count;
            ++count;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ScreenSearch::hit_from(std::size_t offset) const {
    if (hits.empty())
        return std::nullopt;
    // Past the last hit the lookup gives `size()`, and the last hit is used instead; it does not
    // wrap to the first.
    return std::min(hits.first_source_ending_at_or_after(offset), hits.size() - 1);
}

// The way back from source to shown, relying on spans that ascend in the source. An offset in
// source that is not shown goes to the start of the next span, or to the end of the text if there
// is none.
std::size_t ScreenSearch::shown_of(std::size_t source) const {
    const auto& spans = whole_->spans;
    const auto span =
        std::ranges::partition_point(spans, [&](const ShownSpan& span) { return span.source.end <= source; });
    if (span == spans.end())
        return whole_->text.size();
    if (span->kind == Kind::Atom || span->kind == Kind::Chip || source <= span->source.start)
        return span->shown.start;
    // With source 100 to 105 shown at 10 to 15, offset 103 gives 13. Offset 105 is already past
    // this span and goes to the next.
    return span->shown.start + (source - span->source.start);
}

std::optional<std::string> ScreenSearch::shown_text(Range source) const {
    const Screen& whole = *whole_;
    const std::size_t start = shown_of(source.start);
    const std::size_t end = shown_of(source.end);
    // Nothing of the range is shown, for example when both ends fall in the same hidden stretch or
    // the same atom.
    if (end <= start)
        return std::nullopt;
    // Offsets are mapped by bytes, so one can land inside a character of several bytes, and
    // cutting there would give invalid UTF-8.
    if (!utf8::is_boundary(whole.text, start) || !utf8::is_boundary(whole.text, end))
        return std::nullopt;
    std::string text = whole.text.substr(start, end - start);
    if (text.contains('\n'))
        return std::nullopt;
    return text;
}

}  // namespace quorbin::application::visual::find
