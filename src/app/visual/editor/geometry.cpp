#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/motion.h"
#include "app/visual/latency.h"
#include "app/visual/rows/drawn.h"
#include "app/visual/rows/rows.h"
#include "support/utf8.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <cmath>

namespace quorbin::application::visual::editor {

namespace {

constexpr float caret_width = 1.5f;
/// How far inside the view a revealed caret stays from its edges.
constexpr float reveal_margin = 24;
/// Of the viewport's height, one page step.
constexpr float page_share = 0.9f;
constexpr auto blink_half = std::chrono::milliseconds(500);
/// Of the moves towards a switch's place between two typesetting runs, the most.
constexpr std::uint8_t max_switch_moves = 6;

/// Scrolls the table that holds the caret sideways until the caret stands as far inside the table's frame as
/// the rows keep it from their edges, or as the table goes, so that what is typed in a cell out of view is
/// seen. Returns whether the table moved; it is drawn again in the next frame.
bool reveal_in_cell(const LeafGeometry& leaf, Bounds caret) {
    if (!leaf.cell_scroll || !leaf.cell_mask)
        return false;
    const Bounds& shown = *leaf.cell_mask;
    // A frame too narrow for the margins keeps the caret in its middle.
    const float margin = std::clamp((shown.width() - caret.width()) / 2, 0.0f, reveal_margin);
    float by = 0;
    if (caret.left() < shown.left() + margin)
        by = shown.left() + margin - caret.left();
    else if (caret.right() > shown.right() - margin)
        by = shown.right() - margin - caret.right();
    if (by == 0 || !leaf.cell_scroll->handle.scroll_by({by, 0}))
        return false;
    leaf.cell_scroll->redraw.notify();
    return true;
}

/// How far the rows scrolled since a page move was asked for, measured between their top then and now, which
/// were both laid out; the pixel offsets only when one of them has not been measured.
float scrolled_since(const ListState& rows, const PageMove& move) {
    const ListOffset now = rows.logical_scroll_top();
    const auto then_bounds = rows.bounds_for_item(move.top.item);
    const auto now_bounds = rows.bounds_for_item(now.item);
    if (!then_bounds || !now_bounds)
        return -rows.scroll_px_offset_for_scrollbar().y - move.scroll;
    return now_bounds->top() + now.offset_in_item - then_bounds->top() - move.top.offset_in_item;
}

}  // namespace

std::optional<std::pair<Point, const LeafGeometry*>> VisualEditor::caret_place(std::size_t offset,
                                                                               bool side) const {
    const auto position = projection.to_leaf(At{offset}, true);
    if (!position)
        return std::nullopt;
    const LeafGeometry* leaf = geometry.find(position->leaf);
    if (!leaf)
        return std::nullopt;
    const auto point = geometry.point(position->leaf, position->offset, side);
    if (!point)
        return std::nullopt;
    return std::pair(*point, leaf);
}

std::optional<Bounds> VisualEditor::caret_bounds() const {
    const auto place = caret_place(head(), after);
    if (!place)
        return std::nullopt;
    const auto [point, leaf] = place.value();
    const float height = leaf->caret_height();
    const float top = point.y + (leaf->line_height() - height) / 2;
    return Bounds{{point.x - caret_width / 2, top}, {caret_width, height}};
}

std::optional<Bounds> VisualEditor::shown_caret() const {
    auto caret = caret_bounds();
    const auto place = caret_place(head(), after);
    if (!caret || !place || !place->second->cell_mask)
        return caret;
    // A table wider than its frame scrolls sideways: a caret in the part out of view is not drawn over the
    // frame or the page beside it.
    const Bounds& shown = *place->second->cell_mask;
    if (shown.left() <= caret->left() && caret->right() <= shown.right())
        return caret;
    const float left = std::max(caret->left(), shown.left());
    const float right = std::min(caret->right(), shown.right());
    if (right <= left)
        return std::nullopt;
    return Bounds::from_edges(left, caret->top(), right, caret->bottom());
}

std::optional<std::size_t> VisualEditor::top_source(std::optional<std::size_t> hint) const {
    // Not placed yet: the line is where the rows are going.
    if (switched && !switched->placed)
        return switched->top;
    const auto chunks = projection.chunks();
    if (chunks.empty())
        return std::nullopt;
    const auto holds_top = [&](std::size_t offset) {
        const auto place = caret_place(offset, true);
        return place && place->first.y <= viewport.top() &&
               viewport.top() < place->first.y + place->second->line_height();
    };
    if (hint && *hint <= projection.size() && holds_top(*hint))
        return hint;
    const std::size_t top_row = std::min(rows.logical_scroll_top().item, chunks.size() - 1);
    const std::size_t row_start = chunks[top_row].start().value();
    const auto found = motion::hit(projection, geometry, viewport.origin);
    if (!found)
        return row_start;
    const std::size_t place = std::visit([](const auto& at) { return at.offset; }, *found);
    if (holds_top(place) || projection.chunk_at(At{place}) > top_row)
        return place;
    return row_start;
}

SavedCaret VisualEditor::saved_caret() const {
    const auto& active = source->selections().active();
    return {projection.raw_chunk(), goal, active.anchor(), active.head(), after};
}

std::optional<std::string> VisualEditor::drawn(std::size_t start, std::size_t end,
                                               std::string_view expected) const {
    const auto& text = source->text();
    if (!(start <= end && end <= text.size()))
        return std::nullopt;
    const std::string now_there = text.slice({start, end});
    if (now_there != expected || end > projection.size())
        return std::nullopt;
    // The ends' characters are in the chunks around them.
    const auto near = projection.excerpt(At{start}, At{end});
    if (!utf8::is_boundary(near.text(), start - near.base()) ||
        !utf8::is_boundary(near.text(), end - near.base()))
        return std::nullopt;
    std::string shown = rows::drawn(projection, At{start}, At{end});
    if (shown.empty())
        return std::nullopt;
    return shown;
}

bool VisualEditor::rows_reach_outside(std::optional<Range> decorated) const {
    if (!decorated || visible_rows.empty())
        return false;
    return visible_rows.start < decorated->start || decorated->end < visible_rows.end;
}

bool VisualEditor::carry_out_page_move() {
    const auto move = std::exchange(page_move, std::nullopt);
    if (!move)
        return false;
    const float scrolled = scrolled_since(rows, *move);
    const float y = move->target.y + move->delta - scrolled;
    const bool down = move->delta > 0;
    // The document's edge only when the rows ran out before a whole page: otherwise a target that the
    // scroll did not bring into view is taken at the viewport's edge.
    const bool stopped_short = std::abs(scrolled) + 0.5f < std::abs(move->delta);
    const bool beyond = down ? y > viewport.bottom() : y < viewport.top();
    std::optional<motion::Caret> target;
    if (stopped_short && beyond) {
        target = motion::Caret{motion::document_edge(projection, down), true};
    } else {
        const float inside = std::clamp(y, viewport.top(), std::max(viewport.top(), viewport.bottom() - 1));
        if (const auto found = motion::hit(projection, geometry, {move->target.x, inside})) {
            if (const auto* caret = std::get_if<motion::Caret>(&*found))
                target = *caret;
            else
                target = motion::Caret{std::get<motion::GapPlace>(*found).offset, true};
        }
    }
    if (!target)
        return false;
    go(target->offset, target->after, move->extend, motion::Goal::column(move->target.x));
    if (move->steps != 0) {
        const int sign = move->steps > 0 ? 1 : -1;
        const float delta = page_share * rows.viewport_bounds().height() * static_cast<float>(sign);
        if (const auto caret = caret_bounds()) {
            page_move = PageMove{
                .target = {goal.is_set() ? goal.x : caret->center().x, caret->center().y},
                .delta = delta,
                .scroll = -rows.scroll_px_offset_for_scrollbar().y,
                .top = rows.logical_scroll_top(),
                .steps = move->steps - sign,
                .extend = move->extend,
            };
        }
        rows.scroll_by(delta);
    }
    return true;
}

bool VisualEditor::rows_wait_for_pictures() const {
    const auto chunks = projection.chunks();
    const Range shown = rows.visible_range();
    for (std::size_t index = shown.start; index < std::min(shown.end, chunks.size()); ++index) {
        const rows::Cached* cached = row_cache->find(chunks[index].id);
        if (cached && cached->built && !cached->built->waiting.empty() &&
            !assets->finished_since(cached->runs, cached->built->waiting))
            return true;
    }
    return false;
}

void VisualEditor::remeasure_rows_whose_pictures_came() {
    if (assets->runs == remeasured_runs)
        return;
    remeasured_runs = assets->runs;
    // The rows that the cache keeps around the view, which take in those measured ahead of a scroll.
    const auto chunks = projection.chunks();
    const Range shown = rows.visible_range();
    const std::size_t end = std::min(shown.end + rows::kept_margin, chunks.size());
    for (std::size_t index = shown.start > rows::kept_margin ? shown.start - rows::kept_margin : 0;
         index < end; ++index) {
        const rows::Cached* cached = row_cache->find(chunks[index].id);
        if (cached && cached->built && !cached->built->waiting.empty() &&
            assets->finished_since(cached->runs, cached->built->waiting))
            rows.remeasure_items({index, index + 1});
    }
}

VisualEditor::SwitchStep VisualEditor::keep_switch_place() {
    SwitchPlace& place = *switched;
    const std::uint64_t version = synced ? synced->version : 0;
    const auto chunks = projection.chunks();
    // The user's scroll, key or click lets it go where it comes; an edit or a caret moved from outside, here.
    if (selection() != place.selection || version != place.version || place.top > projection.size() ||
        chunks.empty()) {
        switched.reset();
        return SwitchStep::Settled;
    }
    // Each typesetting run that ends may change the rows' heights: the place is found again after it.
    if (assets->runs != place.runs) {
        place.runs = assets->runs;
        place.moves = 0;
    }
    const auto row_of = [&](std::size_t offset) {
        return std::min(projection.chunk_at(At{offset}), chunks.size() - 1);
    };
    // Where a place stands now: laid out, else at the top of its row when that was measured.
    const auto y_of = [&](std::size_t offset) -> std::optional<float> {
        if (const auto found = caret_place(offset, true))
            return found->first.y;
        if (const auto row = rows.bounds_for_item(row_of(offset)))
            return row->top();
        return std::nullopt;
    };
    std::optional<float> distance;
    if (const auto top = y_of(place.top))
        distance = *top - viewport.top();
    bool caret_unknown = false;
    if (distance && place.caret) {
        std::optional<Bounds> caret = caret_bounds();
        // A caret not laid out lies somewhere in its row, which was measured with those above it: the whole
        // row is brought into view where it fits, so that the caret is in view wherever in it it is.
        if (!caret)
            if (const auto row = rows.bounds_for_item(row_of(head())))
                caret = row->size.height <= viewport.height() - 2 * reveal_margin
                            ? *row
                            : Bounds{row->origin, {caret_width, text_size}};
        // The caret, which was in view in the source editor, stays in view here, at the cost of the line.
        if (caret) {
            if (const float below = caret->bottom() - *distance - (viewport.bottom() - reveal_margin);
                below > 0)
                *distance += below;
            else if (const float above = viewport.top() + reveal_margin - (caret->top() - *distance);
                     above > 0)
                *distance -= above;
        } else {
            // Its row is measured in a later frame, with the rows around the view.
            caret_unknown = true;
        }
    }
    place.placed = true;
    // In a table wider than the editor, the caret's cell is brought into view too.
    if (place.caret) {
        const auto caret = caret_bounds();
        const auto at = caret_place(head(), after);
        if (caret && at && reveal_in_cell(*at->second, *caret))
            return SwitchStep::Again;
    }
    const bool there = distance && std::abs(*distance) < 0.5f;
    if (there && !caret_unknown) {
        if (!rows_wait_for_pictures())
            switched.reset();
        return SwitchStep::Settled;
    }
    // A layout that never settles on the place is left where it is until the next run; a caret never found
    // is brought into view as any moved caret is.
    if (place.moves >= max_switch_moves) {
        if (caret_unknown) {
            switched.reset();
            reveal = reveal_steps;
        }
        return SwitchStep::Settled;
    }
    ++place.moves;
    if (there)
        return SwitchStep::Again;
    const ListOffset before = rows.logical_scroll_top();
    if (distance)
        rows.scroll_by(*distance);
    else
        // Neither the line nor its row was measured: the row first, then the line once it is laid out.
        rows.scroll_to({row_of(place.top), 0});
    // Near the document's end the rows may go no further.
    return rows.logical_scroll_top() != before ? SwitchStep::Moved : SwitchStep::Settled;
}

void VisualEditor::place_after_switch(std::size_t top, bool caret_shown) {
    reveal = 0;
    caret_anchor.reset();
    // The row first, which the first layout then builds; the line inside it once it is laid out. A caret in
    // view is placed in the same frame, so the rows down to its own are measured in it too, where a list
    // that jumps measures only what it shows.
    if (const auto chunks = projection.chunks(); !chunks.empty()) {
        const std::size_t row = std::min(projection.chunk_at(At{top}), chunks.size() - 1);
        rows.scroll_to({row, 0});
        if (caret_shown) {
            const std::size_t caret_row = std::min(projection.chunk_at(At{head()}), chunks.size() - 1);
            rows.measure_at_next_layout({std::min(row, caret_row), std::max(row, caret_row) + 1});
        }
    }
    switched = SwitchPlace{.top = top,
                           .caret = caret_shown,
                           .selection = selection(),
                           .version = synced ? synced->version : 0,
                           .runs = assets->runs};
    notify();
}

bool VisualEditor::bring_caret_into_view() {
    if (reveal == 0 || drag)
        return false;
    if (const auto caret = caret_bounds()) {
        const auto place = caret_place(head(), after);
        const bool sideways = place && reveal_in_cell(*place->second, *caret);
        float by = 0;
        if (reveal_near_top) {
            if (const float off = caret->top() - viewport.top() - reveal_margin; std::abs(off) >= 0.5f)
                by = off;
        } else if (caret->top() < viewport.top() + reveal_margin) {
            by = caret->top() - viewport.top() - reveal_margin;
        } else if (caret->bottom() > viewport.bottom() - reveal_margin) {
            by = caret->bottom() - viewport.bottom() + reveal_margin;
        }
        // Rows at the document's top or end go no further: a caret on its first or last line may stay
        // nearer the edge than the margin, and every frame asked for would find it there again.
        const float position = -rows.scroll_px_offset_for_scrollbar().y;
        if (by == 0 || (by < 0 ? position <= 0 : position >= rows.max_offset_for_scrollbar().height)) {
            reveal = 0;
            reveal_near_top = false;
            return sideways;
        }
        rows.scroll_by(by);
    } else {
        const auto chunks = projection.chunks();
        if (!chunks.empty()) {
            const std::size_t row = std::min(projection.chunk_at(At{head()}), chunks.size() - 1);
            rows.scroll_to({row, 0});
        }
    }
    --reveal;
    return true;
}

bool VisualEditor::keep_caret_in_place() {
    const auto anchor = std::exchange(caret_anchor, std::nullopt);
    const auto chunks = projection.chunks();
    if (reveal != 0 || drag || page_move || switched || auto_scroll.is_active() || chunks.empty())
        return false;
    const std::size_t row = std::min(projection.chunk_at(At{head()}), chunks.size() - 1);
    const auto row_bounds = rows.bounds_for_item(row);
    const bool held = anchor && anchor->selection == selection() && anchor->head == head() &&
                      anchor->after == after && anchor->row == row &&
                      // A new width lays every row out again, and a top row made shorter than the distance
                      // into it hands the rest to the rows after it: that moves the top, and is no scroll.
                      (rows.stands_at(anchor->top) || anchor->width != viewport.width());
    // A caret pushed out of what was laid out is found by its row, which was measured.
    std::optional<float> y;
    float in_row = 0;
    if (const auto caret = caret_bounds()) {
        y = caret->top() - viewport.top();
        if (row_bounds)
            in_row = caret->top() - row_bounds->top();
    } else if (held && row_bounds) {
        // The distance into the row was measured at the row's old width: a row made shorter since, by a
        // wider window, may no longer reach it, and the caret's place under it would lie among the rows
        // after it, where the caret is never laid out to be found. Its row is brought into view at least,
        // and the caret's own place taken in the next layout.
        in_row = std::min(anchor->in_row, std::max(0.0F, row_bounds->size.height - 1));
        y = row_bounds->top() + in_row - viewport.top();
    }
    if (!y)
        return false;
    bool scrolled = false;
    if (held && std::abs(*y - anchor->y) >= 0.5f) {
        // Far down a long document two pixel offsets differ by a multiple of several pixels: the move that
        // the rows made is the one to take off, or the anchor would be a few pixels off and undone at the
        // next frame, and so on at every frame.
        const float moved = rows.scroll_by(*y - anchor->y);
        *y -= moved;
        scrolled = moved != 0;
    }
    const float height = caret_bounds() ? caret_bounds()->size.height : 0;
    if (*y >= 0 && *y + height <= viewport.height())
        caret_anchor = CaretAnchor{selection(), head(), after,  rows.logical_scroll_top(),
                                   *y,          row,    in_row, viewport.width()};
    return scrolled;
}

std::vector<ChunkId> VisualEditor::previews_out_of_view(std::span<const Request> requests) const {
    std::vector<ChunkId> unseen;
    for (const auto& request : requests) {
        if (!request.live || !request.chunk || std::ranges::find(unseen, *request.chunk) != unseen.end())
            continue;
        const ChunkId id = *request.chunk;
        const auto index = projection.index_of(id);
        const auto row = index ? rows.bounds_for_item(*index) : std::nullopt;
        if (!row || !projection.has_view(id)) {
            unseen.push_back(id);
            continue;
        }
        // The preview stands under the display's source, which is the chunk's first block; a chunk shown
        // otherwise asks for no preview any more, and what it asked for goes at once.
        const auto view = projection.view(*index);
        const auto* source = view->blocks.empty()
                                 ? nullptr
                                 : std::get_if<latex::projection::block::Source>(&view->blocks.front().value);
        if (!source)
            continue;
        const auto code = geometry.bounds(latex::projection::leaf_key(id, source->leaf));
        const float top = code ? code->bottom() : row->top();
        if (top >= viewport.bottom() || row->bottom() <= viewport.top())
            unseen.push_back(id);
    }
    return unseen;
}

VisualEditor::Prepainted VisualEditor::finish_prepaint(Frame frame, Bounds bounds,
                                                       std::optional<Range> decorated) {
    geometry = std::move(frame);
    viewport = bounds;
    if (const auto rendered = row_cache->rendered())
        visible_rows = {rendered->first, rendered->second};
    if (!visible_rows.empty())
        row_cache->evict(projection);
    assets.update([&](Assets& pictures) {
        pictures.unseen_previews = previews_out_of_view(pictures.requests);
        pictures.in_view.clear();
        if (!pictures.requests.empty()) {
            const auto chunks = projection.chunks();
            for (std::size_t index = visible_rows.start; index < std::min(visible_rows.end, chunks.size());
                 ++index)
                if (const rows::Cached* cached = row_cache->find(chunks[index].id); cached && cached->built)
                    pictures.in_view.insert(pictures.in_view.end(), cached->built->waiting.begin(),
                                            cached->built->waiting.end());
        }
        pictures.flush();
    });
    bool again = rows_reach_outside(decorated);
    if (carry_out_page_move())
        again = true;
    if (switched) {
        switch (keep_switch_place()) {
        case SwitchStep::Moved: caret_anchor.reset(); return {.again = true, .moved = true};
        case SwitchStep::Again: return {.again = true};
        case SwitchStep::Settled: break;
        }
    }
    if (bring_caret_into_view()) {
        caret_anchor.reset();
        again = true;
    } else if (keep_caret_in_place()) {
        // Laid out again where the caret stays, in this frame: the rows that changed height above it are
        // not shown for a frame where they pushed it, perhaps out of the view.
        return {.again = true, .moved = true};
    }
    return {.again = again};
}

std::optional<VisualEditor::Caret> VisualEditor::caret_step(bool focused_now) {
    if (focused_now && !focused)
        restart_blink();
    focused = focused_now;
    if (const auto key = std::exchange(last_key_at, std::nullopt))
        log_latency("paint", *key);
    if (!focused)
        return std::nullopt;
    return shown_caret().transform([&](Bounds bounds) { return Caret{bounds, blink_epoch}; });
}

std::pair<bool, Instant> VisualEditor::blink_phase(Instant from, Instant at) {
    const auto halves = at < from ? 0 : (at - from) / blink_half;
    return {halves % 2 == 0, from + (halves + 1) * blink_half};
}

}  // namespace quorbin::application::visual::editor
