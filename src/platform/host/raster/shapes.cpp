/*
 * Draws boxes, waves and vector paths into a canvas, blending them over what is already there. A
 * box with a plain fill and small corners is computed into a small cached patch, which is then
 * stretched for later boxes of the same look; other boxes are computed straight onto the canvas.
 * Computing a box mixes border and fill by how much of a pixel they cover, and fills even runs in
 * one go. Paths are left to Qt, which paints into the canvas's own memory, with gradients along
 * the same line as those of boxes.
 */
#include "platform/host/raster/shapes.h"

#include "platform/paint/quick_hash.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorbin::raster {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr int largest_patch_corner = 48;

/// From a gradient's start to its end. As in CSS, it is just long enough to reach two corners of the box.
Point gradient_line(const Fill& fill, Size box) {
    // Zero degrees points up and angles turn clockwise, as y grows downwards. 90 gives (1, 0), and
    // a box 100 wide then gets a line of 100.
    const Point direction{std::sin(fill.angle * pi / 180), -std::cos(fill.angle * pi / 180)};
    return direction * (std::abs(box.width * direction.x) + std::abs(box.height * direction.y));
}

/// The colours of a fill across one box.
class FillColors {
public:
    FillColors(const Fill& fill, Bounds box) : fill_(fill), center_(box.center()) {
        if (!fill.is_gradient())
            return;
        const Point line = gradient_line(fill, box.size);
        // Dividing by the squared length turns a dot product with an offset into a fraction of the
        // line. For a line of (100, 0), a point 25 right of the centre lies at 0.5 + 0.25 = 0.75.
        step_ = line / (line.x * line.x + line.y * line.y);
    }

    Pixel at(int x, int y) const {
        if (!fill_.is_gradient())
            return fill_.from;
        const Point offset = Point{static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F} - center_;
        const float position = 0.5F + offset.x * step_.x + offset.y * step_.y;
        // The lower limit keeps two equal positions from dividing by zero; the change then becomes
        // a hard edge.
        const float share =
            (position - fill_.from_position) / std::max(fill_.to_position - fill_.from_position, 1e-6F);
        const auto amount = static_cast<unsigned>(std::lround(Hsla::unit(share) * 255));
        return scaled(fill_.from, 255 - amount) + scaled(fill_.to, amount);
    }

private:
    Fill fill_;
    Point center_;
    Point step_;
};

/// How thick a quad's border is on each side.
Edges border_widths(const QuadItem& quad) {
    const Bounds outer = quad.shape.rect.to_bounds();
    const Bounds inner = quad.inside_border.to_bounds();
    return {inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom(),
            inner.left() - outer.left()};
}

// The area within the border. A radius loses the thicker of its two sides: 8 beside borders of 2
// and 3 becomes 5, and 2 beside them becomes a square corner.
RoundedRect inner_shape(const QuadItem& quad) {
    const Edges border = border_widths(quad);
    const Corners& radii = quad.shape.radii;
    const auto shrunk = [](float radius, float side, float end) {
        return std::max(0.0F, radius - std::max(side, end));
    };
    const Corners inner{shrunk(radii.top_left, border.left, border.top),
                        shrunk(radii.top_right, border.right, border.top),
                        shrunk(radii.bottom_right, border.right, border.bottom),
                        shrunk(radii.bottom_left, border.left, border.bottom)};
    return {quad.inside_border, inner.clamped_to(quad.inside_border.to_bounds().size)};
}

// A gap is twice the thickest border and a dash twice the gap: with a border of 1, pixels 0 to 3
// are dash and 4 and 5 are gap. Corner pixels count along x. The minimum of 1 keeps the remainder
// from dividing by zero.
bool is_between_dashes(const QuadItem& quad, int x, int y) {
    const PixelRect rect = quad.shape.rect;
    const bool on_top_or_bottom = y < quad.inside_border.top || y >= quad.inside_border.bottom;
    const int gap = 2 * std::max(1, to_pixel(border_widths(quad).max()));
    return (on_top_or_bottom ? x - rect.left : y - rect.top) % (3 * gap) >= 2 * gap;
}

