/*
 * Draws the frame, shadow and resize zones of a window that decorates itself; under server
 * decorations the children go into a plain box. render sets the client inset and derives the
 * content box from it, and the shadow, border, cursor zones and press handler are all placed by
 * that box. A tiled side loses its border, its round corners and its resizing. The zones only set
 * the cursor, while resize_edge decides what a press does, so both must get the same thickness.
 */
#include "tamsi/component/window/window_border.h"

#include "platform/ui.h"
#include "platform/window/host_window.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

constexpr float active_shadow_opacity = 0.18f;
// 0.7 of the active opacity: 0.18 * 0.7 = 0.126.
constexpr float inactive_shadow_opacity = 0.126f;

/// The sides on which we draw no frame.
Tiling bare_sides(const Context& context) {
    const HostWindow& window = context.host_window();
    // Without client decorations all four sides count as bare, which gives callers square corners
    // and zero borders with no check of their own.
    return window.decorations() == Decorations::Client ? window.tiling() : Tiling{true, true, true, true};
}

Div placed_at(Bounds bounds) {
    return div().absolute().left(bounds.left()).top(bounds.top()).w(bounds.width()).h(bounds.height());
}

/// Where the shadow shows: around `content` and in its rounded corners, but not through it.
std::array<Bounds, 8> shadow_regions(Bounds content, Size window, float radius) {
    // The square lies inside the content: with a radius of 10 and a corner at (12, 12), the top
    // left one covers 12 to 22 both ways.
    auto corner = [&](Anchor anchor) {
        return Bounds::from_anchor(anchor, content.corner(anchor), {radius, radius});
    };
    // The top and bottom strips span the whole window and the side strips just the content's
    // height. Strips that overlapped would paint the translucent shadow twice and show darker
    // patches.
    return {
        Bounds::from_edges(0, 0, window.width, content.top()),
        Bounds::from_edges(0, content.bottom(), window.width, window.height),
        Bounds::from_edges(0, content.top(), content.left(), content.bottom()),
        Bounds::from_edges(content.right(), content.top(), window.width, content.bottom()),
        corner(Anchor::TopLeft),
        corner(Anchor::TopRight),
        corner(Anchor::BottomLeft),
        corner(Anchor::BottomRight),
    };
}

Elements frame_shadow(Bounds content, const Context& context) {
    const float radius = theme().window_radius;
    const Hsla shade =
        colors::black.alpha(context.is_window_active() ? active_shadow_opacity : inactive_shadow_opacity);
    Elements pieces;
    // Each piece is a clipped window onto the same full shadow, so the box is moved back by the
    // region's origin. Content at x = 12 lies at -776 in a region that starts at 788. A zero
    // radius makes the corner regions empty, and they are skipped.
    for (const Bounds region : shadow_regions(content, context.viewport_size(), radius)) {
        if (!region.is_empty())
            pieces.push_back(placed_at(region).overflow_hidden().child(
                placed_at(content - region.origin)
                    .rounded(radius)
                    .shadow({{shade, {0, 2}, 10, -1}, {shade, {0, 1}, 3}})));
    }
    return pieces;
}

/// Boxes that only set the cursor. The corners come last, to lie above the edges.
Elements resize_hit_zones(Bounds content, Tiling tiled, float thickness) {
    using enum CursorStyle;
    // An edge is given as a line between two corners and a corner as a single point; dilating
    // turns both into boxes. With a thickness of 5, the corner (12, 12) becomes 7 to 17 both ways.
    // A corner needs both of its sides untiled.
    const struct {
        bool is_tiled;
        Point from;
        Point to;
        CursorStyle cursor;
    } zones[] = {
        {tiled.top, content.origin, content.top_right(), ResizeUpDown},
        {tiled.bottom, content.bottom_left(), content.bottom_right(), ResizeUpDown},
        {tiled.left, content.origin, content.bottom_left(), ResizeLeftRight},
        {tiled.right, content.top_right(), content.bottom_right(), ResizeLeftRight},
        {tiled.top || tiled.left, content.origin, content.origin, ResizeUpLeftDownRight},
        {tiled.top || tiled.right, content.top_right(), content.top_right(), ResizeUpRightDownLeft},
        {tiled.bottom || tiled.left, content.bottom_left(), content.bottom_left(), ResizeUpRightDownLeft},
        {tiled.bottom || tiled.right, content.bottom_right(), content.bottom_right(), ResizeUpLeftDownRight},
    };
    Elements boxes;
    for (const auto& zone : zones) {
        if (!zone.is_tiled)
            boxes.push_back(
                placed_at(Bounds::from_corners(zone.from, zone.to).dilate(thickness)).cursor(zone.cursor));
    }
    return boxes;
}

}  // namespace

