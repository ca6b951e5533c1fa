/*
 * Turns decorations into coloured marks along a narrow vertical track that stands for the whole
 * content. A byte range is first mapped to display rows, so folding and wrapping are taken into
 * account, and the rows are cached as entries sorted by lane. Each layout call refreshes that
 * cache if its key has changed, then scales rows to the track's height and joins neighbouring
 * marks. A change of the track alone therefore costs no new row lookups.
 */
#include "tamsi/base/input/layout/overview_ruler.h"

#include "tamsi/base/input/display/display_map.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

constexpr float least_mark_height = 6;
constexpr float merge_tolerance = 1;

}  // namespace

// An empty range on a line that shows gives an empty row range, above the line at column 0 and
// below it otherwise. Everything else gives at least one row, even when its lines are folded away.
DecorationRows decoration_rows(const DisplayMap& map, Range range) {
    const Rope& text = map.wrapper().text();
    const TextPoint start = text.offset_to_point(range.start);
    const auto first_rows = map.buffer_line_to_display_row_range(start.row);
    if (first_rows && range.empty())
        return {Range::at(start.column == 0 ? first_rows->start : first_rows->end)};

    const TextPoint end = text.offset_to_point(range.end);
    const size_t last_line = end.row > start.row && end.column == 0 ? end.row - 1 : end.row;
    const auto last_rows = map.buffer_line_to_display_row_range(last_line);
    const size_t first_row = map.buffer_line_to_display_row(start.row);
    const size_t end_row = last_rows ? last_rows->end : map.buffer_line_to_display_row(last_line) + 1;
    return {{first_row, std::max(end_row, first_row + 1)}, !first_rows};
}

void OverviewRulerRows::update(const DecorationCollections<OverviewRulerDecoration>& decorations,
                               const DisplayMap& map) {
    // The marks move with their text, and their rows with the lines before them: only a change of the marks
    // or of the rows that those lines take makes them stand elsewhere.
    const std::array<uint64_t, 6> key{decorations.revision(),     map.layout_generation(),
                                      map.folds().generation(),   map.spacer_revision(),
                                      map.wrapper().line_count(), map.row_count()};
    // The exchange stores the new key even as it compares, so the rebuild below must follow
    // whenever they differ.
    if (std::exchange(key_, key) == key)
        return;
    entries_.clear();
    for (const auto layer : decorations.layers()) {
        for (const OverviewRulerDecoration& decoration : layer)
            entries_.push_back(
                {decoration.lane, decoration.color, decoration_rows(map, decoration.range).rows});
    }
    // Joining compares a mark with the one before it, so lanes must stay together and rows ascend.
    // Being stable, the sort keeps the layer order for equal starts.
    std::ranges::stable_sort(entries_, {},
                             [](const Entry& entry) { return std::pair(entry.lane, entry.rows.start); });
}

std::vector<Quad>
OverviewRulerRows::layout_overview_ruler(const DecorationCollections<OverviewRulerDecoration>& decorations,
                                         const DisplayMap& map, const RulerTrack& track) {
    // Written as a negation so that a height that is not a number is turned away too, before the
    // division below.
    if (!(track.total_height > 0))
        return {};
    update(decorations, map);
    const float height = track.bounds.height();
    // With a line height of 20, a padding of 10, a total of 1000 and a track 200 high, row 5 lies
    // at 110 / 1000 * 200 = 22.
    const auto y_of = [&](size_t row) {
        return float(
            std::clamp((double(row) * track.line_height + track.top_padding) / track.total_height, 0.0, 1.0) *
            height);
    };

    std::vector<Quad> marks;
    std::optional<OverviewRulerLane> last_lane;
    for (const Entry& entry : entries_) {
        const float mark_height = std::max(y_of(entry.rows.end) - y_of(entry.rows.start), least_mark_height);
        // A mark raised to the least height grows both ways: rows from 22 to 26 give a mark 6 high
        // from 21. The clamp below then keeps it on the track.
        const float centered = (y_of(entry.rows.start) + y_of(entry.rows.end) - mark_height) / 2;
        const bool is_full = entry.lane == OverviewRulerLane::Full;
        const float width = track.bounds.width() / (is_full ? 1 : 3);
        const Point corner{is_full ? 0 : width * std::to_underlying(entry.lane),
                           std::clamp(centered, 0.0F, std::max(height - mark_height, 0.0F))};
        const Quad mark{{track.bounds.origin + corner, {width, mark_height}},
                        entry.color.value_or(track.default_color)};

        // The lane is compared first: it differs for the first entry, so back() is not reached
        // while there are no marks.
        const bool continues = std::exchange(last_lane, entry.lane) == entry.lane &&
                               marks.back().background == mark.background &&
                               mark.bounds.top() <= marks.back().bounds.bottom() + merge_tolerance;
        if (continues)
            marks.back().bounds = marks.back().bounds.united(mark.bounds);
        else
            marks.push_back(mark);
    }
    return marks;
}

}  // namespace quorbin::tamsi::base::input
