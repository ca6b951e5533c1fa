/*
 * Checks how a projection follows a LaTeX text while it is edited: its chunks and their ids, the
 * views built from them, the declarations and numbers read from the document, and the mapping
 * between source offsets and shown text. Most tests drive it through a fixture that owns the text
 * and a version counter: an edit syncs under a new version, a caret move under the same one. They
 * then check the row changes that sync returns and what the queries give. Many cache tests compare
 * values kept across edits with a fresh reading, which shows a stale value that would look
 * plausible by itself.
 */
#include "latex/editing/list_scopes.h"
#include "latex/labels/displays.h"
#include "latex/labels/labels.h"
#include "latex/labels/numbers.h"
#include "latex/projection/projection.h"
#include "os/worker_pool.h"
#include "support/utf8.h"
#include "test_views.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace quorbin::latex::projection {
namespace {

/// A projection over the predictable views, synced with a text of its own.
class Fixture {
public:
    Fixture() : projection_(testing::simple_views()) {}

    // Takes the whole text under a new version, so the projection has to find out by itself what
    // changed. Without `to` the selection is a caret at `from`. With `hold` the views are left as
    // they are, even where the selection would open or close something.
    SyncResult set(std::string text, std::size_t from = 0, std::optional<std::size_t> to = std::nullopt,
                   bool hold = false) {
        // Stored before the sync, because the callback reads `text_` by reference when the
        // projection asks for it.
        text_ = std::move(text);
        return projection_.sync(++version_, [&] { return text_; }, At{from}, At{to.value_or(from)}, hold);
    }
    // Passes the current version again, so that the sync is about the selection alone and the text
    // counts as known. Settings given to the projection since the last sync, such as a main
    // preamble, are also picked up this way.
    SyncResult move(std::size_t from, std::optional<std::size_t> to = std::nullopt, bool hold = false) {
        return projection_.sync(version_, [&] { return text_; }, At{from}, At{to.value_or(from)}, hold);
    }
    /// Replaces the first `old` by `replacement`.
    SyncResult replace(std::string_view old, std::string_view replacement) {
        // A copy is edited, as `set` moves its argument into `text_`. If `old` is missing, the
        // expectation names it, and `text.replace` then throws `std::out_of_range` for the
        // position `npos`. On success the caret goes just after the replacement, where typing
        // would leave it.
        std::string text = text_;
        const std::size_t at = text.find(old);
        EXPECT_NE(at, std::string::npos) << old;
        text.replace(at, old.size(), replacement);
        return set(std::move(text), at + replacement.size());
    }

    // The ids come in the order of the chunks, so comparing two of these lists also checks that no
    // chunk changed its place.
    std::vector<ChunkId> ids() const {
        std::vector<ChunkId> found;
        for (const Chunk& chunk : projection_.chunks())
            found.push_back(chunk.id);
        return found;
    }