void compute_quad(const Canvas& canvas, const QuadItem& quad) {
    const PixelRect clip = canvas.clip;
    const FillColors fill(quad.fill, quad.shape.rect.to_bounds());
    const RoundedRect inner = inner_shape(quad);
    const bool is_dashed = quad.border_style == BorderStyle::Dashed;

    const auto paint_pixels = [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            const unsigned inside = coverage(quad.shape, x, y);
            if (inside == 0)
                continue;
            const bool has_border = quad.border_color != 0 && !(is_dashed && is_between_dashes(quad, x, y));
            // What the inner shape does not cover belongs to the border: with 200 inside and 150
            // in the inner shape, the border gets 50. Between dashes the fill takes the whole
            // amount.
            const unsigned in_border = has_border ? inside - std::min(inside, coverage(inner, x, y)) : 0;
            const Pixel background = fill.at(x, y);
            const Pixel color = scaled(background, inside - in_border) +
                                scaled(over(quad.border_color, background), in_border);
            canvas.row(y)[x] = over(color, canvas.row(y)[x]);
        }
    };

    for (int y = clip.top; y < clip.bottom; ++y) {
        const bool is_border_row = y < inner.rect.top || y >= inner.rect.bottom;
        Span even = solid_span(quad.shape, y, clip);
        if (!is_border_row)
            even = solid_span(inner, y, {.left = even.left, .right = even.right});
        // An empty run sends the whole row through paint_pixels, because the colour changes along
        // it.
        if (quad.fill.is_gradient() || (is_border_row && is_dashed))
            even.right = even.left;
        paint_pixels(y, clip.left, even.left);
        canvas.blend_span(y, even.left, even.right,
                          is_border_row ? over(quad.border_color, quad.fill.from) : quad.fill.from);
        paint_pixels(y, even.right, clip.right);
    }
}

QPointF to_qt(Point point) {
    return {point.x, point.y};
}

// Walks both lists in step without checking: Move and Line take one point, Cubic three and Close
// none, so the points must match the verbs.
QPainterPath to_qt(const VectorPath::Outline& outline) {
    QPainterPath path;
    const Point* next = outline.points.data();
    for (const VectorPath::Verb verb : outline.verbs) {
        switch (verb) {
        case VectorPath::Verb::Move: path.moveTo(to_qt(*next++)); break;
        case VectorPath::Verb::Line: path.lineTo(to_qt(*next++)); break;
        case VectorPath::Verb::Cubic:
            path.cubicTo(to_qt(next[0]), to_qt(next[1]), to_qt(next[2]));
            next += 3;
            break;
        case VectorPath::Verb::Close: path.closeSubpath(); break;
        }
    }
    return path;
}

/// The area that a path covers. Strokes become areas too: Qt would draw thin ones by other, coarser rules.
QPainterPath covered_area(const VectorPath::Outline& outline) {
    if (!outline.stroke_width)
        return to_qt(outline);
    QPainterPathStroker stroker;
    stroker.setWidth(*outline.stroke_width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    if (!outline.dashes.empty()) {
        QList<qreal> pattern;
        // Qt measures dashes in stroke widths and wants pairs of dash and gap. A lone 6 at width 2
        // becomes 3, and then 3, 3.
        for (const float length : outline.dashes)
            pattern.append(length / *outline.stroke_width);
        stroker.setDashPattern(pattern.size() % 2 == 0 ? pattern : pattern + pattern);
    }
    return stroker.createStroke(to_qt(outline));
}

QColor to_qt(Pixel pixel) {
    return QColor::fromRgba(qUnpremultiply(pixel));
}

QBrush to_brush(const Fill& fill, Bounds box) {
    if (!fill.is_gradient())
        return to_qt(fill.from);
    const Point half = gradient_line(fill, box.size) / 2;
    QLinearGradient gradient(to_qt(box.center() - half), to_qt(box.center() + half));
    gradient.setColorAt(Hsla::unit(fill.from_position), to_qt(fill.from));
    gradient.setColorAt(Hsla::unit(fill.to_position), to_qt(fill.to));
    return gradient;
}

}  // namespace

