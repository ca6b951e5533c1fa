/*
 * Runs a textarea's spelling commands against a scripted checker that the test and the input
 * share, so a test can change its answers and count its calls. Text goes in through the fixture,
 * and the underlines and guesses are read back from the input. The call count tells a fresh check
 * from a result that was kept.
 */
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/editing/input_fixture.h"

#include <gmock/gmock.h>

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Objects to the first "teh", and to a range that no text has.
struct Checker final : SpellChecker {
    int checks = 0;
    bool learned = false;
    bool decorating = false;

    bool decorates() const override { return decorating; }

    std::vector<Range> misspelled_words(std::string_view text) override {
        ++checks;
        // Once the word is learned, the first range starts at the text's end, so like {1, 999} it
        // reaches past the text and must not be shown.
        return {Range::sized(learned ? text.size() : text.find("teh"), 3), {1, 999}};
    }
    std::vector<SharedString> guesses(std::string_view) override { return {"the"}; }
    void learn(std::string_view word) override { learned = word == "teh"; }
};

class Spell : public InputFixture {
protected:
    Spell() {
        show(make_textarea(context()));
        input.update(set_spell_checker, checker);
    }

    std::shared_ptr<Checker> checker = std::make_shared<Checker>();
};

TEST_F(Spell, UnderlinesAllButTheWordBeingTyped) {
    set("a teh|");
    EXPECT_THAT(misspellings_shown(*input), IsEmpty());
    // Moving the caret must bring out the underline from the check already made, so the count
    // stays the same.
    const int checks = checker->checks;
    press("left");
    EXPECT_THAT(misspellings_shown(*input), ElementsAre(Range{2, 5}));
    EXPECT_THAT(misspelling_at(*input, 5).value().guesses, ElementsAre("the"));
    EXPECT_EQ(checker->checks, checks);

    dispatch(LearnSpelling{});
    EXPECT_THAT(misspellings_shown(*input), IsEmpty());
}

TEST_F(Spell, ACheckerThatDecoratesIsNotUnderlinedTwice) {
    checker->decorating = true;
    set("a teh b|");
    EXPECT_THAT(misspellings_shown(*input), IsEmpty());
    EXPECT_THAT(misspelling_at(*input, 3).value().guesses, ElementsAre("the"));
}

TEST_F(Spell, ACorrectionChangesOnlyItsWord) {
    set("a| teh ^b|");
    // Offset 3 lies inside "teh" at 2 to 5, so that word is corrected and not what is selected,
    // and a single caret is left behind it.
    update([](InputBaseState& state) { state.context_offset = 3; });
    dispatch(CorrectSpelling{"the"});
    EXPECT_EQ(shown(), "a the| b");
    press("ctrl-z");
    EXPECT_EQ(input->value(), "a teh b");
}

TEST_F(Spell, MaskedTextNeverReachesTheChecker) {
    update([](InputBaseState& state) { state.settings.masked = true; });
    // Counted after masking, so that only a check of the masked text could raise it.
    const int checks = checker->checks;
    set("teh |");
    EXPECT_FALSE(misspelling_at(*input, 1));
    EXPECT_EQ(checker->checks, checks);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
