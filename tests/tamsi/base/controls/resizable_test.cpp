/*
 * Lays out groups of resizable panels in a test window and checks their sizes on screen after
 * moves, drags, hiding and changes of the window. The fixture's list of panels is read anew
 * whenever the group is drawn, so a test changes the list and redraws, while the state entity
 * carries the sizes from one frame to the next. Unless a test says otherwise, the window is 1000
 * by 1000 and the panels take 200, 300 and the remaining 500.
 */
#include "tamsi/base/controls/resizable/resizable_panel.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

class ResizableTest : public test::UiTest {
protected:
    struct Panel {
        std::optional<float> size;
        SizeRange range;
        bool fixed = false;
        bool visible = true;
    };

    void show_group(Axis group_axis = Axis::Horizontal) {
        axis = group_axis;
        state = make_entity<ResizableState>();
        show(
            [this, state = state](Context&) -> Element {
                auto group = ResizablePanelGroup("group").axis(axis).with_state(state).on_resize(
                    [this] { ++resizes; });
                for (const Panel& wanted : panels) {
                    ResizablePanel panel = resizable_panel()
                                               .size_range(wanted.range)
                                               .fixed(wanted.fixed)
                                               .visible(wanted.visible);
                    if (wanted.size)
                        panel.size(*wanted.size);
                    group.child(std::move(panel));
                }
                return group;
            },
            {1000, 1000});
    }

    std::vector<float> on_screen() const {
        std::vector<float> sizes;
        sizes.reserve(panels.size());
        // A hidden panel keeps its index and counts as 0, so the sizes line up with the list of
        // panels.
        for (std::size_t index = 0; index < panels.size(); ++index)
            sizes.push_back(bounds_of({"resizable-panel", index}).size[axis]);
        return sizes;
    }

    void set_visible(std::size_t index, bool visible) {
        panels[index].visible = visible;
        redraw();
    }

    std::vector<Panel> panels{{200}, {300}, {}};
    Axis axis{};
    Entity<ResizableState> state;
    int resizes = 0;
};

TEST_F(ResizableTest, AMoveCascadesWithinTheLimitsAndAroundFixedPanels) {
    struct Case {
        std::vector<Panel> panels;
        std::size_t index;
        float size;
        std::vector<float> result;
    };
    // The default panels are copied here, before the loop overwrites them. In the first case the
    // first panel grows by 250: its neighbour gives 200, down to the least size of 100, and the
    // last panel the other 50. The last panel grows at the cost of those before it, and an index
    // past the end changes nothing. In the final case the fixed neighbour gives 50 down to its
    // least, the fixed panel beyond it is passed over, and the last gives the other 50.
    const Case cases[] = {
        {panels, 0, 450, {450, 100, 450}},
        {panels, 0, 50, {100, 400, 500}},
        {panels, 2, 400, {200, 400, 400}},
        {panels, 2, 750, {150, 100, 750}},
        {panels, 3, 400, {200, 300, 500}},
        {{{200, {100, 250}}, {300}, {}}, 0, 450, {250, 250, 500}},
        {{{200}, {300, {100, 320}}, {}}, 0, 100, {180, 320, 500}},
        {{{200}, {150, {}, true}, {300, {}, true}, {}}, 0, 300, {300, 100, 300, 300}},
    };
    for (const Case& c : cases) {
        panels = c.panels;
        show_group();
        update([&](Context&) { state.update(&ResizableState::resize_panel, c.index, c.size); });
        EXPECT_EQ(on_screen(), c.result);
        context().remove_window();
    }
}

TEST_F(ResizableTest, DraggingAHandleMovesItsBoundaryAndThenAllIsStill) {
    for (const Axis along : {Axis::Horizontal, Axis::Vertical}) {
        resizes = 0;
        show_group(along);
        const auto at = [&](float position) {
            return along == Axis::Horizontal ? Point{position, 50} : Point{50, position};
        };
        const Bounds handle = bounds_of({"resizable-handle", 0});
        // The handle reaches to both sides of the boundary at 200, so a pointer at 197 takes hold
        // of it. The panel then ends where the pointer is, at 450, without the 3 between grip and
        // boundary being added.
        EXPECT_EQ(std::pair(handle.start(along), handle.end(along)), std::pair(196.0F, 205.0F));
        move_mouse(at(197));
        EXPECT_EQ(window().cursor,
                  along == Axis::Horizontal ? CursorStyle::ResizeColumn : CursorStyle::ResizeRow);

        drag(at(197), at(450));
        EXPECT_THAT(on_screen(), ElementsAre(450, 100, 450));
        EXPECT_EQ(resizes, 1);
        const auto frame = context().frame_number();
        advance(std::chrono::seconds(1));
        EXPECT_EQ(context().frame_number(), frame);
        context().remove_window();
    }
}

