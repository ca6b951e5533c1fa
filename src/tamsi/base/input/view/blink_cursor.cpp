/*
 * Works out from the clock whether the carets show. Starting, pausing while started, or a changed
 * theme rhythm writes a new Blink that begins now, and each reading is computed from that record
 * without changing it. Clocks given to painters share the record, so a later restart or stop
 * reaches them too.
 */
#include "tamsi/base/input/view/blink_cursor.h"

#include "platform/entity/global.h"
#include "tamsi/base/theme.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

constexpr Duration solid_period = std::chrono::milliseconds(300);

}  // namespace

BlinkCursor::Rhythm BlinkCursor::Rhythm::of_theme() {
    const auto& theme = Theme::global();
    return {theme.cursor_blink_interval, theme.cursor_blink_limit};
}

BlinkCursor::Phase BlinkCursor::Blink::at(Instant time) const {
    const auto solid_from = rhythm.limit.transform([&](Duration limit) { return from + limit; });
    // Also keeps an interval of zero out of the division below.
    if (rhythm.interval <= Duration() || (solid_from && time >= *solid_from))
        return {.on = true};
    const Instant hidden_from = from + shown_first;
    // With shown_first 300 ms and an interval of 500 ms, 900 ms after the start gives turns = 600
    // / 500 = 1, which is odd: shown until 300 + 2 * 500 = 1300 ms. Before hidden_from, turns is
    // -1, which also counts as odd, so the next change falls on hidden_from itself.
    const auto turns = time < hidden_from ? -1 : (time - hidden_from) / rhythm.interval;
    const Instant changes_at = hidden_from + (turns + 1) * rhythm.interval;
    return {.on = turns % 2 != 0, .changes_at = solid_from ? std::min(changes_at, *solid_from) : changes_at};
}

BlinkCursor::BlinkCursor(AnyWeakEntity owner) : owner_(std::move(owner)) {
    theme_subscription_ = observe_global<Theme>([this] {
        const Rhythm rhythm = Rhythm::of_theme();
        if (std::exchange(rhythm_, rhythm) != rhythm && is_started())
            show_for(rhythm_.interval);
    });
}

BlinkCursor::Clock BlinkCursor::clock() const {
    return [blink = std::shared_ptr<const std::optional<Blink>>(blink_)](Instant time) {
        const Phase phase = *blink ? (*blink)->at(time) : Phase{};
        return std::pair(phase.on, phase.changes_at);
    };
}

BlinkCursor::Phase BlinkCursor::phase_at(Instant time) const {
    return *blink_ ? (*blink_)->at(time) : Phase{};
}

void BlinkCursor::start() {
    show_for(rhythm_.interval);
}

void BlinkCursor::pause() {
    if (is_started())
        show_for(solid_period);
}

void BlinkCursor::stop() {
    if (std::exchange(*blink_, std::nullopt))
        owner_.notify();
}

void BlinkCursor::show_for(Duration time) {
    const Instant at = now();
    // Has to be read before the record is overwritten, or the comparison below would see only the
    // new blink.
    const Phase before = phase_at(at);
    *blink_ = Blink{.from = at, .shown_first = time, .rhythm = rhythm_};
    // Shown already, the carets on screen stay as they are, and their painter reads the new rhythm when the
    // phase it last saw ends. Hidden, or shown for good, they are drawn again now.
    if (!before.on || (!before.changes_at && phase_at(at).changes_at))
        owner_.notify();
}

}  // namespace quorbin::tamsi::base::input
