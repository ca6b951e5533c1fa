/*
 * Checks how the visual editor's spelling underlines stay in step with a collection of marks on
 * the source text, and what the context menu's spelling actions do. Each test opens a paper,
 * creates the collection inside a source update, and only then calls mark(), which fills it and
 * hands it to the editor together with a stub checker. Edits then go straight into the source
 * state, or through actions dispatched as the menu would. After them the editor's misspelled list
 * is compared with the collection's ranges, which serve as the expected value.
 */
#include "app/visual/input/spell.h"
#include "editor_fixture.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/display/decoration_handles.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::application::visual {
namespace {

using editor::VisualEditor;
namespace input = tamsi::base::input;

class Checker final : public input::SpellChecker {
public:
    // Finds nothing by itself, so the marks in these tests come from the collection that the
    // fixture fills.
    std::vector<Range> misspelled_words(std::string_view) override { return {}; }
    std::vector<SharedString> guesses(std::string_view) override { return {SharedString("the")}; }
    void learn(std::string_view word) override { learned.emplace_back(word); }

    // Words passed to learn(), in call order, so that a test can tell which spelling reached the
    // checker.
    std::vector<std::string> learned;
};

class VisualSpellingMarks : public testing::EditorFixture {
protected:
    void mark(std::vector<std::string_view> words) {
        std::vector<input::TextDecoration> marks;
        for (const auto word : words) {
            // The search resumes one byte after each hit, so every occurrence in the whole source
            // is marked, not only the first.
            for (std::size_t at = value().find(word); at != std::string::npos;
                 at = value().find(word, at + 1))
                marks.push_back({Range::sized(at, word.size()), {}});
        }
        // Hits are gathered word by word, not in text order. For "teh Teh teh." with the words teh
        // and Teh, the starts come as 0, 8, 4 within the body and are sorted to 0, 4, 8.
        std::ranges::sort(marks, {}, [](const input::TextDecoration& mark) { return mark.range.start; });
        (void)collection.set(std::move(marks));
        // The editor gets a handle to the same marks the fixture keeps: a word learned through the
        // editor later disappears from this collection too.
        act([&](VisualEditor& self, Context&) { self.set_spelling(spell::Spelling{checker, collection}); });
    }
    // Right-clicks `into` bytes past the start of the first occurrence of `word`. Longer search
    // strings such as "teh end" pick out one of several equal words. The assertion inside leaves
    // only this helper, so a caller goes on even if no place was found.
    void right_click(std::string_view word, std::size_t into) {
        const auto place = editor->caret_place(value().find(word) + into, true);
        ASSERT_TRUE(place);
        click(place->first + Point{0, 5}, MouseButton::Right);
    }

    /// As the context menu's items do: from where the focus was before the menu opened.
    void choose(AnyAction action) {
        update([&](Context& window) { window.dispatch_action(std::move(action), editor->focus); });
    }