TEST_F(ResizableTest, ALostReleaseEndsTheDragOnce) {
    show_group();
    mouse_down({200, 50});
    move_mouse({250, 50});
    // A move sent with only a position, and no button held, means that the release went unseen.
    // The drag ends there with the size from 250, and the real release must not report a second
    // resize.
    send(MouseMoveEvent{{400, 50}});
    EXPECT_EQ(resizes, 1);
    mouse_up({400, 50});
    EXPECT_EQ(resizes, 1);
    EXPECT_THAT(on_screen(), ElementsAre(250, 250, 500));
}

TEST_F(ResizableTest, AHiddenPanelComesBackWithItsSizeWhileMovesMadeMeanwhileLast) {
    show_group();
    set_visible(1, false);
    EXPECT_THAT(on_screen(), ElementsAre(350, 0, 650));
    set_visible(1, true);
    EXPECT_THAT(on_screen(), ElementsAre(200, 300, 500));

    set_visible(1, false);
    // With the middle panel hidden, its 300 is split evenly and the boundary lies at 350. The drag
    // makes that 400 and 600; when the panel returns, each neighbour gives back 150, so the drag's
    // 50 remains.
    drag({350, 50}, {400, 50});
    EXPECT_THAT(on_screen(), ElementsAre(400, 0, 600));
    set_visible(1, true);
    EXPECT_THAT(on_screen(), ElementsAre(250, 300, 450));
}

TEST_F(ResizableTest, AFixedPanelKeepsItsSizeWhileAnotherComesAndGoes) {
    panels = {{200, {}, true}, {}, {300}};
    show_group();
    for (int round = 0; round < 2; ++round) {
        set_visible(2, false);
        EXPECT_THAT(on_screen(), ElementsAre(200, 800, 0));
        set_visible(2, true);
        EXPECT_THAT(on_screen(), ElementsAre(200, 500, 300));
    }
    set_visible(1, false);
    EXPECT_THAT(on_screen(), ElementsAre(200, 0, 800));
    set_visible(1, true);
    EXPECT_THAT(on_screen(), ElementsAre(200, 500, 300));
}

TEST_F(ResizableTest, PanelsThatAreNotFixedShareAChangeOfTheWindowInProportion) {
    panels[0].fixed = true;
    show_group();
    // The fixed panel keeps 200, and the other 1600 is divided as 300 to 500, which makes 600 and
    // 1000.
    resize({1800, 500});
    EXPECT_THAT(on_screen(), Pointwise(FloatNear(0.5), {200, 600, 1000}));
}

/// The first frame at a new size lays the panels out where they stay, so that a window being resized draws
/// each size once, not once with the panels where the old size had them and then again where they fit.
TEST_F(ResizableTest, TheFirstFrameAtANewWindowSizeShowsThePanelsWhereTheyStay) {
    // As the workspace's side column, the editor and the PDF; then with the side column hidden once their
    // sizes are known, beside which the room is shared out evenly.
    for (const bool side : {true, false}) {
        panels = {{200, {140, 400}, true}, {std::nullopt, {300, 2000}}, {520, {240, 2000}}};
        show_group();
        if (!side)
            set_visible(0, false);
        // The widths go up and down by turns, so panels have to both grow and shrink. Each change
        // is made by hand to draw a single frame, whose sizes are noted before settle gives any
        // later frame the chance to move them.
        for (const float width : {1600.0F, 1300.0F, 1900.0F, 1100.0F}) {
            window().placement.bounds.size = {width, 500};
            window().delegate.bounds_changed();
            window().delegate.draw_frame();
            const std::vector<float> first = on_screen();
            const std::size_t frames = window().frames_presented;
            settle();
            EXPECT_THAT(on_screen(), Pointwise(FloatNear(0.5), first))
                << width << (side ? "" : ", side hidden");
            EXPECT_EQ(window().frames_presented, frames) << width << (side ? "" : ", side hidden");
        }
        context().remove_window();
    }
}

