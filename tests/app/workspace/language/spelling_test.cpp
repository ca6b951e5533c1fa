#include "../../../latex/book_shape.h"
#include "app/workspace/language/spelling.h"
#include "language_fixture.h"
#include "latex/spelling/latex_spell.h"
#include "latex/spelling/system_checker.h"
#include "latex/syntax/parse.h"
#include "os/system.h"
#include "os/worker_pool.h"
#include "platform/entity/global.h"
#include "platform/entity/model.h"
#include "tamsi/base/input/display/decorations.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/spelling.h"
#include "tamsi/base/input/state.h"
#include "testing/eventually.h"
#include "testing/processes.h"
#include "testing/temporary_folder.h"

#include <atomic>
#include <random>
#include <thread>

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
using namespace std::chrono_literals;

class SpellingTest : public LanguageFixture {
protected:
    void SetUp() override {
        if (!latex::spelling::is_installed("en_US"))
            GTEST_SKIP() << "No English dictionary is installed";
        open_editor("The hoose is tall.\n");
        misspellings.emplace(input, project.path(), [this](std::string message) { told.push_back(message); });
        misspellings->configure("main.tex", true);
        select(Range::at(0));
    }

    std::vector<std::string> underlined() const {
        std::vector<std::string> words;
        for (const auto layer : input->display().decorations.text.layers()) {
            for (const input::TextDecoration& underline : layer)
                words.push_back(input->text().slice(underline.range));
        }
        return words;
    }

    test::TemporaryFolder config;
    test::ScopedVariable home{"XDG_CONFIG_HOME", config.path().string()};
    test::ScopedVariable locale{"LC_ALL", "C"};
    test::TemporaryFolder project;
    std::optional<Misspellings> misspellings;
    std::vector<std::string> told;
};

TEST_F(SpellingTest, ChecksOnceTypingPauses) {
    EXPECT_TRUE(underlined().empty());
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), std::vector<std::string>{"hoose"});
    EXPECT_TRUE(input->spelling.checker->decorates());
    EXPECT_EQ(input::misspelling_at(*input, 5).value().word, "hoose");

    select(Range::at(input->text().size()));
    // The workspace asks for a check after every edit.
    for (const char* key : {"W", "o", "r", "d", "z", "z", " "}) {
        type(key);
        misspellings->schedule();
        advance(100ms);
    }
    EXPECT_EQ(underlined(), std::vector<std::string>{"hoose"});
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"hoose", "Wordzz"}));
}

// A formula left open before a theorem that the preambles declare ends there: the theorem's words are checked
// once the theorems are known, as those of one that the construct table knows are.
TEST_F(SpellingTest, ChecksTheWordsOfADeclaredTheoremAfterAFormulaLeftOpen) {
    select(Range{0, input->text().size()});
    type("Let $x \\begin{theorem} A wrnog. \\end{theorem} $y \\begin{conjecture} Then hoose. "
         "\\end{conjecture}\n");
    misspellings->schedule();
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), std::vector<std::string>{"wrnog"});
    misspellings->set_theorems(latex::projection::TheoremNames({"conjecture"}));
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"wrnog", "hoose"}));
}

TEST_F(SpellingTest, TheWordBeingTypedIsUnderlinedOnceTheCaretLeavesIt) {
    select(Range::at(input->text().size()));
    type("Wordzz");
    misspellings->schedule();
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), std::vector<std::string>{"hoose"});
    // A move without an edit ends the typing of it, with no check to wait for.
    select(Range::at(0));
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"hoose", "Wordzz"}));
    // Coming back to it is no typing either.
    select(Range::at(input->text().size()));
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"hoose", "Wordzz"}));
}

TEST_F(SpellingTest, AFileOpenedWithItsCaretAfterAWordUnderlinesIt) {
    change([](input::InputBaseState& state) {
        state.change_text(input::TextReplacement::whole("The hoose"), input::ChangeOptions::start_over());
    });
    select(Range::at(input->text().size()));
    settle();
    misspellings->configure("other.tex", true);
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), std::vector<std::string>{"hoose"});
}

