#pragma once

#include "platform/window/context.h"
#include "tamsi/base/scroll/scrollbar_handle.h"
#include "tamsi/base/scroll/scrollbar_motion.h"
#include "tamsi/base/scroll/scrollbar_style.h"
#include "tamsi/base/scroll/thumb_geometry.h"

#include <array>

namespace quorbin::tamsi::base {

enum class BarState : std::uint8_t { Normal, Hovered, ThumbHovered, Dragged };

/// One bar of one frame, as the pointer meets it.
struct BarTarget {
    Axis axis;
    AnyScrollHandle handle;
    Hitbox hitbox;
    /// As thick as the track, so that the thumb is easier to hit than it looks.
    Bounds thumb;
    ThumbGeometry geometry;
    /// What `geometry` becomes once the thumb is held.
    ThumbGeometry drag_geometry;
};

/// What a `Scrollbar` keeps from frame to frame, and how the pointer changes it.
class ScrollbarState {
public:
    ScrollbarState() = default;
    /// Not moved: the state that a moved thumb was held in would let go of it as well, through a handle
    /// that the move emptied.
    ScrollbarState(ScrollbarState&&) = delete;
    /// A bar that is no longer drawn lets go of its thumb: no release can reach it.
    ~ScrollbarState();

    /// Decides whether the bars show in the frame that is being drawn. The painting of a fade asks for the
    /// frames that follow.
    void begin_frame(Point offset, ScrollbarVisibility mode, Context& context);
    const VisibilityAnimation::Sample& fade() const { return fade_now_; }
    /// The fade as it stands now, which the bars are painted with.
    const VisibilityAnimation::Sample& follow_fade();
    BarState state_of(Axis axis) const;
    /// The present thickness of a thumb that is to become `target` thick.
    float thumb_width(Axis axis, float target, Context& context);
    /// For an axis without a bar: no listener is left that could end its hover or its drag.
    void forget(Axis axis);

    /// Adds the mouse and touch listeners of `bar`, one of those over `area`.
    void listen(const BarTarget& bar, Bounds area, Context& context);

private:
    bool is_hovered() const { return hovered_bar_.has_value(); }
    bool is_shown() const { return visible_ || fade_now_.opacity > 0; }
    bool should_show(Instant time) const;
    void schedule_hiding(Instant time);
    /// Returns whether the content has moved since the last call.
    bool note_offset(Point offset);

    void mouse_down(const BarTarget& bar, const MouseDownEvent& event, Context& context);
    void mouse_move(const BarTarget& bar, const MouseMoveEvent& event, Context& context);
    void mouse_up(const BarTarget& bar, const MouseUpEvent& event, Context& context);
    void touch_drag(const BarTarget& bar, const TouchDragEvent& event, Context& context);
    /// Returns whether the bar looks different now.
    bool track_hover(const BarTarget& bar, Point pointer, const Context& context);

    void begin_drag(const BarTarget& bar, Point pointer);
    /// Returns whether the content moved.
    bool drag_to(const BarTarget& bar, Point pointer) const;
    void end_drag();
    /// Asks for a frame, but for no more of them than a display can show.
    void notify_drag();

    AnyWeakEntity redraw_;
    ScrollbarVisibility mode_ = ScrollbarVisibility::AutoHide;
    bool visible_ = false;
    VisibilityAnimation fade_;
    VisibilityAnimation::Sample fade_now_;
    std::array<WidthTween, 2> widths_;

    Point last_offset_;
    std::optional<Instant> last_activity_;
    Instant hide_timer_due_;
    Task<> hide_timer_;

    std::optional<Axis> hovered_bar_;
    std::optional<Axis> hovered_thumb_;
    std::optional<Axis> dragged_;
    /// What the thumb that is held scrolls.
    std::optional<AnyScrollHandle> drag_handle_;
    /// How far into the thumb it is held.
    float grab_ = 0;
    /// When the drag last asked for a frame; in the future while `drag_timer_` waits to.
    Instant last_notify_;
    Task<> drag_timer_;
};

}  // namespace quorbin::tamsi::base
