#include "text_element_fixture.h"

namespace quorbin::tamsi::base::input {
namespace {

using namespace text_element_testing;

/// Answers from a list that it does not move, and tells which lines it was asked for.
struct AskedSpacers final : SpacerProvider {
    std::vector<Spacer> spacers(Range lines) override {
        asked.push_back(lines);
        return stored;
    }
    std::vector<Spacer> stored;
    std::vector<Range> asked;
};

/// Plain numbers, noting which it was asked for.
struct CountingLineNumbers final : EditorLineNumberRenderer {
    ShapedLine shape_line_number(size_t number, bool is_current, const TextStyle& style,
                                 Context& context) const override {
        asked.push_back(number);
        return EditorLineNumberRenderer::shape_line_number(number, is_current, style, context);
    }
    mutable std::vector<size_t> asked;
};

TEST_F(TextElementTest, ALongLineReshapesOnlyTheRowsThatChanged) {
    std::string text;
    for (int word = 0; word < 2'000; ++word)
        text += std::string(size_t(word % 7 + 1), char('a' + word % 26)) + (word % 11 ? " " : "\t");
    show_editor(text, {400, 200});
    // Each shaped row of the long line, by its text and what holds its fragments: a row that is taken again
    // keeps those.
    const auto shaped_rows = [&](size_t index) {
        std::vector<std::pair<std::string, const InlineFragment*>> rows;
        const VisibleLine& line = layout().lines[index];
        for (const size_t row : std::views::iota(line.layout.first_shaped, line.layout.shaped_rows().end)) {
            const auto fragments = line.layout.row(row).fragments();
            EXPECT_EQ(fragments[0].shaped->text(), input->text().slice(line.layout.rows[row] + line.start))
                << "row " << row;
            rows.emplace_back(std::string(fragments[0].shaped->text()), fragments.data());
        }
        return rows;
    };
    const auto taken_again = [](const auto& before, const auto& after) {
        return size_t(std::ranges::count_if(
            after, [&](const auto& row) { return std::ranges::find(before, row) != before.end(); }));
    };

    const auto before = shaped_rows(0);
    ASSERT_GT(before.size(), 20);
    select(Range::at(150));
    type("x");
    const auto typed = shaped_rows(0);
    EXPECT_GE(taken_again(before, typed), typed.size() - 4);
    EXPECT_LT(taken_again(before, typed), typed.size());

    // A line in one style that changes as a whole reshapes every row.
    const auto row_color = [&](size_t row) {
        return layout().lines[0].layout.row(row).fragments()[0].shaped->decorations[0].color;
    };
    change([](InputBaseState& state) { state.set_disabled(true); });
    EXPECT_EQ(taken_again(typed, shaped_rows(0)), 0);
    EXPECT_EQ(row_color(typed.size() - 1).a, 0.5F);
    change([](InputBaseState& state) { state.set_disabled(false); });
    const auto enabled = shaped_rows(0);

    // A style that changes on a row off screen reshapes that row alone.
    const size_t row = enabled.size() - 2;
    const size_t styled = layout().lines[0].layout.rows[row].start;
    change([&](InputBaseState& state) {
        create_decorations_collection(state, {{{styled, styled + 1}, {.color = colors::green}}});
    });
    const auto restyled = shaped_rows(0);
    EXPECT_EQ(taken_again(enabled, restyled), restyled.size() - 1);
    EXPECT_EQ(row_color(row), colors::green);

    // A line above moves the long one, and no row of another line is taken for its.
    select(Range::at(0));
    type("\n");
    EXPECT_EQ(shaped_rows(1).front().first, before.front().first);
    type("y");
    EXPECT_EQ(shaped_rows(1).front().first.substr(0, 3), "ya\t");
}

/// A frame shapes only the rows whose text or style changed: the lines that a key leaves, and those that an
/// inserted or removed line moves, take their rows from the frame before, while a change of the text's colour
/// shapes every row again.
TEST_F(TextElementTest, LinesThatAKeyLeavesOrMovesKeepTheirRows) {
    std::string text;
    for (int line = 0; line < 10; ++line)
        text += fmt::format("line {} of the text\n", line);
    // Every line shows, so that none comes into view or goes.
    show_editor(text, {400, 400});
    // The rows with text, by their text and what holds their fragments: a row taken again keeps those.
    using Row = std::pair<std::string, const InlineFragment*>;
    const auto rows = [&] {
        std::vector<Row> shown;
        for (const VisibleLine& line : layout().lines) {
            for (const size_t row :
                 std::views::iota(line.layout.first_shaped, line.layout.shaped_rows().end)) {
                const auto fragments = line.layout.row(row).fragments();
                const std::string now = input->text().slice(line.layout.rows[row] + line.start);
                if (now.empty())
                    continue;
                EXPECT_EQ(fragments[0].shaped->text(), now);
                shown.emplace_back(now, fragments.data());
            }
        }
        return shown;
    };
    const auto shaped_again = [](const std::vector<Row>& before, const std::vector<Row>& after) {
        std::vector<std::string> shaped;
        for (const Row& row : after) {
            if (std::ranges::find(before, row) == before.end())
                shaped.push_back(row.first);
        }
        return shaped;
    };
    const auto line_start = [&](size_t line) { return input->text().line_start_offset(line); };

    auto before = rows();
    ASSERT_GE(before.size(), 9);
    struct Step {
        std::string_view name;
        size_t line;
        size_t column;
        std::string_view keys;
        std::vector<std::string> shaped;
    };
    const std::vector<Step> steps{
        {"a letter", 2, 4, "x", {"linex 2 of the text"}},
        {"Enter", 3, 4, "enter", {"line", " 3 of the text"}},
        {"Backspace joining two lines", 4, 0, "backspace", {"line 3 of the text"}},
        {"Enter at a line's start", 1, 0, "enter", {}},
    };
    for (const Step& step : steps) {
        select(Range::at(line_start(step.line) + step.column));
        before = rows();
        press(step.keys);
        EXPECT_EQ(shaped_again(before, rows()), step.shaped) << step.name;
    }

    // Lines folded away leave the lines after them their rows.
    before = rows();
    change([](InputBaseState& state) {
        set_fold_candidates(state, {{2, 5}});
        state.display().display_map.toggle_fold(2);
    });
    EXPECT_EQ(shaped_again(before, rows()), std::vector<std::string>{}) << "a fold";
    EXPECT_FALSE(layout().line(3));
    ASSERT_TRUE(layout().line(6));

    // Another colour for the text, as a theme gives, shapes every row.
    before = rows();
    text_color = colors::green;
    redraw();
    const auto recoloured = rows();
    EXPECT_EQ(shaped_again(before, recoloured).size(), recoloured.size());
    EXPECT_EQ(first_row(6).fragments()[0].shaped->decorations[0].color, colors::green);
}

/// A key shapes the line numbers that are new to the view, and one of each kind to see that they look as they
/// did; another colour shapes them all.
TEST_F(TextElementTest, AKeyShapesOnlyTheLineNumbersItChanged) {
    std::string text;
    for (int line = 0; line < 10; ++line)
        text += fmt::format("line {}\n", line);
    show_editor(text, {400, 400});
    const auto numbers = std::make_shared<CountingLineNumbers>();
    change([&](InputBaseState& state) { state.display().settings.line_number_renderer = numbers; });
    const auto shaped_by = [&](FunctionRef<void()> step) {
        numbers->asked.clear();
        step();
        return numbers->asked;
    };
    const auto at = [&](size_t line, size_t column) {
        return Range::at(input->text().line_start_offset(line) + column);
    };
    // The caret goes from the first line to the third: their numbers change kind, and the second is shaped
    // to compare with.
    EXPECT_EQ(shaped_by([&] { select(at(2, 4)); }), (std::vector<size_t>{1, 2, 3}));
    // The first of the others, and the caret's, to compare.
    EXPECT_EQ(shaped_by([&] { type("x"); }), (std::vector<size_t>{1, 3}));
    // The caret's line moves down one and the last number is new; the next frame, which the caret's move
    // asks for, only compares.
    EXPECT_EQ(shaped_by([&] { press("enter"); }), (std::vector<size_t>{1, 3, 4, 12, 1, 4}));
    EXPECT_EQ(shaped_by([&] { press("backspace"); }), (std::vector<size_t>{1, 3, 4, 1, 3}));
    // Another colour for the numbers that are not the caret's shapes them all.
    const auto recoloured = shaped_by([&] {
        change([](InputBaseState& state) { state.display().editor_style.muted_foreground = colors::green; });
    });
    ASSERT_GE(recoloured.size(), 11);
    EXPECT_EQ(std::vector(recoloured.begin(), recoloured.begin() + 11),
              (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(shaped_by([&] { redraw(); }), (std::vector<size_t>{1, 3}));
}

/// Rows are taken again from the frame before by what the edits since then changed, and must still show the
/// text that is there: also when several edits come between two frames, and when one keeps the bounds of the
/// rows it changes.
TEST_F(TextElementTest, RowsTakenAgainShowTheTextOfNow) {
    std::mt19937 random(11);
    const std::vector<std::string> words{"a ", "word ", "longer ", "\t", "é ", "x"};
    std::string text = "short\n";
    for (int word = 0; word < 1'500; ++word)
        text += words[random() % words.size()];
    show_editor(text + "\nafter\n\nend", {400, 200});

    // Each shaped row shows the text at its bytes, at the present size.
    const auto expect_rows_of_now = [&](int step) {
        for (const VisibleLine& line : layout().lines) {
            for (const size_t row :
                 std::views::iota(line.layout.first_shaped, line.layout.shaped_rows().end)) {
                const auto fragments = line.layout.row(row).fragments();
                const std::string shown = fragments.empty() ? "" : std::string(fragments[0].shaped->text());
                ASSERT_EQ(shown, input->text().slice(line.layout.rows[row] + line.start))
                    << "step " << step << ", line " << line.line << ", row " << row;
                if (!fragments.empty())
                    ASSERT_EQ(fragments[0].shaped->layout->font_size, text_size) << "step " << step;
            }
        }
    };
    const std::vector<std::string> typed{"x", "ab", " ", "é", "\n", "word ", ""};
    for (int step = 0; step < 200; ++step) {
        change([&](InputBaseState& state) {
            for (size_t edit = 0, edits = 1 + random() % 3; edit < edits; ++edit) {
                const Rope& now = state.text();
                // Half of the edits end rows that are shaped, or just miss their ends.
                const VisibleLine& line = layout().lines[random() % layout().lines.size()];
                const Range shaped = line.layout.shaped_rows();
                const size_t row_end =
                    line.start + line.layout.rows[shaped.start + random() % std::max(shaped.size(), 1UL)].end;
                const size_t at = now.clip_offset(
                    std::min(random() % 2 ? saturating_sub(row_end, random() % 3) : random() % now.size(),
                             now.size() - 1),
                    Bias::Left);
                const size_t end = now.clip_offset(std::min(at + random() % 4, now.size()), Bias::Right);
                state.buffer().selections().active_mut().set_range({at, end});
                // As many letters as were there keep the rows where they were.
                state.change_text(
                    TextReplacement::selections(random() % 2 ? std::string(end - at, char('k' + random() % 4))
                                                             : typed[random() % typed.size()]));
            }
        });
        expect_rows_of_now(step);
    }
    // A short line whose row stays the same text at another size, with the caret there.
    select(Range::at(0));
    text_size = 16;
    redraw();
    expect_rows_of_now(-1);
}

TEST_F(TextElementTest, OnlyWhatIsNearTheViewIsShapedOfALongLine) {
    show_editor(repeat("é", 10'000) + "\nshort", {900, 400});
    change([](InputBaseState& state) { request_scroll_offset(state, {0, -40 * line_height}); });
    EXPECT_EQ(layout().lines[0].layout.shaped_rows(), (Range{19, 82}));

    change([&](InputBaseState& state) {
        state.settings.soft_wrap = false;
        request_scroll_offset(state, {-1000 * cell(), 0});
    });
    EXPECT_EQ(first_row(0).window(), (Range{2 * 768, 2 * 1280}));
    EXPECT_NEAR(first_row(0).x_for_index(10'000), 5000 * cell(), 0.1);
    EXPECT_EQ(first_row(0).closest_index_for_x(5000.4F * cell()), 10'000);
    for (float x = 1; x < 18; ++x)
        EXPECT_EQ(color_at({layout().text_x - x, 10}), 0xFFFF00) << "text shows in the gutter";

    press("end");
    EXPECT_EQ(first_row(0).window()->end, 20'000);
    EXPECT_NEAR(layout().active_caret_bounds->left(), 890, 0.1);
    RedHighlighter* highlighter = nullptr;
    change([&](InputBaseState& state) {
        state.ensure_highlighter_factory([&](std::string_view) {
            return std::unique_ptr<InputHighlighter>(highlighter = new RedHighlighter);
        });
        state.set_highlighter("red");
    });
    highlighter->asked.clear();
    const auto frames = context().frame_number();
    type("x");
    EXPECT_EQ(first_row(0).window()->end, 20'001);
    EXPECT_EQ(highlighter->asked.size(), context().frame_number() - frames)
        << "scrolling sideways styled the other lines again";
    type("漢");
    EXPECT_FALSE(first_row(0).window());
}

TEST_F(TextElementTest, TabsInlaysSpacersAndGhostTextMoveWhatFollows) {
    show_editor("\ta\t\tb\nxy\nz");
    const auto spacers = std::make_shared<CountingSpacers>();
    select(Range::at(8));
    change([&](InputBaseState& state) {
        set_spacer_provider(state, spacers);
        extras_of(state).lsp.inlay_hints.set({{": int", 7}});
        extras_of(state).inline_completion.item = {"one\n\nthree"};
    });
    EXPECT_FLOAT_EQ(first_row(0).x_for_index(4), 6 * cell());
    EXPECT_FLOAT_EQ(first_row(1).x_for_index(1), cell());
    EXPECT_FLOAT_EQ(first_row(1).x_for_index(2), 7 * cell());
    EXPECT_EQ(layout().line(2)->top, 6 * line_height);
    EXPECT_TRUE(layout().row_at(30)->in_spacer);
    EXPECT_FALSE(layout().row_at(90));
    EXPECT_EQ(color_at({300, 30}), 0x0000FF);
    EXPECT_EQ(find_text("three")->top(), 5 * line_height);
    redraw();
    EXPECT_EQ(spacers->times_asked, 1);
}

/// The provider is asked for every line when the spacers, the font, the tab size or the indent of wrapped
/// rows may have changed, and otherwise only for the lines that a key wrote, while the spacers of the others,
/// and all at a new width, move with their lines.
TEST_F(TextElementTest, TheSpacerProviderIsAskedOnlyForWhatChanged) {
    show_editor(repeat("a line\n", 100) + repeat("word ", 40) + "\n" + repeat("a line\n", 199));
    const auto spacers = std::make_shared<AskedSpacers>();
    spacers->stored = {{.line = 2, .rows = 2}, {.line = 250, .rows = 1, .above = true}};
    change([&](InputBaseState& state) {
        state.settings.soft_wrap = true;
        set_spacer_provider(state, spacers);
    });
    EXPECT_THAT(spacers->asked, ElementsAre(Range{0, 301}));

    spacers->asked.clear();
    select(Range::at(10 * 7));
    type("x");
    press("enter");
    press("backspace");
    press("enter");
    EXPECT_THAT(spacers->asked, ElementsAre(Range{10, 11}, Range{10, 12}, Range{10, 11}, Range{10, 12}));
    const DisplayMap& map = input->display().display_map;
    EXPECT_EQ(map.spacer_rows_beside(2), (SpacersBeside{0, 2}));
    EXPECT_EQ(map.spacer_rows_beside(250), (SpacersBeside{}));
    EXPECT_EQ(map.spacer_rows_beside(251), (SpacersBeside{1, 0}));

    spacers->asked.clear();
    change([](InputBaseState& state) { refresh_spacers(state); });
    resize({300, 200});
    EXPECT_THAT(spacers->asked, ElementsAre(Range{0, 302}));
    EXPECT_EQ(map.spacer_rows_beside(251), (SpacersBeside{}));

    // A new width asks for none: the spacers stay beside their lines, whose rows it changed.
    spacers->asked.clear();
    resize({120, 200});
    EXPECT_THAT(spacers->asked, IsEmpty());
    const size_t long_line_rows = map.wrapper().buffer_line_to_wrap_row_range(101).size();
    ASSERT_GT(long_line_rows, 1);
    EXPECT_EQ(map.buffer_line_to_display_row(200), 200 + long_line_rows - 1 + 2);
    EXPECT_EQ(map.buffer_line_to_display_row(250), 250 + long_line_rows - 1 + 2 + 1);
    // Another wrapping of the indent asks for every line.
    change([](InputBaseState& state) { state.display().settings.wrapping_indent = false; });
    redraw();
    EXPECT_THAT(spacers->asked, ElementsAre(Range{0, 302}));
}

/// Rows that come above a caret in view, such as the pictures of formulas after a jump, keep its line where
/// it was on screen; once it is scrolled out of view, they move the text as they do any other.
TEST_F(TextElementTest, RowsThatComeAboveACaretInViewKeepItsLineInPlace) {
    show_editor(repeat("a line\n", 300));
    const auto spacers = std::make_shared<AskedSpacers>();
    change([&](InputBaseState& state) { set_spacer_provider(state, spacers); });
    select(Range::at(200 * 7));
    const float caret_top = layout().active_caret_bounds->top();
    const double scrolled = scroll_y();

    spacers->stored = {{.line = 10, .rows = 30}, {.line = 250, .rows = 5}};
    change([](InputBaseState& state) { refresh_spacers(state); });
    EXPECT_FLOAT_EQ(layout().active_caret_bounds->top(), caret_top);
    EXPECT_EQ(scroll_y(), scrolled - 30 * line_height);

    change([](InputBaseState& state) { update_scroll_offset_parts(state, {0, -100 * line_height}); });
    spacers->stored = {};
    change([](InputBaseState& state) { refresh_spacers(state); });
    EXPECT_EQ(scroll_y(), -100 * line_height);
}

/// A place asked for by the text holds over rows that come before the next frame lays them out, as the
/// pictures of formulas that came while the input was hidden; the frame tells where it put it, once.
TEST_F(TextElementTest, AnAnchoredPlaceIsFoundAmongTheRowsOfTheNextFrame) {
    show_editor(repeat("a line\n", 300));
    const auto spacers = std::make_shared<AskedSpacers>();
    change([&](InputBaseState& state) { set_spacer_provider(state, spacers); });
    const double visible = std::floor(input->display().input_bounds.size.height / line_height);
    struct Case {
        RowAnchor anchor;
        double first_row;
    };
    for (const auto& [anchor, first_row] : {
             Case{{.top = 200 * 7}, 200 + 30},
             // The row kept in view ends the page, and wins over the top.
             Case{{.top = 0, .kept_in_view = 250 * 7}, 250 + 30 + 1 - visible},
             Case{{.top = 260 * 7, .kept_in_view = 250 * 7}, 250 + 30},
         }) {
        change([&](InputBaseState& state) {
            update_scroll_offset_parts(state, {});
            spacers->stored = {{.line = 10, .rows = 30}};
            refresh_spacers(state);
            request_scroll_to_anchor(state, anchor);
        });
        EXPECT_EQ(scroll_y(), -first_row * line_height) << anchor.top;
        EXPECT_EQ(taken_anchor(), scroll_y());
        EXPECT_FALSE(taken_anchor());
        spacers->stored = {};
        change([](InputBaseState& state) { refresh_spacers(state); });
    }

    // A reveal asked for later keeps its place in view among those rows too, as a selection set again from
    // its start does, but the frame no longer tells the anchor's offset.
    change([&](InputBaseState& state) {
        update_scroll_offset_parts(state, {});
        request_scroll_to_anchor(state, {.top = 0, .kept_in_view = 250 * 7 + 6});
        scroll_to_with_padding(state, 250 * 7);
        spacers->stored = {{.line = 10, .rows = 30}};
        refresh_spacers(state);
    });
    EXPECT_EQ(scroll_y(), -(250 + 30 + 1 - visible) * line_height);
    EXPECT_FALSE(taken_anchor());
    spacers->stored = {};
    change([](InputBaseState& state) { refresh_spacers(state); });
    change([&](InputBaseState& state) {
        request_scroll_to_anchor(state, {.top = 200 * 7});
        scroll_to_with_padding(state, 0);
    });
    EXPECT_EQ(scroll_y(), 0);
    EXPECT_FALSE(taken_anchor());
}

/// The wheel or the scrollbar that moves the view after an anchored place was asked for and before the frame
/// that finds it wins over it, as the user's own scroll; nor does that frame reveal the caret instead.
TEST_F(TextElementTest, AScrollBeforeTheFrameWinsOverAnAnchoredPlace) {
    show_editor(repeat("a line\n", 300));
    const auto spacers = std::make_shared<AskedSpacers>();
    change([&](InputBaseState& state) { set_spacer_provider(state, spacers); });
    const float bar_x = input->display().input_bounds.right() - 6;
    const auto scrolls = std::to_array<std::function<void()>>({
        [&] { window().delegate.handle_event(ScrollWheelEvent{{200, 100}, ScrollDelta::lines(0, -3)}); },
        [&] {
            window().delegate.handle_event(
                MouseMoveEvent{{bar_x, 150}, MouseButton::Left, {}});  // the thumb, held since the press
        },
    });
    for (size_t i = 0; i < scrolls.size(); ++i) {
        if (i == 1) {
            change([](InputBaseState& state) { update_scroll_offset_parts(state, {}); });
            mouse_down({bar_x, 5});
        }
        spacers->stored = {{.line = 10, .rows = 30}};
        // As a switch does: the caret moved far below, rows came above, and the frame is still to come.
        context().handle().update([&](Context&) {
            input.update([&](InputBaseState& state) {
                state.buffer().selections().active_mut().set_range(Range::at(280 * 7));
                refresh_spacers(state);
                request_scroll_to_anchor(state, {.top = 100 * 7});
            });
        });
        const double asked = scroll_y();
        scrolls[i]();
        const double scrolled = scroll_y();
        ASSERT_GT(std::abs(scrolled - asked), line_height) << i;
        settle();
        EXPECT_EQ(scroll_y(), scrolled) << i;
        EXPECT_FALSE(taken_anchor()) << i;
        spacers->stored = {};
        change([](InputBaseState& state) { refresh_spacers(state); });
    }
    mouse_up({bar_x, 150});
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
