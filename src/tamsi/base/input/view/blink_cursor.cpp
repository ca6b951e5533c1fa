#include "tamsi/base/input/view/blink_cursor.h"

#include "platform/entity/global.h"
#include "tamsi/base/theme.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

constexpr Duration solid_period = std::chrono::milliseconds(300);

}  // namespace

BlinkCursor::Rhythm BlinkCursor::Rhythm::of_theme() {
    const auto& theme = Theme::global();
    return {theme.cursor_blink_interval, theme.cursor_blink_limit};
}

BlinkCursor::BlinkCursor(AnyWeakEntity owner, std::function<bool()> is_wanted)
    : owner_(std::move(owner)), is_wanted_(std::move(is_wanted)) {
    theme_subscription_ = observe_global<Theme>([this] {
        if (std::exchange(rhythm_, Rhythm::of_theme()) != Rhythm::of_theme() && started_at_)
            show_for(rhythm_.interval);
    });
}

void BlinkCursor::start() {
    started_at_ = now();
    show_for(rhythm_.interval);
}

void BlinkCursor::pause() {
    if (!started_at_)
        return;
    started_at_ = now();
    show_for(solid_period);
}

void BlinkCursor::stop() {
    started_at_.reset();
    timer_.cancel();
    set_visible(false);
}

void BlinkCursor::show_for(Duration time) {
    set_visible(true);
    schedule(time);
}

void BlinkCursor::schedule(Duration delay) {
    if (has_run_out())
        return timer_.cancel();
    if (rhythm_.limit)
        delay = std::min(delay, *started_at_ + *rhythm_.limit - now());
    timer_ = after(delay, [this] { toggle(); });
}

void BlinkCursor::toggle() {
    if (!is_wanted_())
        return stop();
    set_visible(!visible_ || has_run_out());
    schedule(rhythm_.interval);
}

bool BlinkCursor::has_run_out() const {
    return rhythm_.interval == Duration() || (rhythm_.limit && now() >= *started_at_ + *rhythm_.limit);
}

void BlinkCursor::set_visible(bool visible) {
    if (std::exchange(visible_, visible) != visible)
        owner_.notify();
}

}  // namespace quorbin::tamsi::base::input
