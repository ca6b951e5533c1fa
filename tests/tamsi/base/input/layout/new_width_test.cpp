#include "text_element_fixture.h"

namespace quorbin::tamsi::base::input {
namespace {

using namespace text_element_testing;

/// A long text at a new width wraps the lines in view at once and the rest in the frames after, while the
/// first line in view stays where it was; the rows it settles on are those of a fresh wrapping, and a key
/// typed meanwhile lands where the caret is.
TEST_F(TextElementTest, ANewWidthKeepsTheFirstLineInViewWhileTheRestIsWrapped) {
    std::string text;
    for (size_t line = 0; line < 6000; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    change([](InputBaseState& state) {
        state.settings.soft_wrap = true;
        update_scroll_offset_parts(state, {0, -4000 * line_height});
    });
    const DisplayMap& map = input->display().display_map;
    size_t top = layout().buffer_line_range().start;
    const auto top_of_first_line = [&] { return layout().lines.front().top; };
    ASSERT_GT(top, 1000);
    const float top_before = top_of_first_line();

    resize({250, 600});
    EXPECT_TRUE(map.has_stale_rows());
    EXPECT_EQ(layout().buffer_line_range().start, top);
    EXPECT_FLOAT_EQ(top_of_first_line(), top_before);

    // A key typed before the rest is wrapped, in a line in view.
    const size_t typed_at = map.wrapper().text().line_start_offset(top + 2);
    select(Range::at(typed_at));
    type("x");
    EXPECT_EQ(map.wrapper().text().slice(Range::sized(typed_at, 2)),
              "x" + std::to_string(top + 2).substr(0, 1));
    EXPECT_EQ(input->cursor(), typed_at + 1);
    EXPECT_EQ(layout().buffer_line_range().start, top);

    // A caret move counts rows of the new width, which it wraps first without moving the view.
    resize({220, 600});
    ASSERT_TRUE(map.has_stale_rows());
    press("pageup");
    EXPECT_TRUE(layout().line_of_offset(input->cursor()));
    EXPECT_LE(layout().buffer_line_range().start, top);
    EXPECT_GT(layout().buffer_line_range().start, top - 40);
    top = layout().buffer_line_range().start;

    resize({300, 600});
    for (int frame = 0; frame < 100 && map.has_stale_rows(); ++frame)
        advance(16ms);
    EXPECT_FALSE(map.has_stale_rows());
    EXPECT_EQ(layout().buffer_line_range().start, top);
    TextWrapper fresh;
    fresh.reset(map.wrapper().text(), map.wrapper().settings());
    EXPECT_EQ(map.wrapper().row_count(), fresh.row_count());
    for (const size_t line : {size_t(0), top / 2, top, size_t(5999)})
        EXPECT_EQ(map.wrapper().buffer_line_to_wrap_row_range(line),
                  fresh.buffer_line_to_wrap_row_range(line))
            << line;

    // Scrolled before the rest is wrapped: the lines shown are wrapped at the new width.
    resize({260, 600});
    change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -1e9}); });
    fresh.reset(map.wrapper().text(), map.wrapper().settings());
    for (const VisibleLine& line : layout().lines)
        EXPECT_EQ(line.layout.rows.count(), fresh.item(line.line).rows.count()) << line.line;

    // A jump to a line far from the view, before the rest is wrapped.
    resize({240, 600});
    redraw();
    ASSERT_TRUE(map.has_stale_rows());
    select(Range::at(map.wrapper().text().line_start_offset(3000)));
    advance(16ms);
    ASSERT_TRUE(layout().line(3000));
    const float jumped_to = layout().line(3000)->top;
    for (int frame = 0; frame < 100 && map.has_stale_rows(); ++frame)
        advance(16ms);
    ASSERT_TRUE(layout().line(3000));
    EXPECT_FLOAT_EQ(layout().line(3000)->top, jumped_to);
    fresh.reset(map.wrapper().text(), map.wrapper().settings());
    EXPECT_EQ(layout().line(3000)->display_row, fresh.buffer_line_to_wrap_row_range(3000).start);
}

