#include "redraw_fixture.h"

namespace quorbin::application::visual {
namespace {

using namespace redraw_testing;

TEST_F(VisualRedraw, ALetterTypedOrTakenAwayInAMegabyteBookReadsTheChunksAroundItAndNotTheWholeText) {
    // The rules, the caret's place and the rows read the lines and chunks around the key: a read of the whole
    // text puts the chunks that the last keys changed back in one string, which moves every byte after them.
    open_paper(latex::testing::book_shape(1300));
    ASSERT_GT(value().size(), 1'000'000U);
    const std::size_t middle = value().size() / 2;
    struct Place {
        std::string_view anchor;
        std::size_t offset;
        std::string_view told;
    };
    for (const Place& place :
         {Place{"Hence $u \\neq w$ by Lemma~\\ref{lem:", 40, "after the reference"},
          Place{"\\int_0^1 f_n", 13, "in a display"}, Place{"u &= v + ", 9, "in an align"},
          Place{"A paragraph after a blank line", 11, "in a paragraph"}}) {
        const std::size_t at = value().find(place.anchor, middle);
        ASSERT_NE(at, std::string::npos) << place.told;
        // After the reference is past its closing brace.
        const std::size_t caret =
            place.told == "after the reference" ? value().find("}.", at) + 1 : at + place.offset;
        select(caret, caret);
        redraw();
        const std::string before = value();
        for (const char letter : std::string_view("kqz")) {
            const std::size_t moved = editor->projection.moved_bytes();
            type(std::string(1, letter));
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", " << letter;
        }
        EXPECT_EQ(value(), before.substr(0, caret) + "kqz" + before.substr(caret)) << place.told;
        // Backspace takes the last letter away as cheaply.
        const std::size_t moved = editor->projection.moved_bytes();
        press("backspace");
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", backspace";
        EXPECT_EQ(value(), before.substr(0, caret) + "kq" + before.substr(caret)) << place.told;
        // So do letters typed over and a selection taken away.
        select(caret, caret + 2);
        redraw();
        std::size_t was = editor->projection.moved_bytes();
        type("y");
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - was, 16'384U) << place.told << ", typed over";
        select(caret, caret + 1);
        redraw();
        was = editor->projection.moved_bytes();
        press("backspace");
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - was, 16'384U)
            << place.told << ", a selection taken away";
        EXPECT_EQ(value(), before) << place.told;
        // And a word taken away and a paragraph or line broken.
        for (const std::string_view key : {"ctrl-backspace", "enter"}) {
            const std::string was = value();
            const std::size_t moved = editor->projection.moved_bytes();
            press(key);
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", " << key;
            EXPECT_NE(value(), was) << place.told << ", " << key;
        }
        EXPECT_EQ(editor->projection.source(), value()) << place.told;
    }
}

TEST_F(VisualRedraw, KeysThatEditAroundALineInAMegabyteBookReadTheChunksAroundThem) {
    // Each key rewrites more than the caret's line, or asks something of the whole document (the lists around
    // the caret, whether a language uses `"`), yet reads only the chunks around it.
    open_paper(latex::testing::book_shape(1300));
    const std::size_t middle = value().size() / 2;
    struct Step {
        std::string_view key;
        std::string_view typed = {};
    };
    struct Case {
        std::string_view told;
        std::string_view anchor;
        /// From the anchor; none for the end of its line.
        std::size_t offset;
        std::vector<Step> steps;
        /// Whether the steps leave the text as it was.
        bool back = false;
    };
    const Case cases[] = {
        {"Tab and Shift+Tab in a list", "\\item $|f_n| \\le 1$.", 8, {{"tab"}, {"shift-tab"}}, true},
        {"a quote in prose", "A paragraph after a blank line", 11, {{"", "\""}, {"", "\""}}},
        {"Enter at an item's end, then in the empty item",
         "\\item $f_n(0) = 0$,",
         19,
         {{"enter"}, {"enter"}}},
        {"Enter at a list's end, then in the empty item, which leaves the list",
         "\\item $|f_n| \\le 1$.",
         std::string::npos,
         {{"enter"}, {"enter"}}},
        {"Enter at a heading's end", "\\section{Limits {of} maps", std::string::npos, {{"enter"}}},
        {"Enter at a paragraph's end", "Chapter~\\ref{ch:", std::string::npos, {{"enter"}, {"enter"}}},
    };
    for (const Case& place : cases) {
        const std::size_t at = value().find(place.anchor, middle);
        ASSERT_NE(at, std::string::npos) << place.told;
        const std::size_t caret =
            place.offset == std::string::npos ? value().find_first_of("\r\n", at) : at + place.offset;
        // A letter first, as a writer types before the key, so that the chunks it changed are kept apart.
        select(caret, caret);
        type("x");
        redraw();
        const std::string before = value();
        for (const Step& step : place.steps) {
            const std::string was = value();
            const std::size_t moved = editor->projection.moved_bytes();
            if (step.key.empty())
                type(std::string(step.typed));
            else
                press(step.key);
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << place.told << ", " << step.key;
            EXPECT_NE(value(), was) << place.told << ", " << step.key;
        }
        if (place.back)
            EXPECT_EQ(value(), before) << place.told;
        EXPECT_EQ(editor->projection.source(), value()) << place.told;
    }
}

TEST_F(VisualRedraw, KeysInTablesVerbsAndGapsOfAMegabyteBookReadTheChunksAroundThem) {
    // A cell's text is kept from joining the grid, a `\verb` from meeting its delimiter and a gap's first
    // letter given a paragraph of its own, each by what stands at the caret, and read there alone.
    std::string book = latex::testing::book_shape(1300);
    const std::size_t middle = book.find("\n\n", book.size() / 2) + 2;
    book.insert(middle, "\\begin{tabular}{lc}\n  alpha & $b_1$ \\\\\n  gamma & delta \\\\\n\\end{tabular}\n\n"
                        "See \\verb|a b| here.\n\n\n\n\nAfter the gap.\n\n");
    open_paper(book);
    struct Step {
        std::string_view key;
        std::string_view typed = {};
        /// Where the caret goes first, from `middle`, how far past it, and how much it selects; none to leave
        /// it.
        std::string_view at = {};
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    struct Case {
        std::string_view told;
        std::string_view anchor;
        std::size_t offset;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"keys in a cell", "alpha", 3, {{"", "&"}, {"", "y"}, {"backspace"}, {"", "$"}, {"", "}"}}},
        {"Enter in a table's last row, which adds a row", "gamma", 2, {{"enter"}, {"", "z"}}},
        {"a delimiter typed in a \\verb", "\\verb|a b", 7, {{"", "|"}, {"", "+"}}},
        {"a letter in a gap", "After the gap", 0, {{"", "q", " here.\n", 7}}},
        {"a selection that cuts a formula, typed over and taken away",
         "A paragraph after a blank line",
         0,
         {{"", "w", "$a^2 + b^2", 3, 16}, {"backspace", {}, "+ b^2 = c^2", 2, 20}}},
    };
    for (const Case& place : cases) {
        const std::size_t at = value().find(place.anchor, middle - 1);
        ASSERT_NE(at, std::string::npos) << place.told;
        // A letter first, so that the chunks it changed are kept apart.
        select(at + place.offset, at + place.offset);
        type("x");
        redraw();
        for (const Step& step : place.steps) {
            if (!step.at.empty()) {
                const std::size_t there = value().find(step.at, middle - 1);
                ASSERT_NE(there, std::string::npos) << place.told;
                select(there + step.offset, there + step.offset + step.length);
                redraw();
            }
            const std::string was = value();
            const std::size_t moved = editor->projection.moved_bytes();
            if (step.key.empty())
                type(std::string(step.typed));
            else
                press(step.key);
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U)
                << place.told << ", " << step.key << step.typed;
            EXPECT_NE(value(), was) << place.told << ", " << step.key << step.typed;
        }
        EXPECT_EQ(editor->projection.source(), value()) << place.told;
    }
}

TEST_F(VisualRedraw, AQuoteInABookWhoseLanguageUsesItReadsTheChunkThatSetsTheLanguage) {
    // German shorthands take `"`, which then goes in as it is typed: the preamble that loads the language
    // says so, and is all that is read besides the caret's chunks.
    std::string book = latex::testing::book_shape(1300);
    const std::string_view package = "\\usepackage{amsmath,amsthm}\n";
    book.insert(book.find(package) + package.size(), "\\usepackage[ngerman]{babel}\n");
    open_paper(book);
    const std::size_t at = value().find("A paragraph after a blank line", value().size() / 2) + 11;
    select(at, at);
    type("x");
    redraw();
    const std::size_t moved = editor->projection.moved_bytes();
    type("\"");
    redraw();
    EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U);
    EXPECT_EQ(value().substr(at, 2), "x\"");
}

