#include "platform/entity/global.h"
#include "platform/text/text_system.h"
#include "support/strings.h"
#include "tamsi/base/init.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/layout/highlights.h"
#include "tamsi/base/input/layout/outlines.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/theme.h"
#include "ui_testing/ui_test.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <random>
#include <ranges>

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr float line_height = 20;
constexpr uint32_t white = 0xFFFFFF;

/// Makes everything red, and notes what it was asked.
struct RedHighlighter final : InputHighlighter {
    std::string_view language() const override { return "red"; }
    void update(const HighlighterUpdate&) override {}
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver&) override {
        asked.push_back(range);
        return {{range, {.color = colors::red}}};
    }
    std::vector<FoldRange> fold_ranges(const Rope&) override { return {}; }
    std::vector<FoldRange> fold_ranges_for_edit(Range, const Rope&) override { return {}; }

    std::vector<Range> asked;
};

struct CountingSpacers final : SpacerProvider {
    std::vector<Spacer> spacers(Range) override {
        ++times_asked;
        return {{.line = 0, .rows = 2, .background = colors::blue}};
    }
    int times_asked = 0;
};

/// Answers from a list that it does not move, and tells which lines it was asked for.
struct AskedSpacers final : SpacerProvider {
    std::vector<Spacer> spacers(Range lines) override {
        asked.push_back(lines);
        return stored;
    }
    std::vector<Spacer> stored;
    std::vector<Range> asked;
};

struct FirstLineMark final : LineDecorationProvider {
    std::vector<LineDecoration> line_decorations(Range) override {
        return {{0, colors::yellow}, {500, colors::red}};
    }
    bool has_gutter_icons() const override { return true; }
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

class TextElementTest : public test::UiTest {
protected:
    TextElementTest() { base::init(); }

    void show_input(FunctionRef<Entity<InputBaseState>(Context&)> make, Size size) {
        show(
            [this](Context&) -> Element {
                auto root = div()
                                .flex_col()
                                .size_full()
                                .bg(colors::white)
                                .font_family("Menlo")
                                .text_size(Length(text_size))
                                .line_height(Length(line_height));
                if (text_color)
                    root.text_color(*text_color);
                if (input)
                    root.child(fills_window ? Element(input) : Element(div().child(input)));
                return root;
            },
            size);
        update([&](Context& context) { input = make(context); });
        change([](InputBaseState& state) {
            state.display().editor_style = {.background = colors::white,
                                            .selection = colors::red,
                                            .caret = colors::blue,
                                            .active_line_background = colors::yellow};
            state.focus();
        });
        redraw();
    }
    void show_editor(std::string text, Size size = {400, 200}) {
        show_input([&](Context& context) { return make_editor(context, {.default_value = text}); }, size);
    }
    void change(FunctionRef<void(InputBaseState&)> change) {
        update([&](Context&) {
            input.update(change);
            input.notify();
        });
    }
    void select(Range range) {
        change([&](InputBaseState& state) { state.buffer().selections().active_mut().set_range(range); });
    }

    const LastLayout& layout() const { return *input->display().last_layout; }
    const InputLine& first_row(size_t line) const { return layout().line(line)->layout.row(0); }
    double scroll_y() const { return scroll_offset(*input).y; }
    std::optional<double> taken_anchor() {
        return input.update([](InputBaseState& state) { return take_anchored_offset(state); });
    }
    float cell() const { return layout().space_width; }
    Point cell_center(float column, float row) const {
        return {layout().text_x + (column + 0.5F) * cell(), (row + 0.5F) * line_height};
    }

