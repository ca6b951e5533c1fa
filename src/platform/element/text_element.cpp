/*
 * Shapes text to the width layout offers, then paints it and answers which byte lies at which
 * point. One shared `State` carries it all: `request_layout` fills in style and runs, the measure
 * callback shapes the lines, `prepaint` records the bounds, and `paint` draws from both. Copies of
 * `TextLayout` read the same state, so lines are there only after measuring and positions hold
 * only after prepaint. Lookups walk the lines from the top, count one byte for the line feed after
 * each, and allow for the alignment of the row.
 */
#include "platform/element/text_element.h"

#include "platform/element/label_node.h"
#include "platform/layout/layout_style.h"
#include "platform/text/text_system.h"
#include "platform/window/context.h"

namespace quorbin {

struct TextLayout::State {
    /// Shapes the text for `room`, unless the present lines would come out the same.
    void fit(std::optional<float> room) {
        const bool ignores_width =
            style.white_space == WhiteSpace::Nowrap && style.text_overflow == TextOverflow::Clip;
        // The first call shapes without a limit to learn the natural width.
        if (!natural_width) {
            shape(std::nullopt);
            natural_width = size.width;
        }
        // Room for the natural width is the same as no limit. With a natural width of 120, room
        // 200 becomes none and keeps the unwrapped lines, while room 80 shapes again. An absent
        // `room` compares less than a number and stays absent.
        if (ignores_width || room >= natural_width)
            room.reset();
        if (room != limit)
            shape(room);
    }

    void shape(std::optional<float> room) {
        limit = room;
        lines = text_system().shape_text(text, font_size, runs, TextLimits::of(style, room, base));
        size = {};
        for (const WrappedLine& line : lines) {
            const Size line_size = line.size(line_height);
            size = {std::max(size.width, line_size.width), size.height + line_size.height};
        }
    }

    Measurement measure(const MeasureRequest& request) {
        // Text that may be cut with an ellipsis can shrink to nothing, so it reports one line's
        // height without shaping.
        if (request.available.width == AvailableSpace::min_content() &&
            style.text_overflow != TextOverflow::Clip)
            return {0, line_height};
        fit(request.available.width.definite());
        // The baseline is that of the first line, so shaping must give at least one line, even for
        // empty text.
        const GlyphLayout& first = *lines.front().layout->unwrapped;
        return {size, FontMetrics{first.ascent, first.descent}.baseline(line_height)};
    }

    /// How far the alignment moves the row of `line` that lies `y` below the line's top.
    float row_shift(const WrappedLine& line, float y) const {
        // At a line height of 20, `y` 45 gives row 2. In a line of three rows, 70 is held to row 2
        // as well, and a negative `y` to row 0.
        const float row =
            std::clamp(std::floor(y / line_height), 0.0F, static_cast<float>(line.row_count() - 1));
        return align_offset(style.text_align, bounds.width(),
                            line.layout->row(static_cast<std::size_t>(row)).width);
    }

    /// Calls `paint(line, origin)` for the lines that reach into `mask`.
    void each_visible_line(Bounds mask, FunctionRef<void(const WrappedLine&, Point)> paint) const {
        Point origin = bounds.origin;
        for (const WrappedLine& line : lines) {
            const float height = line_height * static_cast<float>(line.row_count());
            // Ink may stand out of a tight line box.
            if (origin.y - font_size < mask.bottom() && origin.y + height + font_size > mask.top())
                paint(line, origin);
            origin.y += height;
        }
    }

    SharedString text;
    TextStyle style;
    std::vector<TextRun> runs;
    bool inherits_runs = true;
    std::optional<bidi::Direction> base;
    float font_size = 0;
    float line_height = 0;