std::optional<ResizeEdge> resize_edge(Point pointer, Bounds content, Tiling tiling, float thickness) {
    // Clamping leaves a point unchanged only within the box. Without this check, a point far to
    // the right but level with the top edge would pass as near the top.
    if (content.dilate(thickness).clamp(pointer) != pointer)
        return std::nullopt;
    auto near = [&](float position, float edge) { return std::abs(position - edge) <= thickness; };
    // A tiled side does not count, so a press at the top left corner with the left side tiled
    // gives Top.
    const bool top = !tiling.top && near(pointer.y, content.top());
    const bool bottom = !tiling.bottom && near(pointer.y, content.bottom());
    const bool left = !tiling.left && near(pointer.x, content.left());
    const bool right = !tiling.right && near(pointer.x, content.right());

    using enum ResizeEdge;
    // In a window so small that opposite edges are both near, top wins over bottom and left over
    // right.
    if (top)
        return left ? TopLeft : right ? TopRight : Top;
    if (bottom)
        return left ? BottomLeft : right ? BottomRight : Bottom;
    if (left || right)
        return left ? Left : Right;
    return std::nullopt;
}

// A corner is round only if both sides that meet there have a frame: with just the left side
// tiled, the two right corners stay round.
Style window_corners(const Context& context) {
    const Tiling bare = bare_sides(context);
    auto radius = [](bool square) { return square ? 0 : theme().window_radius; };
    return Style()
        .rounded_tl(radius(bare.top || bare.left))
        .rounded_tr(radius(bare.top || bare.right))
        .rounded_br(radius(bare.bottom || bare.right))
        .rounded_bl(radius(bare.bottom || bare.left));
}

// One pixel for each framed side and zero for a bare one. The sheet also subtracts these widths,
// so that it stays within the border.
Edges window_border_widths(const Context& context) {
    const Tiling bare = bare_sides(context);
    auto width = [](bool is_bare) { return is_bare ? 0.0f : 1.0f; };
    return {width(bare.top), width(bare.right), width(bare.bottom), width(bare.left)};
}

Element WindowBorder::render(Context& context) {
    Div backdrop = div().id("window-backdrop").size_full();
    const HostWindow& window = context.host_window();
    if (window.decorations() == Decorations::Server)
        return std::move(backdrop).children(take_children());

    // Has to precede the reading of client_insets() below, from which the content box is made.
    context.set_client_inset(shadow_size_);
    const Tiling tiling = window.tiling();
    const Bounds content = Bounds{{}, context.viewport_size()}.inset(context.client_insets());
    const Edges border = window_border_widths(context);
    // One tiled side removes the whole shadow, though the other sides keep their borders.
    if (!tiling.any())
        backdrop.children(frame_shadow(content, context));
    // Added after the shadow, to lie over it. Clipping keeps the children within the rounded
    // corners.
    backdrop.child(placed_at(content)
                       .overflow_hidden()
                       .cursor_default()
                       .refine_style(window_corners(context))
                       .border_t(border.top)
                       .border_r(border.right)
                       .border_b(border.bottom)
                       .border_l(border.left)
                       .border_color(theme().colors.window_border)
                       .children(take_children()));
    if (!window.is_resizable())
        return backdrop;

    // Runs after render has returned, so it holds copies of this frame's content box, tiling and
    // thickness.
    auto resize = [=, thickness = hit_thickness_](const MouseDownEvent& press, Context& context) {
        if (const auto edge = resize_edge(press.position, content, tiling, thickness)) {
            // The press now belongs to the resize, so any text selection or drag is ended before
            // the host window takes over.
            base::TextSelection::end(context);
            context.take_drag();
            context.stop_propagation();
            context.host_window().start_resize(*edge);
        }
    };
    // The zones come after the content so that their cursors win along its edges. The handler sits
    // on the backdrop, which contains them all.
    return std::move(backdrop)
        .children(resize_hit_zones(content, tiling, hit_thickness_))
        .on_mouse_down(MouseButton::Left, resize);
}

}  // namespace quorbin::tamsi
