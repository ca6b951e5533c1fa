/*
 * Checks tokens drawn as chips inside a textarea: their layout, clicks, hovering and activation.
 * The fixture sets "a @x b" with a token on "@x" and draws it 100 px wide. Its handlers append to
 * `heard`, which is not cleared within a test, so each expected list also holds the events from
 * earlier steps.
 */
#include "platform/element/div.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/view/interaction.h"

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;

class Chips : public InputFixture {
protected:
    Chips() {
        show(make_textarea(context()));
        update([this](InputBaseState& state) {
            state.interaction().tokens.presentation = {
                .render = [](const InlineTokenContext&, Context&) -> Element { return div().w(100_px); },
                .on_click =
                    [this](const InlineTokenClickEvent& event) {
                        heard.push_back("click " + event.token.id);
                    },
                .on_hover =
                    [this](const InlineTokenHoverEvent& event) {
                        heard.push_back(event.hovered ? "enter" : "leave");
                    },
            };
            // The token covers bytes 2..4, which is why the tests measure the chip between `at(2)`
            // and `at(4)`.
            state.change_text(TextReplacement::whole({"a @x b", {{{"person", "x", "Xenia"}, {2, 4}}}}),
                              ChangeOptions::start_over());
        });
    }

    // At least one chip must have been laid out, since this reads the first entry of the map.
    Bounds chip() const { return input->interaction().tokens.bounds.begin()->second; }

    std::vector<std::string> heard;
};

TEST_F(Chips, TakeTheirOwnWidthAndNeverBreak) {
    EXPECT_NEAR(chip().left(), at(2).x, 1);
    EXPECT_FLOAT_EQ(at(4).x - at(2).x, 100);

    // "a " and the chip do not fit into 115 px together, so the chip moves to the next row whole.
    resize({115, 600});
    EXPECT_GT(chip().top(), at(0).y);
    EXPECT_NEAR(chip().left(), at(0).x, 1);

    update([](InputBaseState& state) { state.interaction().tokens.presentation.plain_text = true; });
    EXPECT_LT(at(4).x - at(2).x, 50);
}

TEST_F(Chips, AClickSelectsAndActivatesUnlessThePointerStrayed) {
    const Point middle = chip().center();
    // A pointer that moves by 3, 2 between press and release does not click; one that moves by 2,
    // 2 does.
    drag(middle, middle + Point{3, 2});
    EXPECT_THAT(heard, ElementsAre("enter"));
    drag(middle, middle + Point{2, 2});
    EXPECT_EQ(shown(), "a ^@x| b");
    dispatch(ActivateToken{});
    // This extends the selection past the token, so the second ActivateToken adds nothing. The two
    // clicks heard come from the pointer and from the first ActivateToken.
    press("shift-right");
    dispatch(ActivateToken{});
    EXPECT_THAT(heard, ElementsAre("enter", "click x", "click x"));
}

TEST_F(Chips, WaitWhileTextIsComposed) {
    update([this](InputBaseState& state) {
        // Index 6 is the end of the text, so the composed "k" leaves the token itself alone.
        // Activation is still ignored until the text is unmarked.
        state.replace_and_mark_text_in_range(Utf16Range::at(Utf16{6}), "k", {}, context());
    });
    activate_token(input, 2, std::nullopt, context());
    EXPECT_TRUE(heard.empty());
    update([](InputBaseState& state) { state.unmark_text(); });
    activate_token(input, 2, std::nullopt, context());
    EXPECT_THAT(heard, ElementsAre("click x"));
}

TEST_F(Chips, EveryEnterHasOneLeave) {
    move_mouse(chip().center());
    move_mouse({700, 500});
    move_mouse(chip().center());
    // The chip vanishes under a resting pointer, which must still bring its "leave", and the next
    // move must not bring another.
    update([](InputBaseState& state) {
        state.change_text(TextReplacement::whole(""), ChangeOptions::program());
    });
    move_mouse({700, 500});
    EXPECT_THAT(heard, ElementsAre("enter", "leave", "enter", "leave"));

    // Undo restores the token along with the text, so the range is 100 wide again.
    press("ctrl-z");
    EXPECT_FLOAT_EQ(at(4).x - at(2).x, 100);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
