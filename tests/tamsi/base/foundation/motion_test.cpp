/*
 * Checks easing curves and timings as plain functions of time, then transitions, presences and
 * springs as a window draws them. In the window tests a sampling function runs inside each draw
 * and leaves its result in the fixture. A test changes the target, moves the clock with advance
 * and reads the value that the last draw left.
 */
#include "tamsi/base/motion/effect_transition.h"
#include "tamsi/base/motion/presence.h"
#include "tamsi/base/motion/spring.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

TEST(Easing, CurvesPassThroughTheirKnownPoints) {
    // Time past the end is held at 1, as for EaseOut at 1.5. A cubic_bezier easing may overshoot
    // to 1.0874, but the same curve passed through custom is cut to 1. Of four steps, JumpEnd at
    // 0.99 has done three, giving 3/4, while JumpNone spreads its values over three gaps, so 0.5
    // gives 2/3.
    const std::tuple<Easing, float, float> cases[] = {
        {Easing::Ease, 0.5f, 0.8024f},
        {Easing::EaseIn, 0.5f, 0.3154f},
        {Easing::EaseOut, 1.5f, 1},
        {*Easing::cubic_bezier(1, 0, 0, 1), 0.499f, 0.4056f},
        {*Easing::cubic_bezier(0.34f, 1.56f, 0.64f, 1), 0.5f, 1.0874f},
        {Easing::custom(cubic_bezier(0.34f, 1.56f, 0.64f, 1)), 0.5f, 1},
        {Easing::custom(ease_in_out_cubic), 0.75f, 0.9375f},
        {*Easing::steps(4, StepPosition::JumpEnd), 0.99f, 0.75f},
        {*Easing::steps(4, StepPosition::JumpStart), 0, 0.25f},
        {*Easing::steps(4, StepPosition::JumpNone), 0.5f, 2 / 3.0f},
        {*Easing::steps(4, StepPosition::JumpBoth), 0, 0.2f},
        {*Easing::linear_stops({{0, 0}, {0.5f, 1}, {1, 0}}), 0.75f, 0.5f},
    };
    for (const auto& [easing, t, expected] : cases)
        EXPECT_NEAR(easing.sample(t), expected, 1e-3) << "at " << t;

    // No easing comes from a negative x, a NaN, zero steps or stops that run backwards.
    EXPECT_FALSE(Easing::cubic_bezier(-0.01f, 0, 1, 1));
    EXPECT_FALSE(Easing::cubic_bezier(0, NAN, 1, 1));
    EXPECT_FALSE(Easing::steps(0, StepPosition::JumpNone));
    EXPECT_FALSE(Easing::linear_stops({{1, 0}, {0, 1}}));
}

TEST(Timing, WaitsThenAlternatesThenEnds) {
    const Timing timing{{Delay::Wait, 100ms}, 3, 200ms, Easing::Linear, TimingDirection::Alternate};
    EXPECT_EQ(timing.sample(50ms).phase, TimingPhase::Before);
    // Without the wait of 100 ms, 250 ms have run: one whole iteration and a quarter of the
    // second. That one runs backwards, so its progress is 0.75.
    EXPECT_THAT(timing.sample(350ms), testing::FieldsAre(1, 0.75f, TimingPhase::Active));
    // The end is at 100 + 3 * 200 ms. The third iteration runs forwards and so rests at 1.
    EXPECT_THAT(timing.sample(700ms), testing::FieldsAre(2, 1, TimingPhase::After));
    EXPECT_TRUE(Timing{.iterations = Timing::infinite}.sample(0ms).finished());
}

class Motion : public test::UiTest {
protected:
    void follow(std::function<float(Context&)> sample) {
        show([this, sample](Context& context) {
            value = sample(context);
            return div();
        });
    }

    // The redraw is what shows the new target to the sampling function, since a plain field
    // notifies nobody.
    void aim(float at) {
        target = at;
        redraw();
    }