    std::vector<WrappedLine> lines;
    std::optional<float> limit;
    std::optional<float> natural_width;
    Size size;
    Bounds bounds;
};

/// A point as one line sees it.
struct TextLayout::LinePoint {
    // Refers into the shaped lines, so a `LinePoint` must not outlive them.
    const WrappedLayout& line;
    std::size_t start;
    Point position;
};

TextLayout::TextLayout() : state_(std::make_shared<State>()) {}

const SharedString& TextLayout::text() const {
    return state_->text;
}

std::span<const WrappedLine> TextLayout::lines() const {
    return state_->lines;
}

float TextLayout::line_height() const {
    return state_->line_height;
}

TextAlign TextLayout::align() const {
    return state_->style.text_align;
}

Bounds TextLayout::bounds() const {
    return state_->bounds;
}

std::optional<Point> TextLayout::position_for_index(std::size_t index, RowAffinity affinity) const {
    Point origin = bounds().origin;
    for (const WrappedLine& line : lines()) {
        // The middle of the row is passed, since its top edge could round into the row above.
        if (const auto position = line.layout->position_for_index(index, line_height(), affinity))
            return origin + *position + Point{state_->row_shift(line, position->y + line_height() / 2), 0};
        // From here `index` counts from the next line: after a line of 2 bytes and its line feed,
        // 4 becomes 1.
        index = saturating_sub(index, line.len() + 1);
        origin.y += line.size(line_height()).height;
    }
    return std::nullopt;
}

std::optional<TextLayout::LinePoint> TextLayout::locate(Point position) const {
    position -= bounds().origin;
    std::size_t start = 0;
    for (const WrappedLine& line : lines()) {
        const float height = line.size(line_height()).height;
        // A point above the text falls to the first line and one below it to the last, so nothing
        // is returned only when there are no lines.
        if (position.y < height || &line == &lines().back())
            return LinePoint{*line.layout, start, position - Point{state_->row_shift(line, position.y), 0}};
        position.y -= height;
        start += line.len() + 1;
    }
    return std::nullopt;
}

IndexHit TextLayout::index_for_position(Point position) const {
    const auto point = locate(position);
    if (!point)
        return {};
    const IndexHit hit = point->line.index_for_position(point->position, line_height());
    return {std::min(point->start + hit.index, text().size()), hit.exact};
}

std::size_t TextLayout::closest_index_for_position(Point position) const {
    const auto point = locate(position);
    return point ? std::min(point->start +
                                point->line.closest_index_for_position(point->position, line_height()),
                            text().size())
                 : 0;
}

Element::Element(SharedString text) : node_(std::make_unique<StyledText>(std::move(text))) {}

StyledText::StyledText(SharedString text) {
    layout_.state_->text = std::move(text);
}

StyledText&& StyledText::with_highlights(std::vector<Highlight> highlights) && {
    highlights_ = std::move(highlights);
    return std::move(*this);
}

// Given runs stay as they are: highlights are not laid over them, and `paint` does not follow a
// changed colour.
StyledText&& StyledText::with_runs(std::vector<TextRun> runs) && {
    layout_.state_->runs = std::move(runs);
    layout_.state_->inherits_runs = false;
    return std::move(*this);
}

StyledText&& StyledText::with_direction(std::optional<bidi::Direction> direction) && {
    layout_.state_->base = direction;
    return std::move(*this);
}

LayoutId StyledText::request_layout(Context& context) {
    TextLayout::State& state = *layout_.state_;
    state.style = context.text_style();
    state.font_size = state.style.font_size_in_pixels(context.rem_size());
    state.line_height = state.style.line_height_in_pixels(context.rem_size());
    if (state.inherits_runs)
        state.runs = state.style.to_runs(state.text.size(), highlights_);

    static const LayoutStyle plain;
    // The callback shares the state instead of pointing at this element, so it does not depend on
    // where the element lives.
    return context.request_measured_layout(
        plain, [state = layout_.state_](const MeasureRequest& request) { return state->measure(request); });
}

void StyledText::prepaint(Bounds bounds, Context& context) {
    layout_.state_->bounds = bounds;
    add_label_node(layout_.text(), bounds, context);
}

void StyledText::paint(Bounds, Context& context) {
    // Hovering is only known now, and may have changed how the text looks.
    TextLayout::State& state = *layout_.state_;
    const TextStyle& now = context.text_style();
    // Only colour and underline are taken over. The box is already placed, so the text is shaped
    // again at the limit it was measured with.
    if (state.inherits_runs && (now.color != state.style.color || now.underline != state.style.underline)) {
        state.style.color = now.color;
        state.style.underline = now.underline;
        state.runs = state.style.to_runs(state.text.size(), highlights_);
        state.shape(state.limit);
    }
    // All backgrounds come first, so that no line's background covers ink reaching out of its
    // neighbour.
    paint_background(context);
    paint_glyphs(context);
}

void StyledText::paint_background(Context& context) const {
    layout_.state_->each_visible_line(context.content_mask(), [&](const WrappedLine& line, Point origin) {
        line.paint_background(context.scene(), origin, layout_.line_height(), layout_.align(),
                              layout_.bounds().width());
    });
}

void StyledText::paint_glyphs(Context& context) const {
    context.note_text(layout_.text(), layout_.bounds());
    layout_.state_->each_visible_line(context.content_mask(), [&](const WrappedLine& line, Point origin) {
        line.paint(context.scene(), origin, layout_.line_height(), layout_.align(), layout_.bounds().width());
    });
}

}  // namespace quorbin
