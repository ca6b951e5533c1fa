/*
 * Checks the card for what lies under the pointer: a label, a reference, a link or text with
 * comment notes. A test turns a piece of source into a point in the window, moves the mouse there,
 * lets the clock run and looks for the card. Leaving, a press, an edit and the wheel take the card
 * away, while crossing towards its button keeps it. The caret is mostly parked on other words
 * first, since a caret resting on a label has a card of its own. The last tests cover Ctrl-clicks
 * and notes.
 */
#include "app/visual/tips/tips.h"
#include "latex/index/index.h"
#include "tips_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorbin::application::visual::testing {
namespace {

using namespace std::chrono_literals;

class PointerTipTest : public TipsTest {
protected:
    /// The middle of what the source from `from` to `to` is drawn as, on its line.
    Point middle(std::size_t from, std::size_t to) const {
        const auto start = editor->caret_place(from, true);
        const auto end = editor->caret_place(to, false);
        EXPECT_TRUE(start && end);
        // The failure is already recorded; returning the origin lets the test go on without
        // reading an empty optional.
        if (!start || !end)
            return {};
        // The height of the caret's line stands in for that of the line asked about, with 16 when
        // the caret has no place. A line starting at 100 then gives a point at 108.
        const float line = editor->caret_bounds() ? editor->caret_bounds()->size.height : 16;
        // Averaging the two ends holds only while both are on one line; a range wrapped over two
        // lines could give a point off its text.
        return {(start->first.x + end->first.x) / 2, start->first.y + line / 2};
    }
    Point over(std::string_view what) const {
        // Takes the first occurrence, so `what` has to be a string that does not come earlier in
        // the document.
        const std::size_t at = text().find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return middle(at, at + what.size());
    }
    void on_notes(std::vector<tips::CommentNote> notes) {
        editor.update([&](VisualEditor& self) { tips::set_comment_notes(self, std::move(notes)); });
    }
};

TEST_F(PointerTipTest, ACardComesWhenThePointerRestsOnAChipOrALinkAndGoesWhenItLeaves) {
    start("Text \\label{a} first.\n\nSee \\cref{a, b} and \\url{https://example.org/x} here.\n");
    set_caret(text().find("first"));
    frames();

    move_mouse(over("\\cref{a, b}"));
    advance(200ms);
    EXPECT_FALSE(card_shown()) << "the card waits for the pointer to rest";
    // By the check below, 450ms have passed since the pointer reached the chip but only 250ms
    // since this move.
    move_mouse(over("\\cref{a, b}") + Point{1, 0});
    advance(250ms);
    EXPECT_TRUE(card_shown()) << "a move over the same chip keeps the lookup going";
    // One card answers for both keys of the `\cref`: `b` is reported as undefined, while `a` shows
    // the paragraph its label stands in.
    EXPECT_TRUE(shows("Undefined label b"));
    EXPECT_TRUE(shows("No \\label with this key in the project"));
    EXPECT_TRUE(shows("Text \\label{a} first."));

    move_mouse(over("here"));
    EXPECT_FALSE(card_shown());

    move_mouse(over("https://example.org/x"));
    advance(450ms);
    EXPECT_TRUE(card_shown());
    EXPECT_TRUE(shows("Ctrl-click to open"));

    // So does a press, even one that leaves the caret where it is.
    const std::size_t caret = source->selections().active().start;
    // The right button leaves the caret alone, so it is the press itself, and no caret move, that
    // takes the card away.
    click(over("https://example.org/x"), MouseButton::Right);
    EXPECT_EQ(source->selections().active().start, caret);
    EXPECT_FALSE(card_shown());
    // The pointer is moved by one pixel, as the lookup starts from a move and the press has ended
    // the earlier one.
    move_mouse(over("https://example.org/x") + Point{1, 0});
    advance(450ms);
    ASSERT_TRUE(card_shown());

    // Typing takes it away at once.
    replace("here", "there");
    EXPECT_FALSE(card_shown());
}

TEST_F(PointerTipTest, ACardWithNoRoomUnderTheChipShowsOverItAndOthersUnderIt) {
    std::string paper = "Text \\label{a} first.\n\nSee \\ref{a} here.\n\n";
    for (int paragraph = 0; paragraph < 40; ++paragraph)
        paper += "More text.\n\n";
    start(paper + "Last \\ref{a} there.\n", {1000, 400});
    // The document holds `\ref{a}` twice, so the words before it tell which one is meant. The
    // offset is the end of `before`, where the command begins.
    const auto chip_near = [&](std::string_view before) {
        const std::size_t at = text().find(before) + before.size();
        const auto from = editor->caret_place(at, true);
        const auto to = editor->caret_place(at + std::string_view("\\ref{a}").size(), false);
        EXPECT_TRUE(from && to);
        return from && to ? Bounds{from->first, Size{to->first.x - from->first.x, 16}} : Bounds{};
    };
    const auto card_over = [&](std::string_view before) {
        const Bounds chip = chip_near(before);
        // A point just inside the chip, 4 from its left edge and 8 below its top; the check on the
        // lower card's place further down counts on that 8.
        move_mouse({chip.left() + 4, chip.top() + 8});
        advance(450ms);
        EXPECT_TRUE(card_shown()) << before;
        return std::pair{chip, bounds_of("visual-tip")};
    };

    // Going to the last paragraph brings its chip into view near the bottom edge; the caret is
    // moved back to the first one below for the chip at the top.
    set_caret(text().find("there"));
    frames();
    const auto [low, low_card] = card_over("Last ");
    // Guards the set-up: a chip above 340 might leave room for the card below it, and the test
    // would then say nothing about the flip.
    ASSERT_GT(low.top(), 400 - 60) << "the chip is to stand near the window's bottom";
    EXPECT_LE(low_card.bottom(), low.top())
        << low_card.top() << ".." << low_card.bottom() << " over the chip at " << low.top();
    EXPECT_NEAR(low_card.left(), low.left(), 1);

    set_caret(text().find("first"));
    frames();
    const auto [high, high_card] = card_over("See ");
    // The pointer is 8 below the chip's top and the card has to start at least 14 below the
    // pointer. For a chip at 100 that means 122 or lower.
    EXPECT_GE(high_card.top(), high.top() + 8 + 14) << "under the chip, clear of the cursor";
    EXPECT_NEAR(high_card.left(), high.left(), 1);
}

TEST_F(PointerTipTest, TheWheelTakesTheCardAwayFromTheTextItScrolls) {
    std::string paper = "Text \\label{a} first.\n\nSee \\ref{a} here.\n\n";
    for (int paragraph = 0; paragraph < 60; ++paragraph)
        paper += "More text.\n\n";
    start(paper);
    move_mouse(over("\\ref{a}"));
    advance(450ms);
    ASSERT_TRUE(card_shown());
    // The wheel turns over the chip while its card is up; the exact offset of -20 below shows that
    // the rows received the whole turn.
    scroll(over("\\ref{a}"), ScrollDelta::pixels(0, -20));
    EXPECT_FALSE(card_shown());
    EXPECT_EQ(editor->rows.scroll_px_offset_for_scrollbar().y, -20) << "the rows scroll as ever";
}

TEST_F(PointerTipTest, ThePointerCanCrossToTheCardAndPressItsCopyButton) {
    start("Text \\label{a} first.\n\nSee \\ref{a} and more words on this line here.\n\nLast line.\n");
    // Keeps the caret in another paragraph, away from the label, so that the card can come only
    // from the pointer.
    set_caret(text().find("Last"));
    frames();

    const Point chip = over("\\label{a}");
    move_mouse(chip);
    advance(450ms);
    ASSERT_TRUE(card_shown());
    ASSERT_TRUE(shows("Copy \\ref{a}"));

    // The way to the button crosses other text, and the button itself covers the document.
    const Point button = center_of("visual-tip-copy");
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        // The cast keeps the division from being done in integers, which would give 0 for each
        // step but the last. Step 4 is halfway and step 8 is the button itself.
        const float share = static_cast<float>(step) / steps;
        move_mouse({chip.x + (button.x - chip.x) * share, chip.y + (button.y - chip.y) * share});
        // Checked after each move, and fatal, so that a card lost on the way is reported at the
        // step where it went.
        ASSERT_TRUE(card_shown()) << "step " << step;
    }
    click(button);
    EXPECT_EQ(editor->tips->copied, "\\ref{a}");

