/*
 * Keeps what a scrollbar must remember between frames: hover, drag, last activity and fade.
 * begin_frame decides visibility from these and starts the fade, and listen registers the handlers
 * that change them for the bars just laid out. Handlers set the scroll offset at once and then ask
 * for a redraw, which brings the next begin_frame. Both bars share one hovered and one dragged
 * axis, so each handler first checks whether the event concerns its own bar.
 */
#include "tamsi/base/scroll/scrollbar_state.h"

#include "platform/window/app.h"
#include "tamsi/base/theme.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base {
namespace {

using enum ScrollbarVisibility;

constexpr int drag_frames_per_second = 120;
constexpr Duration drag_interval = Duration(std::chrono::seconds(1)) / drag_frames_per_second;

Duration unless_motion_is_reduced(Duration duration) {
    return app().reduce_motion() ? Duration::zero() : duration;
}

/// Scrolls so that the thumb begins at `position`, and returns whether the content moved.
bool move_thumb(const BarTarget& bar, const ThumbGeometry& geometry, float position) {
    // Written as a negation so that a travel that is not a number is turned away too.
    if (!(geometry.travel > 0))
        return false;
    Point offset = bar.handle->offset();
    const float wanted = geometry.drag_offset(position);
    if (std::exchange(offset[bar.axis], wanted) == wanted)
        return false;
    bar.handle->set_offset(offset);
    return true;
}

template <typename Event, typename F>
void listen_in(DispatchPhase wanted, Context& context, F listener) {
    context.on_mouse_event<Event>([=](const Event& event, DispatchPhase phase, Context& context) {
        if (phase == wanted)
            listener(event, context);
    });
}

}  // namespace

// Gives the source the end_drag that belongs to its start_drag if the state goes away in mid-drag.
ScrollbarState::~ScrollbarState() {
    if (dragged_)
        end_drag();
}

void ScrollbarState::begin_frame(Point offset, ScrollbarVisibility mode, Context& context) {
    const Theme& theme = Theme::global();
    redraw_ = context.redraw_token();
    mode_ = mode;
    // Must come before should_show, so that content scrolled since the last frame counts as
    // activity and brings up the bars now.
    note_offset(offset);

    const Instant time = now();
    visible_ = should_show(time);
    const Duration duration = visible_ ? theme.scrollbar_fade_in : theme.scrollbar_fade_out;
    const bool revealed_by_thumb = hovered_thumb_ && mode == RevealOnHover;
    fade_.head_for(
        {.visible = visible_,
         .slides_in = revealed_by_thumb ? theme.scrollbar_hover_slide_in : theme.scrollbar_slide_in,
         .duration = mode == AlwaysShown ? Duration::zero() : unless_motion_is_reduced(duration)},
        time);
    fade_now_ = fade_.sample(time);
    schedule_hiding(time);
}

const VisibilityAnimation::Sample& ScrollbarState::follow_fade() {
    fade_now_ = fade_.sample(now());
    return fade_now_;
}

bool ScrollbarState::should_show(Instant time) const {
    if (mode_ == AlwaysShown || dragged_)
        return true;
    // Outside RevealOnHover, a hover only keeps bars that can still be seen; it does not bring
    // back hidden ones.
    if (is_hovered() && (mode_ == RevealOnHover || fade_.sample(time).opacity > 0))
        return true;
    return last_activity_ && time - *last_activity_ < Theme::global().scrollbar_hide_delay;
}

// A timer that later activity has made too early is left to run: the frame it causes sets the next.
void ScrollbarState::schedule_hiding(Instant time) {
    // Past these tests, the bars can be visible only through recent activity, so last_activity_ is
    // set when it is read below.
    if (mode_ == AlwaysShown || !visible_ || dragged_ || is_hovered() || time < hide_timer_due_)
        return;
    // With a delay of 1000 ms and activity at 0 and 600, the timer runs at 1000, finds the bars
    // still due to show, and the next is set for 1600.
    hide_timer_due_ = *last_activity_ + Theme::global().scrollbar_hide_delay;
    hide_timer_ = after(hide_timer_due_ - time, [this] { redraw_.notify(); });
}

bool ScrollbarState::note_offset(Point offset) {
    if (std::exchange(last_offset_, offset) == offset)
        return false;
    last_activity_ = now();
    return true;
}

BarState ScrollbarState::state_of(Axis axis) const {
    if (dragged_ == axis)
        return BarState::Dragged;
    if (hovered_thumb_ == axis)
        return BarState::ThumbHovered;
    return hovered_bar_ == axis ? BarState::Hovered : BarState::Normal;
}

float ScrollbarState::thumb_width(Axis axis, float target, Context& context) {
    WidthTween& tween = widths_[std::to_underlying(axis)];
    const Instant time = now();
    const float width =
        tween.follow(target, unless_motion_is_reduced(Theme::global().scrollbar_thumb_resize), time);
    // The width is part of the layout, so unlike the fade it needs whole frames.
    if (tween.is_running(time))
        context.request_animation_frame();
    return width;
}

// An axis without a bar gets no listeners, so no release or exit could end its hover or drag
// later.
void ScrollbarState::forget(Axis axis) {
    if (hovered_bar_ == axis)
        hovered_bar_ = hovered_thumb_ = std::nullopt;
    if (dragged_ == axis)
        end_drag();
}

