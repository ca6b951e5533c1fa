/*
 * Turns points on the drawn page and caret moves into source offsets, using the projection for
 * text order and source mapping and the geometry for drawn positions. A point or caret is first
 * tied to a leaf, then to an offset in that leaf's shown text, and then mapped back to the source.
 * Where two chunks leave room for a caret between them, a gap place is preferred to entering the
 * next leaf. Nothing is kept between calls: the column of a vertical move goes back to the caller,
 * who passes it in again. An empty result means that the place could not be worked out, for
 * instance because a leaf has no geometry.
 */
#include "app/visual/editor/motion.h"

#include "latex/editing/lines.h"
#include "support/segmentation.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::application::visual::motion {

using latex::projection::chunk_of;
using latex::projection::ChunkKind;
using latex::projection::ConstructRole;
using latex::projection::Leaf;
using latex::projection::Local;
using latex::projection::Shown;
namespace leaf_role = latex::projection::leaf_role;

namespace {

const Leaf* leaf_of_key(const Projection& projection, LeafKey key) {
    return projection.leaf(key);
}

// Shown offsets count bytes of the leaf's text, so its length is also the offset of the place
// after its last letter.
Shown shown_length(const Leaf& leaf) {
    return Shown{leaf.text.size()};
}

/// Source offsets that show at one place: the probe left of the drawn caret takes the earliest.
bool prefer_earlier(const Geometry& geometry, LeafKey leaf, Shown shown, bool after, Point probe) {
    // With no drawn position to compare with, the answer is false and the later offset is taken.
    const auto drawn = geometry.point(leaf, shown, after);
    return drawn && probe.x < drawn->x;
}

// Goes from the point to a shown offset and from there to the source. The side that the geometry
// found stays with the offset, since one offset can be drawn at two places.
std::optional<Caret> caret_in(const Projection& projection, const Geometry& geometry, LeafKey leaf,
                              Point point) {
    const auto found = geometry.caret_at(leaf, point);
    if (!found)
        return std::nullopt;
    const auto [shown, after] = *found;
    const auto offset =
        plain(projection.to_source(leaf, shown, prefer_earlier(geometry, leaf, shown, after, point)));
    if (!offset)
        return std::nullopt;
    return Caret{*offset, after};
}

/// Whether two leaves stand side by side, as the cells of one table row do: they share some of their height
/// and none of their width.
bool beside(const Bounds& one, const Bounds& other) {
    // Boxes that touch or overlap by a rounding error must not change the answer. Boxes from 0 to
    // 20 and from 19.5 to 40 in height share only 0.5, so they count as one above the other, not
    // side by side.
    constexpr float slack = 1;
    const float shared_height = std::min(one.bottom(), other.bottom()) - std::max(one.top(), other.top());
    const float shared_width = std::min(one.right(), other.right()) - std::max(one.left(), other.left());
    return shared_height > slack && shared_width <= slack;
}

// Zero anywhere within the box's width. For a box from 10 to 50, x = 70 gives 20 and x = 30 gives
// 0.
float distance_across(const Bounds& box, float x) {
    return std::max({box.left() - x, x - box.right(), 0.0f});
}

/// The leaf that a line up or down from `leaf` enters, and the leaf it is left from, in the text's order:
/// the leaves beside `leaf` are passed, and of the leaves side by side there, the one nearest to the column.
/// In a table the text runs along the rows, so the next leaf in order is the next cell of the same row.
std::pair<LeafKey, std::optional<LeafKey>> across(const Projection& projection, const Geometry& geometry,
                                                  LeafKey leaf, const Bounds& own, float goal_x, bool down) {
    LeafKey from = leaf;
    std::optional<LeafKey> next = projection.neighbor(leaf, down);
    std::optional<Bounds> box = next ? geometry.bounds(*next) : std::nullopt;
    // Passes the remaining cells of the row being left. `from` ends on the last one passed, so
    // that a search for a gap starts beyond the whole row and not in the middle of it.
    while (box && beside(own, *box)) {
        from = *next;
        next = projection.neighbor(*next, down);
        box = next ? geometry.bounds(*next) : std::nullopt;
    }
    // Either the text ends here or the next leaf has no drawn bounds. Both go back as they are,
    // and the caller then works by text order alone.
    if (!box)
        return {from, next};
    // Each further leaf is compared with this first one of the new row, not with the best so far,
    // so the row stays the same while the best changes.
    const Bounds row = *box;
    LeafKey best = *next;
    float best_distance = distance_across(row, goal_x);
    // Stops at a leaf that spans the column, since none can be nearer. With cells at 0 to 40 and
    // 50 to 90 and a column of 60, the first is 20 away and the second 0, so the second is taken.
    // On a tie the one met first stays.
    for (auto other = projection.neighbor(*next, down); other && best_distance > 0;
         other = projection.neighbor(*other, down)) {
        const auto other_box = geometry.bounds(*other);
        if (!other_box || !beside(row, *other_box))
            break;
        if (const float distance = distance_across(*other_box, goal_x); distance < best_distance) {
            best = *other;
            best_distance = distance;
        }
    }
    return {from, best};
}

/// The chunk that holds an offset, capped at the last chunk.
std::size_t holding(const Projection& projection, std::size_t offset) {
    // There must be at least one chunk, or the subtraction wraps round. The callers return early
    // when there are none.
    return std::min(projection.chunk_at(At{offset}), projection.chunks().size() - 1);
}

/// The number of chunks that end at or before `offset`, capped at the last chunk.
std::size_t ending_before(const Projection& projection, std::size_t offset) {
    const auto chunks = projection.chunks();
    // Used as an index, the count names the first chunk that ends after the offset. With chunks
    // ending at 10, 25 and 40, an offset of 25 gives 2, the third chunk.
    const auto count = static_cast<std::size_t>(std::ranges::count_if(
        chunks, [offset](const latex::projection::Chunk& chunk) { return chunk.end().value() <= offset; }));
    return std::min(count, chunks.size() - 1);
}

std::optional<std::size_t> chunk_index(const Projection& projection, LeafKey leaf) {
    return projection.index_of(chunk_of(leaf));
}

bool is_document_end(const Projection& projection, std::size_t chunk) {
    return projection.chunks()[chunk].span.kind == ChunkKind::DocumentEnd;
}

/// Leaves on which the document may end with a plain caret; after any other, the end is a gap place.
bool takes_end_caret(const Leaf& leaf) {
    return leaf.is<leaf_role::Item>() || leaf.is<leaf_role::Paragraph>() || leaf.is<leaf_role::Heading>() ||
           leaf.is<leaf_role::Header>() || leaf.is<leaf_role::Cell>();
}

// The source offset at which a caret moving this way enters the leaf: its start going forward, its
// end going back. Of the offsets that show at that edge the outermost is taken, outside any hidden
// markup there.
std::optional<std::size_t> near_side(const Projection& projection, LeafKey key, bool forward) {
    const Leaf* leaf = leaf_of_key(projection, key);
    if (!leaf)
        return std::nullopt;
    return plain(forward ? projection.to_source(key, Shown{}, true)
                         : projection.to_source(key, shown_length(*leaf), false));
}

// The mirror of `near_side`: the outermost offset at the edge by which a caret moving this way
// leaves the leaf.
std::optional<std::size_t> far_side(const Projection& projection, LeafKey key, bool forward) {
    const Leaf* leaf = leaf_of_key(projection, key);
    if (!leaf)
        return std::nullopt;
    return plain(forward ? projection.to_source(key, shown_length(*leaf), false)
                         : projection.to_source(key, Shown{}, true));
}

}  // namespace

