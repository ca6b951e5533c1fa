/*
 * Paints lines of text into a scene in two separate passes: backgrounds, and glyphs with their
 * underlines and strikethroughs. The public paint methods choose a layout and a stretch painter
 * and hand them to `paint_rows`, which runs `RowPainter` only if the scene cannot repeat an
 * earlier painting. `RowPainter` cuts each row within reach of the content mask into stretches of
 * one decoration. Decorations must be ordered by `end`, as they are found by binary search.
 */
#include "platform/text/shaped_line.h"

#include "platform/paint/quick_hash.h"
#include "platform/paint/scene.h"
#include "platform/text/clusters.h"
#include "support/function_ref.h"

#include <algorithm>

namespace quorbin {

namespace {

// Distances from the baseline, in ems.
constexpr float underline_drop = 0.12F;
constexpr float wave_drop = 0.2F;
constexpr float strikethrough_rise = 0.28F;
/// No ink lies further than this from its row, in ems.
constexpr float furthest_overflow = 2;

/// Neighbouring glyphs that have one decoration, placed in the window.
struct Stretch {
    const GlyphLayout& layout;
    std::span<const ShapedGlyph> glyphs;
    const DecorationRun& decoration;
    Point baseline;  ///< Where a glyph with an `x` of 0 stands.
    Bounds box;      ///< As high as the row.
};

using StretchPainter = void (*)(Scene&, const Stretch&);

void paint_stretch_background(Scene& scene, const Stretch& stretch) {
    if (stretch.decoration.background_color)
        scene.paint_quad({stretch.box, *stretch.decoration.background_color});
}

void paint_stretch_text(Scene& scene, const Stretch& stretch) {
    const DecorationRun& decoration = stretch.decoration;
    const float em = stretch.layout.font_size;
    const auto start_at = [&](float drop) { return Point{stretch.box.left(), stretch.baseline.y + drop}; };
    if (const auto& underline = decoration.underline) {
        const Hsla color = underline->color.value_or(decoration.color);
        if (underline->wavy)
            scene.paint_wave(start_at(em * wave_drop), stretch.box.width(), underline->thickness, color);
        else
            scene.paint_quad(
                {{start_at(em * underline_drop), {stretch.box.width(), underline->thickness}}, color});
    }
    // The glyphs come after the underline and before the strikethrough, so that one passes behind
    // the ink and the other across it.
    scene.paint_glyphs(stretch.baseline, stretch.glyphs, em, decoration.color);
    if (const auto& strike = decoration.strikethrough) {
        // Half the thickness centres the stroke on its height: at an em of 20 and a thickness of
        // 2, it reaches from 6.6 to 4.6 above the baseline.
        const Point start = start_at(-em * strikethrough_rise - strike->thickness / 2);
        scene.paint_quad(
            {{start, {stretch.box.width(), strike->thickness}}, strike->color.value_or(decoration.color)});
    }
}

/// Paints rows of one line, one below the other.
struct RowPainter {
    Scene& scene;
    const GlyphLayout& layout;
    std::span<const DecorationRun> decorations;
    StretchPainter paint_stretch;
    Point origin;
    float line_height;
    TextAlign align;
    std::optional<float> align_width;

    void paint(const WrappedLayout& wrapped) const {
        for (std::size_t number = 0; number < wrapped.row_count(); ++number)
            paint(wrapped.row(number), number);
    }

