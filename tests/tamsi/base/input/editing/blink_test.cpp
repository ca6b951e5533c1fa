/*
 * Moves time by hand and checks the caret's blinking, both through its visible flag and through
 * the pixels in the window. Time adds up within a test, so each expectation depends on the steps
 * before it. Blinking that should have ended is detected by a frame number that stays the same for
 * five seconds.
 */
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/base/theme.h"

namespace quorbin::tamsi::base::input {
namespace {

class Blinking : public InputFixture {
protected:
    Blinking() { show(make_input(context())); }

    bool shown_after(Duration time) {
        advance(time);
        return input->interaction().blink_cursor.visible();
    }
};

TEST_F(Blinking, PausesForKeysAndStopsWithTheFocus) {
    EXPECT_TRUE(shown_after(499ms));
    EXPECT_FALSE(shown_after(1ms));
    // The key arrives in the hidden phase. It shows the caret for 300 ms, after which the phases
    // of 500 ms go on.
    press("f5");
    EXPECT_TRUE(shown_after(299ms));
    EXPECT_FALSE(shown_after(1ms));
    EXPECT_TRUE(shown_after(500ms));

    context().blur();
    EXPECT_FALSE(shown_after(0ms));
    EXPECT_EQ(events, (std::vector<InputEvent>{{InputEvent::Blur}}));
    const auto frames = context().frame_number();
    advance(5s);
    EXPECT_EQ(context().frame_number(), frames);
}

TEST_F(Blinking, RepaintsTheCaretAloneAndShowsItAtOnceForAKey) {
    const Point caret = at(0);
    const std::uint32_t shown = color_at(caret);
    // The input is empty, so a point 20 to the right of the caret has the colour that the caret's
    // place takes when hidden.
    const std::uint32_t hidden = color_at(caret + Point{20, 0});
    ASSERT_NE(shown, hidden);
    const auto frames = context().frame_number();
    const auto blink_once = [&](Duration time, std::uint32_t after) {
        const auto presented = window().frames_presented;
        advance(time);
        EXPECT_EQ(color_at(caret), after);
        EXPECT_EQ(window().frames_presented, presented + 1);
        for (const PixelRect rect : window().last_damage)
            EXPECT_LE(rect.to_bounds().size.width, 4) << "more than the caret was drawn again";
    };
    blink_once(500ms, hidden);
    blink_once(500ms, shown);
    blink_once(500ms, hidden);
    // The caret was presented three times without a new frame of the context.
    EXPECT_EQ(context().frame_number(), frames);

    // A key in the hidden phase shows the caret at once; one in the shown phase keeps it shown for as long.
    press("f5");
    EXPECT_EQ(color_at(caret), shown);
    advance(200ms);
    press("f5");
    // The second key came 200 ms after the first and starts the 300 ms over, so the caret lasts
    // until 500 ms after the first.
    advance(299ms);
    EXPECT_EQ(color_at(caret), shown);
    blink_once(1ms, hidden);

    context().blur();
    settle();
    EXPECT_EQ(color_at(caret), hidden);
}

TEST_F(Blinking, EndsShownWhenTheThemeLimitsIt) {
    update_global<Theme>([](Theme& theme) { theme.cursor_blink_limit = 700ms; });
    EXPECT_FALSE(shown_after(699ms));
    EXPECT_TRUE(shown_after(1ms));
    // A blink that merely started again at 700 ms would have hidden the caret at 1200; this looks
    // at 1300.
    EXPECT_TRUE(shown_after(600ms));
}

TEST_F(Blinking, DoesNotOutliveAFocusThatNoFrameSaw) {
    context().blur();
    settle();
    // Focus and blur happen in one update, so no frame is drawn between them.
    UiTest::update([&](Context& context) {
        input.update(&InputBaseState::focus);
        context.blur();
    });
    advance(1s);
    const auto frames = context().frame_number();
    advance(5s);
    EXPECT_EQ(context().frame_number(), frames);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