    Transition linear{.duration = 200ms, .easing = Easing::Linear};
    float target = 0;
    float value = -1;
};

TEST_F(Motion, ATransitionComesBackAsFarAsItWentAndThenRests) {
    follow([&](Context& context) { return transition_with_status("x", linear, target, context).value; });
    EXPECT_FALSE(is_animating());
    aim(100);
    advance(50ms);
    EXPECT_FLOAT_EQ(value, 25);
    // Turned back after 50 of its 200 ms, the transition needs only another 50 ms to return.
    aim(0);
    advance(50ms);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(is_animating());

    aim(100);
    advance(40ms);
    // A target that is not the one it came from gets the full 200 ms: from 20 towards 60, it is at
    // 40 halfway.
    aim(60);
    advance(100ms);
    EXPECT_FLOAT_EQ(value, 40);
}

TEST_F(Motion, ReducedMotionSparesOnlyEssentialTransitions) {
    app().set_reduce_motion(true);
    linear.essential = true;
    PresenceSample presence;
    follow([&](Context& context) {
        presence = Presence{"dialog", target > 0, linear}.sample(context);
        return transition_with_status("x", linear, target, context).value;
    });
    aim(100);
    // The essential transition still starts from 0, while the presence is fully shown at once
    // although it uses the same essential transition.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(presence.phase, PresencePhase::Shown);
    linear.essential = false;
    redraw();
    EXPECT_EQ(value, 100);
}

TEST_F(Motion, PresenceEntersFromHiddenAndLeavesBeforeItMayBeDropped) {
    PresencePhase phase{};
    // The target is set before the first draw, so that draw already has to start the entry from
    // hidden.
    target = 1;
    follow([&](Context& context) {
        auto sample = Presence{"dialog", target > 0, linear}.sample(context);
        phase = sample.phase;
        return sample.progress;
    });
    advance(50ms);
    EXPECT_EQ(std::pair(value, phase), std::pair(0.25f, PresencePhase::Entering));
    aim(0);
    // The entry got a quarter of the way, so the exit lasts 50 ms and is still running at 49.
    advance(49ms);
    EXPECT_EQ(phase, PresencePhase::Exiting);
    advance(1ms);
    EXPECT_EQ(phase, PresencePhase::Hidden);
    EXPECT_FALSE(is_animating());
}

TEST_F(Motion, ASpringStartsWithoutAJumpAndEndsExactlyOnTarget) {
    for (float damping : {0.5f, 1.0f, 2.0f}) {
        target = 0;
        float highest = 0;
        follow([&, damping](Context& context) {
            // Records the value of the draw before, as the new one is not known until spring
            // returns.
            highest = std::max(highest, value);
            return spring("x", Spring{.period = 280ms}.with_damping(damping), target, context);
        });
        // A long rest first: the idle hour must not count as time spent moving once the target
        // changes.
        advance(1h);
        highest = 0;
        aim(10);
        EXPECT_EQ(value, 0);
        advance(3s);
        EXPECT_EQ(value, 10);
        EXPECT_EQ(highest > 10.5f, damping < 1);
        EXPECT_FALSE(is_animating());
        // The draw function refers to highest, which ends with this round, so the window has to go
        // before it.
        context().remove_window();
    }
}

TEST_F(Motion, EffectsPlayTogetherAlongOneCurve) {
    show([](Context&) {
        return div().child(
            EffectTransition(100ms).slide_y(80, 0).width(0, 80).apply(div().id("box").relative(), "enter"));
    });
    advance(50ms);
    // Both effects are at 7/8 of their way after half the time: 80 - 70 = 10 for the slide and 70
    // for the width.
    EXPECT_EQ(bounds_of("box").top(), 10);
    EXPECT_EQ(bounds_of("box").width(), 70);
}

}  // namespace
}  // namespace quorbin::tamsi::base