    void paint(const WrappedRow& row, std::size_t number) const {
        const Point corner = origin + Point{align_offset(align, align_width.value_or(0), row.width),
                                            line_height * static_cast<float>(number)};
        const Bounds reach =
            Bounds{corner, {row.width, line_height}}.dilate(layout.font_size * furthest_overflow);
        if (decorations.empty() || !reach.intersects(scene.content_mask()))
            return;
        // Snapped apart from the row's top, the baseline sits equally high in every row.
        const float drop = FontMetrics{layout.ascent, layout.descent}.baseline(line_height);
        // Taking off `start_x` makes up for the `x` values that run on from earlier rows: a row
        // that starts at 300, with its corner at 10, gets a baseline at -290, and its first glyph
        // lands at 10.
        const Point baseline{corner.x - row.start_x, snap_to_device(corner.y, scene.scale_factor()) +
                                                         snap_to_device(drop, scene.scale_factor())};

        for (std::size_t first = row.glyphs.start, end = first; first < row.glyphs.end; first = end) {
            // With runs that end at 4 and 9, a glyph at byte 3 takes the first and one at byte 4
            // the second. The last run is left out of the search, so it takes whatever lies beyond
            // the others, even past its own end.
            const auto decoration =
                std::ranges::upper_bound(decorations.begin(), decorations.end() - 1,
                                         layout.glyphs[first].index, {}, &DecorationRun::end);
            const Range bytes{decoration == decorations.begin() ? 0 : decoration[-1].end, decoration->end};
            // One glyph is taken before any test, so the loop moves on even when its byte lies
            // past the last run.
            do
                ++end;
            while (end < row.glyphs.end && bytes.contains(layout.glyphs[end].index));
            const Bounds box =
                Bounds::from_edges(baseline.x + layout.x_of_glyph(first), corner.y,
                                   baseline.x + layout.x_of_glyph(end), corner.y + line_height);
            paint_stretch(scene, {layout, std::span(layout.glyphs).subspan(first, end - first), *decoration,
                                  baseline, box});
        }
    }
};

/// Paints the rows of `layout`, held by `keep`, unless the frame before painted them alike, and then copies
/// what it painted.
void paint_rows(const RowPainter& painter, const std::shared_ptr<const void>& keep,
                FunctionRef<void(const RowPainter&)> paint) {
    if (painter.decorations.empty())
        return;
    QuickHasher key;
    // Whatever alters the painting has to enter the key, or a changed line would keep its old
    // look. The layout counts by address alone, and the painter function tells the text pass from
    // the background pass. `has_value` keeps a missing width apart from a width of 0.
    key.add(keep.get(), reinterpret_cast<const void*>(painter.paint_stretch), painter.origin,
            painter.line_height, painter.align, painter.align_width.has_value(),
            painter.align_width.value_or(0));
    const auto add_color = [&](const std::optional<Hsla>& color) {
        key.add(color.has_value());
        if (color)
            key.add(color->h, color->s, color->l, color->a);
    };
    for (const DecorationRun& run : painter.decorations) {
        key.add(run.end);
        add_color(run.color);
        add_color(run.background_color);
        key.add(run.underline.has_value(), run.strikethrough.has_value());
        if (run.underline) {
            key.add(run.underline->thickness, run.underline->wavy);
            add_color(run.underline->color);
        }
        if (run.strikethrough) {
            key.add(run.strikethrough->thickness);
            add_color(run.strikethrough->color);
        }
    }
    Scene& scene = painter.scene;
    if (scene.repeat(key.value()))
        return;
    // Taken before painting, to mark where this line's share of the scene begins. `keep` goes
    // along with the key because the key holds its address, which another layout could take over
    // once this one is freed.
    const std::size_t first = scene.size();
    paint(painter);
    scene.remember(key.value(), first, keep);
}

bool has_background(std::span<const DecorationRun> decorations) {
    return std::ranges::any_of(decorations,
                               [](const DecorationRun& run) { return run.background_color.has_value(); });
}

}  // namespace

std::shared_ptr<const GlyphLayout> ShapedLine::empty_layout() {
    // The object is immutable, so each default `ShapedLine` can share it instead of allocating its
    // own.
    static const auto empty = std::make_shared<const GlyphLayout>();
    return empty;
}

void ShapedLine::paint(Scene& scene, Point origin, float line_height, TextAlign align,
                       std::optional<float> align_width) const {
    paint_rows({scene, *layout, decorations, paint_stretch_text, origin, line_height, align, align_width},
               layout, [&](const RowPainter& painter) { painter.paint(whole_row(*layout), 0); });
}

void ShapedLine::paint_background(Scene& scene, Point origin, float line_height, TextAlign align,
                                  std::optional<float> align_width) const {
    // Without a background there is nothing to paint, so not even a key is worked out.
    if (has_background(decorations))
        paint_rows(
            {scene, *layout, decorations, paint_stretch_background, origin, line_height, align, align_width},
            layout, [&](const RowPainter& painter) { painter.paint(whole_row(*layout), 0); });
}

void WrappedLine::paint(Scene& scene, Point origin, float line_height, TextAlign align,
                        std::optional<float> align_width) const {
    // The key takes the address of the wrapped layout, not of the unwrapped one, so the same
    // glyphs broken at another width are painted anew.
    paint_rows(
        {scene, *layout->unwrapped, decorations, paint_stretch_text, origin, line_height, align, align_width},
        layout, [&](const RowPainter& painter) { painter.paint(*layout); });
}

void WrappedLine::paint_background(Scene& scene, Point origin, float line_height, TextAlign align,
                                   std::optional<float> align_width) const {
    // Each row's background spans its own glyphs, hanging spaces included, and not the wrap width.
    if (has_background(decorations))
        paint_rows({scene, *layout->unwrapped, decorations, paint_stretch_background, origin, line_height,
                    align, align_width},
                   layout, [&](const RowPainter& painter) { painter.paint(*layout); });
}

}  // namespace quorbin