    std::shared_ptr<Checker> checker = std::make_shared<Checker>();
    // Assigned from create_decorations_collection by each test, once its paper is open and before
    // its first mark().
    input::TextDecorationCollection collection;
};

TEST_F(VisualSpellingMarks, TheMenuOffersGuessesAndCorrectionsKeepTheMarkup) {
    open_paper(testing::article("Say \\textbf{teh} word, teh end."));
    update([&](Context&) {
        source.update([&](input::InputBaseState& state) {
            collection = input::create_decorations_collection(state, {});
        });
    });
    mark({"teh"});
    EXPECT_EQ(editor->spell->misspelled.size(), 2u);

    // The caret is noted to show that opening the menu on a word leaves the selection where it
    // was.
    const std::size_t caret = selection().start;
    // Offset 3 is the edge just after "teh", which still counts as being on the word.
    right_click("teh end", 3);
    ASSERT_TRUE(editor->spell->misspelling);
    EXPECT_EQ(editor->spell->misspelling->word, "teh");
    EXPECT_EQ(selection().start, caret);

    // The closing brace singles out the word inside \textbf. The correction must replace those
    // three letters and leave the command and its braces alone.
    right_click("teh}", 1);
    choose(input::CorrectSpelling{SharedString("the")});
    EXPECT_EQ(value(), testing::article("Say \\textbf{the} word, teh end."));
    // The menu's word is gone now, so choosing again does nothing.
    choose(input::CorrectSpelling{SharedString("tea")});
    EXPECT_EQ(value(), testing::article("Say \\textbf{the} word, teh end."));
}

TEST_F(VisualSpellingMarks, TheUnderlinesFollowTheMarksThroughEdits) {
    open_paper(testing::article("One teh word.\n\nTwo teh words and taht."));
    update([&](Context&) {
        source.update([&](input::InputBaseState& state) {
            collection = input::create_decorations_collection(state, {});
        });
    });
    mark({"teh", "taht"});
    // Before every mark, into one, after them all, over one, and a new list of marks.
    const struct {
        std::string_view before;
        std::size_t into;
        std::string_view typed;
        std::size_t removed;
        // A new list of marks set in the same turn as the edit.
        bool remark = false;
    } edits[] = {{"One", 0, "A ", 0},    {"teh w", 1, "x", 0},     {"taht", 5, "!", 0},
                 {"Two teh", 3, "", 4},  {"taht", 0, "", 0, true}, {"words", 5, " teh", 0},
                 {"One", 4, "", 6},      {"taht", 2, "aa", 1},     {"A ", 0, "taht ", 0, true},
                 {"taht", 4, " more", 0}};
    // The edits build on one another, so their order matters: the second turns the first "teh"
    // into "txeh", and the seventh removes "txeh w" from that same paragraph. Each position is
    // looked up afresh in the text the previous edits left.
    for (const auto& [before, into, typed, removed, remark] : edits) {
        const std::size_t at = value().find(before) + into;
        update([&](Context&) {
            if (remark) {
                std::vector<input::TextDecoration> marks;
                for (std::size_t found = value().find("taht"); found != std::string::npos;
                     found = value().find("taht", found + 1))
                    marks.push_back({Range::sized(found, 4), {}});
                (void)collection.set(std::move(marks));
            }
            source.update([&](input::InputBaseState& state) {
                state.change_text(input::TextReplacement::ranges({{{at, at + removed}, std::string(typed)}}));
            });
        });
        // These marks don't overlap, so the underlines must equal the collection's ranges with
        // nothing filtered out.
        EXPECT_EQ(editor->spell->misspelled.to_vector(), collection.get_ranges()) << before;
    }
    // Marks that overlap keep the first of them, also after an edit that moves or reaches them.
    mark({"teh", "eh w", "aht"});
    for (const std::size_t at : {value().find("One"), value().find("teh w") + 1}) {
        update([&](Context&) {
            source.update([&](input::InputBaseState& state) {
                state.change_text(input::TextReplacement::ranges({{{at, at}, "y"}}));
            });
        });
        EXPECT_EQ(editor->spell->misspelled.to_vector(), spell::without_overlaps(collection.get_ranges()));
    }
    // Moving the caret changes neither text nor marks, so the editor must keep the very same list.
    // is_same asks for more than equal contents, which a rebuilt list would also have.
    const auto kept = editor->spell->misspelled;
    caret_at("words");
    EXPECT_TRUE(editor->spell->misspelled.is_same(kept));
    mark({"words"});
    EXPECT_EQ(editor->spell->misspelled.to_vector(), collection.get_ranges());

    // A check that finds the same words again, and an edit past every mark, leave the rows the list they
    // hold; an edit that moves a mark gives them a new one.
    const auto same = editor->spell->misspelled;
    mark({"words"});
    EXPECT_TRUE(editor->spell->misspelled.is_same(same));
    // The edit that moves nothing has to come first, since both passes compare with the same saved
    // list. Typing "z " before "One" then shifts the mark on "words" by two bytes, which calls for
    // a new list.
    for (const auto& [before, moves] : {std::pair("\\end{document}", false), std::pair("One", true)}) {
        const std::size_t at = value().find(before);
        update([&](Context&) {
            source.update([&](input::InputBaseState& state) {
                state.change_text(input::TextReplacement::ranges({{{at, at}, "z "}}));
            });
        });
        EXPECT_EQ(editor->spell->misspelled.to_vector(), collection.get_ranges()) << before;
        EXPECT_EQ(editor->spell->misspelled.is_same(same), !moves) << before;
    }
}

TEST_F(VisualSpellingMarks, AMarkThatADeletionCutsShortOrEndsAtIsStillUnderlined) {
    open_paper(testing::article("One tehh word, taht more."));
    update([&](Context&) {
        source.update([&](input::InputBaseState& state) {
            collection = input::create_decorations_collection(state, {});
        });
    });
    mark({"tehh", "taht"});
    // From inside a mark to past its end, and from a mark's end on.
    for (const auto& [word, into, removed, expected] : {std::tuple("tehh", 2, 3, "One teword, taht more."),
                                                        std::tuple("taht", 4, 5, "One teword, taht.")}) {
        // For "tehh" the deletion starts 2 bytes in and takes 3, "hh ", leaving "te" joined to
        // "word". For "taht" it starts at the mark's end and takes " more", touching none of the
        // marked letters.
        const std::size_t at = value().find(word) + into;
        update([&](Context&) {
            source.update([&](input::InputBaseState& state) {
                state.change_text(input::TextReplacement::ranges({{{at, at + removed}, ""}}));
            });
        });
        ASSERT_EQ(value(), testing::article(expected));
        // Neither deletion may drop a mark. Without this count, the comparison below would also
        // pass if both sides had lost the same one.
        EXPECT_EQ(collection.get_ranges().size(), 2u);
        EXPECT_EQ(editor->spell->misspelled.to_vector(), collection.get_ranges()) << expected;
    }
}

TEST_F(VisualSpellingMarks, TheUnderlinesFollowRandomEditsAsTheMarksDo) {
    std::string body;
    // Of the 120 words, 40 are "teh", 12 are "taht" and the rest are plain. Every eleventh is
    // followed by a paragraph break, so the marks are spread over several paragraphs.
    for (int word = 0; word < 120; ++word)
        body += (word % 3 == 0   ? "teh"
                 : word % 7 == 0 ? "taht"
                                 : "word") +
                std::string(word % 11 == 10 ? "\n\n" : " ");
    open_paper(testing::article(body));
    update([&](Context&) {
        source.update([&](input::InputBaseState& state) {
            collection = input::create_decorations_collection(state, {});
        });
    });
    mark({"teh", "taht"});
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(5);
    // Two of the seven pieces are empty, which makes pure deletions more frequent, and "éé" puts
    // characters of more than one byte into the text.
    const std::string_view pieces[] = {"", "", "x", "teh ", "\n", "éé", "word teh taht "};
    // As a pause's check does: the words of the present text, some of them left out as the word typed.
    const auto checked = [&](const std::string& text) {
        std::vector<input::TextDecoration> marks;
        for (const std::string_view word : {"teh", "taht"}) {
            for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
                if (random() % 6 != 0)
                    marks.push_back({Range::sized(at, word.size()), {}});
        }
        std::ranges::sort(marks, {}, [](const input::TextDecoration& mark) { return mark.range.start; });
        return marks;
    };
    for (int step = 0; step < 300; ++step) {
        // Now and then a new list, before the edits or after them, or with no edit.
        const auto set_marks = [&] {
            // Runs before and after the edits of a step, with a one in four chance each time, so a
            // list can be replaced on either side of an edit.
            if (random() % 4 == 0)
                (void)collection.set(checked(value()));
        };
        set_marks();
        update([&](Context&) {
            source.update([&](input::InputBaseState& state) {
                const std::string text = state.text().to_string();
                if (random() % 5 == 0)
                    return;
                if (random() % 8 == 0) {
                    (void)state.replay_history(random() % 3 ? tamsi::base::input::HistoryDirection::Undo
                                                            : tamsi::base::input::HistoryDirection::Redo);
                    return;
                }
                std::vector<input::TextEdit> edits;
                // Gathers at most three edits in ascending order. After one that ends at 104, the
                // next starts its search between 124 and 323, so the ranges can't overlap. A start
                // at the very end of the text gives no edits.
                for (std::size_t at = random() % (text.size() + 1); at < text.size() && edits.size() < 3;
                     at += 20 + random() % 200) {
                    // Random offsets may fall inside a character. Clipping the start to the left
                    // and the end to the right widens the range to whole characters.
                    const std::size_t start = state.text().clip_offset(at, Bias::Left);
                    const std::size_t end =
                        state.text().clip_offset(std::min(text.size(), start + random() % 6), Bias::Right);
                    edits.push_back({{start, end}, std::string(pieces[random() % std::size(pieces)])});
                    at = end;
                }
                state.change_text(input::TextReplacement::ranges(std::move(edits)));
            });
        });
        set_marks();
        // The list may just have been replaced outside an update, so an empty one runs before the
        // comparison.
        update([](Context&) {});
        // Later steps build on this text and these marks, so the first mismatch ends the test.
        ASSERT_EQ(editor->spell->misspelled.to_vector(), spell::without_overlaps(collection.get_ranges()))
            << "step " << step;
    }
}

TEST_F(VisualSpellingMarks, LearningRemovesEveryMarkOfTheWordAtOnce) {
    open_paper(testing::article("teh Teh teh."));
    update([&](Context&) {
        source.update([&](input::InputBaseState& state) {
            collection = input::create_decorations_collection(state, {});
        });
    });
    mark({"teh", "Teh"});
    right_click("teh.", 1);
    choose(input::LearnSpelling{});
    EXPECT_EQ(checker->learned, std::vector<std::string>{"teh"});
    const std::size_t upper = value().find("Teh");
    // Of three marks only the capitalised word keeps its own: learning compares letter case, and
    // removes both "teh" marks although only the last was clicked.
    EXPECT_EQ(collection.get_ranges(), (std::vector<Range>{{upper, upper + 3}}));
    EXPECT_FALSE(editor->spell->misspelling);

    // Switched off, nothing is underlined.
    act([](VisualEditor& self, Context&) { self.set_spelling(std::nullopt); });
    // The collection still holds the mark on "Teh" here, so the empty list comes from switching
    // spelling off.
    EXPECT_TRUE(editor->spell->misspelled.empty());
}

}  // namespace
}  // namespace quorbin::application::visual