// One step within a leaf's shown text, by grapheme or by word. A word step passes what is not a
// word and then the word: in "foo, bar", forward from 3 goes to 8, and back from 5 goes to 0. At
// the text's edge the offset comes back unchanged, so a caller that loops must check for the edge
// itself.
Shown boundary(std::string_view text, Shown from, bool forward, bool by_word) {
    const std::size_t offset = std::min<std::size_t>(from.value(), text.size());
    if (!by_word) {
        if (forward)
            return Shown{offset >= text.size() ? text.size() : next_grapheme_boundary(text, offset)};
        return Shown{offset == 0 ? 0 : previous_grapheme_boundary(text, offset)};
    }
    std::size_t at = offset;
    if (forward) {
        while (at < text.size() && !is_word(utf8::decode(text, at).value))
            at = utf8::next_boundary(text, at);
        while (at < text.size() && is_word(utf8::decode(text, at).value))
            at = utf8::next_boundary(text, at);
    } else {
        while (at > 0 && !is_word(utf8::decode_before(text, at).value))
            at = utf8::previous_boundary(text, at);
        while (at > 0 && is_word(utf8::decode_before(text, at).value))
            at = utf8::previous_boundary(text, at);
    }
    return Shown{at};
}

// The place between this chunk and the next, so the last chunk has none.
std::optional<std::size_t> gap(const Projection& projection, std::size_t chunk) {
    if (chunk + 1 >= projection.chunks().size())
        return std::nullopt;
    return latex::rules::gap::gap_after(projection, chunk);
}

