#pragma once

#include "platform/entity/entity.h"
#include "platform/task/task.h"

#include <functional>
#include <optional>

namespace quorbin::tamsi::base::input {

/// Decides whether the carets of an input are shown at this moment. It keeps one timer at most, and none
/// while it is stopped.
class BlinkCursor {
public:
    /// `owner` is notified whenever `visible` changes. The blinking stops by itself once `is_wanted` says no:
    /// a focus that is taken in an inactive window, or lost again before a frame, ends without a blur.
    BlinkCursor(AnyWeakEntity owner, std::function<bool()> is_wanted);
    BlinkCursor(const BlinkCursor&) = delete;

    bool visible() const { return visible_; }

    /// Shows the caret and begins to blink.
    void start();
    /// Keeps the caret shown for a moment. Does nothing while stopped.
    void pause();
    /// Hides the caret.
    void stop();

private:
    struct Rhythm {
        /// Zero for a caret that never blinks.
        Duration interval;
        std::optional<Duration> limit;

        static Rhythm of_theme();
        bool operator==(const Rhythm&) const = default;
    };

    void show_for(Duration time);
    void schedule(Duration delay);
    void toggle();
    bool has_run_out() const;
    void set_visible(bool visible);

    AnyWeakEntity owner_;
    std::function<bool()> is_wanted_;
    Rhythm rhythm_ = Rhythm::of_theme();
    /// Of the last start or pause. None while stopped.
    std::optional<Instant> started_at_;
    bool visible_ = false;
    Task<> timer_;
    Subscription theme_subscription_;
};

}  // namespace quorbin::tamsi::base::input
