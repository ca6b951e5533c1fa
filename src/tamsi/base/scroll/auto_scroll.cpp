/*
 * Turns the pointer's height into a scroll speed and repeats the owner's step on a timer that
 * rearms itself after each tick.
 */
#include "tamsi/base/scroll/auto_scroll.h"

#include <algorithm>
#include <variant>

namespace quorbin::tamsi::base {
namespace {

constexpr auto tick_interval = std::chrono::milliseconds(16);
constexpr float edge_band = 16;
constexpr float base_speed = 12;
constexpr float added_speed = 52;
constexpr float full_speed_depth = 96;

// A depth of 48 gives 12 + 52 * 0.5 = 38 pixels a tick. From 96 on it stays at 64.
float speed_at(float depth) {
    return base_speed + added_speed * std::min(depth / full_speed_depth, 1.0F);
}

}  // namespace

std::optional<float> AutoScroll::compute_delta(Bounds viewport, float y) {
    if (const float depth = y - (viewport.bottom() - edge_band); depth > 0)
        return speed_at(depth);
    if (const float depth = viewport.top() + edge_band - y; depth > 0)
        return -speed_at(depth);
    return std::nullopt;
}

void AutoScroll::set(std::optional<float> delta, Step step) {
    delta_ = delta;
    if (!delta) {
        tick_ = {};
        run_.reset();
    } else if (!run_) {
        // A fresh token marks this run. Later calls with a delta leave the first step in place.
        run_ = std::make_shared<std::monostate>();
        schedule(std::move(step));
    }
}

void AutoScroll::stop() {
    set(std::nullopt, nullptr);
    last_pointer.reset();
}

void AutoScroll::schedule(Step step) {
    tick_ = after(tick_interval, [this, run = std::weak_ptr(run_), step = std::move(step)] {
        const bool goes_on = step(*delta_);
        // The step may have stopped or destroyed this object, so the local weak pointer is checked
        // before any member is touched again.
        if (run.expired())
            return;
        if (goes_on)
            schedule(step);
        else
            set(std::nullopt, nullptr);
    });
}

}  // namespace quorbin::tamsi::base