// Finds the gap place nearest to `leaf` between it and its neighbour in the given direction.
std::optional<std::size_t> gap_beyond(const Projection& projection, LeafKey leaf,
                                      std::optional<LeafKey> neighbour, bool forward) {
    if (projection.chunks().empty())
        return std::nullopt;
    std::optional<std::size_t> far;
    const auto neighbour_chunk = neighbour ? chunk_index(projection, *neighbour) : std::nullopt;
    // With no neighbour, or only the document's end, the search runs to the edge of the text.
    // Going forward the limit is one past the size, because places must lie strictly below it and
    // one at the very end still counts. A neighbour whose chunk is not found gives no answer.
    if (neighbour && neighbour_chunk && !is_document_end(projection, *neighbour_chunk))
        far = near_side(projection, *neighbour, forward);
    else if (neighbour && !neighbour_chunk)
        return std::nullopt;
    else
        far = forward ? projection.size() + 1 : 0;
    const auto near = far_side(projection, leaf, forward);
    if (!far || !near)
        return std::nullopt;
    const std::size_t low = std::min(*far, *near);
    const std::size_t high = std::max(*far, *near);
    const std::size_t first = ending_before(projection, low);
    const std::size_t last = ending_before(projection, high);
    std::optional<std::size_t> found;
    // Both limits are excluded, as they are the leaves' own edges. Between 40 and 60 with places
    // at 45 and 55, a move forward returns 45 at once, while a move back keeps the last one found,
    // 55: each is the one nearest to the leaf being left.
    for (std::size_t chunk = first; chunk <= last; ++chunk) {
        const auto place = gap(projection, chunk);
        if (!place || *place <= low || *place >= high)
            continue;
        if (forward)
            return place;
        found = place;
    }
    return found;
}

std::optional<HitPlace> hit(const Projection& projection, const Geometry& geometry, Point point) {
    if (geometry.empty() || projection.chunks().empty())
        return std::nullopt;
    const auto nearest = geometry.nearest(point);
    if (!nearest)
        return std::nullopt;
    const auto chunk = chunk_index(projection, *nearest);
    if (!chunk)
        return std::nullopt;
    // A point nearest to the document's end means the gap before it, when there is one. Otherwise
    // it is resolved to a caret like any other point.
    if (is_document_end(projection, *chunk)) {
        if (*chunk > 0) {
            if (const auto place = gap(projection, *chunk - 1))
                return GapPlace{*place};
        }
    } else if (const auto bounds = geometry.bounds(*nearest)) {
        // Stays empty while the point is level with the leaf, so that gaps are looked for only
        // from above or below it. The top edge belongs to the leaf and the bottom edge does not.
        std::optional<bool> forward;
        if (point.y >= bounds->bottom())
            forward = true;
        else if (point.y < bounds->top())
            forward = false;
        if (forward) {
            const auto neighbour = projection.neighbor(*nearest, *forward);
            if (const auto place = gap_beyond(projection, *nearest, neighbour, *forward))
                return GapPlace{*place};
        }
    }
    const auto caret = caret_in(projection, geometry, *nearest, point);
    if (!caret)
        return std::nullopt;
    return *caret;
}

