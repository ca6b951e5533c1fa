/*
 * Checks how review threads keep their places in a text that is edited, searched by a job or
 * reloaded. Editor changes the text and returns a record of each edit, and Live moves its ranges
 * by those records, so it must start from the same text and get each record in order. Placing and
 * reloading work in two steps: a begin call hands out a job, and its result goes back through the
 * matching finish call. Edits applied between the two must not be lost.
 */
#include "app/workspace/review/live.h"
#include "tamsi/base/input/buffer/text_change.h"

#include <gtest/gtest.h>

namespace quorbin::application::review {
namespace {

const ThreadId a = *ThreadId::parse("aaaaaaaa");
const ThreadId b = *ThreadId::parse("bbbbbbbb");

/// An editor's text, and the edits it reports.
struct Editor {
    Rope text;

    // The record is built after the replacement, so it carries the text as the edit left it. Its
    // offsets are in two texts: old_end counts in the text before, new_end in the text after.
    // Typing "x" at 10 gives start 10, old_end 10 and new_end 11.
    EditRecord replace(Range range, std::string_view inserted) {
        text.replace(range, inserted);
        return {{.start = range.start, .old_end = range.end, .new_end = range.start + inserted.size()}, text};
    }
    EditRecord type(size_t at, std::string_view inserted) { return replace(Range::at(at), inserted); }
    EditRecord erase(Range range) { return replace(range, ""); }
    EditRecord swap(std::string_view whole) { return replace({0, text.size()}, whole); }
};

struct LiveTest : testing::Test {
    Editor editor{Rope("0123456789ABCDEFGHIJ and then the rest of the text.")};
    Live live;

    // A test that gives the editor another text must reset Live again, or the offsets of the two
    // no longer agree.
    LiveTest() { live.reset(editor.text); }

