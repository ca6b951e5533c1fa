/*
 * Keeps one application-wide record of who may use the wheel, and settles it afresh for each
 * scroll event. A claim lives for one event, while a pending start and a held wheel carry over to
 * later ones. Whoever holds the wheel shares a small signal with the record: interruptions and
 * gesture ends are written there and the holder's view is notified, and `catch_up` then applies
 * them to the band. The record has a weak pointer to the signal, so a scroller that goes away
 * needs no farewell.
 */
#include "tamsi/base/scroll/scroll_owner.h"

#include "platform/entity/global.h"
#include "platform/window/context.h"
#include "tamsi/base/scroll/overscroll.h"

#include <cmath>

namespace quorbin::tamsi::base {

struct WheelSignal {
    std::optional<Instant> interrupted_at;
    std::optional<GestureBoundary> boundary;
};

namespace {

constexpr auto hold_time = std::chrono::milliseconds(250);

struct GestureClaim {
    WindowId window;
    Hitbox hitbox;
    ClaimStrength strength;
    bool begins_drag;
};

struct HeldScroll {
    void interrupt(Instant time) const {
        if (const auto holder = signal.lock()) {
            // The first interruption stands until it is taken, so the spring starts from the
            // moment the wheel was really lost.
            holder->interrupted_at = holder->interrupted_at.value_or(time);
            view.notify();
        }
    }

    /// The end of a gesture outranks a pause, and nothing outranks an end.
    void report(GestureBoundary boundary) const {
        const auto holder = signal.lock();
        if (!holder)
            return;
        if (!holder->boundary ||
            (holder->boundary->phase == TouchPhase::Moved && boundary.phase != TouchPhase::Moved))
            holder->boundary = boundary;
        view.notify();
    }