TEST_F(ResizableTest, PanelsGiveWayToAWindowNarrowerThanTheirDefaultsWhileAnotherIsHidden) {
    panels = {{200, {140, 400}}, {std::nullopt, {300, 2000}}, {300, {}, false, false}, {520, {240, 2000}}};
    show_group();
    resize({1600, 500});
    EXPECT_THAT(on_screen(), Pointwise(FloatNear(0.5), {200, 880, 0, 520}));
    // The panel without a default size goes down to its least size first; then the others share the lack.
    resize({950, 500});
    // Of the 950, the middle panel keeps 300; the other 650 is shared as 200 to 520, about 181 and
    // 469.
    EXPECT_THAT(on_screen(), Pointwise(FloatNear(1), {181, 300, 0, 469}));
}

TEST_F(ResizableTest, AFixedPanelGivesWayOnlyToAWindowNarrowerThanTheLeastOfAll) {
    panels = {{200, {140, 400}, true}, {std::nullopt, {300, 2000}}, {520, {240, 2000}}};
    show_group();
    EXPECT_THAT(on_screen(), ElementsAre(200, 300, 500));
    resize({700, 500});
    // The least sizes of the other two, 300 and 240, leave 160 of the 700 for the fixed panel. At
    // 600 they would leave 60, but it stops at its own least of 140, and the panels together are
    // then wider than the window.
    EXPECT_THAT(on_screen(), ElementsAre(160, 300, 240));
    resize({600, 500});
    EXPECT_THAT(on_screen(), ElementsAre(140, 300, 240));
    resize({1000, 500});
    EXPECT_EQ(on_screen()[0], 200);

    // Beside a hidden panel too, whose neighbours keep the sizes they have with it shown, the fixed one is
    // cut to the room that each new width leaves, not the last.
    set_visible(2, false);
    resize({450, 500});
    EXPECT_THAT(on_screen(), ElementsAre(150, 300, 0));
    resize({480, 500});
    EXPECT_THAT(on_screen(), ElementsAre(180, 300, 0));
    resize({1000, 500});
    EXPECT_THAT(on_screen(), ElementsAre(200, 800, 0));
}

TEST_F(ResizableTest, APanelWaitingForItsFirstMeasurementTakesTheRoomThatNoOtherTakes) {
    panels = {{200, {140, 400}, true}, {std::nullopt, {300, 2000}, false, false}, {520, {240, 2000}}};
    show_group();
    // The hidden panel has no size yet and claims no room, so the last one grows past its default
    // of 520 to fill the 800 beside the fixed panel.
    EXPECT_THAT(on_screen(), ElementsAre(200, 0, 800));
}

TEST_F(ResizableTest, AHandleLiesWhereItIsPlacedAndTellsItsAppearanceHowItIsHeld) {
    using enum ResizeHandleState;
    ResizeHandleState seen = Idle;
    show([&](Context&) {
        auto appearance = [&](const ResizeHandleContext& handle, Context&) {
            seen = handle.state;
            return div().id("line").size_full();
        };
        return div().child(
            div()
                .relative()
                .size(100_px)
                .child(ResizeHandle("start", Axis::Vertical).placement(HandlePlacement::AtStart))
                .child(ResizeHandle("end", Axis::Horizontal)
                           .placement(HandlePlacement::AtEnd)
                           .handle_appearance(appearance)));
    });
    EXPECT_EQ(bounds_of("start"), Bounds({0, 0}, {100, 5}));
    // The line drawn is 1 wide at the far edge, yet the handle already answers to the pointer at
    // 96, outside the line.
    EXPECT_EQ(bounds_of("line"), Bounds({99, 0}, {1, 100}));

    move_mouse({96, 50});
    EXPECT_EQ(seen, Hovered);
    mouse_down({96, 50});
    EXPECT_EQ(seen, Pressed);
    // The pointer leaves the box here and the handle stays held; released out there, it goes
    // straight to Idle, not back to Hovered.
    move_mouse({200, 50});
    EXPECT_EQ(seen, Dragging);
    mouse_up({200, 50});
    EXPECT_EQ(seen, Idle);
}

}  // namespace
}  // namespace quorbin::tamsi::base