TEST_F(SpellingTest, AWordUsedAgainIsUnderlinedAtEachPlaceInTheOrderOfTheText) {
    change([](input::InputBaseState& state) {
        state.change_text(input::TextReplacement::whole("The hoose, a wordzz and the hoose.\n"),
                          input::ChangeOptions::start_over());
    });
    misspellings->schedule();
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"hoose", "wordzz", "hoose"}));
}

TEST_F(SpellingTest, AnEditTakesOverTheAnswersOfTheWordsThatItLeftAsTheyWere) {
    const auto check = [&](std::string text) {
        change([&](input::InputBaseState& state) {
            state.change_text(input::TextReplacement::whole(text), input::ChangeOptions::start_over());
        });
        misspellings->schedule();
        advance(150ms);
        settle();
        return underlined();
    };
    EXPECT_EQ(check("See \\ref{hoose} and the hoose.\n"), std::vector<std::string>{"hoose"});
    // Before both: the underline taken over moves with its word, and a label that the edit made prose,
    // though its bytes stand as they were, is checked afresh.
    EXPECT_EQ(check("A wordzz. See \\emph{hoose} and the hoose.\n"),
              (std::vector<std::string>{"wordzz", "hoose", "hoose"}));
    // After them all, and between them.
    EXPECT_EQ(check("A wordzz. See \\emph{hoose} and the hoose. Morezz.\n"),
              (std::vector<std::string>{"wordzz", "hoose", "hoose", "Morezz"}));
    EXPECT_EQ(check("A wordzz. See \\emph{hoose} and the house. Morezz.\n"),
              (std::vector<std::string>{"wordzz", "hoose", "Morezz"}));
}

TEST_F(SpellingTest, UnderlinesFollowTheEditsMadeBetweenChecks) {
    const auto edit = [&](std::vector<std::pair<std::string_view, std::string>> edits) {
        // Each edit replaces the first place of its text, in the text as it stands before them all.
        const std::string text = input->text().to_string();
        std::vector<input::TextEdit> ranges;
        for (auto& [before, after] : edits)
            ranges.push_back({Range::sized(text.find(before), before.size()), std::move(after)});
        change([&](input::InputBaseState& state) {
            state.change_text(input::TextReplacement::ranges(std::move(ranges)));
        });
        select(Range::at(0));
        misspellings->schedule();
        advance(150ms);
        settle();
        return underlined();
    };
    change([&](input::InputBaseState& state) {
        state.change_text(
            input::TextReplacement::whole("The \u201choose\u201d is tall.\r\nA wordzz \u2014 here.\r\n"),
            input::ChangeOptions::start_over());
    });
    select(Range::at(0));
    misspellings->schedule();
    advance(150ms);
    settle();
    ASSERT_EQ(underlined(), (std::vector<std::string>{"hoose", "wordzz"}));
    // Several places at once, with characters of more than one byte: the words past each take their
    // underlines along.
    EXPECT_EQ(edit({{"The", "\u2014 The"}, {"wordzz", "big wordzz"}}),
              (std::vector<std::string>{"hoose", "wordzz"}));
    EXPECT_EQ(edit({{"hoose", "house"}}), std::vector<std::string>{"wordzz"});
    EXPECT_EQ(edit({{"big ", ""}, {"here", "heere"}}), (std::vector<std::string>{"wordzz", "heere"}));
    // Between two words that keep their underlines, one mended and one misspelt.
    EXPECT_EQ(edit({{"tall", "taall"}, {"heere", "here"}}), (std::vector<std::string>{"taall", "wordzz"}));
    // A comment begun takes the words after it out of the prose, though they stand as they stood; ended,
    // it gives them back.
    EXPECT_EQ(edit({{"wordzz", "% wordzz"}}), std::vector<std::string>{"taall"});
    EXPECT_EQ(edit({{"% ", ""}}), (std::vector<std::string>{"taall", "wordzz"}));
}

