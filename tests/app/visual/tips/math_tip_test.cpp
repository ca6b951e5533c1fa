/*
 * Follows the tip that shows a formula's picture by the caret. Its state has three stages:
 * `formula` is the text as it stands, `source` is the text last taken up for typesetting, and
 * `last` is the picture last made. An edit changes the first at once, the second after a pause and
 * the third once the picture is ready, so the tests move the clock and compare the stages. Others
 * count frames, or scroll the caret away, to show that the tip asks for no more drawing than it
 * needs.
 */
#include "app/visual/editor/math_tip.h"
#include "tips_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

namespace quorbin::application::visual::testing {
namespace {

using namespace std::chrono_literals;

class MathTipTest : public TipsTest {
protected:
    // Null both when the editor's variant holds something else and when the pointer in it is
    // empty, so tests assert on it before they look inside.
    editor::math_tip::Tip* tip() const {
        auto* held = std::get_if<std::unique_ptr<editor::math_tip::Tip>>(&editor->math_tip);
        return held ? held->get() : nullptr;
    }
    bool drawn() const { return find("visual-math-tip").has_value(); }
};

TEST_F(MathTipTest, ANewTipTypesetsAtOnceAndTypingIsFollowedAfterAPause) {
    start("Hello $x + y$ here.\n");
    set_caret(text().find("x +"));
    frames();
    ASSERT_TRUE(tip());
    // No time has been advanced since the caret came in, so the first typesetting does not wait
    // for the pause that edits get.
    EXPECT_EQ(tip()->source, tip()->formula);
    EXPECT_TRUE(drawn());

    replace("y", "yy");
    ASSERT_TRUE(tip());
    const std::string before = *tip()->source;
    EXPECT_NE(tip()->formula, before);
    advance(100ms);
    EXPECT_EQ(tip()->source, before);
    // The second change comes at 100ms. At 200ms a pause counted from the first change would be
    // over, but only 100ms have passed since the second, so `source` still holds. At 260ms, 160ms
    // after the second change, it has caught up.
    replace("yy", "yyy");
    advance(100ms);
    EXPECT_EQ(tip()->source, before) << "each change waits its own pause";
    advance(60ms);
    EXPECT_EQ(tip()->source, tip()->formula);
    frames();
    EXPECT_TRUE(drawn());
    EXPECT_EQ(tip()->last->formula, tip()->formula);
}

TEST_F(MathTipTest, AnErrorDimsTheLastPictureAndAFormulaThatNeverTypesetShowsNothing) {
    // The first formula fails from the start, so its tip exists but has no earlier picture to fall
    // back on.
    start("Hello $\\bad x$ and $y$ here.\n");
    set_caret(text().find("x$"));
    frames();
    ASSERT_TRUE(tip());
    EXPECT_FALSE(drawn());

    set_caret(text().find("y$"));
    frames();
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(shows("Undefined control sequence."));
    replace("$y", "$y\\bad");
    advance(200ms);
    frames();
    ASSERT_TRUE(tip());
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(shows("Undefined control sequence."));
    EXPECT_EQ(tip()->error, "Undefined control sequence.");
    ASSERT_TRUE(tip()->last);
    // The picture kept is the one made before `\bad` was typed; the error is shown along with it
    // and does not replace it.
    EXPECT_EQ(tip()->last->formula.find("\\bad"), std::string::npos);
}

TEST_F(MathTipTest, ACaretScrolledOutOfViewTakesItsTipAlongAndTheFramesRest) {
    std::string paper = "Hello $x + y$ here.\n";
    for (int paragraph = 0; paragraph < 120; ++paragraph)
        paper += "\nParagraph " + std::to_string(paragraph) + " of the discussion.\n";
    start(paper);
    set_caret(text().find("x +"));
    frames();
    ASSERT_TRUE(drawn());

    // The caret's row leaves the laid-out rows: the tip has no place left, and no frame may be asked for
    // again and again to find one.
    scroll({500, 300}, ScrollDelta::pixels(0, -3000));
    frames();
    // A full second lets timed work run out, so that an animation still going afterwards would be
    // one that keeps asking for frames.
    advance(1s);
    EXPECT_FALSE(drawn());
    EXPECT_FALSE(is_animating());

    // Twice the distance scrolled down, which brings the rows back to their top. The tip returns
    // though the caret was never moved.
    scroll({500, 300}, ScrollDelta::pixels(0, 6000));
    frames();
    EXPECT_TRUE(drawn());
}

TEST_F(MathTipTest, AKeyInTheFormulaDrawsOneFrameWithTheTipByTheMovedCaretAndItsPictureOneMore) {
    // Away from the top, where the rows would scroll to show the caret.
    start("Some words.\n\nMore words.\n\nHello $x + y$ here.\n");
    // The frames that a key draws, and those drawn until its formula's picture, if it asks for one, is
    // typeset and shown.
    const auto frames_of = [&](FunctionRef<void()> key) {
        const std::size_t before = window().frames_presented;
        key();
        advance(100ms);
        const std::size_t keyed = window().frames_presented - before;
        advance(100ms);
        EXPECT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
        advance(100ms);
        return std::pair{keyed, window().frames_presented - before - keyed};
    };
    // The caret stands right behind `x`, so typing `w` there gives `$xw + y$`.
    set_caret(text().find(" + y"));
    frames();
    ASSERT_TRUE(drawn());

    struct Key {
        std::string_view name;
        std::function<void()> press;
        std::string_view formula;
    };
    // The order matters: each key acts on the text the one before it left, and Backspace returns
    // to a formula that the first key has already had typeset.
    const std::vector<Key> keys{
        {"a letter", [&] { type("w"); }, "$xw + y$"},
        {"a letter after it", [&] { type("v"); }, "$xwv + y$"},
        // Its picture is typeset already, and is drawn at once after the pause.
        {"Backspace", [&] { press("backspace"); }, "$xw + y$"},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const auto [keyed, after] = frames_of(key.press);
        EXPECT_EQ(keyed, 1U) << "the tip moves with the caret in the key's own frame";
        EXPECT_EQ(after, 1U) << "the pause draws only the picture that came";
        EXPECT_FALSE(is_animating());
        ASSERT_TRUE(tip() && tip()->last);
        EXPECT_EQ(tip()->formula, key.formula);
        EXPECT_EQ(tip()->last->formula, tip()->formula);
        const auto caret = editor->caret_bounds();
        const auto shown_tip = find("visual-math-tip");
        ASSERT_TRUE(caret && shown_tip);
        EXPECT_NEAR(shown_tip->left(), caret->left(), 1) << "the tip hangs by the caret as the key left it";
        // The tip may hang on either side of the caret's line, but must not cover it.
        EXPECT_TRUE(shown_tip->bottom() <= caret->top() || shown_tip->top() >= caret->bottom());
    }
    EXPECT_EQ(text(), "Some words.\n\nMore words.\n\nHello $xw + y$ here.\n");
}

TEST_F(MathTipTest, TheLastPictureInAnotherInkIsAskedForAgain) {
    start("Hello $x$ here.\n");
    set_caret(text().find("x$"));
    frames();
    ASSERT_TRUE(tip() && tip()->last);
    const Ink red{{1, 0, 0, 1}, 20};
    // Guards the set-up: if the picture were red already, the request below would have nothing to
    // do.
    ASSERT_NE(tip()->last->colour, red.colour);

    std::optional<Picture> now_shown;
    assets.update([&](Assets& self) {
        // The first call finds no picture in this ink and returns nothing, but leads to one being
        // made. After the wait, the same call returns it and `last` takes on the new colour and
        // size.
        now_shown = tip()->last_in(red, self);
        self.flush();
    });
    EXPECT_FALSE(now_shown) << "nothing until the picture in the new ink is ready";
    ASSERT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
    assets.update([&](Assets& self) { now_shown = tip()->last_in(red, self); });
    EXPECT_TRUE(now_shown);
    EXPECT_EQ(tip()->last->colour, red.colour);
    EXPECT_EQ(tip()->last->text_size, red.text_size);
}

}  // namespace
}  // namespace quorbin::application::visual::testing
