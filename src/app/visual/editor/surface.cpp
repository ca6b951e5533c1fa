#include "app/visual/editor/surface.h"

#include "app/visual/editor/editor.h"
#include "app/visual/rows/rows.h"
#include "platform/element/autoscroll.h"
#include "platform/paint/scene.h"
#include "platform/paint/vector_path.h"
#include "platform/window/context.h"
#include "support/utf8.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::application::visual::surface {

using editor::VisualEditor;
using latex::projection::LeafKey;
using latex::projection::Shown;
using tamsi::base::text::LeafPiece;

namespace {

constexpr float underline_thickness = 1.5f;
constexpr float wave_step = 2;
constexpr float wave_amplitude = 1.25f;
constexpr float wave_width = 1.2f;

void fill(Context& context, Bounds bounds, Hsla color) {
    context.scene().paint_quad({.bounds = bounds, .background = color});
}

}  // namespace

std::vector<Underline> underlines_of(const motion::Geometry& geometry, LeafKey leaf, std::string_view text,
                                     const tamsi::base::text::ColorRanges& ranges, float line_height,
                                     float caret_height) {
    std::vector<Underline> result;
    const float below = (line_height + caret_height) / 2;
    const auto span = [&](float y, float start, float end, Hsla color) {
        result.push_back({{{start, y + below}, {std::max(end - start, 0.0f), underline_thickness}}, color});
    };
    for (const auto& [range, color] : ranges) {
        if (range.empty() || range.end > text.size() || !utf8::is_boundary(text, range.start) ||
            !utf8::is_boundary(text, range.end))
            continue;
        const auto a = geometry.point(leaf, Shown{range.start}, true);
        const auto b = geometry.point(leaf, Shown{range.end}, false);
        if (!a || !b)
            continue;
        if (a->y == b->y) {
            span(a->y, a->x, b->x, color);
            continue;
        }
        struct Line {
            float y, start, end;
        };
        std::vector<Line> lines;
        for (std::size_t at = range.start; at < range.end; at = utf8::next_boundary(text, at)) {
            const Shown next{utf8::next_boundary(text, at)};
            const auto from = geometry.point(leaf, Shown{at}, true);
            const auto to = geometry.point(leaf, next, false);
            if (!from || !to)
                continue;
            if (!lines.empty() && lines.back().y == from->y)
                lines.back().end = to->x;
            else
                lines.push_back({from->y, from->x, to->x});
        }
        for (const Line& line : lines)
            span(line.y, line.start, line.end, color);
    }
    return result;
}

namespace {

/// From the first offset to the last of the pieces of `leaf` whose line meets the band from `top` to
/// `bottom`, widened by `margin`: all of a leaf laid out whole.
std::optional<Range> offsets_near(const LeafGeometry& leaf, float top, float bottom, float margin) {
    std::optional<Range> near;
    for (const LeafPiece& piece : leaf.pieces) {
        const bool meets = piece.kind == LeafPiece::Kind::Whole ||
                           (piece.line.bottom() >= top - margin && piece.line.top() <= bottom + margin);
        if (meets)
            near = near
                       ? Range{std::min(near->start, piece.range.start), std::max(near->end, piece.range.end)}
                       : piece.range;
    }
    return near;
}

bool meets(Range range, Range near) {
    return range.start <= near.end && range.end >= near.start;
}

}  // namespace

std::vector<Underline> underlines_between(const editor::Frame& geometry, LeafKey leaf, std::string_view text,
                                          const tamsi::base::text::ColorRanges& ranges, float top,
                                          float bottom) {
    const LeafGeometry* laid_out = geometry.find(leaf);
    if (!laid_out)
        return {};
    const float line_height = laid_out->line_height();
    // An underline hangs below the caret's top by less than a line, and a box's caret stands within a line
    // of its bottom: two lines' margin around the band keeps every range that can reach into it.
    const std::optional<Range> near =
        offsets_near(*laid_out, top, bottom, 2 * line_height + underline_thickness);
    if (!near)
        return {};
    tamsi::base::text::ColorRanges placed;
    for (const auto& ranged : ranges) {
        if (meets(ranged.range, *near))
            placed.push_back(ranged);
    }
    auto shapes = underlines_of(geometry, leaf, text, placed, line_height, laid_out->caret_height());
    std::erase_if(shapes, [&](const Underline& underline) {
        return underline.bounds.bottom() < top || underline.bounds.top() > bottom;
    });
    // In a table that scrolls sideways, the part out of view is not underlined beside the table.
    if (const auto& shown = laid_out->cell_mask) {
        for (Underline& underline : shapes) {
            const float left = std::max(underline.bounds.left(), shown->left());
            const float right = std::min(underline.bounds.right(), shown->right());
            underline.bounds = Bounds::from_edges(left, underline.bounds.top(), std::max(left, right),
                                                  underline.bounds.bottom());
        }
        std::erase_if(shapes, [](const Underline& underline) { return underline.bounds.width() <= 0; });
    }
    return shapes;
}

std::vector<Point> wave_points(float start, float end, float y) {
    std::vector<Point> points;
    const float middle = y + 1;
    points.push_back({start, middle});
    bool up = true;
    float x = start;
    while (x + wave_step <= end) {
        x += wave_step;
        points.push_back({x, middle + (up ? -wave_amplitude : wave_amplitude)});
        up = !up;
    }
    if (x < end) {
        // Part of the way towards the next turning point.
        const float fraction = (end - x) / wave_step;
        const float from = points.back().y;
        const float to = middle + (up ? -wave_amplitude : wave_amplitude);
        points.push_back({end, from + (to - from) * fraction});
    }
    return points;
}

