#pragma once

#include "platform/layout/geometry.h"
#include "platform/task/task.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorbin::tamsi::base {

/// Keeps a view scrolling while a drag rests near its top or bottom edge. The view holds it as a member.
class AutoScroll {
public:
    /// Scrolls by so many pixels, and returns whether to go on.
    using Step = std::function<bool(float delta)>;

    AutoScroll() = default;
    AutoScroll(const AutoScroll&) = delete;
    AutoScroll& operator=(const AutoScroll&) = delete;

    /// The pixels a tick for a pointer at `y`: positive at the bottom of `viewport`, negative at its top, and
    /// none in between.
    static std::optional<float> compute_delta(Bounds viewport, float y);

    /// Has `step` called every 16 ms from now on, or with no `delta` no longer. While it runs, only the speed
    /// changes. In an entity: `set(delta, callback([this](float delta) { ... }))`.
    void set(std::optional<float> delta, Step step);
    /// Also forgets the pointer.
    void stop();

    std::optional<float> delta() const { return delta_; }
    bool is_active() const { return delta_.has_value(); }

    /// For the owner: where the drag last was.
    std::optional<Point> last_pointer;

private:
    void schedule(Step step);

    std::optional<float> delta_;
    Task<> tick_;
    /// Lets a tick see whether its step has stopped, restarted or destroyed this.
    std::shared_ptr<void> run_;
};

}  // namespace quorbin::tamsi::base
