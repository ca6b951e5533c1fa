#include "app/workspace/language/spelling.h"
#include "language_fixture.h"
#include "latex/spelling/latex_spell.h"
#include "latex/spelling/system_checker.h"
#include "tamsi/base/input/display/decorations.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "testing/processes.h"
#include "testing/temporary_folder.h"

#include <fmt/format.h>

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
using namespace std::chrono_literals;

/// A long table, one part of prose for the check, with a misspelt word in each of its rows.
class LongPartSpellingTest : public LanguageFixture {
protected:
    static constexpr int rows = 200;

    void SetUp() override {
        if (!latex::spelling::is_installed("en_US"))
            GTEST_SKIP() << "No English dictionary is installed";
        std::string text = "\\begin{tabular}{ll}\n";
        for (int row = 0; row < rows; ++row)
            text += fmt::format("teh row {} & a wordzz here \\\\\n", row);
        text += "\\end{tabular}\n";
        open_editor(text);
        misspellings.emplace(input, project.path(), [](std::string) {});
        misspellings->configure("main.tex", true);
        pause();
        ASSERT_EQ(misspellings->marks().get_ranges().size(), 2u * rows);
    }

    void pause() {
        misspellings->schedule();
        advance(150ms);
        settle();
    }

    /// What a check of the whole text from scratch underlines, but for the word that ends at the caret.
    std::vector<Range> whole_check() const {
        std::vector<Range> words = misspellings->spell()->misspelled_words(input->text().to_string());
        std::erase_if(words, [&](Range word) { return word.end == input->cursor(); });
        return words;
    }

    size_t after(std::string_view anchor) const {
        return input->text().to_string().find(anchor) + anchor.size();
    }

    /// Where the underlines set since `version` differ from those they replaced.
    std::optional<std::optional<Range>> replaced_since(uint64_t version) const {
        return input->display().decorations.text.replaced_since(misspellings->marks().id, version);
    }

    test::TemporaryFolder config;
    test::ScopedVariable home{"XDG_CONFIG_HOME", config.path().string()};
    test::ScopedVariable locale{"LC_ALL", "C"};
    test::TemporaryFolder project;
    std::optional<Misspellings> misspellings;
};

TEST_F(LongPartSpellingTest, AKeyInARowSetsTheUnderlinesOfTheWordsItChangedAlone) {
    // A misspelt word typed in one row: the underlines of the other rows are not set again.
    select(Range::at(after("row 120 &")));
    const uint64_t version = *misspellings->marks().version();
    type(" Wrodz");
    const size_t typed = input->cursor();
    type(" ");
    pause();
    EXPECT_EQ(misspellings->marks().get_ranges(), whole_check());
    const auto replaced = replaced_since(version);
    ASSERT_TRUE(replaced && *replaced);
    EXPECT_TRUE((*replaced)->contains(Range{typed - 5, typed}))
        << (*replaced)->start << " " << (*replaced)->end;
    EXPECT_LE((*replaced)->size(), 8u);

    // A word that is no misspelling, typed in another row: no underline is set again.
    const uint64_t before_word = *misspellings->marks().version();
    select(Range::at(after("row 7 & a")));
    type(" big");
    pause();
    EXPECT_EQ(misspellings->marks().get_ranges(), whole_check());
    const auto none = replaced_since(before_word);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST_F(LongPartSpellingTest, UnderlinesWhatAWholeCheckFindsAsTheCaretTypesInTheRows) {
    // Keys where the caret stands: the word being typed is left out until the caret leaves it; words
    // mended, misspelt, cut in two and joined; a row made.
    struct Step {
        const char* anchor;
        const char* typed;
        size_t erased = 0;
    };
    const Step steps[] = {
        {"row 50 & a wordzz", "q"},
        {"row 50 & a wordzzq", " hoose"},
        {"row 51 & a ", "", 1},
        {"row 52 & a wordz", "", 1},
        {"row 53 &", " teh"},
        {"row 53 & teh", "\\\\\nnew teh & x"},
        {"row 10 & a wor", " "},
        {"row 10 & a wor ", "", 1},
        {"row 199 & a wordzz here", " wrodz"},
        {"{ll}\nteh ", "", 4},
    };
    for (const Step& step : steps) {
        const size_t at = after(step.anchor);
        select(Range::at(at));
        if (step.erased > 0)
            change([&](input::InputBaseState& state) {
                state.change_text(input::TextReplacement::ranges({{Range{at - step.erased, at}, ""}}));
            });
        if (*step.typed)
            type(step.typed);
        pause();
        EXPECT_EQ(misspellings->marks().get_ranges(), whole_check()) << "after " << step.anchor;
    }
    // The caret moved away: the word it ended is underlined too.
    select(Range::at(0));
    settle();
    EXPECT_EQ(misspellings->marks().get_ranges(), whole_check());
}

}  // namespace
}  // namespace quorbin::application::language