// Like `hit`, except that a press on the picture of a display formula or diagram puts the caret
// inside its source.
std::optional<HitPlace> press(const Projection& projection, const Geometry& geometry, Point point) {
    auto place = hit(projection, geometry, point);
    // Each value here is empty when the one before it is. Once `chunk` is set, `nearest` and
    // `leaf` are set too, which is why they are used below without another check.
    const auto* caret = place ? std::get_if<Caret>(&*place) : nullptr;
    const auto nearest = caret ? geometry.nearest(point) : std::nullopt;
    const Leaf* leaf = nearest ? leaf_of_key(projection, *nearest) : nullptr;
    const auto chunk =
        leaf && leaf->is<leaf_role::Picture>() ? chunk_index(projection, *nearest) : std::nullopt;
    if (!chunk)
        return place;
    const auto view = projection.view(*chunk);
    const bool display =
        view && std::ranges::any_of(leaf->segments, [&](const latex::projection::Segment& segment) {
            const auto* atom = segment.atom();
            if (!atom || atom->construct >= view->constructs.size() ||
                !view->constructs[atom->construct].construct)
                return false;
            const auto role = view->constructs[atom->construct].construct->role;
            return role == ConstructRole::DisplayMath || role == ConstructRole::Diagram;
        });
    const auto from = plain(projection.to_source(*nearest, Shown{}, true));
    const auto to = plain(projection.to_source(*nearest, shown_length(*leaf), false));
    if (!display || !from || !to || *to <= *from)
        return place;
    // The first line after the opening one, past its indent; a formula written on one line takes the caret
    // after its opening.
    // The formula's source lies in its leaf's chunk.
    const auto near = projection.excerpt(At{*from}, At{*to}, 0);
    // The excerpt may begin before the formula, so document offsets are taken relative to its
    // base.
    const std::string_view shown = near.text().substr(*from - near.base(), *to - *from);
    std::size_t inside = 0;
    // A source of "\[", a new line and "  x" has its line end at 2, so the caret goes to 3 and
    // then past two spaces to 5. "\[x\]" on one line gives 2, and "\begin{equation}x" gives 16,
    // just after the brace.
    if (const auto line_end = shown.find('\n'); line_end != std::string_view::npos) {
        inside = line_end + 1;
        while (inside < shown.size() && (shown[inside] == ' ' || shown[inside] == '\t'))
            ++inside;
    } else if (shown.starts_with("\\begin{")) {
        inside = shown.find('}') + 1;
    } else {
        inside = 2;
    }
    // Nothing follows the opening, so the place that `hit` found stands.
    if (inside >= shown.size())
        return place;
    return Caret{*from + inside, true};
}

std::optional<Caret> resolve(const Projection& projection, const Geometry& geometry, LeafKey leaf,
                             Point point) {
    return caret_in(projection, geometry, leaf, point);
}

std::optional<std::size_t> chip_key(const Projection& projection, const Geometry& geometry, Point point) {
    const auto nearest = geometry.nearest(point);
    if (!nearest)
        return std::nullopt;
    const auto bounds = geometry.bounds(*nearest);
    // The nearest leaf may lie well away from the point, so a point above or below it is on no
    // chip.
    if (!bounds || point.y < bounds->top() || point.y >= bounds->bottom())
        return std::nullopt;
    const auto found = geometry.caret_at(*nearest, point);
    if (!found)
        return std::nullopt;
    auto [shown, after] = *found;
    // The geometry gives a place between letters, but a chip is hit by the letter under the point.
    // When the point is left of that place, the letter before it is meant: for a chip shown at 4
    // to 5, a place of 5 with the point to its left becomes 4, which is in the chip's range. Left
    // of offset 0 there is none.
    if (prefer_earlier(geometry, *nearest, shown, after, point)) {
        if (shown == Shown{})
            return std::nullopt;
        --shown;
    }
    const auto chunk = chunk_index(projection, *nearest);
    const Leaf* leaf = leaf_of_key(projection, *nearest);
    if (!chunk || !leaf)
        return std::nullopt;
    const auto view = projection.view(*chunk);
    for (const auto& segment : leaf->segments) {
        if (!(segment.shown.start <= shown && shown < segment.shown.end))
            continue;
        const auto* atom = segment.atom();
        if (!atom || atom->construct >= view->constructs.size())
            return std::nullopt;
        const auto& occurrence = view->constructs[atom->construct];
        if (!occurrence.construct || occurrence.construct->role != ConstructRole::Chip || !occurrence.group)
            return std::nullopt;
        // The key is the source offset where the chip's group ends, turned from an offset in the
        // chunk into one in the document.
        return projection.chunks()[*chunk].at(occurrence.group->end).value();
    }
    return std::nullopt;
}