/// A thumb held just after a new width stays under the pointer: the rows left for later wait for it to be let
/// go, so that neither the content's height nor the view moves under it, and are wrapped then.
TEST_F(TextElementTest, AThumbHeldJustAfterANewWidthStaysUnderThePointer) {
    std::string text;
    for (size_t line = 0; line < 20000; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    change([](InputBaseState& state) { state.settings.soft_wrap = true; });
    const DisplayMap& map = input->display().display_map;
    const float bar_x = input->display().input_bounds.right() - 6;
    // A scroll shows the bar; a press on its track puts the thumb under the pointer.
    change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -line_height}); });
    click({bar_x, 300});
    const double placed = scroll_y();
    ASSERT_LT(placed, -1000 * line_height);

    resize({250, 600});
    redraw();
    ASSERT_TRUE(map.has_stale_rows());
    const float new_bar_x = input->display().input_bounds.right() - 6;
    change([](InputBaseState& state) { scroll_by_y_f64(state, -1); });
    // Where the thumb shows the view, as far down its track as the view is down the text.
    const auto thumb_y = [&] {
        return float(600 * -scroll_y() / (input->display().scroll.content_height - 600));
    };
    const float held_at = thumb_y();
    mouse_down({new_bar_x, held_at});
    ASSERT_TRUE(input->display().scroll.thumb_held);
    ASSERT_TRUE(map.has_stale_rows());
    move_mouse({new_bar_x, held_at + 10});
    advance(16ms);
    const double height = input->display().scroll.content_height;
    const double offset = scroll_y();
    EXPECT_NE(offset, placed);
    for (int frame = 0; frame < 10; ++frame)
        advance(16ms);
    EXPECT_TRUE(map.has_stale_rows());
    EXPECT_EQ(input->display().scroll.content_height, height);
    EXPECT_EQ(scroll_y(), offset);

    mouse_up({new_bar_x, held_at + 10});
    for (int frame = 0; frame < 1000 && map.has_stale_rows(); ++frame)
        advance(16ms);
    EXPECT_FALSE(map.has_stale_rows());
}