    Projection projection_;
    std::string text_;
    // Raised before use, so the first `set` syncs as version 1. A test that syncs the projection
    // by other means has to set this and `text_` to match before it uses the fixture again.
    std::uint64_t version_ = 0;
};

// The four paragraphs start at offsets 0, 12, 25 and 37, which the literal offsets in the tests
// below rely on: 2 is in the first one and 20 in the second.
constexpr std::string_view paragraphs = "First one.\n\nSecond one.\n\nThird one.\n\nFourth one.\n";

// A sync result says that the old rows from `start` up to `end` give way to `count` new ones. One
// key in the second paragraph gives 1, 2, 1: row 1 is replaced by one row, and the rows on both
// sides stand.
TEST(Sync, TypingInAParagraphRemeasuresOneRowAndKeepsEveryId) {
    Fixture fixture;
    fixture.set(std::string(paragraphs));
    const auto ids = fixture.ids();
    ASSERT_EQ(ids.size(), 4u);
    const auto kept = fixture.projection_.view(3);
    const SyncResult typed = fixture.replace("Second", "Secondx");
    EXPECT_EQ(fixture.ids(), ids);
    EXPECT_EQ((std::tuple{typed.start, typed.end, typed.count}), (std::tuple{1u, 2u, 1u}));
    EXPECT_EQ(fixture.projection_.view(3), kept);
    // The fourth paragraph began at 37 and one byte was typed before it. Its start has to follow,
    // though its id and its view are the old ones.
    EXPECT_EQ(fixture.projection_.chunks()[3].start(), At{38});
    // A caret move with nothing to open or close reports an empty change, 0, 0, 0, and no row to
    // measure, so a caller has nothing to lay out again.
    const SyncResult idle = fixture.move(fixture.projection_.source().size());
    EXPECT_EQ((std::tuple{idle.start, idle.end, idle.count}), (std::tuple{0u, 0u, 0u}));
    EXPECT_TRUE(idle.remeasure.empty());
}

// Deleting the blank line joins rows 1 and 2, so the result is 1, 3, 1: two old rows give way to
// one, which goes on under the id of the first. Splitting it again gives 1, 2, 2, and the upper
// half keeps that id. State that is kept by id thus stays with the text where the paragraph
// begins.
TEST(Sync, MergingParagraphsKeepsTheFirstOnesId) {
    Fixture fixture;
    fixture.set(std::string(paragraphs));
    const auto ids = fixture.ids();
    const SyncResult merged = fixture.replace("Second one.\n\n", "Second one.\n");
    EXPECT_EQ(fixture.ids(), (std::vector<ChunkId>{ids[0], ids[1], ids[3]}));
    EXPECT_EQ((std::tuple{merged.start, merged.end, merged.count}), (std::tuple{1u, 3u, 1u}));
    const SyncResult split = fixture.replace("Second one.\n", "Second one.\n\n");
    EXPECT_EQ(fixture.ids().size(), 4u);
    EXPECT_EQ(fixture.ids()[1], ids[1]);
    EXPECT_EQ((std::tuple{split.start, split.end, split.count}), (std::tuple{1u, 2u, 2u}));
}

// Both sentences are 23 bytes long, so neither the chunk's length nor the offsets after it change.
// The replacement is found only if the bytes themselves are compared, and the old view must not be
// handed out for the new text.
TEST(Sync, TheSameLengthReplacedIsNotTakenForTheOldText) {
    Fixture fixture;
    fixture.set("A\n\nB\n\nWe use a then: x holds.\n\nC\n\nD\n");
    const auto before = fixture.projection_.view(2);
    fixture.replace("We use a then: x holds.", "We use f then: a holds.");
    EXPECT_NE(fixture.projection_.view(2), before);
    EXPECT_EQ(fixture.projection_.view(2)->leaves[0].text, "We use f then: a holds.");
}

TEST(Sync, AnEditThatDoesNotFitTheTextAsksForTheWholeText) {
    Projection projection(testing::simple_views());
    // This callback returns the whole text. The other form of `SourceEdit` gives a range in the
    // text last synced and what replaces it, which makes sense only while the projection holds
    // that same text.
    projection.sync(1, [] { return SourceEdit("A\n\nB\n"); }, At{0}, At{0}, false);
    // The projection holds five bytes, `A`, a blank line, `B` and its line end, so an edit that
    // reaches to offset 40 cannot be applied to it.
    const std::string text = "A\n\nBb\n\nC\n";
    // One who tells the change against a longer text than the projection's is asked again, and then gives
    // the whole text, as the editor does once nothing is synced.
    int asked = 0;
    projection.sync(
        2,
        [&] {
            // The callback looks at `synced()` each time it is asked. At the first call a version
            // is still synced and it tells the misfit change. By the second call the projection
            // has dropped its version, and the callback answers with the whole text.
            ++asked;
            return projection.synced() ? SourceEdit(At{3}, At{40}, "Bb\n\nC\n") : SourceEdit(text);
        },
        At{0}, At{0}, false);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(projection.source(), text);
    EXPECT_EQ(projection.synced(), 2u);
    // One who goes on telling what does not fit leaves the version unsynced, so the next sync asks again.
    projection.sync(3, [] { return SourceEdit(At{50}, At{60}, "x"); }, At{0}, At{0}, false);
    // With no version synced the old text is still readable, but nothing vouches that it is
    // current. That is why the sync below can use version 3 a second time and still have its text
    // taken.
    EXPECT_EQ(projection.synced(), std::nullopt);
    EXPECT_EQ(projection.source(), text);
    projection.sync(3, [] { return SourceEdit("A\n"); }, At{0}, At{0}, false);
    EXPECT_EQ(projection.source(), "A\n");
}

TEST(Sync, ALongTextKeepsNearItsSizeThroughKeysAndDeletes) {
    // A string grown by one key doubles its room: a book's text was held in twice its size.
    Projection projection(testing::simple_views());
    // One paragraph is 202 bytes, so 5000 of them make 1,010,000 bytes. The limit of an eighth
    // above the size then allows 126,250 bytes of spare room, where doubling would leave about a
    // million.
    std::string paragraph(200, 'a');
    paragraph += "\n\n";
    std::string text;
    for (int n = 0; n < 5000; ++n)
        text += paragraph;
    std::uint64_t version = 0;
    projection.sync(++version, [&] { return SourceEdit(text); }, At{0}, At{0}, false);
    const auto held_near_size = [&] {
        const std::size_t size = projection.source().size();
        return projection.source().capacity() <= size + size / 8;
    };
    EXPECT_TRUE(held_near_size());
    for (int key = 0; key < 100; ++key) {
        // The edit's offsets refer to the text before the key, so the projection is synced first
        // and the test's own copy is changed after it. An empty range, from `at` to `at`, inserts
        // without replacing anything.
        const At at{text.size() / 2};
        projection.sync(++version, [&] { return SourceEdit(at, at, "b"); }, at, at, false);
        text.insert(at.value(), "b");
    }
    EXPECT_EQ(projection.source(), text);
    EXPECT_TRUE(held_near_size());
    // Most of it deleted, and then a short whole text: the room follows the size down.
    const At cut{text.size() / 4};
    projection.sync(++version, [&] { return SourceEdit(cut, At{text.size()}, ""); }, At{0}, At{0}, false);
    text.erase(cut.value());
    EXPECT_EQ(projection.source(), text);
    EXPECT_TRUE(held_near_size());
    projection.sync(++version, [] { return SourceEdit("A\n\nB\n"); }, At{0}, At{0}, false);
    EXPECT_EQ(projection.source(), "A\n\nB\n");
    // Five bytes are left of a text that had over a million. A fixed limit is used here, because
    // an eighth of five bytes is zero and would allow no rounding up of the room at all.
    EXPECT_LE(projection.source().capacity(), 8192u);
}

TEST(Sync, AKeyCopiesTheChunksAroundItAndNotTheTextAfterIt) {
    // A megabyte of paragraphs, typed into in the middle: the text after the key stayed where it was, which
    // moved half a megabyte a key.
    Projection projection(testing::simple_views());
    std::string text;
    for (int n = 0; n < 20'000; ++n)
        text +=
            "Paragraph " + std::to_string(n) + " holds a few words and $x_" + std::to_string(n) + "$.\n\n";
    std::uint64_t version = 0;
    projection.sync(++version, [&] { return SourceEdit(text); }, At{0}, At{0}, false);
    // The chunk's index is looked up once and stays good for the whole loop, since the keys go
    // inside a word and neither split nor join paragraphs.
    const std::size_t typed_into = projection.chunk_at(At{text.size() / 2});
    // Nine bytes in is just after the word `Paragraph`, so the keys lengthen that word and leave
    // the number and the formula after it alone.
    At at = projection.chunks()[typed_into].start() + At{9};
    for (int key = 0; key < 200; ++key) {
        // `moved_bytes` is a running total, so the cost of a single key is the difference around
        // it. The reads below are inside the measured part too, which keeps them from putting the
        // whole text together unnoticed: that would go far over the 4096 bytes allowed.
        const std::size_t moved = projection.moved_bytes();
        projection.sync(++version, [&] { return SourceEdit(at, at, "k"); }, at + At{1}, at + At{1}, false);
        text.insert(at.value(), "k");
        at += At{1};
        (void)projection.view(typed_into);
        // The chunks it touched, and those around them.
        for (std::size_t i = typed_into - 2; i <= typed_into + 2; ++i)
            ASSERT_EQ(projection.text(i), projection.chunks()[i].span.text(text)) << "key " << key;
        // The lines around the caret, from the chunk before its own to the one after.
        const Excerpt near = projection.excerpt(at);
        ASSERT_EQ(near.base(), projection.chunks()[typed_into - 1].start().value()) << "key " << key;
        ASSERT_EQ(near.end(), projection.chunks()[typed_into + 1].end().value()) << "key " << key;
        ASSERT_EQ(near.text(), std::string_view(text).substr(near.base(), near.text().size()))
            << "key " << key;
        ASSERT_LE(projection.moved_bytes() - moved, 4096u) << "key " << key;
    }
    // Every chunk reads its own bytes before the whole text is put together, and the whole text after. What
    // the projection reads of the whole text itself leaves the bytes read before where they were.
    const Chunked fresh = Chunked::of(text);
    ASSERT_EQ(projection.chunks().size(), fresh.spans.size());
    // These views are taken before the reads of the whole document and compared after them. They
    // point into the projection's own storage, so they would dangle if one of those reads moved or
    // freed the bytes behind them.
    const std::string_view before = projection.text(typed_into - 3);
    const std::string_view after = projection.text(typed_into + 3);
    (void)projection.theorem_numbers();
    (void)projection.displays();
    (void)projection.lists();
    // The text is plain ASCII, where one byte is one UTF-16 code unit, so the count at the end
    // equals the size in bytes.
    EXPECT_EQ(projection.utf16_at(At{text.size()}).value(), text.size());
    EXPECT_EQ(before, fresh.spans[typed_into - 3].text(text));
    EXPECT_EQ(after, fresh.spans[typed_into + 3].text(text));
    for (std::size_t i = 0; i < fresh.spans.size(); ++i)
        ASSERT_EQ(projection.text(i), fresh.spans[i].text(text)) << "chunk " << i;
    EXPECT_EQ(projection.source(), text);
    // The first `source()` may still have to put the text together. Once it has, asking again must
    // cost nothing, so the counter stays where it is.
    const std::size_t settled = projection.moved_bytes();
    EXPECT_EQ(projection.source(), text);
    EXPECT_EQ(projection.moved_bytes(), settled);
}

// The `\end{itemize}` here closes nothing. Typing in a paragraph near it still keeps the ids, and
// deleting it takes exactly one chunk away while the last chunk keeps its id across the change.
TEST(Sync, RawChunksAndEditsNearThePreambleRechunkTheWholeText) {
    Fixture fixture;
    fixture.set(
        "\\documentclass{article}\n\\begin{document}\n\nA\n\nB\n\n\\end{itemize}\n\nC\n\n\\end{document}\n");
    const auto ids = fixture.ids();
    fixture.replace("B", "Bb");
    EXPECT_EQ(fixture.ids(), ids);
    fixture.replace("\\end{itemize}\n\n", "");
    EXPECT_EQ(fixture.projection_.chunks().size(), ids.size() - 1);
    EXPECT_EQ(fixture.ids().back(), ids.back());
}

// The formula `$x$` takes offsets 5 to 8. A caret at 6 is inside it, so the chunk shows its
// source. Going on to 7 stays inside and changes nothing, and 20 is in the other paragraph, so the
// formula closes and its chunk has to be measured again.
TEST(Sync, TheCaretOpensAndClosesWhatItTouches) {
    Fixture fixture;
    fixture.set("Text $x$ here.\n\nOther.\n", 0);
    const auto closed = fixture.projection_.view(0);
    // A closed formula is one object replacement character, U+FFFC, in the leaf's text.
    EXPECT_EQ(closed->leaves[0].text, "Text \uFFFC here.");
    const SyncResult inside = fixture.move(6);
    EXPECT_EQ(inside.remeasure, (std::vector<std::size_t>{0}));
    EXPECT_EQ(fixture.projection_.view(0)->leaves[0].text, "Text $x$ here.");
    fixture.projection_.view(1);
    EXPECT_TRUE(fixture.move(7).remeasure.empty());
    EXPECT_EQ(fixture.move(20).remeasure, (std::vector<std::size_t>{0}));
    EXPECT_EQ(fixture.projection_.resting_view(0)->leaves[0].text, "Text \uFFFC here.");
    // Held, the views stay as they are.
    fixture.projection_.view(0);
    EXPECT_TRUE(fixture.move(6, std::nullopt, true).remeasure.empty());
}

// `settle` asks the callback where a selection shows, given the views as they are. If the answer
// is another place, the views may have to change for it, and then the question has to be put
// again. The recorded questions show how many rounds this took.
TEST(Sync, TheSelectionSettlesWhereItShowsOnceTheChunksShowForIt) {
    Fixture fixture;
    fixture.set("Text $x$ here.\n\nOther.\n", 20);
    fixture.projection_.view(0);
    std::vector<At> asked;
    const auto settle = [&](std::size_t at, auto place) {
        asked.clear();
        return fixture.projection_.settle(
            fixture.version_, [&] { return fixture.text_; }, At{at}, At{at}, false,
            [&](At from, At to) {
                asked.push_back(from);
                return place(from, to);
            });
    };
    // Where it shows at once, it is asked once.
    const Settled still = settle(20, [](At from, At to) { return std::pair{from, to}; });
    EXPECT_EQ((std::pair{still.from, still.to}), (std::pair{At{20}, At{20}}));
    EXPECT_EQ(asked, std::vector<At>{At{20}});
    // Moved into the formula, which then shows its source for it: the chunk is built again once, and the
    // selection asked again where it went.
    const Settled opened = settle(
        20, [](At from, At to) { return from == At{20} ? std::pair{At{6}, At{6}} : std::pair{from, to}; });
    EXPECT_EQ((std::pair{opened.from, opened.to}), (std::pair{At{6}, At{6}}));
    EXPECT_EQ(asked, (std::vector<At>{At{20}, At{6}}));
    EXPECT_EQ(opened.rows.remeasure, std::vector<std::size_t>{0});
    EXPECT_EQ(fixture.projection_.view(0)->leaves[0].text, "Text $x$ here.");
    // A selection that never stops moving is followed a few times, and given where it was last shown.
    const Settled restless = settle(20, [](At from, At to) { return std::pair{from + At{1}, to + At{1}}; });
    EXPECT_EQ(asked, (std::vector<At>{At{20}, At{21}, At{22}}));
    EXPECT_EQ((std::pair{restless.from, restless.to}), (std::pair{At{23}, At{23}}));
}

// Offset 3 is still in the first paragraph, so its chunk stays raw. Offset 20 is in the second: a
// held move there leaves the raw chunk set, and the same move without the hold clears it and
// builds the chunk's normal view.
TEST(Sync, ARawChunkGoesBackWhenTheSelectionLeavesIt) {
    Fixture fixture;
    fixture.set(std::string(paragraphs), 2);
    fixture.projection_.set_raw_chunk(fixture.ids()[0]);
    fixture.move(3);
    EXPECT_TRUE(fixture.projection_.view(0)->raw);
    fixture.move(20, std::nullopt, true);
    EXPECT_EQ(fixture.projection_.raw_chunk(), fixture.ids()[0]);
    fixture.move(20);
    EXPECT_FALSE(fixture.projection_.raw_chunk());
    EXPECT_FALSE(fixture.projection_.view(0)->raw);
}

TEST(Sync, APreambleChangeReadsTheModelAgain) {
    Fixture fixture;
    fixture.set("\\newcommand{\\R}{Reals}\n\\begin{document}\n\nA\n\nB\n\nC\n");
    EXPECT_EQ(fixture.projection_.declared().macro("R")->text, "Reals");
    // Holding the shared model lets the test compare identity and not just content: a comment
    // typed into the preamble has to leave this very object in use, with no row measured again.
    const auto model = fixture.projection_.shared_declared();
    const SyncResult comment = fixture.replace("\\begin{document}", "% note\n\\begin{document}");
    EXPECT_EQ(fixture.projection_.shared_declared(), model);
    EXPECT_TRUE(comment.remeasure.empty());
    const SyncResult changed = fixture.replace("Reals", "Real numbers");
    EXPECT_EQ(fixture.projection_.declared().macro("R")->text, "Real numbers");
    // A macro may be used in any chunk, so a real change in the declarations asks for each row to
    // be measured again.
    EXPECT_EQ(changed.remeasure.size(), fixture.projection_.chunks().size());
    // The new main preamble is followed by a move, since the declarations are brought up to date
    // by a sync. The text need not change for that.
    fixture.projection_.set_main_preamble("\\newcommand{\\Z}{Integers}");
    fixture.move(0);
    EXPECT_EQ(fixture.projection_.declared().macro("Z")->text, "Integers");
}

// The second argument is this file's own preamble as it stood when the main preamble was gathered
// from it. While the two still match, the file's preamble is not read a second time. Here that
// would put the `\newcommand` for Reals after the `\renewcommand`, and the older text would come
// last.
TEST(Sync, AMainPreambleGatheredFromThisFileIsReadOnceInItsOrder) {
    Fixture fixture;
    const std::string head = "\\newcommand{\\R}{Reals}\n\\input{macros}\n";
    fixture.set(head + "\\begin{document}\n\nA\n");
    fixture.projection_.set_main_preamble("\\newcommand{\\R}{Reals}\n\\renewcommand{\\R}{Real numbers}\n",
                                          head);
    fixture.move(0);
    EXPECT_EQ(fixture.projection_.declared().macro("R")->text, "Real numbers");
    // Typed since it was gathered: the file's own preamble is read after it until it is gathered again.
    fixture.replace("\\begin{document}", "\\newcommand{\\N}{Naturals}\n\\begin{document}");
    EXPECT_EQ(fixture.projection_.declared().macro("N")->text, "Naturals");
}

// A projection can be built beside the one in use and then put in its place. The copy starts
// without text but with the settings: `lemma` is declared in the main preamble alone, so the
// number 2 for the second lemma shows that this preamble came along.
TEST(Sync, AProjectionBuiltApartIsTakenWithTheSettingsOfTheOneItReplaces) {
    Fixture fixture;
    fixture.projection_.set_main_preamble("\\newtheorem{lemma}{Lemma}");
    fixture.set("\\begin{document}\n\nOld.\n\nText.\n");
    const auto old_ids = fixture.ids();
    const std::string text = "\\begin{document}\n\n\\begin{lemma}A\\end{lemma}\n\n"
                             "\\begin{lemma}B\\end{lemma}\n\nC.\n";
    Projection built = fixture.projection_.unsynced_copy();
    built.sync(7, [&] { return SourceEdit(text); }, At{0}, At{0}, false);
    const std::size_t second = built.chunk_at(At{text.find("\\begin{lemma}B")});
    EXPECT_EQ(built.theorem_numbers().at(second).at(0).text, "2");
    // Settings given while it was being built win over those it was built with.
    fixture.projection_.set_main_preamble("\\newtheorem{lemma}{Lemma}\n\\newtheorem{claim}{Claim}");
    fixture.projection_.take(std::move(built));
    // The taken text brings its version with it. The fixture's own text and version are set to the
    // same below, or its next move would sync under a version that does not belong to this text.
    EXPECT_EQ(fixture.projection_.synced(), std::optional<std::uint64_t>(7));
    fixture.text_ = text;
    fixture.version_ = 7;
    fixture.move(0);
    EXPECT_NE(fixture.projection_.declared().theorem("claim"), nullptr);
    EXPECT_EQ(fixture.projection_.theorem_numbers().at(second).at(0).text, "2");
    // Its chunks take ids that the old ones never had, which rows kept by id cannot take for theirs.
    for (const ChunkId id : fixture.ids())
        EXPECT_EQ(std::ranges::find(old_ids, id), old_ids.end()) << id;
    // It goes on from there as one synced here would.
    fixture.replace("B\\end", "Bx\\end");
    // A second projection reads the edited text from the start with the same settings. Ids are
    // left out of the comparison, as they depend on history; spans and numbers depend on the text.
    Fixture fresh;
    fresh.projection_.set_main_preamble("\\newtheorem{lemma}{Lemma}\n\\newtheorem{claim}{Claim}");
    fresh.set(fixture.text_);
    ASSERT_EQ(fixture.projection_.chunks().size(), fresh.projection_.chunks().size());
    for (std::size_t i = 0; i < fresh.projection_.chunks().size(); ++i)
        EXPECT_TRUE(fixture.projection_.chunks()[i].span.same_as(fresh.projection_.chunks()[i].span)) << i;
    EXPECT_EQ(fixture.projection_.theorem_numbers(), fresh.projection_.theorem_numbers());
}

// The replaced chunks and caches, most of them a worker's, are let go on the drop thread, not by the taker.
TEST(Sync, TheProjectionThatATakeReplacesIsFreedOnTheDropThread) {
    Fixture fixture;
    fixture.set("\\newcommand{\\R}{Reals}\n\\begin{document}\n\nOld \\R.\n\nText.\n");
    // A weak pointer watches the old model without owning it, so it expires exactly when the last
    // owner lets go. A shared pointer here would keep the model alive and the test could not pass.
    const std::weak_ptr<const Declared> replaced = fixture.projection_.shared_declared();
    ASSERT_FALSE(replaced.expired());
    const std::string text = "\\newcommand{\\N}{Naturals}\n\\begin{document}\n\nNew \\N.\n";
    Projection built = fixture.projection_.unsynced_copy();
    built.sync(7, [&] { return SourceEdit(text); }, At{0}, At{0}, false);

    auto gate = std::make_shared<std::promise<void>>();
    // This job blocks the drop thread until the gate opens, so what `take` hands over has to wait
    // behind it. The future can only be moved, hence the init capture, and its `wait` is const, so
    // the lambda need not be mutable.
    os::drop_jobs().submit([held = gate->get_future()] { held.wait(); });
    fixture.projection_.take(std::move(built));
    // Were the old state freed within `take`, the pointer would already be expired here. The new
    // model can be used meanwhile, so taking does not wait for the freeing.
    EXPECT_FALSE(replaced.expired());
    EXPECT_EQ(fixture.projection_.declared().macro("N")->text, "Naturals");
    // Opening the gate comes before the wait for idleness: the other way round, the wait would
    // never end, as the blocked job would still be running.
    gate->set_value();
    os::drop_jobs().wait_until_idle();
    EXPECT_TRUE(replaced.expired());
}

TEST(Sync, ImageChaptersChangeOnlyWhenDifferent) {
    Fixture fixture;
    // The result tells whether anything changed, so a caller that gives the same chapters again
    // can skip the work that follows a change.
    EXPECT_TRUE(fixture.projection_.set_image_chapters({"a", "b"}));
    EXPECT_FALSE(fixture.projection_.set_image_chapters({"a", "b"}));
    fixture.projection_.set_main_preamble("\\graphicspath{{figures/}}");
    fixture.set("\\begin{document}\nA\n");
    EXPECT_EQ(fixture.projection_.image_folders().second, (std::vector<std::string>{"figures/"}));
}

TEST(Sync, TheBibliographyIsFoundInTheChunksThatMentionIt) {
    Fixture fixture;
    fixture.set("\\begin{document}\n\\maketitle\n\nA\n\nB\n\n\\bibliographystyle{ plain }\n\nC\n");
    // `\bibliographystyle` begins with the same letters as `\bibliography` but prints nothing, so
    // it must not count as the bibliography. Its argument is read without the spaces around it.
    EXPECT_FALSE(fixture.projection_.bibliography());
    EXPECT_EQ(fixture.projection_.bibliography_style(), "plain");
    EXPECT_EQ(fixture.projection_.body_start(), fixture.projection_.chunks()[2].start());
    // Builds a view for the sake of the check below: once a bibliography appears, this view has to
    // be dropped although its own chunk was not edited.
    fixture.projection_.view(1);
    const SyncResult printed = fixture.replace("C\n", "\\bibliography{refs}\n");
    EXPECT_TRUE(fixture.projection_.bibliography());
    EXPECT_EQ(printed.remeasure.size(), fixture.projection_.chunks().size());
    EXPECT_FALSE(fixture.projection_.has_view(fixture.projection_.chunks()[1].id));
    EXPECT_TRUE(fixture.projection_.input(fixture.projection_.chunks()[1]).bibliography);
    // Typing elsewhere scans nothing again.
    EXPECT_TRUE(fixture.replace("A\n", "Ab\n").remeasure.empty());
}

// A file's own preamble serves the bibliography while it names a resource; otherwise the main one
// does. The edits run one after another on the same text, so the order of the list matters:
// `own.bib` has to be there before it can become `other.bib`.
TEST(Sync, TheBibliographysPreambleIsTheOwnOneWhileItNamesAResource) {
    Fixture fixture;
    const Projection& projection = fixture.projection_;
    fixture.projection_.set_main_preamble("\\addbibresource{main.bib}\n");
    fixture.set("\\usepackage{x}\n\\begin{document}\n\nA\n\nB\n");
    const auto own = [&] { return projection.bibliography_preamble() == projection.preamble(); };
    EXPECT_EQ(projection.bibliography_preamble(), "\\addbibresource{main.bib}\n");
    // Each edit of the preamble is read again, and one that leaves it as it was keeps what was read.
    const std::pair<std::string_view, std::string_view> edits[] = {
        {"\\usepackage{x}\n", "\\usepackage{x}\n\\addbibresource{own.bib}\n"},
        {"A\n", "Ab\n"},
        {"own.bib", "other.bib"},
        {"\\addbibresource", "\\bibresource"},
        {"\\bibresource", "\\addbibresource"},
        {"\\addbibresource{other.bib}\n", ""},
    };
    // One entry for each edit. The fourth turns the command into `\bibresource`, which names no
    // resource, so the main preamble comes back. The fifth restores it, and the last deletes the
    // line.
    const bool expected[] = {true, true, true, false, true, false};
    for (std::size_t n = 0; n < std::size(edits); ++n) {
        fixture.replace(edits[n].first, edits[n].second);
        EXPECT_EQ(own(), expected[n]) << n << ": " << fixture.text_;
        if (!expected[n])
            EXPECT_EQ(projection.bibliography_preamble(), "\\addbibresource{main.bib}\n") << n;
    }
}

TEST(Caches, DocumentWideReadingsAreMadeOnFirstUseAndFollowEdits) {
    Fixture fixture;
    fixture.set(
        "\\newtheorem{theorem}{Theorem}\n\\begin{document}\n\nA\n\n\\begin{equation}\nx\n\\end{equation}\n\n"
        "\\begin{theorem}\nT\n\\end{theorem}\n\n\\begin{align}\na\\\\\nb\n\\end{align}\n\n"
        "\\begin{itemize}\n\\item x\n\\end{itemize}\n");
    const Projection& projection = fixture.projection_;
    // This refers into the projection's cache and is read before the edit only. After the edit the
    // displays are asked for again.
    const auto& displays = projection.displays().entries;
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].offset, projection.source().find("\\begin{equation}"));
    EXPECT_EQ(displays[1].offset, projection.source().find("\\begin{align}"));
    EXPECT_EQ(displays[1].rows->size(), 2u);
    EXPECT_EQ(projection.lists().scopes.size(), 1u);
    const std::size_t theorem = projection.chunk_at(At{projection.source().find("\\begin{theorem}")});
    // A number is kept with its offset from the start of its chunk. The theorem opens its chunk,
    // so that offset is zero.
    EXPECT_EQ(projection.theorem_numbers()[theorem], (Numbers{{Local{}, "1"}}));
    fixture.replace("A\n", "\\[ y \\]\n\n\\begin{equation}\nz\n\\end{equation}\n");
    // The edit adds a `\[ y \]` and an equation, yet the count goes from 2 to 3: the unnumbered
    // `\[` form is not among the entries.
    EXPECT_EQ(projection.displays().entries.size(), 3u);
}