std::optional<Vertical> vertical(const Projection& projection, const Geometry& geometry, std::size_t offset,
                                 bool after, Goal goal, bool down) {
    const auto start = projection.to_leaf(At{offset}, true);
    if (!start)
        return std::nullopt;
    const LeafKey leaf = start->leaf;
    const auto caret_point = geometry.point(leaf, start->offset, after);
    const auto height = geometry.line_height(leaf);
    const auto bounds = geometry.bounds(leaf);
    if (!caret_point || !height || !bounds)
        return std::nullopt;
    // The column goes back with each result, so that a run of moves through short lines returns to
    // the column it began in.
    const float goal_x = goal.keeps_column() ? goal.x : caret_point->x;

    // Aims at the middle of the next or previous line, as the caret's y is the top of its own.
    // With y at 100 and a height of 20, down probes 130 and up probes 90.
    float y = down ? caret_point->y + 1.5f * *height : caret_point->y - 0.5f * *height;
    // First tries the wrapped lines of the same leaf, for as long as the probe stays within its
    // bounds.
    while (bounds->top() <= y && y < bounds->bottom()) {
        const Point probe{goal_x, y};
        if (const auto found = geometry.caret_at(leaf, probe)) {
            const auto [shown, side] = *found;
            const auto target =
                plain(projection.to_source(leaf, shown, prefer_earlier(geometry, leaf, shown, side, probe)));
            if (target && (*target != offset || side != after)) {
                // Maps the target back and requires it to be drawn on a line further in the move's
                // direction. A probe can land on the line the caret is already on, and the caret
                // would then stay put; the loop goes one line further instead.
                const auto back = projection.to_leaf(At{*target}, true);
                const auto drawn = back ? geometry.point(leaf, back->offset, side) : std::nullopt;
                if (back && back->leaf == leaf && drawn && drawn->y != caret_point->y &&
                    (down ? drawn->y > caret_point->y : drawn->y < caret_point->y))
                    return Vertical{{*target, side}, goal_x};
            }
        }
        // Without a height the probe would not move and the loop would not end.
        if (*height <= 0)
            break;
        y += down ? *height : -*height;
    }

    auto [from, neighbour] = across(projection, geometry, leaf, *bounds, goal_x, down);
    // Pictures are passed over, so the move ends at a gap or in the next leaf that is not a
    // picture.
    while (neighbour) {
        const Leaf* next = leaf_of_key(projection, *neighbour);
        if (!next || !next->is<leaf_role::Picture>())
            break;
        neighbour = projection.neighbor(*neighbour, down);
    }
    if (const auto place = gap_beyond(projection, from, neighbour, down))
        return Vertical{{*place, true}, goal_x};
    if (neighbour) {
        // Enters just inside the nearer edge, so that the probe falls on the first line going down
        // and on the last going up. A leaf without bounds is entered at its near side, with no
        // regard to the column.
        if (const auto next_bounds = geometry.bounds(*neighbour)) {
            const float next_y = down ? next_bounds->top() + 1 : next_bounds->bottom() - 1;
            const auto caret = resolve(projection, geometry, *neighbour, {goal_x, next_y});
            if (!caret)
                return std::nullopt;
            return Vertical{*caret, goal_x};
        }
        const auto side = near_side(projection, *neighbour, down);
        if (!side)
            return std::nullopt;
        return Vertical{{*side, true}, goal_x};
    }
    // The last line down or the first line up: the leaf's own edge, staying inside any markup that closes
    // or opens there, as Left and Right do.
    const Leaf* own_leaf = leaf_of_key(projection, leaf);
    if (!own_leaf)
        return std::nullopt;
    const auto own = plain(down ? projection.to_source(leaf, shown_length(*own_leaf), true)
                                : projection.to_source(leaf, Shown{}, false));
    if (!own)
        return std::nullopt;
    return Vertical{{*own, true}, goal_x};
}

