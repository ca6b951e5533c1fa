/*
 * Drives inputs by keys, mouse and direct state changes, and checks what comes out: scroll
 * offsets, laid-out rows, sampled pixels and numbers of frames. A test shows an editor, an input
 * or a text area through the fixture, changes it, and then reads the last layout or the screen.
 * Many expected values are sums over the fixture's line height of 20 and the width of one cell, so
 * they depend on its font, sizes and colours. The tests that use random numbers seed them with
 * constants, so a failing run can be repeated.
 */
#include "text_element_fixture.h"

namespace quorbin::tamsi::base::input {
namespace {

using namespace text_element_testing;

struct FirstLineMark final : LineDecorationProvider {
    std::vector<LineDecoration> line_decorations(Range) override {
        return {{0, colors::yellow}, {500, colors::red}};
    }
    bool has_gutter_icons() const override { return true; }
};

TEST_F(TextElementTest, TheCaretIsRevealedOnlyWhenItMoves) {
    // Makes 301 lines, the last one empty, with line n starting at offset 2n.
    show_editor(repeat("x\n", 300), {400, 600});
    select(Range::at(200));
    EXPECT_EQ(scroll_y(), -1460);
    select(Range::at(100));
    EXPECT_EQ(scroll_y(), -940);
    EXPECT_EQ(layout().buffer_line_range(), (Range{47, 79}));
    select({0, 600});
    EXPECT_EQ(scroll_y(), -940);

    select(Range::at(140));
    resize({400, 200});
    EXPECT_EQ(scroll_y(), -1220);
    // Back at the top the caret is out of view, and this time a resize must not fetch it.
    change([](InputBaseState& state) { update_scroll_offset_parts(state, {}); });
    resize({400, 300});
    EXPECT_EQ(scroll_y(), 0);
    change([](InputBaseState& state) { request_scroll_offset(state, {0, -1e9}); });
    // An offset far past the end is cut to the content's end, which is 301 rows plus half the
    // window's height of 300.
    EXPECT_EQ(scroll_y(), 300 - (301 * line_height + 150));
}

TEST_F(TextElementTest, AKeystrokeTakesOneFrameAndIdlingNone) {
    show_editor("one\ntwo");
    const auto frames = context().frame_number();
    type("x");
    // Lets pending work finish before the count is read, so that a second frame set off by the
    // first would show up.
    settle();
    EXPECT_EQ(context().frame_number(), frames + 1);
}

TEST_F(TextElementTest, OnlyDiagnosticsThatChangeWhatIsMarkedDrawAFrame) {
    show_editor("one\ntwo");
    // Updates the input without the fixture's change, whose notify would draw a frame each time
    // and hide whether set_diagnostics asks for one.
    const auto drawn = [&](std::vector<Diagnostic> diagnostics) {
        const auto frames = context().frame_number();
        update([&](Context&) {
            input.update([&](InputBaseState& state) { set_diagnostics(state, std::move(diagnostics)); });
        });
        settle();
        return context().frame_number() - frames;
    };
    EXPECT_EQ(drawn({}), 0U);
    EXPECT_EQ(drawn({{.range = {{0, 0}, {0, 2}}}}), 1U);
    EXPECT_EQ(input->display().diagnostics.entries().size(), 1U);
    EXPECT_EQ(drawn({}), 1U);
    EXPECT_TRUE(input->display().diagnostics.entries().empty());
    // An edit empties the set, and a check that finds nothing after it draws nothing more.
    EXPECT_EQ(drawn({{.range = {{1, 0}, {1, 3}}}}), 1U);
    type("x");
    EXPECT_EQ(drawn({}), 0U);
}

TEST_F(TextElementTest, AKeyThatDoesNotScrollLeavesAHiddenBarHidden) {
    // With fades that take time, a bar coming in draws frames of its own, which the counts below
    // would show.
    set_global(
        Theme{.scrollbar_fade_in = 300ms, .scrollbar_fade_out = 500ms, .scrollbar_thumb_resize = 300ms});
    show_editor(repeat("x\n", 300), {400, 200});
    select(Range::at(400));
    ASSERT_LT(scroll_y(), 0);
    // The selection scrolled the view and so brought the bar in; it has to be gone before the keys
    // are tried.
    advance(10s);
    ASSERT_FALSE(is_animating());
    // Whether some of the bar's column is inked, beside the text's white and the current line's yellow.
    const auto bar_shows = [&] {
        return std::ranges::any_of(std::views::iota(0, 200), [&](int y) {
            const std::uint32_t color = color_at({394, float(y)});
            return color != white && color != 0xFFFF00;
        });
    };
    ASSERT_FALSE(bar_shows());

    // Each key draws its frame and nothing more until the caret, held solid while typing, blinks again.
    for (const auto& [keys, count] : {std::pair{"y", 1U}, {"backspace", 1U}, {"z left", 2U}}) {
        const std::size_t frames = window().frames_presented;
        const double before = scroll_y();
        press(keys);
        advance(250ms);
        EXPECT_EQ(scroll_y(), before) << keys;
        EXPECT_EQ(window().frames_presented, frames + count) << keys;
        EXPECT_FALSE(bar_shows()) << keys;
    }
    // A key that scrolls brings the bar in.
    const double before = scroll_y();
    press("pageup");
    // One short step is enough to see the fade running, and the 300ms after it cover the whole
    // fade-in.
    advance(16ms);
    EXPECT_NE(scroll_y(), before);
    EXPECT_TRUE(is_animating());
    advance(300ms);
    EXPECT_TRUE(bar_shows());
}

TEST_F(TextElementTest, TheGutterFitsItsColumns) {
    // 998 newlines make 999 lines, whose numbers need three digits. The one typed next makes 1000
    // lines and a fourth digit.
    show_editor(repeat("\n", 998));
    EXPECT_FLOAT_EQ(layout().text_x, 6 + 3 * cell() + 18);
    type("\n");
    EXPECT_FLOAT_EQ(layout().text_x, 6 + 4 * cell() + 18);

    GutterDecorationCollection marks;
    change([&](InputBaseState& state) {
        marks = create_gutter_decorations_collection(state, {{{3, 5}, colors::blue}});
        create_line_decorations_collection(state, std::make_shared<FirstLineMark>());
    });
    // The gutter decorations and the provider's icons together widen the gutter by 23.
    EXPECT_FLOAT_EQ(layout().text_x, 6 + 4 * cell() + 18 + 7 + 16);
    EXPECT_EQ(color_at({1, 99}), 0x0000FF);
    EXPECT_EQ(color_at({1, 101}), white);
    EXPECT_EQ(color_at({300, 10}), 0xFFFF00);

    EXPECT_TRUE(marks.dispose());
    // A disposed collection still answers true here but keeps no ranges.
    EXPECT_TRUE(marks.set({{{0, 1}}}));
    EXPECT_TRUE(marks.get_ranges().empty());
    update([&](Context&) { input = {}; });
    redraw();
    redraw();
    // The collection outlives its input, and then reports that there was nothing to clear.
    EXPECT_FALSE(marks.clear());
}

TEST_F(TextElementTest, AChevronFoldsAndThePlaceholderUnfolds) {
    show_editor("a\nb\nc\nd\ne");
    change([](InputBaseState& state) {
        set_fold_candidates(state, {{1, 4}});
        state.display().settings.fold_placeholder_renderer = [](size_t) { return Element("more"); };
    });
    // The chevron of a line that is neither folded nor current is made only once the pointer is over the
    // gutter; that of the caret's line always.
    select(Range::at(0));
    move_mouse({2, 0.5F * line_height});
    const Point chevron = center_of({"fold", 1}) + Point{0, 1};
    move_mouse({300, 0.5F * line_height});
    EXPECT_FALSE(find({"fold", 1}));
    EXPECT_EQ(color_at(chevron), white);
    select(Range::at(2));
    EXPECT_NE(color_at(chevron), white);
    select(Range::at(0));
    move_mouse(chevron);
    EXPECT_NE(color_at(chevron), white);
    click(chevron);
    EXPECT_EQ(layout().lines.size(), 3);
    EXPECT_EQ(layout().line(4)->top, 2 * line_height);
    click(center_of({"fold-placeholder", 1}));
    EXPECT_EQ(layout().lines.size(), 5);

    // A screen reader lists the chevrons of every line that can be folded, wherever the pointer is.
    move_mouse({300, 0.5F * line_height});
    ASSERT_FALSE(find({"fold", 1}));
    accessibility_tree();
    EXPECT_TRUE(find({"fold", 1}));
}

TEST_F(TextElementTest, SelectionCaretAndCurrentLineArePainted) {
    show_editor("      \n      ");
    // The text is all spaces, so without the guides a sampled pixel shows only background,
    // selection or caret.
    change([](InputBaseState& state) { state.layout_mode.code_editor()->indent_guides = false; });
    select({2, 10});
    // The two rows differ at both their left and right edges, so the joint outline has a step on
    // each side: 4 + 2 + 2 corners.
    EXPECT_EQ(frame_outline_points(layout_range_corners(layout(), {2, 10})).size(), 8);
    EXPECT_EQ(color_at(cell_center(1, 0)), white);
    EXPECT_EQ(color_at(cell_center(6, 0)), 0xFF0000);
    EXPECT_EQ(color_at(cell_center(7, 0)), white);
    EXPECT_EQ(color_at(cell_center(2, 1)), 0xFF0000);
    EXPECT_EQ(color_at(cell_center(4, 1)), 0xFFFF00);
    EXPECT_EQ(color_at({1, 30}), 0xFFFF00);
    const Point caret{std::round(layout().text_x + 3 * cell()) + 0.5F, 30};
    EXPECT_EQ(color_at(caret), 0x0000FF);

    // In a window that is not active the caret is not drawn and the selection turns grey.
    update([&](Context&) { host.set_active(nullptr); });
    redraw();
    EXPECT_NE(color_at(caret), 0x0000FF);
    EXPECT_EQ(color_at(cell_center(2, 1)), 0x808080);
}

TEST_F(TextElementTest, StylesAreLayeredAndLongLinesGetNoSyntax) {
    show_editor("abcdef\n" + std::string(12'000, 'x') + "\nlast");
    RedHighlighter* highlighter = nullptr;
    change([&](InputBaseState& state) {
        // Unwrapped, the 12,000 characters take a single row, so the last line stays in view and
        // is highlighted too.
        state.settings.soft_wrap = false;
        state.ensure_highlighter_factory([&](std::string_view) {
            // The editor owns the highlighter through the returned pointer. The raw one only
            // serves to read what was asked, and is good for as long as the editor keeps that
            // highlighter.
            return std::unique_ptr<InputHighlighter>(highlighter = new RedHighlighter);
        });
        state.set_highlighter("red");
        create_decorations_collection(state, {{{1, 3}, {.color = colors::green}}});
        create_decorations_collection(state, {{{2, 4}, {.color = colors::blue}}});
        set_diagnostics(state, std::vector<Diagnostic>(3, {.range = {{0, 5}, {0, 6}},
                                                           .severity = DiagnosticSeverity::Hint,
                                                           .tags = {DiagnosticTag::Unnecessary}}));
    });
    std::vector<uint32_t> colors;
    // Turns the runs into one colour per byte. As resize fills only the entries it adds, a run
    // ending at 3 after one ending at 1 sets bytes 1 and 2; this relies on the runs coming in
    // order.
    for (const DecorationRun& run : first_row(0).fragments()[0].shaped->decorations)
        colors.resize(run.end, run.color.to_rgba().packed());
    // Byte 2 lies in both decorations and takes the green of the one created first, while byte 3
    // is in the blue one alone. Byte 5 is faded to half its alpha once, although three diagnostics
    // cover it.
    EXPECT_THAT(colors, ElementsAre(0xFF0000FF, 0x008000FF, 0x008000FF, 0x0000FFFF, 0xFF0000FF, 0xFF000080));
    // Forgets the requests of earlier frames, so that only those of the next one are compared.
    highlighter->asked.clear();
    redraw();
    // The long line runs from 7 to 12,007 and is left out, which splits the request in two. The
    // first range includes the newline of its line.
    EXPECT_THAT(highlighter->asked, ElementsAre(Range{0, 7}, Range{12'008, 12'012}));

    type("x");
    EXPECT_TRUE(input->display().diagnostics.entries().empty());
}

TEST_F(TextElementTest, AFoldEndsTheLinesHighlightedTogether) {
    show_editor("ab\ncd\nef\ngh\nij\nkl");
    RedHighlighter* highlighter = nullptr;
    change([&](InputBaseState& state) {
        state.ensure_highlighter_factory([&](std::string_view) {
            return std::unique_ptr<InputHighlighter>(highlighter = new RedHighlighter);
        });
        state.set_highlighter("red");
    });
    change([](InputBaseState& state) {
        set_fold_candidates(state, {{1, 4}});
        set_folded(state, 1, true);
    });
    ASSERT_EQ(layout().lines.size(), 4);
    highlighter->asked.clear();
    redraw();
    EXPECT_THAT(highlighter->asked, ElementsAre(Range{0, 6}, Range{12, 17}));
}

/// With soft wrap, the room for the inlays follows the keys as a new list of them would have it.
TEST_F(TextElementTest, InlaysKeepTheirRoomThroughKeys) {
    show_editor(repeat("some words that wrap\n", 20), {200, 200});
    change([](InputBaseState& state) {
        state.settings.soft_wrap = true;
        extras_of(state).lsp.inlay_hints.set(
            {{": int", 5}, {": int", 27, false}, {": int", 27}, {": int", 60}, {": int", 200}});
    });
    select(Range::at(27));
    type("ab");
    press("enter");
    select({50, 70});
    press("backspace");
    type("z");
    const auto metrics = input->display().display_map.wrapper().inline_metrics().list();
    std::vector<Range> where;
    for (const Inlay& inlay : extras_of(*input).lsp.inlay_hints.inlays())
        where.push_back(Range::at(inlay.offset));
    // Typing two letters and a newline at 27 leaves one of the two hints there and moves the other
    // to 30, while 60 becomes 63 and 200 becomes 203. Deleting 50 to 70 drops the hint at 63 and
    // takes 203 back to 183, and the typed z makes that 184.
    EXPECT_THAT(where, ElementsAre(Range::at(5), Range::at(27), Range::at(30), Range::at(184)));
    ASSERT_EQ(metrics.size(), where.size());
    for (size_t index = 0; index < where.size(); ++index) {
        EXPECT_EQ(metrics[index].range, where[index]);
        // The hints share one label, so each must be given the same width.
        EXPECT_FLOAT_EQ(metrics[index].width, metrics[0].width);
    }
}

TEST_F(TextElementTest, WhitespaceMarksSitOnTheirCharacters) {
    show_editor("ab c\t\td");
    // Reads the pixels down the first row at one x, so that a mark is found at whatever height it
    // is drawn.
    const auto column_at = [&](float column) {
        std::vector<uint32_t> pixels;
        for (float y = 0.5F; y < line_height; ++y)
            pixels.push_back(color_at({layout().text_x + column * cell(), y}));
        return pixels;
    };
    // The first three are the space and the two tabs, the last two the letters c and d. A tab
    // spans two columns here: the first starts at 4, the second at 6, and d lands on 8.
    const float columns[] = {2.5F, 4.5F, 6.5F, 3.5F, 8.5F};
    std::vector<std::vector<uint32_t>> plain;
    for (const float column : columns)
        plain.push_back(column_at(column));

    change([](InputBaseState& state) { state.display().settings.show_whitespace = true; });
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(column_at(columns[i]), plain[i]) << "no mark at column " << columns[i];
    for (size_t i = 3; i < 5; ++i)
        EXPECT_EQ(column_at(columns[i]), plain[i]) << "a mark beside its character at " << columns[i];
}

TEST_F(TextElementTest, AMaskedInputShowsBulletsAndAnEmptyOneItsPlaceholder) {
    show_input(
        [](Context& context) { return make_input(context, {.placeholder = "Password", .masked = true}); },
        {200, 20});
    EXPECT_TRUE(find_text("Password"));
    type("aéb");
    change([](InputBaseState& state) {
        set_diagnostics(state, {{.range = {{0, 0}, {0, 2}}, .severity = DiagnosticSeverity::Error}});
    });
    EXPECT_EQ(first_row(0).fragments()[0].shaped->text(), "•••");
    // An error is set on the line, yet nothing may be underlined while the text is masked.
    for (const DecorationRun& run : first_row(0).fragments()[0].shaped->decorations)
        EXPECT_FALSE(run.underline);
    // Indices count bytes of the real text and not of the bullets. The é takes two bytes, so index
    // 3 comes after two characters and lies two bullets in.
    EXPECT_FLOAT_EQ(first_row(0).x_for_index(3), 2 * cell());
    EXPECT_EQ(first_row(0).closest_index_for_x(2.2F * cell()), 3);

    type(std::string(40, 'x'));
    // 43 characters are wider than the input, so it scrolls, and the caret stops 10 short of the
    // right edge.
    EXPECT_NEAR(layout().active_caret_bounds->left(), 190, 0.1);
}

TEST_F(TextElementTest, TextThatIsNotLeftAlignedKeepsRoomForItsCaret) {
    show_input([](Context& context) { return make_input(context, {.default_value = "abc"}); }, {200, 20});
    change([](InputBaseState& state) { state.settings.text_align = TextAlign::Right; });
    press("end");
    EXPECT_EQ(scroll_offset(*input).x, 0);
    // The text ends one short of the right edge at 200, which leaves the caret after it inside the
    // input without any scrolling.
    EXPECT_FLOAT_EQ(layout().active_caret_bounds->left(), 199);

    change([](InputBaseState& state) { state.settings.text_align = TextAlign::Center; });
    // Centred text now overflows the input, and the caret at its end must keep the same room.
    type(std::string(60, 'x'));
    EXPECT_FLOAT_EQ(layout().active_caret_bounds->left(), 199);
}

TEST_F(TextElementTest, AnAutoGrowingAreaFollowsItsWrappedRows) {
    fills_window = false;
    show_input([](Context& context) { return make_textarea(context, {.auto_grow = AutoGrowLayout{2, 5}}); },
               {100, 400});
    const auto rows = [&] { return input->display().input_bounds.height() / line_height; };
    EXPECT_EQ(rows(), 2);
    type(repeat("eightish ", 7));
    // Only one word fits a row at this width, so seven words want seven rows and are held to the
    // maximum of five.
    EXPECT_EQ(rows(), 5);
    resize({250, 400});
    // Three words fit a row now, which makes rows of three, three and one.
    EXPECT_EQ(rows(), 3);

    change([](InputBaseState& state) {
        state.change_text(TextReplacement::whole("שלום\n123"), ChangeOptions::start_over());
    });
    // Each line of a text area picks its side by its own text: Hebrew goes to the right, while
    // digits, which set no direction, stay on the left.
    EXPECT_EQ(layout().lines[0].layout.alignment, TextAlign::Right);
    EXPECT_EQ(layout().lines[1].layout.alignment, TextAlign::Left);
}

TEST_F(TextElementTest, EveryRowOfACodeLineReadsFromLeftToRight) {
    show_editor("", {300, 200});
    // The first length at which the row of the command begins with the right-to-left word.
    for (size_t length = 10; length < 80; ++length) {
        const std::string text = repeat("x", length) + " שלום \\delta def.";
        change([&](InputBaseState& state) {
            state.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        });
        redraw();
        const size_t hebrew = text.find("ש");
        const size_t command = text.find('\\');
        // The padding is right only when the row holding the command starts exactly at the Hebrew
        // word; other lengths prove nothing.
        if (wrap_row_range(*input, {command}).start != hebrew)
            continue;
        const Bounds backslash = laid_out_bounds(*input, Range::sized(command, 1)).value();
        const Bounds letter = laid_out_bounds(*input, Range::sized(command + 1, 1)).value();
        // A Hebrew letter takes two bytes in UTF-8, so this is the word's first letter.
        const Bounds word = laid_out_bounds(*input, Range::sized(hebrew, 2)).value();
        // If the row took its direction from its first word, the Hebrew would stand at the right
        // with the command to its left.
        EXPECT_LT(backslash.left(), letter.left());
        EXPECT_LT(word.left(), backslash.left());
        return;
    }
    FAIL() << "no length put the word at the start of a row";
}

/// In a long code line of Latin and Hebrew words, the caret shows where End and the arrows put it, and what
/// is typed goes there: every row reads from left to right.
TEST_F(TextElementTest, EndAndTheArrowsInALongLineWithRightToLeftWordsGoWhereTheCaretShows) {
    std::mt19937 random(5);
    const std::vector<std::string> words{"abc ", "xx ", "שלום ", "עולם ", "\\delta ", "def. ", "\\alpha+β "};
    std::string text;
    while (text.size() < 245'000)
        text += words[random() % words.size()];
    show_editor(text, {400, 200});
    const auto caret = [&] { return layout().active_caret_bounds.value(); };
    // The right edge of the rightmost character drawn on the caret's row.
    const auto row_right = [&] {
        // An offset where a row wraps is both the end of one row and the start of the next; the
        // affinity tells which of them the caret is on.
        const Range row = wrap_row_range(*input, {input->cursor(), input->line_end_affinity});
        // Steps by whole characters: one byte on may fall inside a Hebrew letter, and the clip
        // then moves to its end.
        const auto next = [&](size_t offset) { return input->text().clip_offset(offset + 1, Bias::Right); };
        float right = 0;
        // With words in both directions, the last character by offset need not be the one furthest
        // right, so each one is measured.
        for (size_t offset = row.start; offset < row.end; offset = next(offset))
            right = std::max(right, laid_out_bounds(*input, {offset, next(offset)}).value().right());
        return right;
    };

    // A row that begins with a right-to-left word, as the line's own direction orders it.
    size_t inside = text.find("שלום", 3000);
    for (int tries = 0; tries < 200 && inside != std::string::npos;
         ++tries, inside = text.find("שלום", inside + 1)) {
        // Brings the candidate into view before its row is asked for.
        select(Range::at(inside));
        redraw();
        if (wrap_row_range(*input, {inside}).start == inside)
            break;
    }
    ASSERT_NE(inside, std::string::npos);
    ASSERT_LT(inside, 100'000u);
    press("end");
    EXPECT_EQ(input->cursor(), wrap_row_range(*input, {inside}).end);
    EXPECT_NEAR(caret().left(), row_right(), 1);

    // Up and Down aim at where the caret shows, not at the end of a word in the other direction.
    const size_t command = text.find("\\delta", inside) + 6;
    ASSERT_LT(command, wrap_row_range(*input, {inside}).end + 200);
    // Stops one short of the command's end, so that it is the arrow key and not the selection that
    // places the caret there.
    select(Range::at(command - 1));
    press("right");
    const float goal = caret().left();
    // One row down, back again and one row up; the last down below returns to the first row, where
    // the kept goal must lead to the very offset it began from.
    for (const char* key : {"down", "up", "up"}) {
        press(key);
        EXPECT_NEAR(caret().left(), goal, 2 * cell()) << key;
    }
    press("down");
    EXPECT_NEAR(caret().left(), goal, 2 * cell());
    EXPECT_EQ(input->cursor(), command);

    // The first End stops at the end of the wrapped row, the second goes on to the end of the
    // line, which is the whole text.
    press("end");
    press("end");
    EXPECT_EQ(input->cursor(), text.size());
    EXPECT_NEAR(caret().left(), row_right(), 1);
    const float end_x = caret().left();
    type("ZZZ");
    EXPECT_EQ(input->value(), text + "ZZZ");
    // The first typed letter has to appear where the caret stood before it.
    EXPECT_NEAR(laid_out_bounds(*input, Range::sized(text.size(), 1)).value().left(), end_x, 1);
}

TEST_F(TextElementTest, TheScrollbarScrollsAndCarriesTheRuler) {
    show_editor(repeat("x\n", 299));
    change([](InputBaseState& state) {
        create_overview_ruler_decorations_collection(state, {{{300, 301}, colors::blue}});
    });
    EXPECT_EQ(color_at({392, 99}), 0x0000FF);
    // Scrolls by one line first, which brings the bar in with its thumb still near the top, where
    // the drag takes hold.
    scroll({200, 100}, ScrollDelta::lines(0, -1));
    drag({394, 10}, {394, 400});
    // The drag runs past the window's bottom and stops at the content's end: 300 rows and half the
    // window's height.
    EXPECT_EQ(scroll_y(), 200 - (300 * line_height + 100));
}

TEST_F(TextElementTest, WhateverIsTypedTheCaretStaysInViewOverItsOwnOffset) {
    // Tabs, letters of two and three bytes, CRLFs, empty lines, a spacer and bold text can each
    // set what is drawn apart from the offsets if one of them is miscounted.
    show_editor(repeat("  a line of words that wraps, é\t漢\r\n\n", 12), {220, 200});
    change([](InputBaseState& state) {
        set_spacer_provider(state, std::make_shared<CountingSpacers>());
        create_decorations_collection(state, {{{10, 90}, {.font_weight = FontWeight::Bold}}});
        create_range_decorations_collection(state, {{{5, 200}, {}, true}});
        create_gutter_decorations_collection(state, {{{50, 300}}});
    });
    const std::string_view keys[] = {"down",  "down down down", "up",    "end",          "pagedown", "pageup",
                                     "enter", "backspace",      "cmd-z", "shift-down w", "x space",  "right"};
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        // Starts afresh every 25 rounds, with wrapping on and off in turn. The caret goes to the
        // first line, which the fold from 2 to 6 does not hide.
        if (round % 25 == 0) {
            change([&](InputBaseState& state) {
                state.settings.soft_wrap = round % 50 == 0;
                move_to_with_affinity(state, 0);
                set_fold_candidates(state, {{2, 6}});
                fold_all(state);
            });
        }
        const std::string_view pressed = keys[random() % std::size(keys)];
        press(pressed);
        const VisibleLine* line = layout().line_of_offset(input->cursor());
        // A caret on a line hidden by a fold has no row to be checked against.
        if (fold_hiding(*input, input->text().offset_to_row(input->cursor())))
            continue;
        ASSERT_TRUE(line) << round << pressed;
        const Point caret = layout().active_caret_bounds->center();
        ASSERT_TRUE(input->display().input_bounds.contains(caret)) << round << pressed;
        // The line's top left corner in the window. Taking it from the caret's centre gives a
        // position within the line, and the index found there must lead back to the cursor.
        const Point corner = input->display().last_bounds->origin + Point{layout().text_x, line->top};
        ASSERT_EQ(line->start + line->layout.closest_index_for_position(caret - corner)->index,
                  input->cursor())
            << round << pressed;
    }
}

TEST_F(TextElementTest, ACrLfIsSelectedAsOneSpace) {
    show_editor("ab\r\ncd");
    EXPECT_NEAR(layout_range_corners(layout(), {0, 5}).front().width(), 3 * cell(), 0.01);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