// A `\newtheorem` in the body counts as in the preamble, under the `\theoremstyle` in force at
// that place. `conj` follows the definition style and is not plain, `obs` follows the plain style
// in a chunk of its own, and `fact` is commented out at first.
TEST(Caches, TheoremsDefinedInTheBodyAreNumberedFromThereOn) {
    Fixture fixture;
    fixture.set("\\newtheorem{theorem}{Theorem}[section]\n\\begin{document}\n\n\\section{A}\n\n"
                "\\theoremstyle{definition}\n\\newtheorem{conj}{Conjecture}\n\n% \\newtheorem{fact}{Fact}\n\n"
                "\\theoremstyle{plain}\n\n\\newtheorem{obs}{Observation}\n\n"
                "\\begin{conj}\nC\n\\end{conj}\n\n\\begin{fact}\nF\n\\end{fact}\n\n"
                "\\begin{conj}\nD\n\\end{conj}\n\n\\end{document}\n");
    const Projection& projection = fixture.projection_;
    // Joins the numbers in document order, which puts declarations and counting into one string.
    // Two conjectures give `1 2`. With `fact` declared, its theorem between them counts by itself
    // and makes `1 1 2`. Without `conj` only the fact's `1` is left.
    const auto shown = [&] {
        std::string text;
        for (const Numbers& numbers : projection.theorem_numbers()) {
            for (const Numbered& number : numbers)
                text += (text.empty() ? "" : " ") + number.text;
        }
        return text;
    };
    ASSERT_NE(projection.declared().theorem("conj"), nullptr);
    EXPECT_FALSE(projection.declared().theorem("conj")->plain);
    // The style that the preamble left goes on in the body.
    const Declared after =
        Declared::read("\\theoremstyle{remark}\n", "", std::vector<std::string_view>{"\\newtheorem{a}{A}"});
    ASSERT_NE(after.theorem("a"), nullptr);
    EXPECT_FALSE(after.theorem("a")->plain);
    // A style in a chunk of its own holds for the theorems after it, and its change is read.
    ASSERT_NE(projection.declared().theorem("obs"), nullptr);
    EXPECT_TRUE(projection.declared().theorem("obs")->plain);
    fixture.replace("\\theoremstyle{plain}", "\\theoremstyle{remark}");
    EXPECT_FALSE(projection.declared().theorem("obs")->plain);
    EXPECT_EQ(projection.declared().theorem("fact"), nullptr);  // Commented out.
    EXPECT_EQ(shown(), "1 2");
    // Uncommented, and then gone with the chunk that defined it.
    fixture.replace("% \\newtheorem{fact}", "\\newtheorem{fact}");
    EXPECT_EQ(shown(), "1 1 2");
    fixture.replace("\\theoremstyle{definition}\n\\newtheorem{conj}{Conjecture}\n\n", "");
    EXPECT_EQ(projection.declared().theorem("conj"), nullptr);
    EXPECT_EQ(shown(), "1");
}