std::optional<Caret> line_edge(const Projection& projection, const Geometry& geometry, std::size_t offset,
                               bool after, bool end) {
    const auto start = projection.to_leaf(At{offset}, true);
    if (!start)
        return std::nullopt;
    const auto caret_point = geometry.point(start->leaf, start->offset, after);
    const auto height = geometry.line_height(start->leaf);
    if (!caret_point || !height)
        return std::nullopt;
    // Home and End go by the text's order, as in the source editor, wherever the line's first and last
    // letters stand on screen: at its right edge in right-to-left text, inside it where directions mix.
    const auto ends = geometry.line_ends(start->leaf, {caret_point->x, caret_point->y + 0.5f * *height});
    if (!ends)
        return std::nullopt;
    const auto& found = end ? ends->end : ends->start;
    // At the start the earliest source offset is taken and at the end the latest, so hidden markup
    // at either edge lies within the line.
    const auto target = projection.to_source(start->leaf, found.first, !end);
    if (!target)
        return std::nullopt;
    return Caret{target->value(), found.second};
}

// Gives the end of an item's hidden label when the caret stands exactly where the item's text
// begins. `horizontal` uses it so that a step back goes into the label and not past it.
std::optional<std::size_t> into_hidden_label(const Projection& projection, std::size_t offset) {
    const auto owner = projection.owner(At{offset});
    if (!owner)
        return std::nullopt;
    const auto& chunk = projection.chunks()[owner->chunk];
    const auto view = projection.view(owner->chunk);
    const Leaf* leaf = view->leaf(owner->leaf);
    if (!leaf)
        return std::nullopt;
    const auto* item = std::get_if<leaf_role::Item>(&leaf->role);
    if (!item || item->kind == 2)
        return std::nullopt;
    if (projection.local(owner->chunk, At{offset}) != item->text)
        return std::nullopt;
    // Looks for the hidden segment that closes an item label. Other hidden markup in the leaf is
    // skipped.
    for (const auto& segment : leaf->segments) {
        const auto* hidden = segment.hidden();
        if (!hidden || !hidden->side || hidden->side->role != latex::projection::Role::End ||
            hidden->side->construct >= view->constructs.size())
            continue;
        const auto& occurrence = view->constructs[hidden->side->construct];
        if (!occurrence.construct || occurrence.construct->role != ConstructRole::ItemLabel)
            continue;
        if (!occurrence.group)
            return std::nullopt;
        return chunk.at(occurrence.group->end).value();
    }
    return std::nullopt;
}

std::size_t horizontal(const Projection& projection, std::size_t offset, bool forward, bool by_word) {
    const std::size_t snapped = projection.stop(At{offset}, forward).value();
    if (!forward && snapped == offset) {
        if (const auto label = into_hidden_label(projection, offset))
            return *label;
    }
    // An offset that no leaf owns shows at the stop after it, as a caret kept where an item's text begins
    // above a blank line does: a step back leaves it for the stop before, a step forward goes on from there.
    if (!forward && snapped < offset)
        return snapped;
    const auto position = projection.to_leaf(At{snapped}, forward);
    if (!position)
        return snapped;
    const Leaf* leaf = leaf_of_key(projection, position->leaf);
    if (!leaf)
        return snapped;
    const Shown length = shown_length(*leaf);
    Shown shown = position->offset;
    // One step in the shown text need not move the source offset, or may map to none, so steps go
    // on until the source offset has really moved in the wanted direction. `boundary` advances
    // each time within these limits, so the loop ends.
    while (forward ? shown < length : shown > Shown{}) {
        shown = boundary(leaf->text, shown, forward, by_word);
        const auto mapped = plain(projection.to_source(position->leaf, shown, forward));
        if (mapped && (forward ? *mapped > snapped : *mapped < snapped))
            return *mapped;
    }
    // At the leaf's edge the caret crosses to the neighbour's near side, but only if that lies
    // strictly beyond. Otherwise it stays at the stop it was snapped to.
    if (const auto neighbour = projection.neighbor(position->leaf, forward)) {
        const auto side = near_side(projection, *neighbour, forward);
        if (side && (forward ? *side > snapped : *side < snapped))
            return *side;
    }
    return snapped;
}

