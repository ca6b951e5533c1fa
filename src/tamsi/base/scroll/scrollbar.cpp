/*
 * Resolves the look of up to two scrollbars, lays them out over a scroll source and paints them.
 * prepaint settles the area first, because the test for which bars exist and the track lengths
 * depend on it. It then brings the state kept under the element's id up to date and builds one Bar
 * for each axis that overflows. paint turns those into quads that a callback can repaint alone
 * during a fade, and hands each bar's target to the state for pointer input.
 */
#include "tamsi/base/scroll/scrollbar.h"

#include "platform/paint/scene.h"
#include "tamsi/base/scroll/scrollbar_state.h"
#include "tamsi/base/theme.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace quorbin::tamsi::base {
namespace {

constexpr float default_track_width = 16;
constexpr float default_inset = 4;
constexpr float default_min_length = 48;
constexpr float resting_thumb_width = 6;
constexpr float engaged_thumb_width = 8;
constexpr float resting_thumb_alpha = 0.35F;
constexpr float engaged_thumb_alpha = 0.55F;

struct ResolvedThumb {
    Background background;
    float width;
    float inset;
    float radius;
    float min_length;
};

/// Styles in falling order of precedence.
template <typename S>
using Cascade = std::array<const S*, 4>;

// The fallback takes no part in deduction, so T comes from the field alone and a plain 0 or empty
// braces will do.
template <typename S, typename T>
T first_set(const Cascade<S>& styles, std::optional<T> S::* field, std::type_identity_t<T> fallback) {
    for (const S* style : styles) {
        if (const auto& value = style->*field)
            return *value;
    }
    return fallback;
}

// Precedence is settled field by field: a hover style without a background falls back to the bar's
// own normal style, and only then to the theme's hover style.
Cascade<ScrollbarTrackStyle> track_styles(const ScrollbarStyles& own, BarState state) {
    const Theme& theme = Theme::global();
    Cascade<ScrollbarTrackStyle> styles{&own.track_style, &own.track_style, &theme.scrollbar_track,
                                        &theme.scrollbar_track};
    if (state != BarState::Normal) {
        const bool beside_thumb = state == BarState::Hovered;
        styles[0] = beside_thumb ? &own.track_hover_style : &own.track_active_style;
        styles[2] = beside_thumb ? &theme.scrollbar_track_hover : &theme.scrollbar_track_active;
    }
    return styles;
}

ResolvedThumb resolve_thumb(const ScrollbarStyles& own, BarState state) {
    using Thumb = ScrollbarThumbStyle;
    const Theme& theme = Theme::global();
    const bool dragged = state == BarState::Dragged;
    // A pointer on the track beside the thumb leaves the thumb at rest. With nothing set it is 6
    // wide, and 8 when pointed at or dragged.
    const bool engaged = dragged || state == BarState::ThumbHovered;
    Cascade<Thumb> styles{&own.thumb_style, &own.thumb_style, &theme.scrollbar_thumb, &theme.scrollbar_thumb};
    if (engaged) {
        styles[0] = dragged ? &own.thumb_active_style : &own.thumb_hover_style;
        styles[2] = dragged ? &theme.scrollbar_thumb_active : &theme.scrollbar_thumb_hover;
    }
    const Hsla ink =
        theme.tokens.colors.foreground.alpha(engaged ? engaged_thumb_alpha : resting_thumb_alpha);
    // A theme whose radius.md is 0 gets square thumbs, even if the bar's own style sets a radius.
    return {.background = first_set(styles, &Thumb::background, ink),
            .width = first_set(styles, &Thumb::width, engaged ? engaged_thumb_width : resting_thumb_width),
            .inset = first_set(styles, &Thumb::inset, default_inset),
            .radius = theme.tokens.radius.md == 0 ? 0 : first_set(styles, &Thumb::radius, 0),
            .min_length = first_set(styles, &Thumb::min_length, default_min_length)};
}

float track_width(const ScrollbarStyles& own) {
    return own.track_style.width.value_or(Scrollbar::themed_track_width());
}

}  // namespace

struct Scrollbar::Bar {
    BarTarget target;
    Quad track;
    Quad thumb;
};

Scrollbar::Scrollbar(AnyScrollHandle handle, std::source_location where)
    : id_(ElementId::here(where)), handle_(std::move(handle)) {}
// Move and destruction need the complete Bar for the vector, and the header only declares it, so
// both are defaulted here.
Scrollbar::Scrollbar(Scrollbar&&) noexcept = default;
Scrollbar::~Scrollbar() = default;

// Measured with the dragged look, not the resting one. With nothing set, a thumb of 8 and an inset
// of 4 make 12, so the track's 16 decides.
float Scrollbar::full_width(const ScrollbarStyles& styles) {
    const ResolvedThumb thumb = resolve_thumb(styles, BarState::Dragged);
    return std::max(thumb.width + thumb.inset, track_width(styles));
}

float Scrollbar::themed_track_width() {
    return Theme::global().scrollbar_track.width.value_or(default_track_width);
}

LayoutId Scrollbar::request_layout(Context& context) {
    return context.request_layout(Style().absolute().top(0_px).left(0_px).size_full().layout);
}