TEST(Caches, TheoremNumbersKeptOverEditsAreThoseReadAfresh) {
    Fixture fixture;
    fixture.set(
        "\\newtheorem{theorem}{Theorem}[section]\n\\begin{document}\n\n\\section{A}\n\nSome text.\n\n"
        "\\begin{theorem}\nT\n\\end{theorem}\n\n\\begin{proof}\nP\n\\begin{theorem}\nW\n\\end{theorem}\n"
        "\\end{proof}\n\n\\section{B}\n\nMore.\n\n"
        "\\begin{theorem}\nU\n\\end{theorem}\n\n\\end{document}\n");
    const Projection& projection = fixture.projection_;
    // The expected value is counted from the current text and spans with nothing kept from before,
    // so each edit is checked against a full reading and not against a number written down.
    const auto fresh = [&] {
        std::vector<ChunkSpan> spans;
        for (const Chunk& chunk : projection.chunks())
            spans.push_back(chunk.span);
        return projection.declared().numbers(projection.source(), spans);
    };
    // Applied in turn to one text. Some change no number but do move one: with `P, typed` the
    // theorem later in that chunk begins seven bytes further on, so its kept offset has to follow.
    const std::pair<std::string_view, std::string_view> edits[] = {
        {"Some text.", "Some longer text."},  // No heading or environment: the numbers stay.
        {"\nT\n", "\nTx\n"},                  // Inside a theorem, after its beginning.
        {"\nP\n", "\nP, typed\n"},            // Before a theorem in the same chunk: it moves.
        {"P, typed", "P"},
        {"\nW\n", "\nW\n\\begin{theorem}\nX\n\\end{theorem}\n"},       // One more in that chunk.
        {"More.", "More.\n\n\\section{C}\n\nC."},                      // A section between the two theorems.
        {"Some longer text.", "\\begin{theorem}\nV\n\\end{theorem}"},  // A theorem in place of prose.
        {"\\section{C}", "\\subsection{C}"},  // The same chunk, a heading of another level.
        {"\\section{A}", "\\section{AA}"},
        {"\\subsection{C}", "Plain."},  // A heading gone, its chunk kept.
    };
    // The numbers are read before each edit, so that there is something kept which the edit could
    // leave stale.
    for (const auto& [old, replacement] : edits) {
        (void)projection.theorem_numbers();
        fixture.replace(old, replacement);
        EXPECT_EQ(projection.theorem_numbers(), fresh()) << projection.source();
    }
    const std::size_t last = projection.chunk_at(At{projection.source().rfind("\\begin{theorem}")});
    // While `\section{C}` stood before it, the last theorem was the first of section 3. With that
    // heading turned into prose it belongs to section 2 again, which gives 2.1.
    EXPECT_EQ(projection.theorem_numbers()[last], (Numbers{{Local{}, "2.1"}}));
}

