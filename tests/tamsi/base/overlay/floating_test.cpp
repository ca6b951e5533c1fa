/*
 * Checks where floating content lands, when it appears and leaves, and where the focus goes
 * afterwards. The placement cases call resolve_position directly and the toast timing runs on
 * instants passed in by hand, while the other tests draw a view, drive it with the pointer, keys
 * and a stepped clock, and then read bounds, texts or the log. Views capture local variables by
 * reference, so a test changes a variable and redraws to change what is shown.
 */
#include "tamsi/base/overlay/overlay_test.h"
#include "tamsi/base/overlay/popover.h"
#include "tamsi/base/overlay/toast.h"
#include "tamsi/base/overlay/toast_manager.h"
#include "tamsi/base/overlay/tooltip.h"

namespace quorbin::tamsi::base {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum PositionerSide;

using Floating = OverlayTest;

TEST_F(Floating, ContentFlipsToWhereThereIsRoomAndStaysInside) {
    const Bounds area{{}, {200, 200}};
    // With a gap of 5, the first popup starts at 50 + 20 + 5 = 75. The second would end at 170 +
    // 20 + 5 + 40 = 235, past 200, so it flips to 170 - 5 - 40 = 125 and its left edge is pulled
    // from 190 to 160. The fourth is too tall for either side and starts at 0. The fifth would
    // start at 90 - 5 - 100 = -15 and is held at 0, still on the left because the right would
    // overflow as well.
    const std::tuple<RectangleAnchor, Size, PositionerSide, Point> cases[] = {
        {{{{50, 50}, {20, 20}}, Bottom}, {40, 40}, Bottom, {50, 75}},
        {{{{190, 170}, {10, 20}}, Bottom}, {40, 40}, Top, {160, 125}},
        {{{{50, 0}, {20, 20}}, {}, PositionerAlign::Center}, {40, 40}, Bottom, {40, 25}},
        {{{{90, 90}, {20, 20}}, Top}, {40, 300}, Bottom, {90, 0}},
        {{{{90, 90}, {20, 20}}, Left, PositionerAlign::End}, {100, 40}, Left, {0, 70}},
    };
    for (const auto& [anchor, size, side, origin] : cases)
        EXPECT_THAT(resolve_position(anchor, size, 5, area), testing::FieldsAre(Bounds(origin, size), side));

    // Read from right to left, the start of the trigger is its right edge, so the popup now ends
    // at 50 + 20 = 70 instead of starting at 50.
    set_global(GlobalLayoutDirection{LayoutDirection::RightToLeft});
    EXPECT_EQ(resolve_position(std::get<0>(cases[0]), {40, 40}, 5, area).bounds.right(), 70);
}

TEST_F(Floating, APopupFollowsItsTriggerInTheSameFrame) {
    float left = 100;
    show([&](Context&) {
        return div().child(Popup("popup", {})
                               .absolute()
                               .left(left)
                               .size(20_px)
                               .gap(4)
                               .content(div().id("menu").size(50_px)));
    });
    EXPECT_EQ(bounds_of("menu").origin, Point(100, 24));
    left = 780;
    const auto frames = window().frames_presented;
    redraw();
    // The menu is 50 wide and would reach 830 in a window 800 wide. It is moved back to 742, which
    // leaves 8 at the edge, and the frame count below shows that this took no second frame.
    EXPECT_EQ(bounds_of("menu").origin, Point(742, 24));
    EXPECT_EQ(window().frames_presented, frames + 1);
}

TEST_F(Floating, NestedPopoversCloseFromTheInsideOutAndGiveTheFocusBack) {
    const auto field = FocusHandle::create();
    auto popover = [&](std::string name, std::function<Element()> content) {
        return Popover(name)
            .size(40_px)
            .trigger_with([](bool, Context&) { return div(); })
            .on_open_change([this, name](bool open) { log.push_back((open ? "+" : "-") + name); })
            .content([content](PopoverState&, Context&) { return content(); });
    };
    show_in_root([&](Context&) {
        return div().child(div().track_focus(field)).child(popover("outer", [&] {
            return popover("inner", [] { return div().id("deep").size(40_px); });
        }));
    });
    update([&](Context& context) { context.focus(field); });

    click(center_of("outer"));
    click(center_of("inner"));
    click(center_of("deep"));
    // The log has no entry for these keys: pressed from within the content, they must not work the
    // triggers.
    press("enter space");
    EXPECT_THAT(take_log(), ElementsAre("+outer", "+inner"));
    click({500, 500});
    EXPECT_THAT(take_log(), ElementsAre("-inner", "-outer"));
    EXPECT_EQ(context().focused(), field);

    // The second press closes the popover and leaves it closed. Were it also taken as a press
    // outside, the popover would close and open again, and the log would differ.
    click(center_of("outer"));
    click(center_of("outer"));
    click(center_of("outer"));
    press("escape");
    EXPECT_THAT(take_log(), ElementsAre("+outer", "-outer", "+outer", "-outer"));
}

TEST_F(Floating, ToastsPileUpAndFanOutUnderThePointer) {
    auto state = std::make_shared<ToastStackState>();
    show([&](Context&) {
        auto stack = ToastStack("stack", state).w(400_px);
        for (int index = 0; index < 5; ++index)
            stack.item(index, Toast({"toast", index}).h(50_px).child(std::to_string(index)));
        return div().child(std::move(stack));
    });
    advance(3s);
    EXPECT_THAT(texts(), ElementsAre("2", "3", "4"));
    // Toast 2 lies two places behind the front one, toast 4. Each place costs 14 downwards and 20
    // in width, so it sits at 28, is 360 wide and starts at 20 to stay centred.
    EXPECT_EQ(bounds_of({"toast", 2}), Bounds({20, 28}, {360, 50}));

    move_mouse({10, 10});
    advance(3s);
    // Fanned out, toast 0 is four places back, at 4 * (50 + 14) = 256, and has the full width
    // again.
    EXPECT_EQ(bounds_of({"toast", 0}), Bounds({0, 256}, {400, 50}));
    EXPECT_FALSE(is_animating());
}

TEST(ToastManager, PausedToastsKeepTheirTime) {
    const Instant start;
    ToastManager<int, std::string> toasts(400ms, 200ms);
    toasts.push(1, "old", start, 1s);
    // Pushing a key that is already there replaces its value and hands back the old one.
    EXPECT_EQ(toasts.push(1, "new", start, 1s), "old");
    EXPECT_THAT(toasts.advance(start + 400ms, true).entered, ElementsAre(1));
    EXPECT_FALSE(toasts.advance(start + 10s, true).changed());
    // Paused time does not count against the one second, so the toast expires only after the
    // running stretch from 10 s to 11 s.
    EXPECT_THAT(toasts.advance(start + 11s, false).expired, ElementsAre(1));
    EXPECT_FALSE(toasts.dismiss(1, start + 11s));
    // Leaving takes 200 ms and goes on during a pause, so it is over at 11.2 s. It had already
    // begun, which is why dismiss returned false.
    EXPECT_THAT(toasts.advance(start + 11200ms, true).removed, ElementsAre(std::pair(1, "new")));
}

TEST_F(Floating, ATooltipWaitsButPassesToTheNextTriggerAtOnce) {
    auto overlay = make_entity<TooltipOverlay>();
    show([&](Context&) { return div().child(overlay); });
    auto hover = [&](const char* text) {
        auto build = [text](Context&) {
            return make_entity<test::FunctionView>([text](Context&) { return text; });
        };
        overlay.update(&TooltipOverlay::request_show, TooltipRequest{.build = build});
        settle();
    };

    hover("first");
    advance(499ms);
    EXPECT_THAT(texts(), IsEmpty());
    advance(1ms);
    overlay.update(&TooltipOverlay::request_hide);
    advance(299ms);
    EXPECT_THAT(texts(), ElementsAre("first"));
    // The first tip is still up, one millisecond short of its 300 ms, so the second skips the wait
    // of 500 ms.
    hover("second");
    EXPECT_THAT(texts(), ElementsAre("second"));

    overlay.update(&TooltipOverlay::request_hide);
    advance(300ms);
    // The tip has gone by now, so this request waits afresh, and the hide cancels it before it is
    // due.
    hover("third");
    overlay.update(&TooltipOverlay::request_hide);
    advance(1s);
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(Floating, AStackAtTheBottomGrowsUpwardsAndForgetsAPointerThatLeftWhileItWasGone) {
    auto state = std::make_shared<ToastStackState>();
    int count = 2;
    show([&](Context&) {
        auto stack = ToastStack("stack", state).anchor(Anchor::BottomRight).w(400_px);
        for (int index = 0; index < count; ++index)
            stack.item(index, Toast({"toast", index}).h(50_px));
        return v_flex().size_full().justify_end().child(count > 0 ? Element(std::move(stack)) : Element());
    });
    advance(3s);
    EXPECT_EQ(bounds_of({"toast", 1}).bottom(), 600);
    EXPECT_EQ(bounds_of({"toast", 0}).bottom(), 586);
    move_mouse({10, 590});
    advance(3s);
    // The older toast ends 14 higher while stacked, and 50 + 14 = 64 higher once fanned out.
    EXPECT_EQ(bounds_of({"toast", 0}).bottom(), 536);

    // While the stack is out of the view, it cannot notice the pointer leaving. Its state lives on
    // through the shared pointer, so the stale hover has to be dropped once the stack is drawn
    // again.
    count = 0;
    redraw();
    move_mouse({700, 10});
    count = 1;
    redraw();
    EXPECT_FALSE(state->is_expanded());
}

TEST_F(Floating, APopoverFollowsItsOwnerSilentlyAndClosesOnItsDismissEvent) {
    const auto field = FocusHandle::create();
    // A value, false as much as true, makes the popover follow its owner. An empty optional leaves
    // it to manage itself, as in the second half.
    std::optional<bool> open = false;
    Entity<PopoverState> state;
    show_in_root([&](Context&) {
        return div().child(
            Popover("popover")
                .open(open)
                .track_focus(field)
                .on_open_change(note("change"))
                .trigger_with([](bool, Context&) { return div().size(20_px).id("trigger").tab_stop(); })
                .content([&](PopoverState& self, Context&) {
                    // Filled in only when the content is built, so the popover must have been open
                    // before the event is emitted.
                    state = entity_from(&self);
                    return div().track_focus(field).child("content");
                }));
    });
    // The trigger takes the focus first, so that there is a place to give it back to.
    press("tab");
    const FocusHandle trigger = context().focused();
    open = true;
    redraw();
    EXPECT_EQ(context().focused(), field);
    EXPECT_THAT(log, IsEmpty());

    open.reset();
    update([&](Context&) { state.update([](PopoverState& self) { self.emit(DismissEvent{}); }); });
    EXPECT_THAT(texts(), IsEmpty());
    EXPECT_EQ(context().focused(), trigger);
    press("space");
    EXPECT_THAT(texts(), ElementsAre("content"));
    // The owner's own change logged nothing. These two are the dismissal and the press of space.
    EXPECT_THAT(log, ElementsAre("change", "change"));
}

}  // namespace
}  // namespace quorbin::tamsi::base
