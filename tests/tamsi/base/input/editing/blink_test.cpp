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

TEST_F(Blinking, EndsShownWhenTheThemeLimitsIt) {
    update_global<Theme>([](Theme& theme) { theme.cursor_blink_limit = 700ms; });
    EXPECT_FALSE(shown_after(699ms));
    EXPECT_TRUE(shown_after(1ms));
    EXPECT_TRUE(shown_after(600ms));
}

TEST_F(Blinking, DoesNotOutliveAFocusThatNoFrameSaw) {
    context().blur();
    settle();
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