TEST(Caches, NumbersKeptOverEditsOfABookAreThoseOfAWholeNumbering) {
    // Theorems numbered within sections, a lemma sharing their counter, a starred remark, definitions
    // numbered through the book, chapters, an appendix, and equations in `align`.
    std::string book =
        "\\documentclass{book}\n\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{lemma}[theorem]{Lemma}"
        "\n"
        "\\newtheorem*{remark}{Remark}\n\\newtheorem{definition}{Definition}\n\\begin{document}\n\n"
        "\\chapter{One}\n\n";
    for (int section = 1; section <= 12; ++section) {
        book += fmt::format(
            "\\section{{S{0}}}\n\nText with $x$ and more text.\nAnother line.\n\n"
            "\\begin{{theorem}}\\label{{thm:{0}}}\nA statement.\n\\end{{theorem}}\n\n"
            "\\begin{{proof}}\nBy \\ref{{thm:{0}}}.\n\\begin{{align}}\na &= b \\label{{eq:{0}}}\\\\\nc &= d\n"
            "\\end{{align}}\n\\end{{proof}}\n\n\\begin{{lemma}}\nL.\n\\end{{lemma}}\n\n"
            "\\begin{{remark}}\nR.\n\\end{{remark}}\n\n\\begin{{definition}}\\label{{def:{0}}}\nD.\n"
            "\\end{{definition}}\n\n\\begin{{itemize}}\n\\item one\n\\item two\n\\end{{itemize}}\n\n",
            section);
        if (section == 6)
            book += "\\chapter{Two}\n\n";
    }
    book += "\\appendix\n\n\\chapter{Extra}\n\n\\section{Appendix section}\n\n\\begin{theorem}\nZ.\n"
            "\\end{theorem}\n\n\\end{document}\n";
    // Numbers as a compile of the unedited book would have left them: section 8 is the second one
    // of chapter two, so its theorem is 2.2.1. Some edits below remove such a label, or count past
    // it, while these numbers still stand.
    const labels::Numbers compiled{std::make_shared<labels::Labels>(labels::Labels::parse(
        "\\newlabel{thm:3}{{1.3.1}{1}}\n\\newlabel{def:5}{{5}{1}}\n\\newlabel{thm:8}{{2.2.1}{2}}\n"))};
    struct Edit {
        /// The edit is made after the first of these.
        std::string_view after;
        std::string_view old;
        std::string_view replacement;
        /// It holds the same headings and numbered environments: nothing is counted again.
        bool local;
        /// It changes how many equations are numbered, which definitions sharing their counter count.
        bool equations = false;
    };
    // The edits pile up on one text, and later ones need earlier ones: the two paragraphs joined
    // were broken by an edit above, and the last row edit needs the row `e &= f` that was added
    // before it. A new edit has to be placed with that in mind.
    const Edit edits[] = {
        {"S2}", "\\item two\n", "\\begin{itemize}\n\\item two\n\\end{itemize}\n", true},  // Tab makes a list.
        {"S2}", "with $x$ and", "with $x$\n\nand", true},        // Enter breaks a paragraph.
        {"S7}", "\\item one\n", "\\item one\n\\item \n", true},  // Enter makes an item.
        {"S7}", "c &= d", "c &= dx", true},                      // A key in an `align`.
        {"S7}", "eq:7", "eq:x7", true},
        {"S2}", "A statement.\n", "A\n\nstatement.\n", true},
        {"S2}", "with $x$\n\nand", "with $x$ and", true},  // Two paragraphs joined.
        {"S11}", "\\begin{remark}", "\\begin{remark}\nS.\n\\end{remark}\n\n\\begin{remark}", true},
        {"S7}", "Another line.", "Another line.\n\n\\section{Inserted}\n\nAfter.", false},
        {"S2}", "\\begin{lemma}\nL.", "\\begin{theorem}\nNew.\n\\end{theorem}\n\n\\begin{lemma}\nL.", false},
        {"S3}", "thm:3}\nA", "thm:x}\nA", false},
        {"S5}", "\\label{def:5}", "", false},
        {"S9}", "\\begin{definition}", "\\begin{lemma}\nMoved.\n\\end{lemma}\n\n\\begin{definition}", false},
        {"", "\\section{S4}", "\\subsection{S4}", false},
        {"S10}", "\\begin{theorem}\\label{thm:10}\nA statement.\n\\end{theorem}\n\n", "", false},
        {"S8}", "\\begin{lemma}\nL.\n\\end{lemma}\n\n", "", false},
        {"", "\\appendix\n", "", false},
        {"", "\\chapter{Two}\n", "\\chapter{Two}\n\\setcounter{section}{4}\n", false},
        // A counter stepped by hand, and keys beside the step and in a label after it.
        {"S4}", "Another line.", "Another line.\n\\stepcounter{theorem}", false},
        {"S4}", "Another line.", "Another liner.", true},
        {"S4}", "\\stepcounter{theorem}", "\\refstepcounter{theorem}\\label{step}", false},
        {"S4}", "\\label{step}", "\\label{steps}", true},
        {"S4}", "\\refstepcounter{theorem}", "\\refstepcounter{section}", false},
        // Rows of an `align` that take a number, and one that takes none.
        {"S9}", "c &= d", "c &= d\\\\\ne &= f", true, true},
        {"S3}", "c &= d", "c &= d \\nonumber", true, true},
        {"S9}", "e &= f", "e &= f\\\\", true, true},
    };
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "definitions sharing the equations' counter"
                            : "definitions counted by themselves");
        std::string text = book;
        // The 13 bytes are `{definition}{` as it stands in the `\newtheorem` line, the first place
        // where a brace follows that name directly. The option put between them makes the
        // definitions use the equation counter.
        if (shared)
            text.replace(text.find("{definition}{"), 13, "{definition}[equation]{");
        for (const labels::Numbers* with : {static_cast<const labels::Numbers*>(nullptr), &compiled}) {
            Fixture fixture;
            fixture.set(text);
            const Projection& projection = fixture.projection_;
            const auto whole = [&] {
                std::vector<ChunkSpan> spans;
                for (const Chunk& chunk : projection.chunks())
                    spans.push_back(chunk.span);
                return projection.declared().numbers(projection.source(), spans, nullptr, with);
            };
            ASSERT_GT(projection.chunks().size(), 100u);
            ASSERT_EQ(projection.theorem_numbers(with), whole());
            for (const auto& [after, old, replacement, local, equations] : edits) {
                (void)projection.theorem_numbers(with);
                // Counts how often the whole document was numbered. It is read after the numbers
                // were asked for, so the difference later is due to this one edit.
                const std::size_t numberings = projection.whole_numberings();
                std::string text = fixture.text_;
                // Looks for `old` from the first place of `after` on; an empty `after` is found at
                // 0 and means the start of the text. This lets an edit pick one of the twelve
                // sections, which hold the same lines.
                const std::size_t at = text.find(old, text.find(after));
                ASSERT_NE(at, std::string::npos) << old;
                text.replace(at, old.size(), replacement);
                fixture.set(std::move(text), at + replacement.size());
                EXPECT_EQ(projection.theorem_numbers(with), whole()) << old << " -> " << replacement;
                // Without a compile's numbers, an edit counts again only from near itself.
                if ((local && !(shared && equations)) || !with)
                    EXPECT_EQ(projection.whole_numberings(), numberings) << old;
            }
            // The numbers themselves, where they are shown.
            const auto number_at = [&](std::string_view after, std::string_view what) {
                const At at{projection.source().find(what, projection.source().find(after))};
                const std::size_t chunk = projection.chunk_at(at);
                const auto& numbers = projection.theorem_numbers(with).at(chunk);
                const auto local = static_cast<Local>((at - projection.chunks()[chunk].start()).value());
                const auto found = std::ranges::find(numbers, local, &Numbered::at);
                return found == numbers.end() ? std::string() : found->text;
            };
            // Chapter two now sets the section counter to 4, so S7 is section 5 and the one
            // inserted after its first lines is 6. The theorem there is 2.6.1 and the lemma shares
            // its counter, hence 2.6.2.
            EXPECT_EQ(number_at("S7}", "\\begin{lemma}\nL."), "2.6.2");
            // With `\appendix` deleted, the chapter Extra is simply the third one, and its only
            // theorem is the first of its first section.
            EXPECT_EQ(number_at("", "\\begin{theorem}\nZ."), "3.1.1");
            // Sharing the equations' counter, the definitions count within chapters.
            if (shared && !with)
                EXPECT_TRUE(number_at("S10}", "\\begin{definition}").starts_with("2."))
                    << number_at("S10}", "\\begin{definition}");
        }
    }
}