/// The rows that a new width leaves for later wait until the width holds: the frames that draw the window at
/// its new size, and the widths that a drag passes through, wrap only the lines about the view. Then the rest
/// is wrapped between frames, with the first line in view kept.
TEST_F(TextElementTest, TheRowsLeftForLaterWaitUntilTheWidthHolds) {
    std::string text;
    for (size_t line = 0; line < 20000; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    change([](InputBaseState& state) {
        state.settings.soft_wrap = true;
        update_scroll_offset_parts(state, {0, -8000 * line_height});
    });
    const DisplayMap& map = input->display().display_map;
    const size_t top = layout().buffer_line_range().start;
    const float top_before = layout().lines.front().top;
    // The lines that a new width wraps at once: those in view.
    const size_t about_view = 600 / size_t(line_height) + 3;
    const auto frame = [&] {
        context().refresh();
        window().delegate.draw_frame();
    };
    const auto to_width = [&](float width) {
        window().placement.bounds.size = {width, 600};
        window().delegate.bounds_changed();
        frame();
    };

    // A drag: each width holds for two frames.
    for (const float width : {380.0F, 350.0F, 320.0F, 300.0F, 280.0F, 250.0F}) {
        const size_t wrapped = map.wrapper().lines_wrapped();
        to_width(width);
        frame();
        frame();
        EXPECT_LE(map.wrapper().lines_wrapped() - wrapped, about_view) << width;
    }
    EXPECT_TRUE(map.has_stale_rows());
    EXPECT_EQ(layout().buffer_line_range().start, top);
    EXPECT_FLOAT_EQ(layout().lines.front().top, top_before);

    // Frames that come meanwhile, as those of the scrollbar showing the view moved, wrap none of them either.
    const size_t held = map.wrapper().lines_wrapped();
    advance(30ms);
    EXPECT_EQ(map.wrapper().lines_wrapped(), held);

    // The width holds: the rest is wrapped a few milliseconds at a time, and the main thread is left idle
    // between two turns, so that none follows another without time passing.
    advance(20ms);
    const size_t first_turn = map.wrapper().lines_wrapped();
    EXPECT_GT(first_turn, held);
    settle();
    EXPECT_EQ(map.wrapper().lines_wrapped(), first_turn);
    EXPECT_TRUE(map.has_stale_rows());

    // Then it settles on a fresh wrapping's rows.
    for (int turns = 0; turns < 1000 && map.has_stale_rows(); ++turns)
        advance(16ms);
    ASSERT_FALSE(map.has_stale_rows());
    EXPECT_EQ(layout().buffer_line_range().start, top);
    EXPECT_FLOAT_EQ(layout().lines.front().top, top_before);
    TextWrapper fresh;
    fresh.reset(map.wrapper().text(), map.wrapper().settings());
    EXPECT_EQ(map.wrapper().row_count(), fresh.row_count());
    for (const size_t line : {size_t(0), top, size_t(19999)})
        EXPECT_EQ(map.wrapper().buffer_line_to_wrap_row_range(line),
                  fresh.buffer_line_to_wrap_row_range(line))
            << line;
}

/// A short text at a new width wraps at once its lines from the start through those about the view, so that
/// it keeps its offset in pixels and shows what the text wrapped whole shows; the lines below wait, as a long
/// text's do, until the width holds. What comes just after a new width lands where it does once all is
/// wrapped.
TEST_F(TextElementTest, AShortTextShowsAtANewWidthWhatItsWholeWrappingShows) {
    constexpr size_t lines = 800;
    std::string text;
    for (size_t line = 0; line < lines; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    change([](InputBaseState& state) { state.settings.soft_wrap = true; });
    const DisplayMap& map = input->display().display_map;
    const auto line_start = [&](size_t line) { return map.wrapper().text().line_start_offset(line); };
    const auto frame = [&] {
        context().refresh();
        window().delegate.draw_frame();
    };
    const auto to_width = [&](float width) {
        window().placement.bounds.size = {width, 600};
        window().delegate.bounds_changed();
        frame();
    };
    const auto settle = [&] {
        for (int frames = 0; frames < 100 && map.has_stale_rows(); ++frames)
            advance(16ms);
        ASSERT_FALSE(map.has_stale_rows());
    };
    // Each line on screen where the text wrapped whole at the width puts it.
    const auto shows_whole_wrapping = [&](const char* when) {
        TextWrapper whole;
        whole.reset(map.wrapper().text(), map.wrapper().settings());
        for (const VisibleLine& line : layout().lines) {
            EXPECT_EQ(line.display_row, whole.buffer_line_to_wrap_row_range(line.line).start)
                << when << ", line " << line.line;
            EXPECT_EQ(line.layout.rows.count(), whole.buffer_line_to_wrap_row_range(line.line).size())
                << when << ", line " << line.line;
        }
    };
    const auto scroll_to_row_300 = [&] {
        change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -300 * line_height}); });
    };
    scroll_to_row_300();
    const size_t top = layout().buffer_line_range().start;
    ASSERT_GT(top, 100);
    ASSERT_LT(top + 200, lines);

    // A drag: each width holds for two frames. The offset stays; what is shown is the whole wrapping's.
    const size_t wrapped_before = map.wrapper().lines_wrapped();
    for (const float width : {380.0F, 350.0F, 320.0F, 300.0F, 280.0F, 250.0F}) {
        to_width(width);
        frame();
        frame();
        EXPECT_EQ(scroll_y(), -300 * line_height) << width;
        shows_whole_wrapping("during the drag");
    }
    EXPECT_TRUE(map.has_stale_rows());
    EXPECT_LT(map.wrapper().lines_wrapped() - wrapped_before, 6 * (lines - 200));

    // The width holds: the rest is wrapped, and nothing in view moves.
    const Range shown = layout().buffer_line_range();
    settle();
    EXPECT_EQ(scroll_y(), -300 * line_height);
    EXPECT_EQ(layout().buffer_line_range(), shown);
    shows_whole_wrapping("settled");
    TextWrapper whole;
    whole.reset(map.wrapper().text(), map.wrapper().settings());
    EXPECT_EQ(map.wrapper().row_count(), whole.row_count());

    struct Landing {
        Range selection;
        size_t first_line = 0;
        float first_top = 0;
        bool operator==(const Landing&) const = default;
    };
    const auto landing = [&](FunctionRef<void()> step, bool at_once) {
        to_width(400);
        settle();
        scroll_to_row_300();
        select(Range::at(line_start(top + 5) + 2));
        redraw();
        to_width(250);
        EXPECT_TRUE(map.has_stale_rows());
        if (!at_once)
            settle();
        step();
        redraw();
        settle();
        return Landing{input->selections().active_range(), layout().buffer_line_range().start,
                       layout().lines.front().top};
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a click", [&] { click(cell_center(4, 12)); }},
        {"page down", [&] { press("pagedown"); }},
        {"ctrl-end", [&] { press("ctrl-end"); }},
        {"a jump far below", [&] { select(Range::at(line_start(lines - 100) + 3)); }},
    };
    for (const auto& [name, step] : steps) {
        const Landing settled = landing(step, false);
        const Landing at_once = landing(step, true);
        EXPECT_EQ(at_once.selection, settled.selection) << name;
        EXPECT_EQ(at_once.first_line, settled.first_line) << name;
        EXPECT_FLOAT_EQ(at_once.first_top, settled.first_top) << name;
    }
}