std::size_t document_edge(const Projection& projection, bool forward) {
    const auto chunks = projection.chunks();
    if (!forward)
        return projection.stop(projection.body_start(), true).value();
    // The document's end chunk is left out by stepping to the offset before it: a chunk that
    // starts at 120 gives 119. One that starts at 0 gives 0, as the subtraction would wrap.
    std::size_t end = projection.size();
    if (!chunks.empty() && chunks.back().span.kind == ChunkKind::DocumentEnd)
        end = chunks.back().start().value() == 0 ? 0 : chunks.back().start().value() - 1;
    const std::size_t stop = projection.stop(At{end}, false).value();
    if (chunks.empty())
        return stop;
    if (const auto owner = projection.owner(At{stop})) {
        const Leaf* leaf = projection.view(owner->chunk)->leaf(owner->leaf);
        if (leaf && takes_end_caret(*leaf))
            return stop;
    }
    // The last leaf takes no plain caret at its end, so the gap after its chunk is used, or the
    // stop itself where there is no such gap.
    return gap(projection, holding(projection, stop)).value_or(stop);
}

std::size_t selection_end(const Projection& projection, std::size_t offset) {
    const auto chunks = projection.chunks();
    if (chunks.empty())
        return offset;
    const std::size_t chunk = holding(projection, offset);
    // A selection that reaches exactly to the start of the document's end is drawn back to the end
    // of the line before it. Any other offset is returned unchanged.
    if (chunks[chunk].span.kind == ChunkKind::DocumentEnd && chunks[chunk].start().value() == offset) {
        if (offset == 0)
            return 0;
        // The line before the document's end is the last of the chunk before it.
        const auto near = projection.excerpt(At{offset - 1}, At{offset - 1}, 0);
        return near.base() + latex::editing::line_end(near.text(), offset - 1 - near.base());
    }
    return offset;
}

// The source range of the word that touches the offset on either side. In "foo, bar", offset 3
// still takes "foo".
std::pair<std::size_t, std::size_t> word_at(const Projection& projection, std::size_t offset) {
    const auto position = projection.to_leaf(At{offset}, true);
    if (!position)
        return {offset, offset};
    const Leaf* leaf = leaf_of_key(projection, position->leaf);
    if (!leaf)
        return {offset, offset};
    const std::string_view text = leaf->text;
    const std::size_t at = std::min<std::size_t>(position->offset.value(), text.size());
    std::size_t start = at;
    while (start > 0 && is_word(utf8::decode_before(text, start).value))
        start = utf8::previous_boundary(text, start);
    std::size_t end = at;
    while (end < text.size() && is_word(utf8::decode(text, end).value))
        end = utf8::next_boundary(text, end);
    // With no word on either side, one grapheme after the offset is taken. At the end of the text
    // the range stays empty.
    if (end == at && start == at && at < text.size())
        end = next_grapheme_boundary(text, at);
    // Takes the innermost offsets, the reverse of `near_side` and `far_side`, so that markup
    // hidden around the word stays outside the range: for a word in "\textbf{bold}", only "bold"
    // is covered.
    const auto from = projection.to_source(position->leaf, Shown{start}, false);
    const auto to = projection.to_source(position->leaf, Shown{end}, true);
    if (!from || !to || *to < *from)
        return {offset, offset};
    return {from->value(), to->value()};
}

}  // namespace quorbin::application::visual::motion
