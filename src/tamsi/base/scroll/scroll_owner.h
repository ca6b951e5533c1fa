#pragma once

#include "platform/entity/entity.h"
#include "platform/input/events.h"
#include "platform/input/hitbox.h"
#include "platform/task/clock.h"

#include <memory>

// Settles which of several nested scrollers gets a scroll event. In the capture phase each calls
// `observe_scroll`, and `claim_scroll` if it wants the event, so the innermost that is willing wins, unless
// an outer one holds the wheel. The winner learns it from `take_scroll`. A claim ends with its event.
namespace quorbin::tamsi::base {

/// A `Held` claim, made by the holder of the wheel, gives way only to another such.
enum class ClaimStrength : std::uint8_t { Plain, Held };

struct TakenScroll {
    /// This is the first moving event of a gesture: begin an elastic drag before handling it.
    bool begins_drag = false;
};

/// Every participant calls this first, in each phase in which it listens.
void observe_scroll(const ScrollWheelEvent& event, DispatchPhase phase, const Context& context);
/// Returns whether the claim stands, for now.
bool claim_scroll(const Hitbox& hitbox, ClaimStrength strength, const ScrollWheelEvent& event,
                  const Context& context);
/// Ends the claim if it is that of `hitbox`.
std::optional<TakenScroll> take_scroll(const Hitbox& hitbox, const ScrollWheelEvent& event);
/// Whether another scroller under the pointer has claimed the event. A claim of `hitbox` itself is dropped.
bool claimed_around(const Hitbox& hitbox, const Context& context);
/// `begins_drag` for a scroller that handles `event` without a claim.
bool take_scroll_start(const ScrollWheelEvent& event, const Context& context);

/// The end of a gesture, or a pause in it, that may have happened over something else.
struct GestureBoundary {
    TouchPhase phase;
    Instant time;
};

struct WheelSignal;
class Overscroll;

/// Lets one scroller keep a gesture for a moment after its last event, and hear how that gesture ended. There
/// is at most one holder in the application.
class WheelHold {
public:
    WheelHold();

    /// After handling an event: takes the wheel if `start`, keeps it if it is held, and gives it up unless
    /// `allow`. `view` is notified when there is an interruption or a boundary to take.
    void hold(bool allow, bool start, Instant time, const Context& context, const AnyWeakEntity& view);
    /// Whether it has taken the wheel and not lost it, however long ago.
    bool is_held() const;
    /// Whether the hold covers `event`: for 250 ms, and never into a new gesture.
    bool holds(const ScrollWheelEvent& event, Instant time) const;
    /// Counts the 250 ms from `time`, if the wheel is held.
    void renew(Instant time);
    void release() { since_.reset(); }

    /// When another scroller or a new gesture took the wheel away. That also ends the hold.
    std::optional<Instant> take_interruption();
    std::optional<GestureBoundary> take_boundary();

private:
    std::shared_ptr<WheelSignal> signal_;
    std::optional<Instant> since_;
};

/// Whether a wheel's `delta` goes more across than down, so that it scrolls sideways.
bool is_sideways(Point delta);

// For a scroller that stretches `band` past its edges and keeps its gestures with `hold`.

/// Whether the gesture of `event` stays with the scroller: within the hold's time, and to its end while the
/// scroller's band is being stretched.
bool keeps_gesture(const WheelHold& hold, const Overscroll& band, const ScrollWheelEvent& event);
/// Acts on what has become of the last gesture, which may have ended or been taken over elsewhere, before an
/// event of `phase` or a frame (`Moved`). `extent` is the scroller's height. Returns whether to draw again.
bool catch_up(WheelHold& hold, Overscroll& band, TouchPhase phase, float extent);

}  // namespace quorbin::tamsi::base