void ScrollbarState::listen(const BarTarget& bar, Bounds area, Context& context) {
    using enum DispatchPhase;
    // Each listener holds its own copy of the target, and so tests events against the bar as it
    // was laid out for this frame.
    const auto route =
        [&]<typename Event>(DispatchPhase phase,
                            void (ScrollbarState::*handle)(const BarTarget&, const Event&, Context&)) {
            listen_in<Event>(phase, context, [=, this](const Event& event, Context& context) {
                (this->*handle)(bar, event, context);
            });
        };
    route(Bubble, &ScrollbarState::mouse_down);
    route(Bubble, &ScrollbarState::mouse_move);
    route(Bubble, &ScrollbarState::touch_drag);
    // In the capture phase, so that no listener can leave the thumb held by stopping the release.
    route(Capture, &ScrollbarState::mouse_up);

    listen_in<MouseExitEvent>(Bubble, context, [this, bar](const MouseExitEvent& event, Context& context) {
        if (track_hover(bar, event.position, context))
            redraw_.notify();
    });
    listen_in<ScrollWheelEvent>(Bubble, context,
                                [this, area, handle = bar.handle](const ScrollWheelEvent& event, Context&) {
                                    // The wheel does not scroll anything here. It counts as
                                    // activity only if the offset differs from the last one noted.
                                    if (area.contains(event.position) && note_offset(handle->offset()))
                                        redraw_.notify();
                                });
}

void ScrollbarState::mouse_down(const BarTarget& bar, const MouseDownEvent& event, Context& context) {
    if (event.button != MouseButton::Left || !is_shown() || !bar.hitbox.is_hovered(context))
        return;
    context.stop_propagation();
    // Beside the thumb, a press centres it on the pointer without starting a drag: at 300, a thumb
    // of 60 goes to 270.
    if (bar.thumb.contains(event.position))
        begin_drag(bar, event.position);
    else
        move_thumb(bar, bar.geometry, event.position[bar.axis] - bar.geometry.length / 2);
    redraw_.notify();
}

void ScrollbarState::mouse_move(const BarTarget& bar, const MouseMoveEvent& event, Context& context) {
    const bool restyled = track_hover(bar, event.position, context);
    if (dragged_ == bar.axis && event.dragging()) {
        context.stop_propagation();
        if (drag_to(bar, event.position) || restyled)
            notify_drag();
    } else if (restyled) {
        redraw_.notify();
    }
}

void ScrollbarState::mouse_up(const BarTarget& bar, const MouseUpEvent& event, Context&) {
    if (event.button != MouseButton::Left || dragged_ != bar.axis)
        return;
    // The release may lie beyond the last move, so its position is applied before the drag ends.
    drag_to(bar, event.position);
    end_drag();
    redraw_.notify();
}

void ScrollbarState::touch_drag(const BarTarget& bar, const TouchDragEvent& event, Context& context) {
    if (event.phase == TouchPhase::Started) {
        if (!is_shown() || context.default_prevented() || !bar.thumb.contains(event.start_position))
            return;
        // Grabs where the touch began, and the code below then moves to where it is now: from 100
        // to 108, the thumb moves by 8 at once.
        begin_drag(bar, event.start_position);
    } else if (dragged_ != bar.axis) {
        return;
    }
    context.prevent_default();
    context.stop_propagation();

    if (event.phase != TouchPhase::Cancelled)
        drag_to(bar, event.position);
    if (event.phase == TouchPhase::Moved)
        return notify_drag();
    if (event.phase != TouchPhase::Started)
        end_drag();
    redraw_.notify();
}

// Both bars see each move. One that is neither under the pointer nor the owner of the hover
// changes nothing, so it cannot clear the other's hover, whichever is asked first.
bool ScrollbarState::track_hover(const BarTarget& bar, Point pointer, const Context& context) {
    const auto before = std::pair(hovered_bar_, hovered_thumb_);
    if (bar.hitbox.is_hovered(context) && (mode_ == RevealOnHover || is_shown())) {
        hovered_bar_ = bar.axis;
        hovered_thumb_ = bar.thumb.contains(pointer) ? hovered_bar_ : std::nullopt;
    } else if (hovered_bar_ == bar.axis) {
        hovered_bar_ = hovered_thumb_ = std::nullopt;
    } else {
        return false;
    }
    // Also set on leaving, so the hide delay counts from when the pointer left.
    last_activity_ = now();
    return before != std::pair(hovered_bar_, hovered_thumb_);
}

void ScrollbarState::begin_drag(const BarTarget& bar, Point pointer) {
    bar.handle->start_drag();
    dragged_ = bar.axis;
    drag_handle_ = bar.handle;
    // Keeps the grabbed spot under the pointer: grabbed at 130 on a thumb from 100, this is 30,
    // and a pointer at 150 puts the thumb at 120.
    grab_ = pointer[bar.axis] - bar.thumb.start(bar.axis);
    last_notify_ = now();
    drag_timer_ = {};
}

bool ScrollbarState::drag_to(const BarTarget& bar, Point pointer) const {
    return move_thumb(bar, bar.drag_geometry, pointer[bar.axis] - grab_);
}

void ScrollbarState::end_drag() {
    if (drag_handle_)
        (*std::exchange(drag_handle_, std::nullopt))->end_drag();
    dragged_.reset();
    last_activity_ = now();
    drag_timer_ = {};
}

void ScrollbarState::notify_drag() {
    const Instant time = now();
    if (time < last_notify_)
        return;
    // Spaces redraws about 8.3 ms apart. If the last was at 0, a move at 2 sets a timer for 8.3,
    // one at 5 returns above since that redraw will show it, and one at 20 redraws at once.
    last_notify_ = std::max(time, last_notify_ + drag_interval);
    if (last_notify_ == time)
        redraw_.notify();
    else
        drag_timer_ = after(last_notify_ - time, [this] { redraw_.notify(); });
}

}  // namespace quorbin::tamsi::base
