/*
 * Checks the card that comes when the caret rests on a `\label`: when it appears, where it stands
 * and what takes it away. Each test starts a text, finds a caret position by searching in it,
 * moves the clock on and looks at what is drawn. A check that no card comes has to wait as long as
 * one that expects a card, or it would pass too early.
 */
#include "app/visual/tips/tips.h"
#include "tips_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>

namespace quorbin::application::visual::testing {
namespace {

using namespace std::chrono_literals;

class CaretTipTest : public TipsTest {
protected:
    // Moves the clock past the wait for a resting caret, then polls, since the card need not be up
    // the moment that time has passed.
    bool card_comes() {
        advance(450ms);
        return wait_until([&] { return card_shown(); });
    }
};

TEST_F(CaretTipTest, ACaretRestingOnALabelShowsItsCardAndCopiesTheReference) {
    start("Some text \\label{eq:1} more text.\n\nSee \\ref{eq:1} here.\n");
    // The offset just behind the closing brace still counts as on the label. Here the label starts
    // at 10 and is 12 characters long, so this is 22, and 23 is already off it.
    const std::size_t after_label = text().find("} more") + 1;

    set_caret(after_label + 1);
    advance(450ms);
    settle();
    EXPECT_FALSE(card_shown()) << "one character past the brace is off the label";

    set_caret(after_label);
    advance(200ms);
    settle();
    EXPECT_FALSE(card_shown()) << "the card waits for the caret to rest";
    ASSERT_TRUE(card_comes());
    EXPECT_TRUE(shows("Label: eq:1"));
    EXPECT_TRUE(shows("Copy \\ref{eq:1}"));

    click(center_of("visual-tip-copy"));
    EXPECT_TRUE(shows("Copied!"));
    EXPECT_EQ(editor->tips->copied, "\\ref{eq:1}");
    EXPECT_EQ(source->selections().active_range(), Range::at(after_label)) << "the press stays on the button";
    // The button's answer has run out by 1600ms; the redraw comes before the check because `shows`
    // looks at what was drawn.
    advance(1600ms);
    redraw();
    EXPECT_TRUE(shows("Copy \\ref{eq:1}"));
    EXPECT_FALSE(editor->tips->copied);

    // The rest of the card takes no presses: one on its title reaches the document below and moves the caret.
    const auto title = find_text("Label: eq:1");
    ASSERT_TRUE(title);
    click(title->center());
    EXPECT_NE(source->selections().active_range(), Range::at(after_label));
    EXPECT_FALSE(card_shown());
    set_caret(after_label);
    ASSERT_TRUE(card_comes());

    // An edit drops the card at once.
    replace("more", "most");
    EXPECT_FALSE(card_shown());
}

TEST_F(CaretTipTest, ACardWithNoRoomUnderTheCaretShowsOverItsLine) {
    std::string text_above;
    for (int paragraph = 1; paragraph <= 40; ++paragraph)
        text_above += fmt::format("Paragraph {}.\n\n", paragraph);
    start(text_above + "Last \\label{eq:1} here.\n", {1000, 400});
    set_caret(text().find("} here") + 1);
    ASSERT_TRUE(card_comes());
    const auto caret = editor->caret_bounds();
    ASSERT_TRUE(caret);
    // Guards the set-up: only a caret lower than 340 in this window 400 high leaves too little
    // room for a card below.
    ASSERT_GT(caret->bottom(), 400 - 60) << "the caret is to rest near the window's bottom";
    const Bounds card = bounds_of("visual-tip");
    EXPECT_LE(card.bottom(), caret->top() - 3) << card.top() << ".." << card.bottom() << " over the caret "
                                               << caret->top() << ".." << caret->bottom();
    EXPECT_NEAR(card.left(), caret->left(), 1);
}

TEST_F(CaretTipTest, AReferenceUnderTheCaretHasNoCard) {
    start("Some text \\label{eq:1} more text.\n\nSee \\ref{eq:1} here.\n");
    // Just behind the brace, the same place that gives a label its card, so only the kind of
    // command makes the difference.
    set_caret(text().find("} here") + 1);
    advance(450ms);
    settle();
    EXPECT_FALSE(editor->tips->caret);
    EXPECT_FALSE(card_shown());
}

}  // namespace
}  // namespace quorbin::application::visual::testing