Surface::Surface(Entity<VisualEditor> editor, Element child, FocusHandle focus, Decorations decorations)
    : editor_(std::move(editor)),
      child_(std::move(child)),
      focus_(std::move(focus)),
      decorations_(std::move(decorations)) {}

LayoutId Surface::request_layout(Context& context) {
    return child_.request_layout(context);
}

void Surface::prepaint(Bounds bounds, Context& context) {
    const auto backgrounds = std::move(decorations_.backgrounds);
    const tamsi::base::text::LeafColorRanges none;
    bool again = false;
    // Rows scrolled to the line that the source editor had at its top, or to keep the caret where it was on
    // screen, are laid out again there at once: the first frame after a switch shows that line, not the top
    // of its row for one frame and then the line, and rows that change height above the caret do not show
    // it pushed away for a frame. After a switch, the caret's row is laid out only once the rows were moved
    // to show it whole, and the caret inside it is placed by a third run, so that the first frame shows the
    // rows where the next one keeps them.
    const int runs = editor_->switched ? 3 : 2;
    prepaint_again_if(
        context,
        [&] {
            editor_.update([](VisualEditor& editor) {
                editor.visible_rows = {};
                editor.row_cache->begin_pass();
            });
            auto leaves = tamsi::base::text::collect_leaf_geometry(
                backgrounds ? *backgrounds : none, [&] { child_.prepaint(context); }, &context);
            const auto prepainted = editor_.update([&](VisualEditor& editor) {
                return editor.finish_prepaint(editor::Frame(std::move(leaves)), bounds,
                                              decorations_.decorated);
            });
            again = prepainted.again;
            return prepainted.moved;
        },
        runs);
    if (again)
        context.request_animation_frame();
}

std::vector<FoundBox> found_boxes(const editor::Frame& geometry, const LeafColorRanges& found, float top,
                                  float bottom, bool over) {
    std::vector<FoundBox> boxes;
    for (const auto& [key, ranges] : found) {
        const LeafGeometry* laid_out = geometry.find(key);
        if (!laid_out)
            continue;
        // A hit's boxes lie in the lines of its pieces: of a paragraph's thousands of hits, only those on
        // the lines that meet the band can show.
        const std::optional<Range> near = offsets_near(*laid_out, top, bottom, laid_out->line_height());
        if (!near)
            continue;
        for (const auto& [range, color] : ranges) {
            if (!meets(range, *near))
                continue;
            const auto pieces = laid_out->background_boxes(range, top, bottom);
            for (const Bounds box : over ? pieces.over : pieces.behind)
                boxes.push_back({box, color});
        }
    }
    return boxes;
}

void Surface::paint(Bounds bounds, Context& context) {
    const VisualEditor& editor = *editor_;
    // The hits stand where the leaves would have painted them: behind the text, and over chips and pictures.
    const auto paint_found = [&](bool over) {
        if (!decorations_.found)
            return;
        context.with_content_mask(bounds, [&] {
            const Bounds mask = context.content_mask();
            for (const FoundBox& box :
                 found_boxes(editor.geometry, *decorations_.found, mask.top(), mask.bottom(), over))
                fill(context, box.bounds, box.color);
        });
    };
    paint_found(false);
    child_.paint(context);
    paint_found(true);
    const auto& colors = tamsi::theme().colors;
    const Hsla misspelled = colors.danger_background;
    std::vector<Underline> underlines;
    for (const auto& [key, ranges] : decorations_.underlines) {
        const auto* leaf = editor.projection.leaf(key);
        if (!leaf)
            continue;
        auto shapes =
            underlines_between(editor.geometry, key, leaf->text, ranges, bounds.top(), bounds.bottom());
        underlines.insert(underlines.end(), shapes.begin(), shapes.end());
    }

    context.with_content_mask(bounds, [&] {
        for (const Underline& underline : underlines) {
            if (underline.color != misspelled) {
                fill(context, underline.bounds, underline.color);
                continue;
            }
            const auto points =
                wave_points(underline.bounds.left(), underline.bounds.right(), underline.bounds.top());
            PathBuilder path = PathBuilder::stroke(wave_width);
            path.move_to(points.front());
            for (std::size_t index = 1; index < points.size(); ++index)
                path.line_to(points[index]);
            if (auto built = path.build())
                context.scene().paint_path(*built, underline.color);
        }
    });

    const auto table_rules = editor.table_rules();
    if (!table_rules.empty())
        context.with_content_mask(bounds, [&] {
            for (const Bounds& rule : table_rules)
                fill(context, rule, colors.foreground);
        });

    if (focus_.is_focused(context))
        context.handle_input(focus_, editor_, bounds);
    editor_.update([&](VisualEditor& self) { self.track_pointer(context); });

    const bool focused = focus_.is_focused(context) && context.is_window_active();
    const auto caret = editor_.update([&](VisualEditor& self) { return self.caret_step(focused); });
    if (!caret)
        return;
    // Its blinks repaint the caret alone over the frame on screen: the rows are neither laid out nor painted.
    context.with_content_mask(bounds, [&] {
        context.paint_in_time([caret = *caret, color = colors.caret](Context& context) {
            const auto [on, until] = VisualEditor::blink_phase(caret.blinks_from, now());
            if (on)
                fill(context, caret.bounds, color);
            else
                context.scene().hold_place(caret.bounds);
            return std::optional(until);
        });
    });
}

}  // namespace quorbin::application::visual::surface