/// A book-shaped text checked at each pause after an edit, while its caret stays at the start: its underlines
/// are those that a check of the whole text from scratch finds.
class BookSpellingTest : public SpellingTest {
protected:
    void SetUp() override {
        SpellingTest::SetUp();
        if (IsSkipped())
            return;
        // "neighbourhood" is misspelt for this dictionary in every chapter; more misspellings come with the
        // edits.
        std::string book = latex::testing::book_shape(24);
        for (size_t at = 0; (at = book.find("the claim follows", at)) != std::string::npos; at += 40)
            book.replace(at, 3, "teh");
        change([&](input::InputBaseState& state) {
            state.change_text(input::TextReplacement::whole(book), input::ChangeOptions::start_over());
        });
        ASSERT_EQ(checked(), whole_check());
        ASSERT_GT(checked().size(), 40u);
    }

    /// Replaces `range` with `inserted`, as a key or a paste does, and gives the underlines after the pause.
    std::vector<Range> edited(Range range, std::string_view inserted) {
        change([&](input::InputBaseState& state) {
            state.change_text(input::TextReplacement::ranges({{range, std::string(inserted)}}));
        });
        return checked();
    }

    std::vector<Range> checked() {
        select(Range::at(0));
        misspellings->schedule();
        advance(150ms);
        settle();
        return misspellings->marks().get_ranges();
    }

    std::vector<Range> whole_check() {
        return misspellings->spell()->misspelled_words(input->text().to_string());
    }
};

TEST_F(BookSpellingTest, AWordTypedAtALineEndIsUnderlinedOnceASpaceEndsIt) {
    const std::string text = input->text().to_string();
    const size_t end = text.find('\n', text.find("\\chapter{Chapter 5}") + 400);
    const auto pause = [&] {
        misspellings->schedule();
        advance(400ms);
        settle();
        return misspellings->marks().get_ranges();
    };
    select(Range::at(end));
    type(" Wordzz");
    const Range word = Range::sized(end + 1, 6);
    EXPECT_THAT(pause(), ::testing::Not(::testing::Contains(word)));
    type(" ");
    EXPECT_THAT(pause(), ::testing::Contains(word));
}

TEST_F(BookSpellingTest, UnderlinesWhatAWholeCheckFindsAfterEachEdit) {
    const latex::testing::BookEdit own[] = {
        {"Hence $u", 0, "Wrods and hoose. "},
        {"Wrods", 5, "Words"},
        {"neighbourhood", 13, "neighborhood"},
        {"hoose", 0, "\\emph{"},
        {"\\emph{hoose", 11, "\\emph{hoose}"},
        {"We study", 0, "% teh "},
        {"% teh ", 2, ""},
        {"We study", 0, "\\begin{verbatim}\nteh\n"},
        {"\\begin{verbatim}\nteh\n", 21, ""},
        {"neighbourhood", 0, "teh\n\nteh "},
    };
    std::vector<latex::testing::BookEdit> edits(std::begin(own), std::end(own));
    edits.insert(edits.end(), std::begin(latex::testing::book_edits), std::end(latex::testing::book_edits));
    for (const latex::testing::BookEdit& edit : edits) {
        const std::string text = input->text().to_string();
        const auto found = latex::testing::edited_by(text, edit);
        if (!found)
            continue;
        EXPECT_EQ(edited(found->first, edit.inserted), whole_check())
            << "after " << edit.anchor << " gave way to " << edit.inserted;
    }
    // A chapter copied elsewhere reads into the parts it was read in before, at a second place.
    const std::string text = input->text().to_string();
    const size_t chapter = text.find("\\chapter{Chapter 5}");
    const size_t next = text.find("\\chapter{Chapter 6}");
    ASSERT_LT(chapter, next);
    const std::string copy = text.substr(chapter, next - chapter);
    EXPECT_EQ(edited(Range::at(text.find("\\chapter{Chapter 9}")), copy), whole_check());
    EXPECT_EQ(edited(Range::sized(chapter, next - chapter), ""), whole_check());
}

