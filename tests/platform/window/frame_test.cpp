/*
 * Shows a root view in a test window, changes what it reads or moves the clock, then checks how
 * many frames were presented, what they painted and in what order callbacks ran. Most tests share
 * the fixture's `number`: a root that reads it while rendering should be drawn again when it
 * changes. Callbacks made by `note` append a name to a log, and `noted()` hands the log over and
 * empties it, so a bare call drops what setup has logged. `advance` moves time on and `settle`
 * lets pending work finish; a check placed before either sees the state in between. The later
 * tests turn to closing, quitting, file panels and the visible part of a window.
 */
#include "platform/element/deferred.h"
#include "platform/task/task.h"
#include "platform/window/frames.h"
#include "platform/window/window.h"

#include <algorithm>
#include <future>
#include <ranges>

namespace quorbin::test {
namespace {

TEST_F(Frames, OnlyWhatWasReadAsksForOneAndAnIdleWindowDrawsNothing) {
    show([&](Context&) { return number_text(); });
    const auto before = window().frames_presented;
    // The root never read this new entity, so its change must not cost a frame, even over ten
    // seconds.
    make_entity<Number>().update(&Number::set, 1);
    advance(10s);
    EXPECT_EQ(window().frames_presented, before);

    // Both changes come before the clock moves, so they share one frame, and that frame shows the
    // later value.
    number.update(&Number::set, 1);
    number.update(&Number::set, 2);
    advance(10s);
    EXPECT_EQ(window().frames_presented, before + 1);
    EXPECT_THAT(texts(), ElementsAre("2"));
}

TEST_F(Frames, AmongManyEntitiesThatNotifyOnlyOneThatWasReadAsksForAFrame) {
    std::vector<Entity<Number>> read(3), unread(40);
    for (auto* entities : {&read, &unread})
        std::ranges::generate(*entities, [] { return make_entity<Number>(); });
    show([&](Context&) {
        // Read in another order than they were made in.
        return div().children(read | std::views::reverse,
                              [](const Entity<Number>& each) { return std::to_string(each->value); });
    });
    // Each read entity in turn, as the last of a crowd that notifies at once, and then only the crowd.
    for (std::size_t which = 0; which <= read.size(); ++which) {
        SCOPED_TRACE(which);
        const auto before = window().frames_presented;
        {
            // The scope groups the 40 unread updates, and at most one read update after them, so
            // that they take effect together when the block ends.
            UpdateScope update;
            for (const Entity<Number>& each : unread)
                each.update(&Number::set, each->value + 1);
            // The last round has `which == 3`, past the end of `read`: only the unread crowd
            // changes, and the frame count must stay as it was.
            if (which < read.size())
                read[which].update(&Number::set, 7);
        }
        advance(1s);
        EXPECT_EQ(window().frames_presented, before + (which < read.size() ? 1 : 0));
    }
    EXPECT_THAT(texts(), ElementsAre("7", "7", "7"));
}

TEST_F(Frames, AChangeMadeWhileDrawingGetsExactlyOneMore) {
    int wanted_in_prepaint = 0, wanted_in_paint = 0;
    // The returned callback refers to the caller's variable, not to a copy, so raising a
    // `wanted_in_` variable later changes what the canvas does in its next frame. The comparison
    // stops it once the value is reached; without it each frame would ask for another.
    auto raise_to = [&](const int& wanted) {
        return [&] {
            if (number->value < wanted)
                number.update(&Number::set, wanted);
        };
    };
    show([&](Context&) {
        return div()
            .child(number_text())
            .child(canvas(raise_to(wanted_in_prepaint), raise_to(wanted_in_paint)));
    });
    for (int* wanted : {&wanted_in_prepaint, &wanted_in_paint}) {
        const auto before = window().frames_presented;
        *wanted = number->value + 1;
        // Suppose `number` is 0. The first pass wants 1 in prepaint: the forced frame raises the
        // value, and the second frame finds it reached. The next pass wants 2 in paint, while the
        // prepaint target of 1 is already met and stays quiet.
        redraw();
        advance(1s);
        // The text was built during render, before prepaint or paint changed the number, so it
        // takes the second frame to show the new value.
        EXPECT_THAT(texts(), ElementsAre(std::to_string(*wanted)));
        EXPECT_EQ(window().frames_presented, before + 2);
    }
}

TEST_F(Frames, AParentThatNotifiesAChildAsItRendersDoesNotLoop) {
    const auto child = view_of([](Context&) { return Element("child"); });
    show([&](Context&) {
        // The child is notified before it is drawn in this same frame. If that led to yet another
        // render of the parent, the notification would repeat without end.
        child.notify();
        return div().child(child);
    });
    EXPECT_FALSE(is_animating());
}

TEST_F(Frames, AViewThatNotifiesEachTimeItIsPaintedComesToRestInEveryWindow) {
    auto view =
        view_of([&](Context&) { return div().child(number_text()).child(canvas([&] { number.notify(); })); });
    // The first window stays open while the second shows the same view, so the second round also
    // checks that two windows do not keep waking each other.
    for (int windows = 0; windows < 2; ++windows) {
        open([&](Context&) { return view; });
        advance(5s);
        EXPECT_FALSE(is_animating());
    }
    // Coming to rest must not make the view deaf: a change from outside its own painting still has
    // to be drawn.
    number.update(&Number::set, 1);
    advance(1s);
    EXPECT_THAT(texts(), ElementsAre("1"));
}

TEST_F(Frames, AWindowFollowsAllThatAnotherWritesAsItAnimates) {
    constexpr int last = 100;
    show([&](Context&) { return number_text(); });
    // The handle is taken now because the next `show` makes another window the current one.
    const WindowHandle follower = context();
    show([&](Context& context) {
        number.update([&](Number& self) {
            // The animation ends by itself at 100. At about one frame per 16 ms that takes some
            // 1.6 s, well within the five seconds allowed below.
            if (self.value < last) {
                self.set(self.value + 1);
                context.request_animation_frame();
            }
        });
        return div();
    });
    advance(5s);
    // `texts()` reads the current window, so the test switches back to the one that merely reads
    // the number.
    use_window(follower);
    EXPECT_THAT(texts(), ElementsAre(std::to_string(last)));
}

TEST_F(Frames, AWaitInRealTimeSeesWhatAJobChangedWhileAnAnimationRuns) {
    show([&](Context& context) {
        context.request_animation_frame();
        return number_text();
    });
    // Only once the animation paces the frames does the job end.
    std::promise<void> release;
    // The future is shared because the inner lambda copies it out of a const capture, which a
    // plain `std::future` does not allow.
    auto job = spawn([number = number, released = release.get_future().share()]() -> Task<> {
        // The wait blocks a pool thread, leaving the test's own thread free to draw frames.
        co_await in_blocking_pool([released] { released.wait(); });
        number.update(&Number::set, 1);
    });
    settle();
    // The job must still be held back while the animation is running, or the wait below would not
    // test the two together.
    ASSERT_TRUE(is_animating());
    release.set_value();
    EXPECT_TRUE(wait_until([&] { return texts() == std::vector<std::string>{"1"}; }));
}

TEST_F(Frames, TheEndOfAnUpdateComesBeforeTheNextFrameAndThatBeforeDrawing) {
    show([&](Context&) { return note("render")(), number_text(); });
    // Drops the "render" of the first frame, so the next list starts with the update.
    noted();
    update([&](Context& context) {
        context.on_next_frame([&](Context& context) {
            note("next frame")();
            number.update(&Number::set, 1);
            // Registered while the callbacks of a frame are running, this one must wait for the
            // following frame. Each callback changes the number before its frame is drawn, hence
            // one "render" after each of them.
            context.on_next_frame([&] {
                note("the one after")();
                number.update(&Number::set, 2);
            });
        });
        // Deferred before "update" is noted, yet expected after it: deferred work waits until the
        // update's body is done.
        context.defer(note("deferred"));
        note("update")();
    });
    EXPECT_THAT(noted(),
                ElementsAre("update", "deferred", "next frame", "render", "the one after", "render"));
    EXPECT_THAT(texts(), ElementsAre("2"));
    // A frame that nothing the root read asked for keeps the root as it was.
    update([&](Context& context) { context.on_next_frame(note("next frame")); });
    EXPECT_THAT(noted(), ElementsAre("next frame"));
}

TEST_F(Frames, KeyedStateGoesByPathAndTypeAndIsReleasedByTheFirstFrameWithoutIt) {
    std::map<std::string, int> counts;
    WeakEntity<Number> marker;
    bool shows_second = true;
    auto counting = [&](std::string name) {
        return div().id(name).on_prepaint([&, name](Context& context) {
            // The `int`, the `long` and the entity share the key "state" in one element. If the
            // type were not part of the lookup, writing -1 to the `long` would upset the count.
            counts[name] = ++context.keyed_state<int>("state");
            context.keyed_state<long>("state") = -1;
            marker = context.keyed_entity<Number>("state");
        });
    };
    show([&](Context&) {
        return div().child(counting("first")).child(shows_second ? counting("second") : div());
    });
    // The count equals the prepaints so far, however many frames `show` took.
    const int frames = counts["first"];
    EXPECT_EQ(counts["second"], frames);

    shows_second = false;
    // "second" is prepainted last, so `marker` now refers to its entity. The copy is needed
    // because the coming redraw points `marker` at the entity of "first".
    const auto of_second = marker;
    redraw();
    EXPECT_FALSE(of_second);
    shows_second = true;
    redraw();
    // "first" was there in both redraws, so its count went on by two. "second" missed one, lost
    // its state and starts again at 1.
    EXPECT_EQ(counts["first"], frames + 2);
    EXPECT_EQ(counts["second"], 1);
}

TEST_F(Frames, DeferredDrawsGoByPriorityNestAndEscapeClipping) {
    // Each layer is 100 px wide and high, far larger than the 10 px box that holds the popups, and
    // logs its name when painted.
    auto layer = [&](std::string name) {
        return div().absolute().top(0_px).size(100_px).child(canvas(note(name)));
    };
    const auto popups = view_of([&](Context&) {
        return div()
            .size(10_px)
            .overflow_hidden()
            .child(deferred(layer("high").bg(rgb(0x00ff00)).child(deferred(layer("nested"), 0)), 5))
            .child(deferred(layer("low").bg(rgb(0xff0000)), 1));
    });
    show([&](Context&) { return div().child(boxed(popups)).child(layer("plain")).child(number_text()); });
    noted();
    number.update(&Number::set, 1);
    settle();
    // "plain" follows the popups in the tree but is painted first, since deferred layers wait for
    // the ordinary content.
    EXPECT_THAT(noted(), ElementsAre("plain", "low", "high", "nested"));
    // The point lies outside the 10 px clip and under both coloured layers: green shows that
    // "high" escaped the clip and covers "low".
    EXPECT_EQ(color_at({50, 50}), 0x00ff00);
}

TEST_F(Frames, ChangingOneLineRepaintsOnlyThatLine) {
    show([&](Context&) {
        return v_flex()
            .size_full()
            .bg(colors::white)
            .child("above")
            .child(div().id("line").child(number_text()))
            .child("below");
    });
    number.update(&Number::set, 1);
    settle();
    // This has to stop the test on failure, because `front()` on an empty list is undefined.
    ASSERT_EQ(window().last_damage.size(), 1);
    EXPECT_TRUE(bounds_of("line").dilate(4).contains(window().last_damage.front().to_bounds()));
}

TEST_F(Frames, WhatOnlyTimeChangesIsRepaintedAloneAndFollowsTheWindowDrawnAroundIt) {
    // A box that darkens from a light grey to black over 320 ms from its first frame.
    std::optional<Instant> start;
    // Used in two ways: called directly, it is part of the root and runs with each root render;
    // wrapped in `panel`, it is a view that can be kept while the root renders again.
    const auto fading = [&](Context&) -> Element {
        note("fading")();
        return canvas([&](Bounds bounds, Context& context) {
                   // The inner callback runs again in later frames without a new render, so it
                   // holds its own copy of `bounds`, whose original is gone by then. Returning
                   // true asks for another step.
                   context.paint_in_motion([&, bounds](Context& context) {
                       // The float duration matters: dividing whole durations would give 0 until
                       // the very end. After 16 ms `done` is 0.05 and the alpha 0.2 + 0.8 * 0.05 =
                       // 0.24.
                       const float done =
                           std::min(1.0F, std::chrono::duration<float>(now() - *start) / 320ms);
                       context.scene().paint_quad({bounds, colors::black.alpha(0.2F + 0.8F * done)});
                       return done < 1;
                   });
               })
            .size_full();
    };
    const auto panel = view_of(fading);
    show([&](Context&) {
        note("root")();
        // Set by the first render and kept by later ones, so drawing the root again does not
        // restart the fade.
        start = start.value_or(now());
        return v_flex()
            .size_full()
            .bg(colors::white)
            .child(div().child(number_text()))
            .child(div().size(50_px).id("own").child(fading(context())))
            .child(boxed(panel));
    });
    EXPECT_THAT(noted(), ElementsAre("root", "fading", "fading"));

    // The low byte is one colour channel, which is enough for a grey.
    const auto grey_at = [&](const char* id) { return color_at(bounds_of(id).center()) & 0xff; };
    std::vector<std::uint32_t> greys;
    for (int frame = 0; frame < 8; ++frame) {
        const auto frames = window().frames_presented;
        advance(16ms);
        ASSERT_EQ(window().frames_presented, frames + 1);
        // The number's line lies above "own", so damage that starts higher would mean more than
        // the moving boxes was repainted.
        for (const PixelRect rect : window().last_damage)
            EXPECT_GE(rect.top, bounds_of("own").top());
        greys.push_back(grey_at("own"));
    }
    EXPECT_THAT(noted(), IsEmpty());
    // Sorting by `greater` lets equal neighbours pass, so the next check adds that the box did get
    // darker overall.
    EXPECT_TRUE(std::ranges::is_sorted(greys, std::greater<>()));
    EXPECT_LT(greys.back(), greys.front());

    // Drawn whole, the window keeps the cached view as it was, and its fade goes on.
    number.update(&Number::set, 3);
    advance(16ms);
    // The one "fading" comes from the direct call inside the root; the view in `panel` was not
    // rendered again.
    EXPECT_THAT(noted(), ElementsAre("root", "fading"));
    EXPECT_THAT(texts(), ElementsAre("3"));
    // The panel has no id to look up, so it is sampled 25 px below the bottom of "own". The fade
    // is then at 144 ms, and at 176 ms after the next step, still short of 320 ms.
    const auto panel_grey = color_at({25, bounds_of("own").bottom() + 25}) & 0xff;
    advance(32ms);
    EXPECT_THAT(noted(), IsEmpty());
    EXPECT_LT(color_at({25, bounds_of("own").bottom() + 25}) & 0xff, panel_grey);

    advance(1s);
    EXPECT_FALSE(is_animating());
    EXPECT_THAT(noted(), IsEmpty());
    EXPECT_EQ(grey_at("own"), 0U);
}

TEST_F(Frames, WhatChangesNowAndThenIsRepaintedAloneWhenDueAndNotAtEachDisplayFrame) {
    // A caret-like bar in a cached view that shows for 500 ms and hides for 500 ms, from its first frame.
    std::optional<Instant> start;
    const auto panel = view_of([&](Context&) -> Element {
        note("blinking")();
        return canvas([&](Bounds bounds, Context& context) {
                   const Bounds bar{bounds.origin, {2, bounds.size.height}};
                   context.paint_in_time([&, bar](Context& context) {
                       // Counts whole half-second phases: 0 up to 500 ms, then 1 up to 1000 ms.
                       // Even phases show the bar.
                       const auto halves = (now() - *start) / 500ms;
                       // The hidden phase holds the bar's place rather than painting nothing, and
                       // the test expects the bar to be repainted alone in that phase too.
                       if (halves % 2 == 0)
                           context.scene().paint_quad({bar, colors::black});
                       else
                           context.scene().hold_place(bar);
                       // The next time is counted from `start`, not from now, so a late frame does
                       // not shift the phases after it.
                       return std::optional(*start + (halves + 1) * 500ms);
                   });
               })
            .size(40_px);
    });
    show([&](Context&) {
        note("root")();
        start = start.value_or(now());
        return v_flex()
            .size_full()
            .bg(colors::white)
            .child(div().child(number_text()))
            .child(div().id("panel").child(boxed(panel)));
    });
    EXPECT_THAT(noted(), ElementsAre("root", "blinking"));
    // The bar is 2 px wide and 40 px high, so this point is inside it, halfway down.
    const Point on_bar = bounds_of("panel").origin + Point{1, 20};
    EXPECT_EQ(color_at(on_bar) & 0xff, 0U);

    // Nothing is drawn until the bar's phase ends; then it alone is painted again, in each phase.
    for (int phase = 1; phase <= 4; ++phase) {
        const auto frames = window().frames_presented;
        // 480 ms falls just short of the phase's end and 20 ms more reaches it, which separates
        // waiting from repainting at each display frame.
        advance(480ms);
        EXPECT_EQ(window().frames_presented, frames) << phase;
        advance(20ms);
        ASSERT_EQ(window().frames_presented, frames + 1) << phase;
        ASSERT_FALSE(window().last_damage.empty());
        for (const PixelRect rect : window().last_damage)
            EXPECT_TRUE(bounds_of("panel").contains(rect.to_bounds())) << phase;
        EXPECT_EQ(color_at(on_bar) & 0xff, phase % 2 == 1 ? 0xffU : 0U) << phase;
    }
    EXPECT_THAT(noted(), IsEmpty());

    // A frame drawn whole keeps the bar's phase and the wait for the next one.
    number.update(&Number::set, 2);
    // Four phases have passed, so this is 2000 ms: phase 4, with the bar shown. Another 500 ms
    // leads to phase 5, where it is hidden.
    settle();
    EXPECT_THAT(texts(), ElementsAre("2"));
    EXPECT_EQ(color_at(on_bar) & 0xff, 0U);
    advance(500ms);
    EXPECT_EQ(color_at(on_bar) & 0xff, 0xffU);
}

TEST_F(Frames, AFadeThatEndsTransparentInACachedViewLeavesNothingBehindAndRests) {
    // A box in a cached view that fades out over 160 ms, as a scroll bar hides: its last step paints nothing,
    // so that frame is drawn whole.
    std::optional<Instant> start;
    const auto panel = view_of([&](Context&) -> Element {
        note("fading")();
        return canvas([&](Bounds bounds, Context& context) {
                   context.paint_in_motion([&, bounds](Context& context) {
                       const float done =
                           std::min(1.0F, std::chrono::duration<float>(now() - *start) / 160ms);
                       // The alpha falls from 1 to 0, so the final step has nothing visible to
                       // paint over what the previous one left.
                       context.scene().paint_quad({bounds, colors::black.alpha(1 - done)});
                       return done < 1;
                   });
               })
            .size_full();
    });
    show([&](Context&) {
        start = start.value_or(now());
        return v_flex().size_full().bg(colors::white).child(boxed(panel));
    });
    EXPECT_THAT(noted(), ElementsAre("fading"));

    advance(1s);
    EXPECT_FALSE(is_animating());
    // White shows that the last faint step was cleared away too.
    EXPECT_EQ(color_at({50, 50}) & 0xff, 0xffU);
    const auto frames = window().frames_presented;
    advance(1s);
    EXPECT_EQ(window().frames_presented, frames);
}

TEST_F(Frames, OneViewIsKeptUpToDateInTwoWindowsAndOutlivesEither) {
    auto view = view_of([&](Context&) { return number_text(); });
    open([&](Context&) { return view; });
    const WindowHandle first = context();
    open([&](Context&) { return view; });
    number.update(&Number::set, 1);
    settle();
    EXPECT_THAT(texts(), ElementsAre("1"));

    // The second window goes while the view stays in the first, which must already show 1: its
    // text is checked before anything more can be drawn.
    context().remove_window();
    use_window(first);
    EXPECT_THAT(texts(), ElementsAre("1"));
    number.update(&Number::set, 2);
    settle();
    EXPECT_THAT(texts(), ElementsAre("2"));
}

TEST_F(Frames, ScreenReadersGetATreeOnlyWhileTheyListen) {
    const auto focus = FocusHandle::create();
    show([&](Context&) {
        return div()
            .id("bar")
            .role(Role::Toolbar)
            .child(div().child(div()
                                   .id("save")
                                   .size(20_px)
                                   .role(Role::Button)
                                   .aria_label("Save")
                                   .track_focus(focus)
                                   .on_click(note("click"))));
    });
    EXPECT_THAT(window().accessibility.nodes, IsEmpty());

    // Asking for the tree is what makes it exist. The list is copied, as the tree is asked for
    // again below.
    const auto nodes = accessibility_tree().nodes;
    // Three nodes: an outer one, the toolbar and the button. The plain `div` between toolbar and
    // button gets none, so the button hangs directly from the toolbar.
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_THAT(nodes[0].children, ElementsAre(nodes[1].id));
    EXPECT_THAT(nodes[1].children, ElementsAre(nodes[2].id));
    EXPECT_EQ(nodes[2].label, "Save");

    for (auto action : {AccessibilityAction::Focus, AccessibilityAction::Click})
        window().delegate.handle_accessibility_request({nodes[2].id, action});
    // The new tree must name the button by the id from the earlier one, so ids have to last from
    // one tree to the next.
    EXPECT_EQ(accessibility_tree().focus, nodes[2].id);
    EXPECT_THAT(noted(), ElementsAre("click"));
}

class Windows : public WindowTest {};

TEST_F(Windows, ClosingCanBeRefusedAndReleasesTheViewsBeforeItIsAnnounced) {
    show([](Context&) { return div(); });
    const WindowHandle handle = context();
    // The hook reads this by reference, so the same hook refuses the first request and allows the
    // second.
    bool may_close = false;
    context().on_should_close([&](Context&) { return may_close; });
    observe_release(context().root_view(), [&](View&) { note("released")(); }).detach();
    app().on_window_closed([&](WindowId) { note("closed")(); }).detach();
    auto answer = context().prompt({.message = "Sure?"});

    window().delegate.close_requested();
    settle();
    ASSERT_TRUE(handle);
    may_close = true;
    window().delegate.close_requested();
    // Checked before `settle`: the handle must stop working as soon as the request is granted,
    // while the notes may follow later.
    EXPECT_FALSE(handle.update([](Context&) {}));
    settle();
    EXPECT_THAT(noted(), ElementsAre("released", "closed"));
    ASSERT_TRUE(answer.is_ready());
    // Closing the window answers its open prompt with no choice, so whoever waits for it is not
    // left hanging.
    EXPECT_EQ(answer.take(), std::nullopt);
}

TEST_F(Windows, AWindowDestroyedFromOutsideClosesWithoutAsking) {
    show([](Context&) { return div(); });
    const WindowHandle handle = context();
    // This hook would refuse, and it logs being asked; the window must go all the same, and
    // "asked" must be missing at the end.
    context().on_should_close([&](Context&) {
        note("asked")();
        return false;
    });
    context().on_lost([lost = note("lost")](Context&) { lost(); });
    app().on_window_closed([&](WindowId) { note("closed")(); }).detach();

    window().delegate.destroyed();
    EXPECT_FALSE(handle.update([](Context&) {}));
    settle();
    EXPECT_THAT(noted(), ElementsAre("lost", "closed"));
}

// The panel's answer acts on a window of the program: none closes under it, and the panel comes forward.
TEST_F(Windows, NoWindowClosesOrKeepsTheKeyboardWhileAFilePanelWaitsForItsAnswer) {
    show([](Context&) { return div(); });
    const WindowHandle handle = context();
    context().on_should_close([&](Context&) {
        note("asked")();
        return true;
    });
    // The task stays pending until the panel is answered, then yields whether a path was chosen.
    auto answered = spawn(
        []() -> Task<bool> { co_return (co_await app().prompt_for_new_path({}, "a.pdf")).has_value(); });
    settle();
    ASSERT_EQ(desktop().save_panels.size(), 1u);

    window().delegate.close_requested();
    settle();
    EXPECT_TRUE(handle);
    // The request is turned into raising the panel. The window's own hook is not even asked,
    // although it would agree.
    EXPECT_EQ(desktop().panel_raises, 1u);
    EXPECT_THAT(noted(), IsEmpty());
    // A click on the window under the panel gives it the keyboard, which Escape and typing would then reach
    // in vain: the panel comes forward instead.
    host.set_active(nullptr);
    // Leaving and coming back makes this a fresh activation, as from a click.
    host.set_active(&window());
    settle();
    EXPECT_EQ(desktop().panel_raises, 2u);

    // An answer without a path, as when the panel is cancelled, also ends the wait.
    desktop().save_panels.front().done(std::nullopt);
    settle();
    ASSERT_FALSE(answered.is_pending());
    host.set_active(nullptr);
    host.set_active(&window());
    settle();
    EXPECT_EQ(desktop().panel_raises, 2u) << "the window takes the keyboard back once the panel is answered";
    // With the panel gone, the same request reaches the hook, which agrees, and the window closes.
    window().delegate.close_requested();
    EXPECT_FALSE(handle.update([](Context&) {}));
    EXPECT_THAT(noted(), ElementsAre("asked"));
}

TEST_F(Windows, QuittingRunsTheHooksOnceAndOpensNoMore) {
    app().on_quit(note("hook")).detach();
    app().quit();
    // The second call must not run the hook again.
    app().quit();
    EXPECT_THAT(noted(), ElementsAre("hook"));
    EXPECT_TRUE(host.has_quit());
    EXPECT_FALSE(app().open_window({}, [](Context&) { return AnyView(); }));
}

TEST_F(Windows, TheVisiblePartEndsAtTheEdgeOfTheScreen) {
    show([](Context&) { return div(); });
    window().placement.bounds.origin = {-100, 700};
    // The result is in the window's own coordinates. The 100 px beyond the left edge of the screen
    // are cut, so it starts at x = 100; with the top at 700, a bottom of 300 means the screen ends
    // at 1000.
    EXPECT_EQ(context().fully_visible_bounds(), Bounds::from_edges(100, 0, 800, 300));
}

}  // namespace
}  // namespace quorbin::test