TEST_F(VisualRedraw, ClicksCopiesAndToolbarCommandsInAMegabyteBookReadTheChunksTheyTouch) {
    // What a user repeats while writing reads the chunks of its selection or of its click, after a letter
    // typed and taken away keeps the chunks it changed apart from the rest: a read of the whole text would
    // move every byte after them.
    open_paper(latex::testing::book_shape(1300));
    const std::size_t middle = value().size() / 2;
    const std::size_t paragraph = value().find("A paragraph after a blank line", middle);
    ASSERT_NE(paragraph, std::string::npos);
    const auto letter_then = [&](std::string_view told, std::size_t at, FunctionRef<void()> action) {
        select(at, at);
        type("x");
        press("backspace");
        redraw();
        const std::size_t moved = editor->projection.moved_bytes();
        action();
        redraw();
        EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << told;
        EXPECT_EQ(editor->projection.source(), value()) << told;
    };
    const auto on = [&](std::size_t offset) {
        const auto place = editor->caret_place(offset, true);
        EXPECT_TRUE(place) << offset;
        return place ? place->first + Point{1, 5} : Point{};
    };

    // Clicks: a caret, a word, a leaf, and a drag across two words.
    const std::size_t word = paragraph + std::string_view("A paragraph after a ").size();
    letter_then("a click", paragraph, [&] { click(on(word)); });
    const std::size_t landed = selection().start;
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(landed == word || landed == word + 1) << landed - word;
    letter_then("a double click", paragraph, [&] { multi_click(on(word), 2); });
    EXPECT_EQ(value().substr(selection().start, selection().end - selection().start), "blank");
    letter_then("a triple click", paragraph, [&] { multi_click(on(word), 3); });
    EXPECT_LT(selection().start, selection().end);
    letter_then("a drag", paragraph, [&] {
        mouse_down(on(word));
        move_mouse(on(word + 12));
        mouse_up(on(word + 12));
    });
    EXPECT_EQ(selection().start, landed);
    EXPECT_EQ(selection().end, landed + 12);

    // Copy and cut: the clipboard holds the selection's source.
    const std::size_t from = value().find("Hence $u", middle);
    const std::size_t to = value().find("as ", value().find("A paragraph after", from));
    letter_then("copy", paragraph, [&] {
        select(from, to);
        act([](editor::VisualEditor& self, Context&) { EXPECT_TRUE(self.copy()); });
    });
    // The selection cuts the proof, whose opening the copy takes along.
    EXPECT_EQ(editor->copied, "\\begin{proof}\n" + value().substr(from, to - from)) << "copy";
    {
        const std::string before = value();
        letter_then("cut", paragraph + 2, [&] {
            select(word, word + 5);
            act([](editor::VisualEditor& self, Context& window) { self.cut(window); });
        });
        EXPECT_EQ(editor->copied, "blank");
        EXPECT_EQ(value(), before.substr(0, word) + before.substr(word + 5));
        undo();
        redraw();
        EXPECT_EQ(value(), before);
    }

    // The toolbar's commands give the edit that they give on the whole text.
    using Kind = latex::rules::balance::commands::CommandKind;
    struct Command {
        std::string_view told;
        Kind kind;
        editor::VisualEditor::EditSource edit;
    };
    const Command commands[] = {
        {"bold", Kind::Emphasis,
         [](std::string_view text, Range range) {
             return latex::editing::toggle_format(text, range, "textbf");
         }},
        {"a heading", Kind::LineCommand,
         [](std::string_view text, Range range) -> Result<latex::editing::Edit> {
             return latex::editing::set_heading_level(text, range, "subsection");
         }},
        {"a list", Kind::LineCommand,
         [](std::string_view text, Range range) -> Result<latex::editing::Edit> {
             return latex::editing::toggle_list(text, range, latex::editing::ListKind::Itemize);
         }},
        {"inline math", Kind::InlineWrap,
         [](std::string_view text, Range range) { return latex::editing::inline_math(text, range); }},
        {"an equation", Kind::WrapBlock,
         [](std::string_view text, Range range) { return latex::editing::equation(text, range); }},
    };
    for (const Command& command : commands) {
        for (const std::size_t at : {word, value().find("neighbourhood", middle)}) {
            select(paragraph, paragraph);
            type("x");
            press("backspace");
            redraw();
            const std::size_t start = at + 1;
            const std::string before = value();
            const auto expected = command.edit(before, {start, start + 5});
            ASSERT_TRUE(expected) << command.told;
            const std::size_t moved = editor->projection.moved_bytes();
            select(start, start + 5);
            act([&](editor::VisualEditor& self, Context& window) {
                self.apply_edit(static_cast<std::uint8_t>(command.kind), command.edit, window);
            });
            redraw();
            EXPECT_LE(editor->projection.moved_bytes() - moved, 16'384U) << command.told;
            EXPECT_EQ(value(), latex::rules::after(before, *expected)) << command.told;
            EXPECT_EQ(selection().start, expected->selection.start) << command.told;
            undo();
            redraw();
            EXPECT_EQ(value(), before) << command.told;
        }
    }
}

}  // namespace
}  // namespace quorbin::application::visual