TEST_F(BookSpellingTest, UnderlinesWhatAWholeCheckFindsAfterRandomEdits) {
    // Whole pieces, and pieces that break the structure until the next step takes them out again.
    const std::string_view whole[] = {"wrods ", "teh ",           "word ", "\n\n",       "$x$ ",
                                      "hoose",  "\\emph{hoose} ", "% ",    "\n\\item x "};
    const std::string_view broken[] = {"$", "{", "}", "\\begin{verbatim}\n", "\\end{proof}"};
    std::mt19937 random(37);
    std::optional<Range> to_take_out;
    for (int step = 0; step < 150; ++step) {
        const size_t size = input->text().size();
        Range replaced;
        std::string_view inserted;
        if (to_take_out) {
            replaced = *std::exchange(to_take_out, std::nullopt);
        } else {
            const size_t at = std::uniform_int_distribution<size_t>(0, size)(random);
            replaced = Range::sized(at, std::min<size_t>(random() % 3 == 0 ? random() % 8 : 0, size - at));
            const bool breaks = random() % 4 == 0;
            inserted = breaks ? broken[random() % std::size(broken)] : whole[random() % std::size(whole)];
            if (breaks)
                to_take_out = Range::sized(at, inserted.size());
        }
        ASSERT_EQ(edited(replaced, inserted), whole_check()) << "at step " << step;
    }
}

TEST_F(SpellingTest, ACheckThatFindsTheUnderlinesAsTheyWereChangesNothing) {
    advance(150ms);
    settle();
    select(Range::at(input->text().size()));
    type("Big ");
    const auto version = misspellings->marks().version();
    size_t notified = 0;
    const Subscription counting = observe(input, [&] { ++notified; });
    misspellings->schedule();
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), std::vector<std::string>{"hoose"});
    EXPECT_EQ(misspellings->marks().version(), version);
    EXPECT_EQ(notified, 0U);
}

TEST_F(SpellingTest, ACheckThatAnEditOutdatesGoesOnForTheNextToTakeOver) {
    advance(150ms);
    // The key comes while the check reads the words, before the word that it underlines.
    type("Wordzz ");
    misspellings->schedule();
    settle();
    // The checker was asked about the words all the same; what is underlined stands where the words stand
    // now, not where they stood before the key.
    EXPECT_TRUE(misspellings->spell()->knows("hoose"));
    for (const std::string& word : underlined())
        EXPECT_EQ(word, "hoose");
    advance(150ms);
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"Wordzz", "hoose"}));
}

TEST_F(SpellingTest, ACheckTooLongForOneGoEndsWithoutWaitingForTheClock) {
    // Thousands of words nobody asked about take a check many goes, whatever the machine.
    std::string text;
    for (int number = 0; number < 20'000; ++number) {
        text += 'q';
        for (int rest = number; rest > 0; rest /= 26)
            text += static_cast<char>('a' + rest % 26);
        text += ' ';
    }
    text += "The hoose.\n";
    change([&](input::InputBaseState& state) {
        state.change_text(input::TextReplacement::whole(text), input::ChangeOptions::start_over());
    });
    misspellings->schedule();
    advance(150ms);
    settle();
    EXPECT_THAT(underlined(), testing::Contains("hoose"));
}

TEST_F(SpellingTest, ABookIsCheckedOnceTheTypingPausesForLonger) {
    std::string text = "The hoose.\n";
    while (text.size() < os::long_text)
        text += "A line of plain words.\n";
    change([&](input::InputBaseState& state) {
        state.change_text(input::TextReplacement::whole(text), input::ChangeOptions::start_over());
    });
    misspellings->schedule();
    advance(150ms);
    settle();
    // Keys that come at the pace of typing hold the check of a book back until they stop.
    select(Range::at(input->text().size()));
    for (const char* key : {"Q", "u", "x", "x", " "}) {
        type(key);
        misspellings->schedule();
        advance(150ms);
        settle();
        EXPECT_TRUE(underlined().empty());
    }
    advance(250ms);
    os::blocking_jobs().wait_until_idle();
    settle();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"hoose", "Quxx"}));
}