    // Once the scroller is gone this no longer locks, and both calls above do nothing.
    std::weak_ptr<WheelSignal> signal;
    WindowId window;
    AnyWeakEntity view;
};

struct ScrollOwner {
    std::optional<GestureClaim> claim;
    /// The window in which a gesture has started but not moved yet.
    std::optional<WindowId> pending_start;
    std::optional<HeldScroll> held_scroll;
};

ScrollOwner& owner() {
    return global_mut<ScrollOwner>();
}

WindowId window_of(const Context& context) {
    return context.handle().id();
}

bool moves(const ScrollWheelEvent& event) {
    return event.delta.amount != Point{};
}

bool ends_gesture(const ScrollWheelEvent& event) {
    return event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
}

void inform_holder(const ScrollWheelEvent& event, WindowId window) {
    auto& held = owner().held_scroll;
    if (!held)
        return;
    // The holder is removed from the record as it is told. Further participants that observe the
    // same event find no holder and do not interrupt again.
    if (event.phase == TouchPhase::Started || held->window != window)
        std::exchange(held, std::nullopt)->interrupt(now());
    else if (ends_gesture(event) || !moves(event))
        held->report({event.phase, now()});
}

}  // namespace

void observe_scroll(const ScrollWheelEvent& event, DispatchPhase phase, const Context& context) {
    ScrollOwner& record = owner();
    const WindowId window = window_of(context);
    if (record.claim && record.claim->window != window)
        record.claim.reset();

    const bool capturing = phase == DispatchPhase::Capture;
    if (capturing)
        inform_holder(event, window);
    if (capturing && event.phase == TouchPhase::Started)
        record.pending_start = window;
    else if (record.pending_start != window || (capturing ? !moves(event) : ends_gesture(event)))
        record.pending_start.reset();
}

bool claim_scroll(const Hitbox& hitbox, ClaimStrength strength, const ScrollWheelEvent& event,
                  const Context& context) {
    auto& claim = owner().claim;
    // Equal strength replaces the earlier claim, which lets the inner of two plain scrollers win,
    // as it claims later.
    if (claim && claim->strength > strength)
        return false;
    // The first claimant uses up the pending start, so a later one in the same event inherits the
    // flag from the claim it replaces.
    const bool begins_drag = take_scroll_start(event, context) || (claim && claim->begins_drag);
    claim = GestureClaim{window_of(context), hitbox, strength, begins_drag};
    // A listener may stop the event before it is taken, and a held claim left behind would refuse all others.
    defer([] { owner().claim.reset(); });
    return true;
}

std::optional<TakenScroll> take_scroll(const Hitbox& hitbox, const ScrollWheelEvent& event) {
    ScrollOwner& record = owner();
    if (!record.claim || record.claim->hitbox.id != hitbox.id)
        return std::nullopt;
    if (moves(event) || ends_gesture(event))
        record.pending_start.reset();
    return TakenScroll{std::exchange(record.claim, std::nullopt)->begins_drag};
}

bool claimed_around(const Hitbox& hitbox, const Context& context) {
    auto& claim = owner().claim;
    // A claim under the scroller's own hitbox is left over and would make it look as if someone
    // around it wanted the event.
    if (claim && claim->hitbox.id == hitbox.id)
        claim.reset();
    return claim && claim->hitbox.should_handle_scroll(context);
}

bool take_scroll_start(const ScrollWheelEvent& event, const Context& context) {
    // A moving event uses up the pending start even if it is itself a start. That one reports
    // false, because its own phase already begins the drag. A still event leaves the start
    // pending.
    return moves(event) && std::exchange(owner().pending_start, std::nullopt) == window_of(context) &&
           event.phase != TouchPhase::Started;
}

WheelHold::WheelHold() : signal_(std::make_shared<WheelSignal>()) {}

void WheelHold::hold(bool allow, bool start, Instant time, const Context& context,
                     const AnyWeakEntity& view) {
    auto& held = owner().held_scroll;
    const bool is_holder = held && held->signal.lock() == signal_;
    // Without `start`, a scroller that does not have the wheel cannot gain it here, only renew
    // what it has.
    if (!allow || !(start || since_)) {
        since_.reset();
        if (is_holder)
            held.reset();
        return;
    }
    since_ = time;
    // An old interruption would otherwise end the new hold at the next `catch_up`.
    signal_->interrupted_at.reset();
    if (held && !is_holder)
        held->interrupt(time);
    held = HeldScroll{signal_, window_of(context), view};
}

bool WheelHold::is_held() const {
    return since_ && !signal_->interrupted_at;
}

bool WheelHold::holds(const ScrollWheelEvent& event, Instant time) const {
    // An event 249 ms after the last one is covered, one at 250 ms is not.
    return event.phase != TouchPhase::Started && is_held() && time - *since_ < hold_time;
}

void WheelHold::renew(Instant time) {
    if (is_held())
        since_ = time;
}

std::optional<Instant> WheelHold::take_interruption() {
    if (signal_->interrupted_at)
        since_.reset();
    return std::exchange(signal_->interrupted_at, std::nullopt);
}

std::optional<GestureBoundary> WheelHold::take_boundary() {
    return std::exchange(signal_->boundary, std::nullopt);
}

bool is_sideways(Point delta) {
    return std::abs(delta.y) < std::abs(delta.x);
}

bool keeps_gesture(const WheelHold& hold, const Overscroll& band, const ScrollWheelEvent& event) {
    // The second case has no time limit, so fingers may rest on a stretched band for longer than
    // the hold lasts.
    return hold.holds(event, now()) ||
           (event.phase != TouchPhase::Started && hold.is_held() && band.is_dragging());
}

bool catch_up(WheelHold& hold, Overscroll& band, TouchPhase phase, float extent) {
    // Taken before the early return, so that an interruption ends the hold whatever the phase is.
    auto interruption = hold.take_interruption();
    // The end of a gesture that came here is fed with the event itself.
    if ((phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) && !interruption)
        return false;

    bool changed = false;
    if (const auto boundary = hold.take_boundary(); boundary && band.is_dragging()) {
        changed = band.packet(boundary->phase, boundary->time, 0, extent);
        if (!band.is_dragging())
            hold.renew(boundary->time);  // The momentum that follows belongs to the same gesture.
    }
    if (phase == TouchPhase::Started) {
        hold.release();
        interruption = interruption.value_or(now());
    }
    // `interrupt_drag` stands first because it has to run even if the boundary has already changed
    // the band.
    return (interruption && band.interrupt_drag(*interruption)) || changed;
}

}  // namespace quorbin::tamsi::base