    Entity<InputBaseState> input;
    bool fills_window = true;
    float text_size = 14;
    std::optional<Hsla> text_color;
};

TEST_F(TextElementTest, TheCaretIsRevealedOnlyWhenItMoves) {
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
    change([](InputBaseState& state) { update_scroll_offset_parts(state, {}); });
    resize({400, 300});
    EXPECT_EQ(scroll_y(), 0);
    change([](InputBaseState& state) { request_scroll_offset(state, {0, -1e9}); });
    EXPECT_EQ(scroll_y(), 300 - (301 * line_height + 150));
}

TEST_F(TextElementTest, AKeystrokeTakesOneFrameAndIdlingNone) {
    show_editor("one\ntwo");
    const auto frames = context().frame_number();
    type("x");
    settle();
    EXPECT_EQ(context().frame_number(), frames + 1);
}

TEST_F(TextElementTest, OnlyDiagnosticsThatChangeWhatIsMarkedDrawAFrame) {
    show_editor("one\ntwo");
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
    set_global(
        Theme{.scrollbar_fade_in = 300ms, .scrollbar_fade_out = 500ms, .scrollbar_thumb_resize = 300ms});
    show_editor(repeat("x\n", 300), {400, 200});
    select(Range::at(400));
    ASSERT_LT(scroll_y(), 0);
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
    advance(16ms);
    EXPECT_NE(scroll_y(), before);
    EXPECT_TRUE(is_animating());
    advance(300ms);
    EXPECT_TRUE(bar_shows());
}

TEST_F(TextElementTest, TheGutterFitsItsColumns) {
    show_editor(repeat("\n", 998));
    EXPECT_FLOAT_EQ(layout().text_x, 6 + 3 * cell() + 18);
    type("\n");
    EXPECT_FLOAT_EQ(layout().text_x, 6 + 4 * cell() + 18);

    GutterDecorationCollection marks;
    change([&](InputBaseState& state) {
        marks = create_gutter_decorations_collection(state, {{{3, 5}, colors::blue}});
        create_line_decorations_collection(state, std::make_shared<FirstLineMark>());
    });
    EXPECT_FLOAT_EQ(layout().text_x, 6 + 4 * cell() + 18 + 7 + 16);
    EXPECT_EQ(color_at({1, 99}), 0x0000FF);
    EXPECT_EQ(color_at({1, 101}), white);
    EXPECT_EQ(color_at({300, 10}), 0xFFFF00);

    EXPECT_TRUE(marks.dispose());
    EXPECT_TRUE(marks.set({{{0, 1}}}));
    EXPECT_TRUE(marks.get_ranges().empty());
    update([&](Context&) { input = {}; });
    redraw();
    redraw();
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
    change([](InputBaseState& state) { state.layout_mode.code_editor()->indent_guides = false; });
    select({2, 10});
    EXPECT_EQ(frame_outline_points(layout_range_corners(layout(), {2, 10})).size(), 8);
    EXPECT_EQ(color_at(cell_center(1, 0)), white);
    EXPECT_EQ(color_at(cell_center(6, 0)), 0xFF0000);
    EXPECT_EQ(color_at(cell_center(7, 0)), white);
    EXPECT_EQ(color_at(cell_center(2, 1)), 0xFF0000);
    EXPECT_EQ(color_at(cell_center(4, 1)), 0xFFFF00);
    EXPECT_EQ(color_at({1, 30}), 0xFFFF00);
    const Point caret{std::round(layout().text_x + 3 * cell()) + 0.5F, 30};
    EXPECT_EQ(color_at(caret), 0x0000FF);

    update([&](Context&) { host.set_active(nullptr); });
    redraw();
    EXPECT_NE(color_at(caret), 0x0000FF);
    EXPECT_EQ(color_at(cell_center(2, 1)), 0x808080);
}

TEST_F(TextElementTest, StylesAreLayeredAndLongLinesGetNoSyntax) {
    show_editor("abcdef\n" + std::string(12'000, 'x') + "\nlast");
    RedHighlighter* highlighter = nullptr;
    change([&](InputBaseState& state) {
        state.settings.soft_wrap = false;
        state.ensure_highlighter_factory([&](std::string_view) {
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
    for (const DecorationRun& run : first_row(0).fragments()[0].shaped->decorations)
        colors.resize(run.end, run.color.to_rgba().packed());
    EXPECT_THAT(colors, ElementsAre(0xFF0000FF, 0x008000FF, 0x008000FF, 0x0000FFFF, 0xFF0000FF, 0xFF000080));
    highlighter->asked.clear();
    redraw();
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
    EXPECT_THAT(where, ElementsAre(Range::at(5), Range::at(27), Range::at(30), Range::at(184)));
    ASSERT_EQ(metrics.size(), where.size());
    for (size_t index = 0; index < where.size(); ++index) {
        EXPECT_EQ(metrics[index].range, where[index]);
        EXPECT_FLOAT_EQ(metrics[index].width, metrics[0].width);
    }
}

TEST_F(TextElementTest, WhitespaceMarksSitOnTheirCharacters) {
    show_editor("ab c\t\td");
    const auto column_at = [&](float column) {
        std::vector<uint32_t> pixels;
        for (float y = 0.5F; y < line_height; ++y)
            pixels.push_back(color_at({layout().text_x + column * cell(), y}));
        return pixels;
    };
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
    for (const DecorationRun& run : first_row(0).fragments()[0].shaped->decorations)
        EXPECT_FALSE(run.underline);
    EXPECT_FLOAT_EQ(first_row(0).x_for_index(3), 2 * cell());
    EXPECT_EQ(first_row(0).closest_index_for_x(2.2F * cell()), 3);

    type(std::string(40, 'x'));
    EXPECT_NEAR(layout().active_caret_bounds->left(), 190, 0.1);
}

TEST_F(TextElementTest, TextThatIsNotLeftAlignedKeepsRoomForItsCaret) {
    show_input([](Context& context) { return make_input(context, {.default_value = "abc"}); }, {200, 20});
    change([](InputBaseState& state) { state.settings.text_align = TextAlign::Right; });
    press("end");
    EXPECT_EQ(scroll_offset(*input).x, 0);
    EXPECT_FLOAT_EQ(layout().active_caret_bounds->left(), 199);

    change([](InputBaseState& state) { state.settings.text_align = TextAlign::Center; });
    type(std::string(60, 'x'));
    EXPECT_FLOAT_EQ(layout().active_caret_bounds->left(), 199);
}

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

TEST_F(TextElementTest, AnAutoGrowingAreaFollowsItsWrappedRows) {
    fills_window = false;
    show_input([](Context& context) { return make_textarea(context, {.auto_grow = AutoGrowLayout{2, 5}}); },
               {100, 400});
    const auto rows = [&] { return input->display().input_bounds.height() / line_height; };
    EXPECT_EQ(rows(), 2);
    type(repeat("eightish ", 7));
    EXPECT_EQ(rows(), 5);
    resize({250, 400});
    EXPECT_EQ(rows(), 3);

    change([](InputBaseState& state) {
        state.change_text(TextReplacement::whole("שלום\n123"), ChangeOptions::start_over());
    });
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
        if (wrap_row_range(*input, {command}).start != hebrew)
            continue;
        const Bounds backslash = laid_out_bounds(*input, Range::sized(command, 1)).value();
        const Bounds letter = laid_out_bounds(*input, Range::sized(command + 1, 1)).value();
        const Bounds word = laid_out_bounds(*input, Range::sized(hebrew, 2)).value();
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
        const Range row = wrap_row_range(*input, {input->cursor(), input->line_end_affinity});
        const auto next = [&](size_t offset) { return input->text().clip_offset(offset + 1, Bias::Right); };
        float right = 0;
        for (size_t offset = row.start; offset < row.end; offset = next(offset))
            right = std::max(right, laid_out_bounds(*input, {offset, next(offset)}).value().right());
        return right;
    };

    // A row that begins with a right-to-left word, as the line's own direction orders it.
    size_t inside = text.find("שלום", 3000);
    for (int tries = 0; tries < 200 && inside != std::string::npos;
         ++tries, inside = text.find("שלום", inside + 1)) {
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
    select(Range::at(command - 1));
    press("right");
    const float goal = caret().left();
    for (const char* key : {"down", "up", "up"}) {
        press(key);
        EXPECT_NEAR(caret().left(), goal, 2 * cell()) << key;
    }
    press("down");
    EXPECT_NEAR(caret().left(), goal, 2 * cell());
    EXPECT_EQ(input->cursor(), command);

    press("end");
    press("end");
    EXPECT_EQ(input->cursor(), text.size());
    EXPECT_NEAR(caret().left(), row_right(), 1);
    const float end_x = caret().left();
    type("ZZZ");
    EXPECT_EQ(input->value(), text + "ZZZ");
    EXPECT_NEAR(laid_out_bounds(*input, Range::sized(text.size(), 1)).value().left(), end_x, 1);
}

TEST_F(TextElementTest, TheScrollbarScrollsAndCarriesTheRuler) {
    show_editor(repeat("x\n", 299));
    change([](InputBaseState& state) {
        create_overview_ruler_decorations_collection(state, {{{300, 301}, colors::blue}});
    });
    EXPECT_EQ(color_at({392, 99}), 0x0000FF);
    scroll({200, 100}, ScrollDelta::lines(0, -1));
    drag({394, 10}, {394, 400});
    EXPECT_EQ(scroll_y(), 200 - (300 * line_height + 100));
}

TEST_F(TextElementTest, WhateverIsTypedTheCaretStaysInViewOverItsOwnOffset) {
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
        if (fold_hiding(*input, input->text().offset_to_row(input->cursor())))
            continue;
        ASSERT_TRUE(line) << round << pressed;
        const Point caret = layout().active_caret_bounds->center();
        ASSERT_TRUE(input->display().input_bounds.contains(caret)) << round << pressed;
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
