/*
 * Turns a stretch of LaTeX source into the plain words shown for it. `drawn` finds the chunks that
 * the range touches, takes the resting view of each and cuts the range to every leaf it overlaps.
 * `shown_offset` carries the cut ends from source offsets to offsets in the leaf's shown text,
 * `leaf_text` copies that piece with its atoms written out, and `append_words` adds its words to
 * one list for the whole range. `Local` and `Shown` offsets count different texts, so the
 * conversion has to come before the shown text is cut.
 */
#include "app/visual/rows/drawn.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;

namespace {

/// The shown offset of chunk offset `at` in `leaf`: inside an atom or hidden source, the segment's start.
projection::Shown shown_offset(const projection::Leaf& leaf, projection::Local at) {
    // Finds the first segment that ends after `at`, so an offset on a border belongs to the
    // segment that follows. The search needs the segments in source order.
    const auto found = std::ranges::upper_bound(
        leaf.segments, at, {}, [](const projection::Segment& each) { return each.source.end; });
    if (found == leaf.segments.end())
        return projection::Shown{leaf.text.size()};
    // With an atom at source 5 to 15 shown at 5 to 8, both 7 and 10 give 5: a range from 7 to
    // beyond the atom takes it whole, and one that ends at 10 leaves it out.
    return found->is_text() ? found->shown_of(at) : found->shown.start;
}

/// What a reader sees of an atom: a chip's text, else its source.
std::string atom_text(const projection::Projection& projection, const projection::ChunkView& view,
                      std::string_view chunk_text, const projection::Segment& segment,
                      const projection::AtomSegment& atom) {
    const std::string_view source = projection::local_slice(chunk_text, segment.source);
    if (atom.construct >= view.constructs.size())
        return std::string(source);
    const projection::Occurrence& occurrence = view.constructs[atom.construct];
    if (!occurrence.construct || occurrence.construct->role != projection::ConstructRole::Chip)
        return std::string(source);
    const std::string_view argument =
        occurrence.group ? projection::local_slice(chunk_text, *occurrence.group) : source;
    const auto& style = projection.bibliography_style();
    return projection::shown(occurrence.construct->chip(), argument, projection.bibliography_preamble(),
                             style ? std::optional<std::string_view>(*style) : std::nullopt);
}

/// The shown text of `leaf` from `from` to `to`, with its atoms as the reader sees them.
std::string leaf_text(const projection::Projection& projection, const projection::ChunkView& view,
                      std::string_view chunk_text, const projection::Leaf& leaf, projection::Shown from,
                      projection::Shown to) {
    std::string out;
    for (const projection::Segment& segment : leaf.segments) {
        const projection::Shown start = std::max(segment.shown.start, from);
        const projection::Shown end = std::min(segment.shown.end, to);
        // This also drops a segment that shows nothing, whose shown start and end are equal.
        if (start >= end)
            continue;
        const std::string_view shown =
            std::string_view(leaf.text).substr(start.value(), (end - start).value());
        // The atom's text stands where its object character stood, so punctuation stays beside it.
        if (const auto* atom = segment.atom(); atom && shown == unicode::object_replacement) {
            out += atom_text(projection, view, chunk_text, segment, *atom);
        } else {
            out += shown;
        }
    }
    return out;
}

// A word never runs on from one call to the next: a leaf ending in "ab" and a following one
// starting with "cd" give two words.
void append_words(std::string_view text, std::vector<std::string>& words) {
    std::size_t at = 0;
    while (at < text.size()) {
        at = utf8::skip_while(text, at, unicode::is_whitespace);
        const std::size_t end =
            utf8::skip_while(text, at, [](char32_t c) { return !unicode::is_whitespace(c); });
        // After trailing whitespace nothing is left, and no empty word may be added. The word is
        // copied because `drawn` passes a temporary string.
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

std::string drawn(const projection::Projection& projection, projection::At start, projection::At end) {
    const auto chunks = projection.chunks();
    if (chunks.empty())
        return {};
    const auto after = [&](projection::At at) {
        const auto found = std::ranges::upper_bound(
            chunks, at, {}, [](const projection::Chunk& chunk) { return chunk.end(); });
        // Beyond the end of the last chunk the search finds none, and the last is taken: of 3
        // chunks, index 3 becomes 2.
        return std::min(static_cast<std::size_t>(found - chunks.begin()), chunks.size() - 1);
    };
    const std::size_t first = after(start);
    const std::size_t last = after(end);
    std::vector<std::string> words;
    for (std::size_t index = first; index <= last && index < chunks.size(); ++index) {
        const auto view = projection.resting_view(index);
        if (!view)
            continue;
        const std::string_view chunk_text = projection.text(index);
        const projection::Local lo = projection.local(index, start);
        const projection::Local hi = projection.local(index, end);
        for (const projection::Leaf& leaf : view->leaves) {
            // An `end` equal to one chunk's end selects the next chunk too; the strict comparisons
            // drop leaves that the range only borders on.
            if (!(leaf.source.start < hi && lo < leaf.source.end))
                continue;
            const projection::Shown from = shown_offset(leaf, std::max(lo, leaf.source.start));
            const projection::Shown to = shown_offset(leaf, std::min(leaf.source.end, hi));
            // The order and size tests come first, so that both offsets lie within the text when
            // the boundaries are checked. A leaf that fails is left out whole, since `substr`
            // throws for a start beyond the text and a cut inside a character would give broken
            // UTF-8.
            if (from > to || to > projection::Shown{leaf.text.size()} ||
                !utf8::is_boundary(leaf.text, from.value()) || !utf8::is_boundary(leaf.text, to.value()))
                continue;
            append_words(leaf_text(projection, *view, chunk_text, leaf, from, to), words);
        }
    }
    return join(words, " ");
}

}  // namespace quorbin::application::visual::rows