void QuadPainter::paint(const Canvas& canvas, const QuadItem& quad) {
    const PixelRect rect = quad.shape.rect;
    const PixelRect inside = quad.inside_border;
    const int corner = to_pixel(std::ceil(std::max(quad.shape.radii.max(), border_widths(quad).max())));
    if (quad.fill.is_gradient() || quad.border_style == BorderStyle::Dashed || corner > largest_patch_corner)
        return compute_quad(canvas, quad);

    // One pixel between the corners is enough to stretch. With corners of 8, a box of 200 by 40
    // uses a patch of 17 by 17, and one of 200 by 10 uses 17 by 10.
    const int width = std::min(rect.width(), 2 * corner + 1);
    const int height = std::min(rect.height(), 2 * corner + 1);
    QuadItem small = quad;
    small.shape.rect = {0, 0, width, height};
    small.inside_border = {inside.left - rect.left, inside.top - rect.top,
                           width - (rect.right - inside.right), height - (rect.bottom - inside.bottom)};
    // Whatever compute_quad reads for such a box has to be in the key, or boxes that look
    // different would share a patch. Gradients and dashes have already been sent elsewhere.
    const std::uint64_t key =
        quick_hash(width, height, small.shape.radii, small.inside_border, quad.fill.from, quad.border_color);
    const SharedImage* patch = patches_.find(key);
    if (!patch) {
        // Zeroed bytes are transparent pixels, so blending onto them leaves just the box.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height) * sizeof(Pixel));
        compute_quad({{bytes.data(), width, height, width * std::ptrdiff_t{sizeof(Pixel)}}, small.shape.rect},
                     small);
        patch = &patches_.insert(key, std::make_shared<Image>(Image::Format::Color, width, height, bytes),
                                 bytes.size() + cache_entry_overhead);
    }
    canvas.draw_stretched(**patch, rect);
}

void paint_wave(const Canvas& canvas, const WaveItem& wave) {
    const float frequency = 2 * pi / wave.wavelength;
    for (int x = canvas.clip.left; x < canvas.clip.right; ++x) {
        // The phase follows the window, not the wave's start, so that neighbouring waves join up.
        const float phase = (static_cast<float>(x) + 0.5F) * frequency;
        const float middle = wave.start.y + wave.amplitude * std::sin(phase);
        // Dividing the vertical distance by this approximates the distance to the curve itself,
        // which keeps the line equally thick on its slopes. A slope of 1 gives about 1.41.
        const float steepness = std::hypot(1.0F, wave.amplitude * frequency * std::cos(phase));
        for (int y = canvas.clip.top; y < canvas.clip.bottom; ++y) {
            const float distance = std::abs(static_cast<float>(y) + 0.5F - middle) / steepness;
            // The edge fades over one pixel: a thickness of 2 is solid up to 0.5 from the middle,
            // half covered at 1 and gone at 1.5.
            const float covered = Hsla::unit(wave.thickness / 2 + 0.5F - distance);
            canvas.blend_span(y, x, x + 1, scaled(wave.color, static_cast<unsigned>(covered * 255)));
        }
    }
}

void paint_path(const Canvas& canvas, const PathItem& item, float scale_factor) {
    const auto& [bits, width, height, bytes_per_row] = canvas.buffer;
    QImage target(bits, width, height, bytes_per_row, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    // Set before scaling, because the clip is in device pixels while the path is in logical ones.
    painter.setClipRect(canvas.clip.left, canvas.clip.top, canvas.clip.width(), canvas.clip.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale_factor, scale_factor);
    painter.fillPath(covered_area(item.path.outline()), to_brush(item.fill, item.path.bounds()));
}

}  // namespace quorbin::raster
