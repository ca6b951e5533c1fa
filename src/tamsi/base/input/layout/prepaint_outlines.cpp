/*
 * Builds the coloured shapes that lie behind the text: range decorations, search matches,
 * selections, the hovered range and colour swatches. It first works out which bytes are really
 * shaped, so that long documents and folds cost little, and uses them to narrow most of these
 * down. Every shape is appended to one list in the frame, which is painted in order, so the order
 * of the calls decides what covers what.
 */
#include "platform/window/context.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/layout/prepaint_state.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

constexpr float range_fill_opacity = 0.12F;
constexpr float match_saturation = 0.1F;

/// The bytes that can be seen, with their line breaks: none of a fold, and of a very long line only a part.
std::vector<Range> shaped_ranges(const LastLayout& layout) {
    std::vector<Range> ranges;
    for (const VisibleLine& line : layout.lines) {
        const Range rows = line.layout.shaped_rows();
        // Row starts are relative to the line, and the entry at `rows.end` closes the last shaped
        // row. With the line at 100, a first start of 0 and a closing start of 12, the bytes run
        // from 100 to 113, break included.
        Range bytes =
            Range{line.layout.rows[rows.start].start, line.layout.rows[rows.end].start + 1} + line.start;
        // A line of one row may be shaped in part. Its window is relative to the line, so the
        // fallback is first made relative too.
        if (line.layout.row_count() == 1)
            bytes = line.layout.row(0).window().value_or(bytes - line.start) + line.start;
        // Lines that follow each other without a fold grow into one range, so the list is short
        // and each gap in it is something unseen.
        if (!ranges.empty() && ranges.back().touches(bytes))
            ranges.back().end = bytes.end;
        else
            ranges.push_back(bytes);
    }
    return ranges;
}

class OutlineList {
public:
    OutlineList(const InputBaseState& state, std::vector<ColoredOutline>& outlines)
        : state_(state),
          display_(state.display()),
          seen_(shaped_ranges(*display_.last_layout)),
          outlines_(outlines) {}

    // A range for which no outline comes back adds nothing, so callers need not check that it is
    // in view.
    void fill(Range range, Hsla color) {
        if (auto outline = RangeOutline::filled(*display_.last_layout, range, display_.last_bounds->origin))
            outlines_.push_back({std::move(*outline), color});
    }

    void add_range_decorations(Bounds mask, float scale_factor) {
        const Hsla fallback = display_.resolved_editor_style.foreground;
        // Looked up once and walked twice: all fills go in before the first frame, so that no fill
        // covers a frame.
        const auto decorations = display_.decorations.range.intersecting(seen_);
        for (const RangeDecoration& decoration : decorations) {
            if (!decoration.outlined)
                fill(decoration.range, decoration.background.value_or(fallback.opacity(range_fill_opacity)));
        }
        for (const RangeDecoration& decoration : decorations) {
            if (!decoration.outlined)
                continue;
            if (auto frame = RangeOutline::framed(*display_.last_layout, decoration.range,
                                                  display_.last_bounds->origin, mask, scale_factor))
                outlines_.push_back({std::move(*frame), decoration.background.value_or(fallback)});
        }
    }

    void add_search_matches(Hsla color, Hsla current_color) {
        const auto& matches = state_.search.matcher.matches();
        size_t first = 0;
        for (const Range range : seen_) {
            // The index never goes back, so a match across a fold is filled once. With 0 to 10 and
            // 20 to 40 seen, a match from 4 to 30 is taken in the first range, and the maximum
            // keeps the second from taking it again.
            first = std::max(first, matches.first_ending_after(range.start));
            for (auto match = matches.from(first); match != matches.end() && (*match).start < range.end;
                 ++match, ++first)
                fill(*match, color);
        }
        // Filled again over its plain colour, so it has to come after the loop.
        if (const auto current = state_.search.matcher.current_match())
            fill(*current, current_color);
    }

    /// Chips draw their own selection, so it goes around them.
    void add_selections(Hsla color) {
        const auto& boxes = display_.display_map.wrapper().inline_metrics();
        // While text is being composed, the first selection in the list is left out.
        const bool is_composing = state_.marked_range() && !state_.marked_range()->empty();
        for (const CursorSelection& selection :
             std::span(state_.selections().list()).subspan(is_composing ? 1 : 0)) {
            // Cut to what is seen, so selecting a whole document outlines just the part in view.
            // This needs at least one visible line.
            Range rest = selection.range().clamped_to({seen_.front().start, seen_.back().end});
            for (const InlineMetric& box : boxes.overlapping(rest)) {
                // Fills up to the box and goes on behind it: a selection from 0 to 20 with a box
                // from 5 to 8 gives 0 to 5 here and 8 to 20 after the loop. The boxes must come in
                // ascending order.
                if (!box.range.empty())
                    fill({std::exchange(rest.start, box.range.end), box.range.start}, color);
            }
            fill(rest, color);
        }
    }

private:
    const InputBaseState& state_;
    const InputDisplay& display_;
    std::vector<Range> seen_;
    std::vector<ColoredOutline>& outlines_;
};

}  // namespace

void prepaint_outlines(const InputBaseState& state, std::span<const ColorSwatch> swatches,
                       PrepaintState& frame, Context& context) {
    const Hsla selection = state.display().resolved_editor_style.selection;
    // Grey in a window that is not active. The current search match shares this colour with the
    // selections.
    const Hsla selected = context.is_window_active() ? selection : selection.grayscale();
    const Hsla matched{selection.h, match_saturation, selection.l, selection.a};

    // Appends straight to the frame's list, from the lowest shape to the topmost: decorations,
    // matches, selections, the hovered range, and swatches last.
    OutlineList outlines(state, frame.outlines);
    outlines.add_range_decorations(context.content_mask(), context.scale_factor());
    if (state.search.active)
        outlines.add_search_matches(matched, selected);
    if (frame.interaction.has_selection_focus)
        outlines.add_selections(selected);
    if (const EditorExtras* extras = state.kind().extras();
        extras && extras->hover_popover && context.is_window_active())
        outlines.fill(extras->hover_popover->range, matched);
    for (const ColorSwatch& swatch : swatches)
        outlines.fill(swatch.range, swatch.color.opacity(state.disabled() ? 0.5F : 1));
}

}  // namespace quorbin::tamsi::base::input