// Authors keep their theorem styles in a file that the preamble inputs, which the projection is given
// gathered into the main preamble: a key in the body then numbers no more of the book than with the styles
// inline. Nor does it where that file could not be read, or declares no numbered theorem, and nothing in the
// book is numbered.
TEST(Caches, AKeyNumbersNoMoreOfABookWhoseTheoremStylesAreInput) {
    const std::string macros =
        "\\makeatletter\n\\newcommand{\\norm}[1]{\\left\\lVert #1\\right\\rVert}\n"
        "\\makeatother\n\\DeclareMathOperator{\\Ric}{Ric}\n\\theoremstyle{plain}\n"
        "\\newtheorem{theorem}{Theorem}[section]\n\\newtheorem{lemma}[theorem]{Lemma}\n"
        "\\theoremstyle{remark}\n\\newtheorem{remark}[theorem]{Remark}\n"
        "\\numberwithin{equation}{section}\n";
    std::string body = "\\begin{document}\n\\tableofcontents\n\n";
    for (int section = 1; section <= 40; ++section) {
        // Chapters begin at sections 1, 11, 21 and 31, so the edits in section 27 have chapters
        // both before and after them.
        if (section % 10 == 1)
            body += fmt::format("\\chapter{{C{}}}\n", section);
        body += fmt::format(
            "\\section{{S{0}}}\\label{{sec:{0}}}\nText with $\\norm{{x}}$ and $\\Ric(g)$,\nanother line.\n"
            "\\begin{{lemma}}\\label{{lem:{0}}}\nA statement.\n\\end{{lemma}}\nThe prose goes on\n"
            "\\begin{{equation}}\\label{{eq:{0}}}\na = b\n\\end{{equation}}\nby Lemma~\\ref{{lem:{0}}}.\n"
            "\\begin{{remark}}\nR.\n\\end{{remark}}\n\n",
            section);
    }
    body += "\\end{document}\n";
    // Turns each line end into CR LF, so that the same book is also read with Windows line ends.
    // The macros, the head and the body are all converted alike.
    const auto crlf = [](std::string_view text) {
        std::string out;
        for (const char c : text)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    enum class Styles { Inline, Input, Unread };
    for (const Styles styles : {Styles::Inline, Styles::Input, Styles::Unread}) {
        for (const bool windows : {false, true}) {
            SCOPED_TRACE(fmt::format("{}, {}",
                                     std::array{"inline", "input", "not read"}[static_cast<int>(styles)],
                                     windows ? "CR LF" : "LF"));
            const std::string lines = windows ? crlf(macros) : macros;
            const std::string end = windows ? "\r\n" : "\n";
            const std::string head = "\\documentclass{book}" + end + "\\usepackage{amsmath,amsthm}" + end +
                                     (styles == Styles::Inline ? lines : "\\input{macros}" + end) + end;
            // As the preamble's files are gathered: the input file's text in place of the command, and the
            // command left where the file cannot be read.
            std::string gathered = head;
            // The command is 14 bytes long and its line end goes with it, because `lines` ends
            // with a line end of its own.
            if (styles == Styles::Input)
                gathered.replace(gathered.find("\\input{macros}"), 14 + end.size(), lines);
            Fixture fixture;
            fixture.projection_.set_main_preamble(gathered, head);
            fixture.set(head + (windows ? crlf(body) : body));
            const Projection& projection = fixture.projection_;
            // Reads the edited text in a new fixture with the same two preambles. What the kept
            // numbers are compared with thus never saw the earlier edits.
            const auto fresh = [&] {
                Fixture made;
                made.projection_.set_main_preamble(gathered, head);
                made.set(fixture.text_);
                return made.projection_.theorem_numbers();
            };
            ASSERT_EQ(projection.declared().theorem("lemma") == nullptr, styles == Styles::Unread);
            ASSERT_EQ(projection.theorem_numbers(), fresh());
            const std::size_t numberings = projection.whole_numberings();
            // The words stand in prose before and after the lemma and inside it. An `x` goes in
            // after the first letter of each, so no heading, label or environment changes.
            for (const std::string_view word : {"another", "The prose", "by Lemma", "A statement"}) {
                std::string text = fixture.text_;
                const std::size_t at = text.find(word, text.find("\\section{S27}")) + 1;
                text.insert(at, "x");
                fixture.set(std::move(text), at + 1);
                EXPECT_EQ(projection.theorem_numbers(), fresh()) << word;
            }
            // Checked after the four keys together: none of them may number the whole book again,
            // in any of the three ways to give the styles.
            EXPECT_EQ(projection.whole_numberings(), numberings);
            if (styles == Styles::Unread) {
                // The file, read at last, numbers the book's theorems at the next key; unread again, it
                // leaves them without.
                for (const bool read : {true, false}) {
                    gathered = head;
                    if (read)
                        gathered.replace(gathered.find("\\input{macros}"), 14 + end.size(), lines);
                    fixture.projection_.set_main_preamble(gathered, head);
                    // The edit is what brings the sync; the preamble set above takes effect with
                    // it. Taking the first `another` in the text keeps it away from section 27,
                    // where that word was changed.
                    fixture.replace("another", "anotherx");
                    const std::size_t lemma = projection.chunk_at(At{fixture.text_.find("\\begin{lemma}")});
                    EXPECT_EQ(projection.theorem_numbers().at(lemma).empty(), !read) << read;
                    EXPECT_EQ(projection.theorem_numbers(), fresh()) << read;
                }
                // A theorem that the preamble declares in its own text, typed there, numbers them too.
                fixture.replace("\\input{macros}", "\\newtheorem{lemma}{Lemma}" + end + "\\input{macros}");
                const std::size_t lemma = projection.chunk_at(At{fixture.text_.find("\\begin{lemma}")});
                EXPECT_FALSE(projection.theorem_numbers().at(lemma).empty());
                EXPECT_EQ(projection.theorem_numbers(), fresh());
                fixture.replace("\\newtheorem{lemma}{Lemma}" + end, "");
                EXPECT_EQ(projection.theorem_numbers(), fresh());
            }
            // An algorithm, which is numbered without any theorem declared, is counted at once.
            fixture.replace("\\section{S30}",
                            "\\begin{algorithm}\n\\caption{Search}\n\\end{algorithm}\n\\section{S30}");
            EXPECT_EQ(projection.theorem_numbers(), fresh());
            const std::size_t algorithm = projection.chunk_at(At{fixture.text_.find("\\begin{algorithm}")});
            EXPECT_FALSE(projection.theorem_numbers().at(algorithm).empty());
        }
    }
}

TEST(Caches, DisplaysAndTheirNumbersKeptOverEditsAreThoseReadAfresh) {
    Fixture fixture;
    fixture.set(
        "\\begin{document}\n\nSome text $x$.\n\\begin{proof}\nP\n\\begin{align}\na \\label{first}\\\\\nb\n"
        "\\end{align}\nQ\n\\[ y \\]\n\\end{proof}\n\nMore.\n\n\\begin{equation}\nz\n\\end{equation}\n\n"
        "\\end{document}\n");
    const Projection& projection = fixture.projection_;
    const labels::Numbers numbers{
        std::make_shared<labels::Labels>(labels::Labels::parse("\\newlabel{first}{{4}{1}}\n"))};
    // Pairs each display's offset with the numbers of its rows, where a row without one gives an
    // empty optional. The numbers come in the same order as the displays, so one index serves
    // both.
    const auto shown = [&](const Projection& of) {
        std::vector<std::pair<std::size_t, std::vector<std::optional<std::string>>>> found;
        const auto all = of.display_numbers(numbers);
        for (std::size_t i = 0; i < of.displays().entries.size(); ++i) {
            auto& [offset, rows] = found.emplace_back(of.displays().entries[i].offset,
                                                      std::vector<std::optional<std::string>>{});
            for (const auto& number : (*all)[i])
                rows.push_back(number ? std::optional(number->text) : std::nullopt);
        }
        return found;
    };
    // The edits cover the ways a kept display goes stale: it moves with its chunk, it moves within
    // its chunk, its own text changes, or a label changes what is counted. Again they build on
    // each other, as `bc` comes from an earlier one.
    const std::pair<std::string_view, std::string_view> edits[] = {
        {"Some text", "Some longer text"},    // Before every display, in another chunk.
        {"\nP\n", "\nP, typed\n"},            // Before two displays in the same chunk.
        {"\nb\n", "\nbc\n"},                  // Inside one.
        {"\nQ\n", "\nQ\n\\[ w \\]\n"},        // One more display.
        {"\nbc\n", "\nbc \\label{first}\n"},  // A label that changes the numbers counted.
        {"More.", "Less."},
        {"\nz\n", "\nz\\\\\n"},  // Not numbered on its own line: the same rows.
    };
    for (const auto& [old, replacement] : edits) {
        (void)shown(projection);
        fixture.replace(old, replacement);
        Fixture fresh;
        fresh.set(projection.source());
        EXPECT_EQ(shown(projection), shown(fresh.projection_)) << projection.source();
    }
    // The first row carries the label `first`, which the compile numbered 4, so 4 is shown in
    // place of what counting would give. The parentheses are added to the label's bare number.
    EXPECT_EQ(shown(projection).front().second.front(), "(4)");
}

TEST(Queries, BoundariesBelongToTheEarlierChunkWhenItHasAStopThere) {
    Fixture fixture;
    // `Two` ends at 7, `\section{` takes 8 to 17, the title 17 to 22, and `End` starts at 25.
    fixture.set("One\nTwo\n\\section{Intro}\n\nEnd\n");
    const Projection& projection = fixture.projection_;
    ASSERT_EQ(projection.chunks().size(), 3u);
    EXPECT_EQ(projection.chunk_at(At{0}), 0u);
    // Offset 8 is where the heading begins. The first chunk's last stop is 7, after `Two`, so it
    // has none at 8 and the later chunk gets the offset.
    EXPECT_EQ(projection.chunk_at(At{8}), 1u);
    EXPECT_EQ(projection.chunk_at(At{projection.source().size()}), 2u);
    // Inside the hidden `\section{`: forward to the title, backward to the last stop before it.
    EXPECT_EQ(projection.stop(At{10}, true), At{17});
    EXPECT_EQ(projection.stop(At{10}, false), At{7});
    const auto shown = projection.to_leaf(At{10}, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->offset, Shown{0});
    // Five shown bytes into the title is its end, 17 + 5 = 22 in the source. The line below goes
    // the same way back.
    EXPECT_EQ(projection.to_source(shown->leaf, Shown{5}, true), At{22});
    EXPECT_EQ(projection.to_leaf(At{22}, true)->offset, Shown{5});
    EXPECT_EQ(projection.neighbor(shown->leaf, true), leaf_key(projection.chunks()[2].id, 0));
    EXPECT_EQ(projection.neighbor(leaf_key(projection.chunks()[0].id, 0), false), std::nullopt);
    // An index past the chunk's last leaf, and an id that no chunk has, both give null, so a key
    // kept from an older state can be looked up and found gone.
    EXPECT_EQ(projection.leaf(leaf_key(projection.chunks()[0].id, 1)), nullptr);
    EXPECT_EQ(projection.leaf(leaf_key(999, 0)), nullptr);
    // Both ends are inside the hidden `\section{`, so the selection becomes a caret at the title's
    // start. In the next one only the far end is hidden, and it goes back to 7, so that the title
    // is not selected.
    EXPECT_EQ(projection.shown_selection(At{12}, At{9}), (std::pair(At{17}, At{17})));
    EXPECT_EQ(projection.shown_selection(At{2}, At{12}), (std::pair(At{2}, At{7})));
}

TEST(Queries, KeptViewsAreCountedThroughDropsAndEdits) {
    Fixture fixture;
    fixture.set(std::string(paragraphs), fixture.text_.size());
    Projection& projection = fixture.projection_;
    // The projection keeps its own count of views. This compares it with the chunks that really
    // hold one, at each step where views come or go.
    const auto counted = [&] {
        std::size_t views = 0;
        for (const Chunk& chunk : projection.chunks())
            views += chunk.view != nullptr;
        EXPECT_EQ(projection.kept_views(), views);
        return views;
    };
    for (std::size_t i = 0; i < 4; ++i)
        projection.view(i);
    // The predicate names the chunks whose view is dropped. Building view 0 again must bring the
    // count back to 4 and not to 5.
    projection.drop_views([](std::size_t i) { return i == 0; });
    projection.view(0);
    EXPECT_EQ(counted(), 4u);
    // A merge replaces two chunks by one that has no view yet.
    fixture.replace("\n\nThird", " Third");
    // The first and the last paragraph keep their views, which makes 2. The merged chunk has none
    // until it is asked for.
    EXPECT_EQ(counted(), 2u);
    projection.drop_views([&](std::size_t i) { return i != 0; });
    EXPECT_EQ(counted(), 1u);
    EXPECT_NE(projection.chunks()[0].view, nullptr);
}

TEST(Queries, Utf16CountsCodeUnitsBefore) {
    Fixture fixture;
    // The emoji takes 4 bytes and 2 code units, and `é` takes 2 bytes and 1 unit. Offset 5 is
    // inside `é` and counts as its start, so 2. Offset 16 is ten letters past the `é`, so 3 + 10 =
    // 13.
    fixture.set("😀é" + std::string(20, 'a') + "\n");
    EXPECT_EQ(fixture.projection_.utf16_at(At{4}), Utf16{2});
    EXPECT_EQ(fixture.projection_.utf16_at(At{6}), Utf16{3});
    EXPECT_EQ(fixture.projection_.utf16_at(At{5}), Utf16{2});
    EXPECT_EQ(fixture.projection_.utf16_at(At{16}), Utf16{13});
    // Past an ASCII start, whole blocks of mixed text count as one character at a time would.
    std::string mixed = std::string(17, 'a');
    // Mixes characters of one to four bytes, so that they fall differently on the blocks. The last
    // piece starts with U+10FFFF, the highest code point. Its literal is split in two because a
    // hex escape would otherwise run on into the letters `abcdef`.
    for (int i = 0; i < 12; ++i)
        mixed += i % 3 == 0   ? "😀x"
                 : i % 3 == 1 ? "日本é"
                              : "\xF4\x8F\xBF\xBF"
                                "abcdefgh";
    fixture.set(mixed);
    // Goes through every byte offset, the end included, and also those inside a character, which
    // are taken back to its first byte.
    for (std::size_t at = 0; at <= mixed.size(); ++at) {
        std::size_t start = at;
        while (start > 0 && start < mixed.size() && utf8::is_continuation(mixed[start]))
            --start;
        std::size_t units = 0;
        // The plain way to count: a code point above 0xFFFF needs a surrogate pair, two units, and
        // any other needs one.
        for (std::size_t i = 0; i < start; i = utf8::decode(mixed, i).end())
            units += utf8::decode(mixed, i).value > 0xFFFF ? 2 : 1;
        EXPECT_EQ(fixture.projection_.utf16_at(At{at}), Utf16{units}) << at;
    }
    Fixture ascii;
    ascii.set(std::string(30, 'a'));
    EXPECT_EQ(ascii.projection_.utf16_at(At{17}), Utf16{17});
    // An offset past the end is treated as the end, so 300 in a text of 30 bytes gives 30.
    EXPECT_EQ(ascii.projection_.utf16_at(At{300}), Utf16{30});
}

TEST(Decorations, MapSourceRangesToShownTextPerLeaf) {
    Fixture fixture;
    // In the source `\textbf{bold}` takes 2 to 15 and the formula 24 to 27. Shown, `bold` is at 2
    // to 6 in its leaf. In the second leaf the formula is at 5 to 8, as U+FFFC has three bytes in
    // UTF-8.
    fixture.set("A \\textbf{bold} b\n\nNext $x$ z\n\nLast\n");
    const Projection& projection = fixture.projection_;
    using Layer = Projection::Layer<int>;
    const auto ranges = [](std::vector<std::pair<std::size_t, std::size_t>> list) {
        auto typed = std::make_shared<std::vector<std::pair<At, At>>>();
        for (const auto& [start, end] : list)
            typed->emplace_back(At{start}, At{end});
        return std::shared_ptr<const std::vector<std::pair<At, At>>>(std::move(typed));
    };
    // The flag decides which of the two returned maps a layer's pieces go to: `first` for false
    // and `second` for true. The number is carried along with each piece.
    const std::vector<Layer> layers{
        {ranges({{2, 15}, {17, 25}}), 1, false},  // the whole command; a range over two paragraphs
        {ranges({{26, 27}}), 2, true},            // from inside the formula
        {ranges({{3, 9}}), 3, false},             // hidden source only
        {ranges({}), 4, false},
    };
    const auto decorations = projection.decorate<int>(layers, 0, 2);
    const LeafKey first = leaf_key(projection.chunks()[0].id, 0);
    const LeafKey second = leaf_key(projection.chunks()[1].id, 0);
    const auto piece = [](std::uint32_t start, std::uint32_t end) {
        return std::pair(Shown{start}, Shown{end});
    };
    // One piece only: the range over `\textbf{` alone shows nothing and leaves no piece, and the
    // one that starts at 17 begins where this paragraph's text has ended.
    ASSERT_EQ(decorations.first.at(first).size(), 1u);
    EXPECT_EQ(decorations.first.at(first)[0].first, piece(2, 6));
    // The range ends at 25, within the formula, and the piece stops before the formula at 5.
    EXPECT_EQ(decorations.first.at(second)[0].first, piece(0, 5));
    // The range covers just the closing `$`, but the formula is shown as one character, so the
    // whole of it is marked, 5 to 8.
    EXPECT_EQ(decorations.second.at(second)[0].first, piece(5, 8));
    EXPECT_EQ(decorations.second.at(second)[0].second, 2);
    // The range is inside `Last`, in the third chunk. As that chunk is not among those asked for,
    // no entry is made for it.
    const std::vector<Layer> far{{ranges({{32, 33}}), 1, false}};
    const auto off_screen = projection.decorate<int>(far, 0, 1);
    EXPECT_TRUE(off_screen.first.empty());
}

}  // namespace
}  // namespace quorbin::latex::projection