/// A short text keeps its offset in pixels at a new width: a place far below the lines wrapped at once that
/// is jumped to, searched for or put at the top just after it counts the rows above it as the whole wrapping
/// does, so that nothing moves as the rest is wrapped, and it lands where it lands once all is wrapped.
TEST_F(TextElementTest, AJumpFarBelowJustAfterANewWidthInAShortTextHoldsAsTheRestIsWrapped) {
    constexpr size_t lines = 800;
    std::string text;
    for (size_t line = 0; line < lines; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    change([](InputBaseState& state) { state.settings.soft_wrap = true; });
    const DisplayMap& map = input->display().display_map;
    const auto line_start = [&](size_t line) { return map.wrapper().text().line_start_offset(line); };
    const auto to_width = [&](float width) {
        window().placement.bounds.size = {width, 600};
        window().delegate.bounds_changed();
        context().refresh();
        window().delegate.draw_frame();
    };
    const auto settle = [&] {
        for (int frame = 0; frame < 100 && map.has_stale_rows(); ++frame)
            advance(16ms);
        ASSERT_FALSE(map.has_stale_rows());
    };
    struct Landing {
        Range selection;
        size_t first_line = 0;
        float first_top = 0;
        bool operator==(const Landing&) const = default;
    };
    const auto landing = [&](FunctionRef<void()> step, bool at_once) {
        to_width(400);
        settle();
        change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -100 * line_height}); });
        select(Range::at(line_start(60) + 2));
        redraw();
        to_width(250);
        EXPECT_TRUE(map.has_stale_rows());
        if (!at_once)
            settle();
        step();
        redraw();
        const Landing jumped{input->selections().active_range(), layout().buffer_line_range().start,
                             layout().lines.front().top};
        settle();
        const Landing landed{input->selections().active_range(), layout().buffer_line_range().start,
                             layout().lines.front().top};
        EXPECT_EQ(jumped, landed);
        change([](InputBaseState& state) {
            set_search_query(state, "", true);
            close_search(state);
        });
        return landed;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a jump far below", [&] { select(Range::at(line_start(650) + 3)); }},
        {"a search far below",
         [&] { change([](InputBaseState& state) { set_search_query(state, "690 word", true); }); }},
        {"a place put at the top",
         [&] {
             change(
                 [&](InputBaseState& state) { request_scroll_to_anchor(state, {.top = line_start(600)}); });
         }},
    };
    for (const auto& [name, step] : steps) {
        const Landing settled = landing(step, false);
        const Landing at_once = landing(step, true);
        EXPECT_EQ(at_once.selection, settled.selection) << name;
        EXPECT_EQ(at_once.first_line, settled.first_line) << name;
        EXPECT_FLOAT_EQ(at_once.first_top, settled.first_top) << name;
    }
}