TEST_F(SpellingTest, ABookWaitingForItsTurnAtAWholeTreeHoldsNoShortWorker) {
    std::string text = "The hoose.\n";
    while (text.size() < os::long_text)
        text += "A line of plain words.\n";
    // Another reading of a book holds the turn until the check has been waiting for a while.
    std::optional<latex::LongTreeTurn> turn = latex::LongTreeTurn::take(text.size(), {});
    ASSERT_TRUE(turn);
    std::atomic<bool> advanced = false;
    bool waited = false;
    bool held_short = true;
    std::jthread other([&] {
        // Past the pause the check waits for the turn, on a worker that the clock's advance does not wait
        // for unless it is a short one; the advance may take long on a busy machine, and only a check held on
        // a short worker keeps it from ever ending.
        (void)test::eventually([&] { return advanced.load(); });
        held_short = !os::short_jobs().is_idle();
        waited = held_short || !os::blocking_jobs().is_idle();
        turn.reset();
    });
    change([&](input::InputBaseState& state) {
        state.change_text(input::TextReplacement::whole(text), input::ChangeOptions::start_over());
    });
    misspellings->schedule();
    advance(1s);
    advanced = true;
    other.join();
    os::blocking_jobs().wait_until_idle();
    settle();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(held_short);
    EXPECT_EQ(underlined(), (std::vector<std::string>{"hoose"}));
}

TEST_F(SpellingTest, IsOffForOtherFilesAndWithTheSwitch) {
    advance(150ms);
    settle();
    misspellings->configure("refs.bib", true);
    EXPECT_TRUE(underlined().empty());
    EXPECT_FALSE(input->spelling.checker);
    misspellings->configure("main.tex", false);
    advance(150ms);
    settle();
    EXPECT_TRUE(underlined().empty());
}

TEST_F(SpellingTest, LearningAWordReachesEveryWorkspace) {
    Misspellings other(input, project.path(), [this](std::string message) { told.push_back(message); });
    advance(150ms);
    settle();
    update([&](Context&) { input.update([](input::InputBaseState& state) { state.context_offset = 5; }); });
    update([&](Context&) { input.update(input::learn_spelling); });
    advance(150ms);
    settle();
    EXPECT_TRUE(underlined().empty());
    EXPECT_EQ(config.read("Quorbin/learned-words.txt"), "hoose\n");
    EXPECT_EQ(misspellings->spell()->learned_words(), std::vector<std::string>{"hoose"});
    EXPECT_TRUE(misspellings->spell()->unlearn("hoose"));
    EXPECT_TRUE(told.empty());
}

TEST_F(SpellingTest, TakesOnlyAnInstalledLanguageForTheProject) {
    EXPECT_EQ(misspellings->language(), std::nullopt);
    misspellings->set_language("xx_NOPE");
    settle();
    EXPECT_EQ(misspellings->language(), std::nullopt);
    EXPECT_EQ(latex::spelling::project_language(project.path()), std::nullopt);
    update([&](Context&) { misspellings->set_language("en_US"); });
    EXPECT_EQ(misspellings->language(), "en_US");
    EXPECT_EQ(latex::spelling::project_language(project.path()), "en_US");
}

TEST_F(SpellingTest, AChoiceThatCannotBeSavedIsToldAndHoldsMeanwhile) {
    // Files where the folders of the project's language and of the learned words should be.
    project.write(".quorbin", "");
    config.write("Quorbin", "");
    update([&](Context&) { misspellings->set_language("en_US"); });
    EXPECT_EQ(misspellings->language(), "en_US");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], testing::StartsWith("Couldn't save the setting: "));
    advance(150ms);
    settle();
    update([&](Context&) { input.update([](input::InputBaseState& state) { state.context_offset = 5; }); });
    update([&](Context&) { input.update(input::learn_spelling); });
    EXPECT_TRUE(misspellings->spell()->misspelled_words("hoose").empty());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_THAT(told[1], testing::StartsWith("Couldn't save the learned words: "));
    update([&](Context&) { misspellings->unlearn("hoose"); });
    EXPECT_EQ(told.size(), 3u);
}

}  // namespace
}  // namespace quorbin::application::language
