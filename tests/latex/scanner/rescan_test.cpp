#include "../book_shape.h"
#include "latex/scanner/scanner.h"

#include <gtest/gtest.h>

#include <optional>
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
            const Token& was = before.tokens[i - splice.end + splice.old_end];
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
    const std::size_t middle = before.tokens.size() / 2;
    for (const std::size_t far : {std::size_t{3}, middle - 300, middle + 300, before.tokens.size() - 3})
        before.tokens[far].level = 9;
    const auto [replaced, edited] = *testing::edited_by(book, {"the claim follows", 0, "x"});
    const Scan made = rescan(before, edited, replaced, 1);
    EXPECT_EQ(std::ranges::count(made.tokens, 9, &Token::level), 4);
    EXPECT_EQ(made.tokens.size(), before.tokens.size());
}

TEST(Rescan, ScansWholeAnEditThatDoesNotFit) {
    const std::string book = testing::book_shape(2);
    Scan before = scan_whole(book);
    before.tokens.front().level = 9;
    const std::string edited = book + "x";
    for (const auto& [replaced, inserted] :
         {std::pair{Range{0, book.size() + 1}, std::size_t{1}}, std::pair{Range{5, 4}, std::size_t{1}},
          std::pair{Range::at(0), std::size_t{2}}})
        EXPECT_TRUE(rescan(before, edited, replaced, inserted).tokens == scan(edited));
    // Once the searches have read all that the text allows them, the scan is made whole again.
    before.read_ahead = std::size_t{1} << 40;
    EXPECT_TRUE(rescan(before, edited, Range::at(book.size()), 1).tokens == scan(edited));
}

}  // namespace
}  // namespace quorbin::latex