    // Returns the threads whose guessed place this edit confirmed.
    std::vector<ThreadId> apply(EditRecord edit) { return live.apply(std::span(&edit, 1)); }
    // The thread must be tracked, since find() gives null for one that isn't.
    Range range_of(const ThreadId& id) const { return live.find(id)->range; }
    void track(const ThreadId& id, Range range, bool fuzzy = false) {
        live.insert(id, range);
        if (fuzzy) {
            // Only a placement finds a fuzzy place.
            live.forget(id);
            auto job = live.begin_place(
                std::vector{Candidate{id, *Anchor::capture(editor.text.to_string(), range), nullptr}});
            ASSERT_TRUE(job);
            // The result is written by hand, because running the job would find the exact text and
            // not a fuzzy match. It carries the generation of the job it answers.
            Placement result{{{{id, job->wanted[0].anchor, false},
                               core::review::Placed{range, core::review::Placed::Kind::Fuzzy}}},
                             job->generation};
            ASSERT_TRUE(live.finish_place(result));
        }
    }
};

TEST_F(LiveTest, TypingMovesARangeByWhereItLands) {
    struct Case {
        size_t at;
        Range expected;
    };
    // The range is 10 to 20. Typing at its start pushes it along and typing at its end stays
    // outside, so only an insert strictly inside, as at 15, makes it longer.
    for (const auto& [at, expected] : {Case{10, {11, 21}}, Case{20, {10, 20}}, Case{15, {10, 21}},
                                       Case{3, {11, 21}}, Case{30, {10, 20}}}) {
        SCOPED_TRACE(at);
        Editor fresh{Rope("0123456789ABCDEFGHIJ and then the rest of the text.")};
        Live tracking;
        tracking.reset(fresh.text);
        tracking.insert(a, {10, 20});
        auto edit = fresh.type(at, "x");
        tracking.apply(std::span(&edit, 1));
        EXPECT_EQ(tracking.find(a)->range, expected);
    }
}

TEST_F(LiveTest, DeletedTextComesBackByUndoOrByRetypingIt) {
    track(a, {10, 20});
    apply(editor.erase({10, 20}));
    // The place is not dropped when its text goes. It shrinks to an empty range at 10, hidden from
    // shown(), where the text can be found again.
    EXPECT_EQ(range_of(a), Range::at(10));
    EXPECT_TRUE(live.shown().empty());
    apply(editor.type(10, "ABCDEFGHIJ"));  // The undo puts it back in one edit.
    EXPECT_EQ(range_of(a), (Range{10, 20}));

    apply(editor.erase({10, 20}));
    // Typed letter by letter, no single edit restores the text, so the match has to build up over
    // ten edits.
    for (size_t index = 0; index < 10; ++index)
        apply(editor.type(10 + index, std::string(1, "ABCDEFGHIJ"[index])));
    EXPECT_EQ(range_of(a), (Range{10, 20}));
    EXPECT_EQ(live.find(a)->text, "ABCDEFGHIJ");
}

TEST_F(LiveTest, AWordTypedAgainAtTheEndCountsOnlyWhenWhole) {
    editor = Editor{Rope("We show that the bound holds here.")};
    live.reset(editor.text);
    track(a, {3, 28});  // "show that the bound holds"
    // Takes " holds" off the end, which leaves the range at 3 to 22.
    apply(editor.erase({22, 28}));
    EXPECT_EQ(editor.text.slice(range_of(a)), "show that the bound");
    apply(editor.type(22, " h"));
    // So far " ho" is back. A part of the lost word must not stretch the range, since the user may
    // be typing another word.
    apply(editor.type(24, "o"));
    EXPECT_EQ(editor.text.slice(range_of(a)), "show that the bound");
    apply(editor.type(25, "lds"));
    EXPECT_EQ(editor.text.slice(range_of(a)), "show that the bound holds");
}

TEST_F(LiveTest, ALetterOverTheTextCollapsesItButAPasteTakesItOver) {
    track(a, {10, 20});
    track(b, {25, 29});  // "then"
    // The text gets 9 shorter, one letter for ten, so the other place moves from 25 to 16.
    apply(editor.replace({10, 20}, "x"));
    EXPECT_EQ(range_of(a), Range::at(10));
    apply(editor.replace({16, 20}, "thus"));
    EXPECT_EQ(range_of(b), (Range{16, 20}));

    // Twelve characters become one, so the second place moves 11 to the left, from 16 to 5.
    apply(editor.replace({0, 12}, "0"));  // From before the range into it, and beyond.
    EXPECT_EQ(range_of(b), (Range{5, 9}));
    // Only the character at 5 is left of the place, so it ends where the deletion starts.
    apply(editor.erase({6, 20}));  // From inside it to beyond its end.
    EXPECT_EQ(range_of(b), (Range{5, 6}));
}

// A Replace All is one change of many edits, whose records share the texts before and after it: the places
// follow it as they follow the same edits reported one by one, each with the whole text it left.
TEST_F(LiveTest, AChangeOfManyEditsMovesThePlacesAsItsEditsReportedOneByOneDo) {
    const std::string start = "the cat and the cat, then a cat sat on the mat; the cat";
    const ThreadId c = *ThreadId::parse("cccccccc");
    const std::vector<std::pair<ThreadId, Range>> threads = {{a, {4, 7}}, {b, {8, 19}}, {c, {16, 19}}};
    std::vector<tamsi::base::input::TextEdit> edits;
    // Each "cat" becomes "lion" except the second, at 16, which is deleted. That is the whole text
    // of c and the end of b, so the change has places that are replaced, cut short and emptied.
    for (size_t at = start.find("cat"); at != std::string::npos; at = start.find("cat", at + 1))
        edits.push_back({Range::sized(at, 3), edits.size() == 1 ? "" : "lion"});

    for (const bool backwards : {true, false}) {
        SCOPED_TRACE(backwards);
        Rope text(start);
        Editor alone{text};
        Live batched;
        Live one_by_one;
        batched.reset(text);
        one_by_one.reset(text);
        for (const auto& [id, range] : threads) {
            batched.insert(id, range);
            one_by_one.insert(id, range);
        }
        tamsi::base::input::TextChangeBuilder builder(text);
        ptrdiff_t moved = 0;
        for (size_t made = 0; made < edits.size(); ++made) {
            const tamsi::base::input::TextEdit& edit = edits[backwards ? edits.size() - 1 - made : made];
            // The edits are given in offsets of the starting text. From back to front these stay
            // right. From front to back each one shifts by what the earlier ones added: the first
            // makes the text 1 longer, so the second is at 17, and after its 3 deleted letters the
            // third moves from 28 to 26.
            const Range range = backwards ? edit.range : edit.range.shifted(moved);
            moved += ptrdiff_t(edit.text.size()) - ptrdiff_t(edit.range.size());
            builder.replace(range, edit.text);
            const EditRecord record = alone.replace(range, edit.text);
            one_by_one.apply(std::span(&record, 1));
        }
        const tamsi::base::input::TextChange change = std::move(builder).finish();
        // The comparison only means something if the builder kept all the edits in one change.
        ASSERT_EQ(change.batches.size(), 1u);
        batched.apply(change.records);

        for (const auto& [id, range] : threads) {
            const Tracked& got = *batched.find(id);
            const Tracked& wanted = *one_by_one.find(id);
            EXPECT_EQ(got.range, wanted.range);
            EXPECT_EQ(got.grown, wanted.grown);
            EXPECT_EQ(got.text, wanted.text);
            EXPECT_EQ(got.lost.has_value(), wanted.lost.has_value());
        }
        EXPECT_TRUE(batched.find(c)->lost) << "the text of a place that an edit took is kept";
    }
}

TEST_F(LiveTest, TheFirstEditInsideAGuessConfirmsItOnce) {
    track(a, {10, 20}, true);
    EXPECT_TRUE(apply(editor.type(30, "x")).empty());
    // Position 12 is inside the guess and 30 is not. The thread is reported once, and the next
    // edit inside finds it already confirmed.
    EXPECT_EQ(apply(editor.type(12, "x")), std::vector{a});
    EXPECT_TRUE(apply(editor.type(13, "y")).empty());
    EXPECT_FALSE(live.find(a)->fuzzy);
}

TEST_F(LiveTest, AWholeTextSwapMovesByTheDiffWithoutConfirmingAndItsUndoGivesBack) {
    editor = Editor{Rope("First line here.\nWe show that the bound holds.\nLast line.\n")};
    live.reset(editor.text);
    track(a, {20, 24}, true);  // "show"
    track(b, {40, 45});        // "holds"
    const std::string before = editor.text.to_string();
    const std::string after = "First line here.\nWe show that the bound fails.\nLast line!\n";
    live.expect(after);
    // The record covers the whole text, guess included, yet it must not count as an edit inside
    // the guess. The diff shows "show" untouched and "holds" gone.
    EXPECT_TRUE(apply(editor.swap(after)).empty());
    EXPECT_EQ(editor.text.slice(range_of(a)), "show");
    EXPECT_TRUE(live.find(a)->fuzzy);
    EXPECT_TRUE(range_of(b).empty());

    apply(editor.swap(before));  // Undo of the replace.
    // The emptied place takes its text back when the old text returns.
    EXPECT_EQ(range_of(b), (Range{40, 45}));
    EXPECT_TRUE(live.find(a)->fuzzy);
}

TEST_F(LiveTest, EditsDuringAPlacementAreReplayedAndAFailureWaitsForAChange) {
    const std::string text = editor.text.to_string();
    const Anchor found = *Anchor::capture(text, {10, 20});
    Anchor lost = found;
    lost.exact = "nowhere to be seen at all";
    auto job = live.begin_place(std::vector{Candidate{a, found, nullptr}, Candidate{b, lost, nullptr}});
    ASSERT_TRUE(job);
    // The same request gets no second job while the first is under way.
    EXPECT_FALSE(live.begin_place(std::vector{Candidate{a, found, nullptr}, Candidate{b, lost, nullptr}}));
    // The job searches the text from before this edit, where the passage is at 10. Its result has
    // to be shifted by 3 to fit the text as it is now.
    apply(editor.type(0, "xyz"));
    EXPECT_TRUE(live.finish_place(job->run()));
    EXPECT_EQ(editor.text.slice(range_of(a)), "ABCDEFGHIJ");
    EXPECT_FALSE(live.find(b));

    const std::vector candidates{Candidate{a, found, nullptr}, Candidate{b, lost, nullptr}};
    auto again = live.begin_place(candidates);  // The text changed while the first one ran.
    ASSERT_TRUE(again);
    // Only b is wanted now, since a has its place.
    EXPECT_EQ(again->wanted.size(), 1);
    EXPECT_TRUE(live.finish_place(again->run()));
    // Searching the same text again would fail in the same way, so b waits until an edit gives it
    // a new chance.
    EXPECT_FALSE(live.begin_place(candidates));
    apply(editor.type(0, "!"));
    EXPECT_TRUE(live.begin_place(candidates));
}

TEST_F(LiveTest, AReloadCarriesPlacesOverAndLosesNoTypedEdit) {
    editor = Editor{Rope("One.\nWe show that the bound holds.\nThe end.\n")};
    live.reset(editor.text);
    track(a, {8, 12});   // "show"
    track(b, {28, 33});  // "holds"
    // A draft range belongs to the old text and is dropped as soon as the reload begins.
    live.draft = Range{0, 3};
    editor.text = Rope("Zero.\nOne.\nWe show that the limit.\nThe end.\n");
    // The new text comes without an edit record. The callback offers nothing for either thread, so
    // their places can only come from comparing the old text with the new.
    auto job = live.begin_reload(editor.text, [](const ThreadId&) { return std::nullopt; });
    EXPECT_TRUE(live.is_updating(a));
    EXPECT_FALSE(live.draft);
    // Typed into the new text while the job runs, so the finished places must include this shift
    // by one.
    apply(editor.type(0, ">"));
    EXPECT_TRUE(live.finish_reload(job.run()));
    EXPECT_EQ(editor.text.slice(range_of(a)), "show");
    EXPECT_TRUE(range_of(b).empty());
    EXPECT_TRUE(live.find(b)->detached);
    // The detached place of b is left out of what gets saved, so an empty range can't replace its
    // stored one.
    const auto saved = live.to_save();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, a);
}

}  // namespace
}  // namespace quorbin::application::review