void Scrollbar::prepaint(Bounds bounds, Context& context) {
    area_ = explicit_bounds_.value_or(use_layout_bounds_ ? bounds : handle_->viewport_bounds());
    state_ = &context.element_state<ScrollbarState>();
    // Comes before begin_frame, which would otherwise keep the bars visible for a hover or drag on
    // an axis that has lost its bar.
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        if (!has_bar(axis))
            state_->forget(axis);
    }
    state_->begin_frame(handle_->offset(), visibility_.value_or(Theme::global().scrollbar_show_mode),
                        context);
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        if (has_bar(axis))
            bars_.push_back(lay_out_bar(axis, context));
    }
}

Size Scrollbar::content_size() const {
    return explicit_content_size_ ? *explicit_content_size_ : handle_->content_size();
}

// Content exactly as large as the viewport gets no bar.
bool Scrollbar::has_bar(Axis axis) const {
    const auto other_only = axis == Axis::Vertical ? ScrollbarAxis::Horizontal : ScrollbarAxis::Vertical;
    return axis_ != other_only && content_size()[axis] > viewport_size()[axis];
}

bool Scrollbar::is_at_start_edge(Axis axis) const {
    using enum ScrollbarCorner;
    return corner_ == TopLeft || corner_ == (axis == Axis::Vertical ? BottomLeft : TopRight);
}

Scrollbar::Bar Scrollbar::lay_out_bar(Axis axis, Context& context) const {
    const bool horizontal = axis == Axis::Horizontal;
    const Axis across = other_axis(axis);
    const Bounds area = horizontal ? horizontal_area_.value_or(area_) : area_;
    const float width = track_width(styles_);

    ThumbGeometry::Track track{area.start(axis), area.size[axis]};
    // The horizontal bar gives up the corner. With a 16 wide vertical bar at the left, a track
    // from 0 of length 800 becomes one from 16 of length 784.
    if (horizontal && has_bar(Axis::Vertical)) {
        track.length -= width;
        track.start += is_at_start_edge(Axis::Vertical) ? width : 0;
    }
    // Taken from viewport and content alike, so the scroll range stays the same: 800 of 1500 with
    // 100 unscrolled becomes 700 of 1400, and both leave 700 to scroll.
    const float unscrolled = area_.size[axis] - area.size[axis];
    const auto geometry_of = [&](const ResolvedThumb& thumb) {
        return ThumbGeometry::of(track, viewport_size()[axis] - unscrolled, content_size()[axis] - unscrolled,
                                 thumb.inset, thumb.min_length);
    };
    /// The whole length of the area, `inset` away from the bar's edge.
    const auto lane = [&](float inset, float thickness) {
        Bounds bounds = area;
        // Thickness grows inward at the far edge. With the area ending at 800 and an inset of 4, a
        // thumb of 6 starts at 790 and one of 8 at 788, both ending at 796.
        bounds.origin[across] =
            is_at_start_edge(axis) ? area.start(across) + inset : area.end(across) - inset - thickness;
        bounds.size[across] = thickness;
        return bounds;
    };

    const BarState state = state_->state_of(axis);
    const ResolvedThumb thumb = resolve_thumb(styles_, state);
    const ThumbGeometry geometry = geometry_of(thumb);
    const auto thumb_bounds = [&](float thickness) {
        Bounds bounds = lane(thumb.inset, thickness);
        bounds.origin[axis] = geometry.position_at(handle_->offset()[axis]);
        bounds.size[axis] = geometry.length;
        return bounds;
    };
    // The thumb area for the pointer is as thick as the track, by default 16 against the 6 painted
    // at rest. The second geometry uses the dragged style, because a drag switches to it and may
    // change the inset and minimum length.
    return {.target = {axis, handle_, context.insert_hitbox(lane(0, width)), thumb_bounds(width), geometry,
                       geometry_of(resolve_thumb(styles_, BarState::Dragged))},
            .track = {lane(0, width),
                      first_set(track_styles(styles_, state), &ScrollbarTrackStyle::background, {})},
            .thumb = {thumb_bounds(state_->thumb_width(axis, thumb.width, context)), thumb.background,
                      Corners::all(thumb.radius)}};
}

void Scrollbar::paint(Bounds, Context& context) {
    context.with_content_mask(area_, [&] {
        // A fade changes nothing but these quads, which its frames repaint alone.
        struct Look {
            Quad track, thumb;
            /// Where the bar slides to as it hides.
            Point away;
        };
        std::vector<Look> looks;
        for (const Bar& bar : bars_) {
            const Axis axis = bar.target.axis;
            Point away;
            // Away from the content. At a reveal of 0.25, a 16 wide bar at the right stands 12 to
            // the right of its place.
            away[other_axis(axis)] = is_at_start_edge(axis) ? -track_width(styles_) : track_width(styles_);
            looks.push_back({bar.track, bar.thumb, away});
        }
        context.paint_in_motion([looks = std::move(looks), state = state_](Context& context) {
            const VisibilityAnimation::Sample& fade = state->follow_fade();
            for (const Look& look : looks) {
                // Each quad is a copy, so every run starts from the resting place. The track goes
                // first so that the thumb lies on top.
                for (Quad quad : {look.track, look.thumb}) {
                    quad.bounds.origin += look.away * (1 - fade.reveal);
                    quad.background = quad.background.opacity(fade.opacity);
                    context.scene().paint_quad(quad);
                }
            }
            return fade.animating;
        });
        for (const Bar& bar : bars_) {
            context.set_cursor_style(CursorStyle::Arrow, bar.target.hitbox);
            state_->listen(bar.target, area_, context);
        }
    });
}

}  // namespace quorbin::tamsi::base
