#pragma once

#include "platform/entity/entity.h"
#include "platform/task/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorbin::tamsi::base::input {

/// Decides whether the carets of an input are shown at a moment. It keeps no timer: the blinks are read off
/// the clock as the carets are painted, so that each one repaints the carets alone and the input is rendered
/// again only when the caret starts, stops, or shows at once after a pause.
class BlinkCursor {
public:
    /// Whether the carets show at a moment, and when that changes next, if ever.
    struct Phase {
        bool on = false;
        std::optional<Instant> changes_at;
        bool operator==(const Phase&) const = default;
    };
    /// Reads whether the carets show at a moment and when that changes next, as the blinker stands then: a
    /// pause or a stop after it is taken is seen.
    using Clock = std::function<std::pair<bool, std::optional<Instant>>(Instant)>;

    /// `owner` is notified when the carets must be drawn again at once: when they start or stop showing, and
    /// when a pause shows them in the hidden phase of a blink.
    explicit BlinkCursor(AnyWeakEntity owner);
    BlinkCursor(const BlinkCursor&) = delete;

    /// Whether the carets show now.
    bool visible() const { return phase_at(now()).on; }
    /// Whether the carets are drawn at all, whichever phase of a blink they are in.
    bool is_started() const { return blink_->has_value(); }
    /// The phase of the carets at each moment, for a painter that outlives this blinker.
    Clock clock() const;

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

    /// Shown from `from` for `shown_first`, then hidden and shown by turns of the rhythm's interval, and
    /// shown for good once its limit has passed.
    struct Blink {
        Instant from;
        Duration shown_first;
        Rhythm rhythm;

        Phase at(Instant time) const;
    };

    Phase phase_at(Instant time) const;
    void show_for(Duration time);

    AnyWeakEntity owner_;
    Rhythm rhythm_ = Rhythm::of_theme();
    /// None while stopped. Shared with the painters that `clock` gave out.
    std::shared_ptr<std::optional<Blink>> blink_ = std::make_shared<std::optional<Blink>>();
    Subscription theme_subscription_;
};

}  // namespace quorbin::tamsi::base::input