/// A click, a key, a caret move, a search or a jump just after a new width wraps the rows it counts and
/// leaves the rest for later, and lands where it lands once all is wrapped: the same selection, the same
/// first line in view at the same height.
TEST_F(TextElementTest, WhatComesJustAfterANewWidthLandsWhereItDoesOnceAllIsWrapped) {
    std::string text;
    for (size_t line = 0; line < 20000; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    // Far below the view, a fold just above a line: the page of rows above that line reaches far past it.
    constexpr size_t folded = 18500;
    change([](InputBaseState& state) {
        state.settings.soft_wrap = true;
        set_fold_candidates(state, {{folded, folded + 40}});
        set_folded(state, folded, true);
    });
    const DisplayMap& map = input->display().display_map;
    const auto line_start = [&](size_t line) { return map.wrapper().text().line_start_offset(line); };
    const auto settle = [&] {
        for (int frame = 0; frame < 1000 && map.has_stale_rows(); ++frame)
            advance(16ms);
        ASSERT_FALSE(map.has_stale_rows());
    };
    const size_t top = [&] {
        change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -20000 * line_height}); });
        return layout().buffer_line_range().start;
    }();
    ASSERT_GT(top, 5000);
    ASSERT_LT(top + 1000, folded);

    struct Landing {
        Range selection;
        size_t first_line = 0;
        float first_top = 0;
        bool operator==(const Landing&) const = default;
    };
    bool left_for_later = false;
    // From the same view and caret at the old width, a new width, and `step` at once or once all is wrapped.
    const auto landing = [&](FunctionRef<void()> step, bool at_once) {
        resize({400, 600});
        redraw();
        settle();
        change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -20000 * line_height}); });
        select(Range::at(line_start(top + 5) + 2));
        redraw();
        resize({250, 600});
        redraw();
        EXPECT_TRUE(map.has_stale_rows());
        if (!at_once)
            settle();
        step();
        redraw();
        left_for_later = map.has_stale_rows();
        settle();
        const Landing landed{input->selections().active_range(), layout().buffer_line_range().start,
                             layout().lines.front().top};
        change([](InputBaseState& state) {
            set_search_query(state, "", true);
            close_search(state);
        });
        if (input->text().size() != text.size())
            press("ctrl-z");
        return landed;
    };

    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a click", [&] { click(cell_center(4, 12)); }},
        {"a key", [&] { type("x"); }},
        {"shift-down", [&] { press("shift-down shift-down"); }},
        {"page down", [&] { press("pagedown"); }},
        {"ctrl-end", [&] { press("ctrl-end"); }},
        {"a search just below the view",
         [&] {
             change([&](InputBaseState& state) {
                 set_search_query(state, fmt::format("{} word", top + 45), true);
             });
         }},
        {"a jump far above", [&] { select(Range::at(line_start(3000))); }},
        {"a jump just below the view", [&] { select(Range::at(line_start(top + 50))); }},
        {"a jump far below", [&] { select(Range::at(line_start(17000) + 3)); }},
        {"a jump just past a fold far below", [&] { select(Range::at(line_start(folded + 42))); }},
        {"a search just past a fold far below",
         [&] {
             change([&](InputBaseState& state) {
                 set_search_query(state, fmt::format("{} word", folded + 43), true);
             });
         }},
        {"an anchored place",
         [&] {
             change([&](InputBaseState& state) {
                 request_scroll_to_anchor(state,
                                          {.top = line_start(top - 30), .kept_in_view = line_start(top + 4)});
             });
         }},
    };
    for (const auto& [name, step] : steps) {
        const Landing settled = landing(step, false);
        const Landing at_once = landing(step, true);
        EXPECT_TRUE(left_for_later) << name;
        EXPECT_EQ(at_once.selection, settled.selection) << name;
        EXPECT_EQ(at_once.first_line, settled.first_line) << name;
        EXPECT_FLOAT_EQ(at_once.first_top, settled.first_top) << name;
    }
}

TEST_F(TextElementTest, ANewWidthWrapsAtOnceTheLinesShownBetweenFolds) {
    constexpr size_t lines = 24000;
    std::string text;
    for (size_t line = 0; line < lines; ++line)
        text += fmt::format("{} {}\n", line, repeat("word ", line % 17));
    show_editor(text, {400, 600});
    change([&](InputBaseState& state) {
        state.settings.soft_wrap = true;
        std::vector<FoldRange> folds;
        for (size_t line = 0; line + 400 < lines; line += 400)
            folds.push_back({line, line + 400});
        set_fold_candidates(state, std::move(folds));
        fold_all(state);
    });
    const DisplayMap& map = input->display().display_map;
    change([&](InputBaseState& state) {
        update_scroll_offset_parts(state, {0, -double(map.buffer_line_to_display_row(20001)) * line_height});
    });
    ASSERT_GT(layout().buffer_line_range().size(), 2000);

    // Each line in view is the first of a fold, hundreds of lines apart, and far below the first line that
    // the frames after wrap first: all of them have rows of the new width in the frame of the resize.
    resize({250, 600});
    ASSERT_TRUE(map.has_stale_rows());
    TextWrapper fresh;
    fresh.reset(map.wrapper().text(), map.wrapper().settings());
    for (const VisibleLine& line : layout().lines)
        EXPECT_EQ(line.layout.rows.count(), fresh.item(line.line).rows.count()) << line.line;
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