    move_mouse(over("Last"));
    EXPECT_FALSE(card_shown()) << "a pointer that leaves the card and its way takes it away";
}

}  // namespace
}  // namespace quorbin::application::visual::testing

namespace quorbin::application::visual::testing {
namespace {

TEST_F(PointerTipTest, ACtrlClickOpensALinkOrAFileAndEndsThePressOverAnyCard) {
    start(
        "Text \\label{a} first.\n\nSee \\ref{a} and \\url{https://example.org/x} and \\input{part} here.\n");
    std::vector<std::string> opened;
    auto index = std::make_shared<latex::Index>();
    // `\input{part}` names the file without its ending. The index lists it as `part.tex`, which is
    // the path expected to reach `open_file`.
    index->files = {"part.tex"};
    index->inputs = {"part.tex"};
    editor.update([&](VisualEditor& self) {
        // Stands in for opening a file: it notes the path, so the test can compare what was asked
        // for.
        self.tips->open_file = [&opened](const std::string& path, Context&) { opened.push_back(path); };
        self.tips->navigation = tips::Navigation{std::make_shared<std::shared_ptr<const latex::Index>>(index),
                                                 std::make_shared<std::string>("main.tex")};
    });
    set_caret(text().find("first"));
    frames();
    const std::size_t caret = source->selections().active().start;
    const Modifiers ctrl = Modifiers::secondary_key();

    click(over("https://example.org/x"), MouseButton::Left, ctrl);
    EXPECT_EQ(desktop().opened_urls, (std::vector<std::string>{"https://example.org/x"}));
    EXPECT_EQ(source->selections().active().start, caret) << "the caret stays where it was";

    // A reference takes the press as well: the caret goes neither to the chip nor to its label in
    // the first paragraph.
    click(over("\\ref{a}"), MouseButton::Left, ctrl);
    EXPECT_EQ(source->selections().active().start, caret);

    click(over("\\input{part}"), MouseButton::Left, ctrl);
    // Lets pending work finish before `opened` is read.
    settle();
    EXPECT_EQ(opened, (std::vector<std::string>{"part.tex"}));
    EXPECT_EQ(source->selections().active().start, caret);

    click(over("here"), MouseButton::Left, ctrl);
    EXPECT_NE(source->selections().active().start, caret) << "over plain text it is an ordinary press";
    // Still the one address from the first press, so neither the reference, the file nor the plain
    // text opened another.
    EXPECT_EQ(desktop().opened_urls.size(), 1U);
}

}  // namespace
}  // namespace quorbin::application::visual::testing

