#include "latex/spelling/latex_spell.h"
#include "latex/spelling/system_checker.h"
#include "testing/processes.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <set>

namespace quorbin::latex::spelling {
namespace {

/// Knows the words of a short list; a hyphenated word has a part for each wrong piece.
class ListChecker final : public WordChecker {
public:
    // The log belongs to the caller and must outlive the checker.
    explicit ListChecker(std::vector<std::string>* asked) : asked_(asked) {}

    std::vector<Range> misspelled(std::string_view word) override {
        asked_->emplace_back(word);
        std::vector<Range> parts;
        std::size_t start = 0;
        // The bound includes the word's size, so a piece after a trailing hyphen is looked at too.
        // For "dog-cqt" the pieces are 0-3 and 4-7; start then becomes 8 and the loop ends.
        while (start <= word.size()) {
            // With no hyphen left find returns npos, and the minimum turns that into the word's
            // end.
            const std::size_t end = std::min(word.find('-', start), word.size());
            const std::string part(word.substr(start, end - start));
            if (!known.contains(part) && !learned.contains(part))
                parts.push_back({start, end});
            start = end + 1;
        }
        return parts;
    }
    // Counts the call once but logs its words one by one, so a test can check both how often the
    // checker was called and for what.
    std::vector<std::vector<Range>> misspelled_batch(std::span<const std::string> words) override {
        ++batches;
        std::vector<std::vector<Range>> answers;
        for (const std::string& word : words)
            answers.push_back(misspelled(word));
        return answers;
    }
    std::vector<std::string> guesses(std::string_view) override { return {"guess"}; }
    void learn(std::string_view word) override { learned.emplace(word); }
    void unlearn(std::string_view word) override { learned.erase(std::string(word)); }
    bool is_learned(std::string_view word) override { return learned.contains(std::string(word)); }
    void set_language(std::optional<std::string> code) override { language = std::move(code); }

    // Compared by exact case: "Some" is known and "some" is not.
    std::set<std::string> known{"the", "cat", "sat", "Some", "words"};
    std::set<std::string> learned;
    std::optional<std::string> language;
    int batches = 0;

private:
    std::vector<std::string>* asked_;
};

class Spelling : public testing::Test {
protected:
    // The raw pointer is taken before ownership moves into spell, since the tests still need to
    // reach the checker. It is valid for as long as spell holds it.
    Spelling() {
        auto owned = std::make_unique<ListChecker>(&asked);
        checker = owned.get();
        spell.emplace(std::move(owned), folder / "learned-words.txt");
    }

    // The views point into text, which must outlive them.
    std::vector<std::string_view> words_of(std::string_view text, const std::vector<Range>& ranges) {
        std::vector<std::string_view> words;
        words.reserve(ranges.size());
        for (const Range range : ranges)
            words.push_back(text.substr(range.start, range.size()));
        return words;
    }

