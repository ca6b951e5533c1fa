/*
 * Paints a laid-out text and reports to its host what selecting, copying and clicking need.
 * `prepaint` must come first, as it makes the hitbox that the cursor, the links and the click
 * listener use in `paint`. Painting goes from back to front: backgrounds, then the selection, then
 * the glyphs. Ranges are in the text's own bytes, but the selection state counts from elsewhere,
 * so `state_offset` is added when a range is stored and taken off when it is read.
 */
#include "tamsi/base/text/inline/placed_text.h"

#include "platform/paint/scene.h"
#include "platform/text/wrapping.h"
#include "platform/window/context.h"
#include "tamsi/base/text/model/style.h"
#include "tamsi/base/text_boundary.h"

namespace quorbin::tamsi::base::text {

namespace {

/// How far a revealed row may stick out of the mask and still count as visible.
constexpr float reveal_tolerance = 0.5F;

// Can only grow: [0, 5) and then [5, 9) give [0, 9). The state has to be reset before a new
// selection is gathered, or the old one stays part of it.
void widen_selection(InlineState& state, Range range) {
    state.selection = range.hull(state.selection.value_or(range));
}

/// `line` with the bytes of `range` in `color`, as faded as they were.
WrappedLine recolored(const WrappedLine& line, Range range, Hsla color) {
    // Only the layout is taken over; the decorations are built anew below. Each gives just its
    // end, so `start` carries over from one run to the next.
    WrappedLine result{line.layout};
    size_t start = 0;
    for (const DecorationRun& run : line.decorations) {
        // Cuts each run where the range begins and ends. A run of [0, 10) and a range of [3, 6)
        // give parts that end at 3, 6 and 10, of which the middle one takes the color. The run's
        // own end comes last, so none of its bytes are lost.
        for (const size_t cut : {range.start, range.end, run.end}) {
            if (cut <= start || cut > run.end)
                continue;
            DecorationRun& part = result.decorations.emplace_back(run);
            part.end = cut;
            // No part crosses an edge of the range, so its first byte speaks for all of it.
            if (range.contains(start))
                part.color = color.opacity(run.color.a);
            start = cut;
        }
    }
    return result;
}

/// `box` of a fragment's `text`, grown to meet its neighbours: raised and smaller text, and the padding of
/// code, would leave gaps between them.
Bounds as_part_of_band(Bounds box, Bounds text, const PlacedText::FlowPlace& place) {
    // Only a box that reaches an edge of the text is drawn out to the fragment's edge on that
    // side. One that ends amid the letters keeps its side, so a partial selection still stops
    // where it should. The height is always the line's.
    const bool reaches_left = box.left() <= text.left() + fit_tolerance;
    const bool reaches_right = box.right() >= text.right() - fit_tolerance;
    return Bounds::from_edges((reaches_left ? place.fragment : box).left(), place.line.top(),
                              (reaches_right ? place.fragment : box).right(), place.line.bottom());
}

/// Calls `paint(line, start, origin)` for the lines whose ink may reach into `mask`.
void for_each_visible_line(const LaidOutText& text, Bounds mask,
                           FunctionRef<void(const WrappedLine&, size_t, Point)> paint) {
    Point origin = text.bounds.origin;
    size_t start = 0;
    for (const WrappedLine& line : *text.lines) {
        const float height = text.line_height * static_cast<float>(line.row_count());
        // Glyphs may reach beyond their row, so a line counts as visible up to one font size
        // outside the mask.
        const float overhang = line.layout->unwrapped->font_size;
        if (origin.y - overhang < mask.bottom() && origin.y + height + overhang > mask.top())
            paint(line, start, origin);
        // Lines that are not painted move the origin and the start on as well. The 1 is the line
        // feed, which belongs to no line: in "ab\ncd" the second line starts at 3.
        origin.y += height;
        start += line.len() + 1;
    }
}

}  // namespace

// The selection outlives this only in a selectable host that asks to keep it. Otherwise it is
// cleared, so that painting, which just widens it, starts from nothing.
void reset_painted_selection(InlineState& state) {
    const auto host = InlineHost::current();
    if (!host || !host->is_selectable() || !host->painted_selection().keep)
        state.selection.reset();
}

std::optional<Range> PlacedText::selection_for_multi_click(const LaidOutText& layout,
                                                           const MultiClick& click) {
    const Range all{0, layout.text.size()};
    // Goes by the text's center and not by the click, so that every text on the chosen line
    // answers with all of itself, not just the one pressed.
    if (click.unit == MultiClick::Unit::Line)
        return click.line.contains(layout.bounds.center()) ? std::optional(all) : std::nullopt;
    if (!layout.bounds.contains(click.position))
        return std::nullopt;
    const IndexHit hit = layout.index_for_position(click.position);
    // A press inside the bounds but not on a character selects nothing.
    if (!hit.exact)
        return std::nullopt;
    return click.unit == MultiClick::Unit::Word ? word_range_at(layout.text, hit.index) : all;
}

void PlacedText::prepaint(Context& context) {
    if (reveal)
        answer_reveal(context);
    const auto host = InlineHost::current();
    // A text with neither links nor a selectable host has nothing to click, and gets no hitbox.
    if (!links.empty() || (host && host->is_selectable()))
        hitbox_ = context.insert_hitbox(layout.bounds);
    if (!host)
        return;
    host->line_spans.push_back({layout.bounds.top(), layout.bounds.bottom(), layout.line_height});
    if (!links.empty())
        InlineLinks(layout, links, hitbox_).prepaint_tooltip(*host, context);
}

void PlacedText::answer_reveal(Context& context) const {
    // Clamped to the last byte, so that an offset at or past the end still has a character to
    // show. The saturating subtraction keeps an empty text at 0.
    const size_t offset = std::min(reveal->offset, saturating_sub(layout.text.size(), 1));
    const std::vector<Bounds> boxes = layout.range_boxes(Range::sized(offset, 1));
    // Where the byte has no box, its position serves as a box without size, which the next line
    // makes at least 1 wide and one line high.
    Bounds target = boxes.empty() ? Bounds{layout.position_for_index(offset), {}} : boxes.front();
    target.size = target.size.max({1, layout.line_height});
    context.request_autoscroll(target);
    const Bounds mask = context.content_mask().dilate(reveal_tolerance);
    // Only top and bottom are compared, so a row cut off at the side still counts as visible. The
    // scroll was asked for in either case; the report tells whether it was needed.
    reveal->report(target, target.top() >= mask.top() && target.bottom() <= mask.bottom());
}

void PlacedText::paint(Context& context) {
    Scene& scene = context.scene();
    const Bounds mask = context.content_mask();
    for (const auto& [range, color] : backgrounds)
        paint_range(range, color, context);
    for_each_visible_line(layout, mask, [&](const WrappedLine& line, size_t, Point origin) {
        line.paint_background(scene, origin, layout.line_height, layout.align, layout.bounds.width());
    });

    const auto host = InlineHost::current();
    if (host && host->is_selectable()) {
        if (const auto range = selected_range(host->painted_selection()))
            paint_selection(*range, *host, context);
        if (host->shows_text_cursor())
            context.set_cursor_style(CursorStyle::IBeam, hitbox_);
        register_rows(*host, mask);
        listen_for_multi_clicks(host, context);
    }
    // Wider than the condition above: a host that only does hit testing gets the projection too,
    // without selection painting or click listeners.
    if (host && (host->is_selectable() || host->does_hit_testing()))
        register_projection(*host);

    // Settled before any glyph is painted, because a hovered link changes the color of its
    // letters.
    std::optional<Ranged<Hsla>> hovered;
    if (!links.empty()) {
        const InlineLinks placed_links(layout, links, hitbox_);
        hovered = placed_links.paint_hover(host.get(), context);
        placed_links.listen_for_clicks(host, on_link_click, context);
    }

    context.note_text(layout.text, layout.bounds);
    for_each_visible_line(layout, mask, [&](const WrappedLine& line, size_t start, Point origin) {
        const auto paint_glyphs = [&](const WrappedLine& shown) {
            shown.paint(scene, origin, layout.line_height, layout.align, layout.bounds.width());
        };
        // The link's range counts in the whole text, and the line's decorations in the line, so
        // the line's start is taken off.
        if (hovered)
            paint_glyphs(recolored(line, hovered->range - start, hovered->value));
        else
            paint_glyphs(line);
    });
}

// The sources are tried in a fixed order, and the first that applies decides even if it yields
// nothing: all, the kept selection, a multi-click, then the dragged points.
std::optional<Range> PlacedText::selected_range(const PaintedSelection& source) const {
    const Range all{0, layout.text.size()};
    if (source.all)
        return all;
    if (source.keep) {
        // The kept range may cover more than this text. With an offset of 10 and 5 bytes of text,
        // [8, 12) is clamped to [10, 12) and becomes [0, 2) here.
        const Range kept = state->selection.value_or(Range()).clamped_to(all + state_offset);
        return kept.empty() ? std::nullopt : std::optional(kept - state_offset);
    }
    if (source.multi_click)
        return selection_for_multi_click(layout, *source.multi_click);
    return source.points ? project_selection_lines(layout, *source.points, line_bounds()) : std::nullopt;
}

// Rows outside `top` and `bottom` can be left out. Within a flow, the boxes are grown so that
// neighbouring fragments join into one band.
std::vector<Bounds> background_boxes(const LaidOutText& layout, Range range, float top, float bottom,
                                     const std::optional<PlacedText::FlowPlace>& place) {
    std::vector<Bounds> boxes = layout.range_boxes(range, top, bottom);
    if (place) {
        for (Bounds& box : boxes)
            box = as_part_of_band(box, layout.bounds, *place);
    }
    return boxes;
}

void PlacedText::paint_range(Range range, Hsla color, Context& context) const {
    const Bounds mask = context.content_mask();
    for (const Bounds box : background_boxes(layout, range, mask.top(), mask.bottom(), flow))
        context.scene().paint_quad({box, color});
}

void PlacedText::paint_selection(Range range, InlineHost& host, Context& context) const {
    // Painting is also what records the selection in the state.
    widen_selection(*state, range + state_offset);
    paint_range(range, host.style().selection_color, context);
    const CaretPair carets = TextSelectionRun{layout, line_bounds()}.carets_of(range);
    auto& painted = host.painted.carets;
    // The start is kept from the first text painted and the end replaced by each later one, so the
    // pair spans the whole selection as long as texts are painted in reading order.
    painted = CaretPair{painted ? painted->start : carets.start, carets.end};
}

void PlacedText::register_rows(InlineHost& host, Bounds mask) const {
    // A fragment taller than its line adds its own height to it.
    const Bounds reach = layout.bounds.united(line_bounds().value_or(layout.bounds));
    layout.for_each_row(mask.top() - layout.line_height, mask.bottom(), [&](const TextRow& row) {
        Bounds box = row.bounds;
        // A press just past the end of a row is one on the break that follows it.
        if (row.bytes().end < layout.text.size())
            box.size.width += layout.line_height / 2;
        // Small or raised text is given the line's full height, so that a press just above or
        // below it still meets a row.
        if (flow)
            box = Bounds::from_edges(box.left(), reach.top(), box.right(), reach.bottom());
        if (const Bounds visible = box.intersect(mask); !visible.is_empty())
            host.painted.line_boxes.push_back(visible);
    });
    // Added once for each text, even if none of its rows is visible.
    host.painted.runs.push_back({layout, line_bounds()});
}

// The callbacks hold copies of all they use and not `this`, so they can run after this object is
// gone. `reset` has to come before `project`, which only widens what is there.
void PlacedText::register_projection(InlineHost& host) const {
    host.painted.register_copy_projection({
        .reset = [state = state] { state->selection.reset(); },
        .project =
            [state = state, offset = state_offset, text = layout,
             line = line_bounds()](SelectionEnds points) {
                if (const auto range = project_selection_lines(text, points, line))
                    widen_selection(*state, *range + offset);
            },
    });
}

// The listener, too, captures copies. Two clicks take a word; three take the paragraph in a flow,
// or else the whole text.
void PlacedText::listen_for_multi_clicks(std::shared_ptr<InlineHost> host, Context& context) const {
    context.on_mouse_event_over<MouseDownEvent>(
        hitbox_, [host = std::move(host), hitbox = hitbox_, text = layout,
                  flow = flow](const MouseDownEvent& event, DispatchPhase phase, Context& context) {
            if (!is_multi_click(event, phase) || !hitbox.is_hovered(context))
                return;
            // `is_multi_click` lets only two or three clicks through, so what is not double is
            // triple.
            const bool is_double = event.click_count == 2;
            // A double press by touch selects no word here; it only holds back the ordinary text
            // selection.
            if (is_double && GlobalState::is_touch_press())
                return GlobalState::suppress_text_selection();
            if (!is_double && flow)
                return select_paragraph(*host, flow->paragraph);
            const MultiClick click{is_double ? MultiClick::Unit::Word : MultiClick::Unit::Text,
                                   event.position};
            // Where no character was hit, ordinary selection is left to go on.
            if (const auto range = selection_for_multi_click(text, click)) {
                GlobalState::suppress_text_selection();
                const TextSelectionRun run{text, flow ? std::optional(flow->line) : std::nullopt};
                host->set_multi_click_selection(click, slice(text.text, *range), run.carets_of(*range));
            }
        });
}

bool is_multi_click(const MouseDownEvent& event, DispatchPhase phase) {
    return phase == DispatchPhase::Bubble && event.button == MouseButton::Left &&
           (event.click_count == 2 || event.click_count == 3);
}

void select_paragraph(InlineHost& host, const LineBox& paragraph) {
    GlobalState::suppress_text_selection();
    // Passed as a click on a line whose bounds are the paragraph's. `selection_for_multi_click`
    // then takes each text whose center lies within them as a whole, which selects all fragments
    // of the paragraph.
    host.set_multi_click_selection({MultiClick::Unit::Line, paragraph.bounds.center(), paragraph.bounds}, {},
                                   paragraph.carets());
}

}  // namespace quorbin::tamsi::base::text