namespace quorbin::application::visual::testing {
namespace {

TEST_F(PointerTipTest, CommentedTextShowsItsNotesAndAChipInsideShowsBoth) {
    start("Text \\label{a} first.\n\nSee \\ref{a} in commented words here.\n");
    set_caret(text().find("first"));
    frames();
    // The notes' range runs from `See` up to the space before `here`. It takes in both the chip
    // and the plain words behind it, but not the first paragraph.
    const std::size_t from = text().find("See");
    const std::size_t to = text().find(" here");
    on_notes({{"Ada, 2 replies", "Say more here.", from, to}});

    move_mouse(over("commented"));
    advance(450ms);
    EXPECT_TRUE(card_shown());
    EXPECT_TRUE(shows("Ada, 2 replies"));
    EXPECT_TRUE(shows("Say more here."));

    // The chip has a subject of its own and also lies in the commented range, so the label's text
    // and the note have to appear in the same card.
    move_mouse(over("\\ref{a}"));
    advance(450ms);
    EXPECT_TRUE(card_shown());
    EXPECT_TRUE(shows("Text \\label{a} first."));
    EXPECT_TRUE(shows("Say more here."));

    move_mouse(over("first"));
    EXPECT_FALSE(card_shown()) << "text without a subject or a comment has no card";

    // New notes make the next move look again, even over the same place.
    move_mouse(over("commented"));
    advance(450ms);
    // The range is the same as before and only the words differ, so finding `Another.` shows that
    // the card was made from the new notes.
    on_notes({{"Bo", "Another.", from, to}});
    move_mouse(over("commented"));
    advance(450ms);
    EXPECT_TRUE(card_shown());
    EXPECT_TRUE(shows("Another."));
}

}  // namespace
}  // namespace quorbin::application::visual::testing