    test::TemporaryFolder folder;
    std::vector<std::string> asked;
    ListChecker* checker = nullptr;
    // Declared last and so destroyed first, while the log its checker points to and the folder
    // still exist. It is optional because it can be built only once the checker has been made.
    std::optional<LatexSpell> spell;
};

// The text has seven words but six different ones, "dog-cqt" counting as one, so six questions go
// out in a single batch. The colour name "red" is not asked about. The repeated "cqt" is still
// marked at each place, and the compound gives its two wrong parts separately.
TEST_F(Spelling, AsksAboutEachWordOnce) {
    const std::string text = "the cqt sat cqt \\textcolor{red}{Some words} dog-cqt";
    EXPECT_EQ(words_of(text, spell->misspelled_words(text)),
              (std::vector<std::string_view>{"cqt", "cqt", "dog", "cqt"}));
    EXPECT_EQ(checker->batches, 1);
    EXPECT_EQ(asked.size(), 6u);
    // Only the new word is asked about; the other six answers are remembered.
    spell->misspelled_words(text + " cat");
    EXPECT_EQ(asked.size(), 7u);
    EXPECT_EQ(asked.back(), "cat");
    // Forgetting drops the remembered answer, so the same text asks for "cqt" again and for
    // nothing after it.
    spell->forget("cqt");
    spell->misspelled_words(text);
    EXPECT_EQ(asked.back(), "cqt");
    spell->set_language("de_DE");
    EXPECT_EQ(checker->language, "de_DE");
    EXPECT_TRUE(spell->language_loaded);
    // Changing the language has emptied the memory, so even "the" is unseen. The ranges at 4 and
    // 12 are both "cqt", which is listed once.
    EXPECT_EQ(spell->unseen(text, std::vector<Range>{{0, 3}, {4, 7}, {12, 15}}),
              (std::vector<std::string>{"the", "cqt"}));
}

TEST_F(Spelling, KeepsLearnedWordsInAFile) {
    folder.write("learned-words.txt", "zed\r\n\r\nWord\r\nword\n");
    // Asked before it is learned, so that "cqt" is remembered as wrong. Learning has to drop that
    // answer, or the check after it would still mark the word.
    spell->misspelled_words("cqt");
    EXPECT_TRUE(spell->learn("cqt"));
    // Already in the file, so it succeeds without adding a second line.
    EXPECT_TRUE(spell->learn("zed"));
    EXPECT_TRUE(spell->misspelled_words("cqt").empty());
    // Saving keeps the order of the words, drops the blank line, turns \r\n into \n and puts the
    // new word last.
    EXPECT_EQ(folder.read("learned-words.txt"), "zed\nWord\nword\ncqt\n");
    checker->learned = {"zed", "Word", "word", "cqt"};
    EXPECT_EQ(spell->learned_words(), (std::vector<std::string>{"cqt", "Word", "word", "zed"}));
    // Removes that exact spelling only; "Word" stays in the file.
    EXPECT_TRUE(spell->unlearn("word"));
    EXPECT_EQ(folder.read("learned-words.txt"), "zed\nWord\ncqt\n");
    EXPECT_EQ(spell->misspelled_words("word").size(), 1u);
}

TEST_F(Spelling, SaysWhenTheLearnedWordsCannotBeSaved) {
    // A file where the folder of the learned words should be.
    folder.write("taken", "");
    auto owned = std::make_unique<ListChecker>(&asked);
    ListChecker* blocked = owned.get();
    LatexSpell spelling(std::move(owned), folder / "taken" / "learned-words.txt");
    EXPECT_FALSE(spelling.learn("cqt"));
    // The word counts as learned until the program ends all the same.
    EXPECT_TRUE(blocked->learned.contains("cqt"));
    EXPECT_TRUE(spelling.misspelled_words("cqt").empty());
    // Unlearning has to save as well, so it fails for the same reason.
    EXPECT_FALSE(spelling.unlearn("cqt"));
    // A file that cannot be read is not written over.
    std::filesystem::create_directories(folder / "learned-words.txt");
    EXPECT_FALSE(spell->learn("zed"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "learned-words.txt"));
}

TEST_F(Spelling, ReadsAndWritesTheProjectLanguage) {
    EXPECT_EQ(project_language(folder.path()), std::nullopt);
    // Clearing a language that was never set counts as success.
    EXPECT_TRUE(save_project_language(folder.path(), std::nullopt));
    ASSERT_TRUE(save_project_language(folder.path(), "en_GB"));
    EXPECT_EQ(folder.read(".quorbin/spelling.json"), R"({"language":"en_GB"})");
    EXPECT_EQ(project_language(folder.path()), "en_GB");
    // A file that is damaged or lacks a usable code reads as no language at all, not as an error.
    for (const std::string_view bad : {R"({"language":""})", R"({"language":3})", "not json", "{}"}) {
        folder.write(".quorbin/spelling.json", bad);
        EXPECT_EQ(project_language(folder.path()), std::nullopt) << bad;
    }
    // Clearing removes the file instead of writing one without a language.
    ASSERT_TRUE(save_project_language(folder.path(), std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(folder / ".quorbin/spelling.json"));
}

/// The desktop's checker, with its personal word lists kept in a folder of the test's own.
class SystemSpelling : public testing::Test {
protected:
    // Must come before home, whose initializer takes this folder's path.
    test::TemporaryFolder config;
    test::ScopedVariable home{"XDG_CONFIG_HOME", config.path().string()};
    // The C locale names no language, which makes the checker's starting choice the same on
    // different desktops.
    test::ScopedVariable locale{"LC_ALL", "C"};
};

TEST_F(SystemSpelling, ChecksWithAnInstalledDictionary) {
    if (!is_installed("en_US"))
        GTEST_SKIP() << "No English dictionary is installed";
    SystemChecker checker;
    EXPECT_EQ(checker.language(), "en_US");
    EXPECT_TRUE(checker.misspelled("house").empty());
    EXPECT_EQ(checker.misspelled("hoose"), (std::vector<Range>{{0, 5}}));
    // Only the wrong half of a compound is marked, at its place in the whole word: "knwn" starts
    // after "well-", at 5.
    EXPECT_EQ(checker.misspelled("well-knwn"), (std::vector<Range>{{5, 9}}));
    EXPECT_TRUE(checker.misspelled("").empty());
    const auto guesses = checker.guesses("hoose");
    EXPECT_TRUE(std::ranges::find(guesses, "house") != guesses.end());
    checker.learn("qorbinesque");
    EXPECT_TRUE(checker.is_learned("qorbinesque"));
    EXPECT_TRUE(checker.misspelled("qorbinesque").empty());
    checker.unlearn("qorbinesque");
    EXPECT_FALSE(checker.is_learned("qorbinesque"));
    const auto installed = languages();
    EXPECT_TRUE((std::ranges::find(installed, "en_US", &SpellingLanguage::code) != installed.end()));
}

// Ranges count bytes, so "naïvly" has 7 for its six letters. In "σύνολο-knwn" the six Greek
// letters take 12 bytes and the hyphen one, which puts the wrong part at 13-17. The Greek half is
// passed over in either order, while the Latin half is still judged.
TEST_F(SystemSpelling, JudgesOnlyWordsOfItsOwnScript) {
    if (!is_installed("en_US"))
        GTEST_SKIP() << "No English dictionary is installed";
    SystemChecker checker;
    checker.set_language("en_US");
    const std::pair<std::string_view, std::vector<Range>> cases[] = {
        {"σύνολο", {}},
        {"Ἀριστοτέλης", {}},
        {"שלום", {}},
        {"множество", {}},
        // Words of the dictionary's own script are still checked, accented ones and compounds too.
        {"hoose", {{0, 5}}},
        {"naïvly", {{0, 7}}},
        {"Hilbert-σύνολο", {}},
        {"knwn-σύνολο", {{0, 4}}},
        {"σύνολο-knwn", {{13, 17}}},
        // Nor is a word with a letter of another script in it the dictionary's to judge.
        {"αlpha", {}},
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(checker.misspelled(word), expected) << word;
}

// Needs no installed dictionary and so is never skipped. The unknown code is kept and reported
// back, but words are not marked, guesses stay empty and learning has no effect.
TEST_F(SystemSpelling, WithoutADictionaryMarksNothing) {
    SystemChecker checker;
    checker.set_language("xx_NOPE");
    EXPECT_EQ(checker.language(), "xx_NOPE");
    EXPECT_TRUE(checker.misspelled("hoose").empty());
    EXPECT_TRUE(checker.guesses("hoose").empty());
    checker.learn("hoose");
    EXPECT_FALSE(checker.is_learned("hoose"));
    EXPECT_FALSE(is_installed("xx_NOPE"));
}

}  // namespace
}  // namespace quorbin::latex::spelling
