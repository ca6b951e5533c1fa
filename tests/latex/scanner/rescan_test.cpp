#include "../book_shape.h"
#include "../random_edits.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorbin::latex {
namespace {

TEST(Rescan, GivesTheTokensOfAScanOfTheWholeEditedText) {
    const std::string book = testing::book_shape();
    const Scan before = scan_whole(book);
    for (const testing::BookEdit& edit : testing::book_edits) {
        const auto found = testing::edited_by(book, edit);
        ASSERT_TRUE(found) << edit.anchor;
        const auto& [replaced, edited] = *found;
        const Scan whole = scan_whole(edited);
        const Scan made = rescan(before, edited, replaced, edit.inserted.size());
        EXPECT_EQ(made.size, edited.size());
        EXPECT_TRUE(made.tokens == whole.tokens) << edit.anchor << " -> " << edit.inserted;
        // What it says it took over is the scan before's, shifted past the edit.
        ASSERT_TRUE(made.splice);
        const Splice splice = *made.splice;
        ASSERT_LE(splice.first, splice.end);
        ASSERT_EQ(made.tokens.size() - splice.end, before.tokens.size() - splice.old_end);
        EXPECT_TRUE(
            std::equal(before.tokens.begin(), before.tokens.begin() + splice.first, made.tokens.begin()));
        for (std::size_t i = splice.end; i < made.tokens.size(); ++i) {
            const Token was = before.tokens[i - splice.end + splice.old_end];
            ASSERT_EQ(made.tokens[i].span, was.span.shifted(splice.shift)) << edit.anchor;
        }
    }
}

TEST(Rescan, FollowsOneEditAfterAnother) {
    std::string text = testing::book_shape();
    Scan scanned = scan_whole(text);
    std::size_t made = 0;
    for (const testing::BookEdit& edit : testing::book_edits) {
        auto found = testing::edited_by(text, edit);
        if (!found)
            continue;
        auto& [replaced, edited] = *found;
        scanned = rescan(scanned, edited, replaced, edit.inserted.size());
        text = std::move(edited);
        ++made;
        ASSERT_TRUE(scanned.tokens == scan(text)) << edit.anchor << " -> " << edit.inserted;
    }
    EXPECT_GT(made, std::size(testing::book_edits) / 2);
}

TEST(Rescan, TakesOverTheTokensFarFromAnEditInProse) {
    const std::string book = testing::book_shape();
    Scan before = scan_whole(book);
    // Tokens that the rescan takes over, which it would have found again had it read there.
    std::vector<Token> marked = scan(book);
    const std::size_t middle = marked.size() / 2;
    for (const std::size_t far : {std::size_t{3}, middle - 300, middle + 300, marked.size() - 3})
        marked[far].level = 9;
    before.tokens = Tokens(marked);
    const auto [replaced, edited] = *testing::edited_by(book, {"the claim follows", 0, "x"});
    const Scan made = rescan(before, edited, replaced, 1);
    EXPECT_EQ(std::ranges::count(made.tokens, 9, &Token::level), 4);
    EXPECT_EQ(made.tokens.size(), before.tokens.size());
}

TEST(Rescan, ScansWholeAnEditThatDoesNotFit) {
    const std::string book = testing::book_shape(2);
    Scan before = scan_whole(book);
    std::vector<Token> marked = scan(book);
    marked.front().level = 9;
    before.tokens = Tokens(marked);
    const std::string edited = book + "x";
    for (const auto& [replaced, inserted] :
         {std::pair{Range{0, book.size() + 1}, std::size_t{1}}, std::pair{Range{5, 4}, std::size_t{1}},
          std::pair{Range::at(0), std::size_t{2}}})
        EXPECT_TRUE(rescan(before, edited, replaced, inserted).tokens == scan(edited));
    // Once the searches have read all that the text allows them, the scan is made whole again.
    before.read_ahead = std::size_t{1} << 40;
    EXPECT_TRUE(rescan(before, edited, Range::at(book.size()), 1).tokens == scan(edited));
}

/// How many of the blocks of `made` it does not share with `before`, checking that each holds some tokens and
/// no more than a block may.
std::size_t blocks_made(const Tokens& before, const Tokens& made) {
    std::set<const Token*> shared;
    for (const TokenRun& run : before.runs())
        shared.insert(run.data);
    std::size_t new_blocks = 0;
    for (const TokenRun& run : made.runs()) {
        EXPECT_GT(run.count, 0u);
        EXPECT_LE(run.count, Tokens::block_size);
        new_blocks += !shared.contains(run.data);
    }
    return new_blocks;
}

/// The blocks that a rescan may make: those that what it read fills, and one on either side of it.
std::size_t blocks_read(const Splice& splice) {
    return (splice.end - splice.first) / Tokens::block_size + 3;
}

TEST(Rescan, SharesTheBlocksOfTheScanBeforeAwayFromWhatItReadAgain) {
    const std::string book = testing::book_shape(200);
    const Scan before = scan_whole(book);
    ASSERT_GT(before.tokens.runs().size(), 10u);
    for (const testing::BookEdit& edit : testing::book_edits) {
        const auto found = testing::edited_by(book, edit);
        ASSERT_TRUE(found) << edit.anchor;
        const auto& [replaced, edited] = *found;
        const Scan made = rescan(before, edited, replaced, edit.inserted.size());
        ASSERT_TRUE(made.tokens == scan(edited)) << edit.anchor << " -> " << edit.inserted;
        ASSERT_TRUE(made.splice);
        EXPECT_LE(blocks_made(before.tokens, made.tokens), blocks_read(*made.splice))
            << edit.anchor << " -> " << edit.inserted;
    }
    // An edit in prose copies the block it falls in, or that and a neighbour, and shares the rest, moved.
    const auto [replaced, edited] = *testing::edited_by(book, {"the claim follows", 0, "x"});
    const Scan made = rescan(before, edited, replaced, 1);
    EXPECT_LE(blocks_made(before.tokens, made.tokens), 2u);
    EXPECT_EQ(made.tokens.runs().back().shift, 1);
    EXPECT_EQ(made.tokens.runs().front().shift, 0);
}

/// Edits at random places, one after the other, each rescanned from the scan before: the tokens stay those of
/// a whole scan, and the blocks neither split into ever smaller ones nor are copied away from the edits.
TEST(Rescan, KeepsItsBlocksWholeThroughRandomEdits) {
    const std::vector<std::string_view> pieces = split(
        "{ } $ \\[ \\] \n\n % \r\n x \\begin{proof} \\end{proof} \\iffalse \\fi \\ref{ \\label{x} \\verb| "
        "\\begin{verbatim} \\end{verbatim} \\section{",
        ' ');
    std::string text = testing::book_shape(96);
    Scan scanned = scan_whole(text);
    testing::chain_random_edits(text, scanned, 37, pieces, 40, 400, [](const testing::ChainedEdit& edit) {
        const Scan& made = edit.after;
        ASSERT_TRUE(made.tokens == scan(edit.text)) << edit.told();
        if (made.splice)
            EXPECT_LE(blocks_made(edit.before.tokens, made.tokens), blocks_read(*made.splice)) << edit.told();
        // Each block but the last holds at least half of what one may.
        EXPECT_LE(made.tokens.runs().size(), 2 * made.tokens.size() / Tokens::block_size + 1) << edit.told();
    });
}

TEST(TokenView, ReadsAnArrayAndBlocksAlike) {
    const std::string book = testing::book_shape(40);
    const std::vector<Token> tokens = scan(book);
    const Tokens blocks(tokens);
    ASSERT_GT(blocks.runs().size(), 1u);
    const TokenView array(tokens);
    const TokenView blocked(blocks);
    EXPECT_TRUE(array == blocked);
    EXPECT_EQ(blocked.first(1500).size(), 1500u);
    EXPECT_TRUE(array.first(1500) == blocked.first(1500));
    EXPECT_FALSE(array.first(1500) == blocked.first(1501));
    // Read backwards, and at random, across blocks.
    for (std::size_t index = tokens.size(); index-- > 0;)
        ASSERT_EQ(blocked[index], tokens[index]);
    const auto at = std::ranges::lower_bound(blocked, tokens[1700].span.start, {},
                                             [](const Token& token) { return token.span.start; });
    EXPECT_EQ(at.index(), 1700u);
    EXPECT_EQ(*(at - 700), tokens[1000]);
}

}  // namespace
}  // namespace quorbin::latex
