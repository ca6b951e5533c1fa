/*
 * Checks a diff of token lists in two independent ways: its operations must turn one list into the
 * other, and they must keep as many tokens as a plain longest common subsequence has. Random lists
 * go through both checks. Another case takes away the time or the cost allowed, where the result
 * may be longer but must still be valid, and the last covers how text is cut into tokens.
 */
#include "support/diff.h"
#include "support/strings.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin {
namespace {

using Tokens = std::vector<std::string_view>;
using enum DiffOp::Kind;

// After each token of `a`, `row[n]` is the longest length against the first n tokens of `b`. For
// `ab` and `ba` the row becomes 0 0 1, then 0 1 1, giving 1.
size_t longest_common_subsequence(const Tokens& a, const Tokens& b) {
    std::vector<size_t> row(b.size() + 1);
    for (const std::string_view token : a) {
        const std::vector<size_t> above = row;
        for (size_t index = 0; index < b.size(); ++index)
            row[index + 1] = token == b[index] ? above[index] + 1 : std::max(row[index], above[index + 1]);
    }
    return row.back();
}

/// Checks that `ops` turn `a` into `b`, and returns how many tokens they keep.
size_t tokens_kept(const Tokens& a, const Tokens& b, const std::vector<DiffOp>& ops) {
    size_t kept = 0;
    const DiffOp* previous = nullptr;
    DiffOp reached{};
    for (const DiffOp& op : ops) {
        EXPECT_EQ(op.old_range.start, reached.old_range.end);
        EXPECT_EQ(op.new_range.start, reached.new_range.end);
        EXPECT_EQ(op.old_range.empty(), op.kind == Insert);
        EXPECT_EQ(op.new_range.empty(), op.kind == Delete);
        // Equal and changed stretches must alternate, so a deletion next to an insertion has to be
        // one operation.
        EXPECT_TRUE(!previous || (previous->kind == Equal) != (op.kind == Equal));
        if (op.kind == Equal) {
            EXPECT_TRUE(std::equal(a.begin() + op.old_range.start, a.begin() + op.old_range.end,
                                   b.begin() + op.new_range.start, b.begin() + op.new_range.end));
            kept += op.old_range.size();
        }
        reached = op;
        previous = &op;
    }
    // Catches operations that stop short of either end, which the loop cannot see.
    EXPECT_EQ(reached.old_range.end, a.size());
    EXPECT_EQ(reached.new_range.end, b.size());
    return kept;
}

TEST(Diff, IsValidAndAsShortAsPossible) {
    std::mt19937 random;
    const auto random_tokens = [&](size_t longest) {
        const size_t kinds = 1 + random() % 6;
        Tokens tokens(random() % longest);
        std::ranges::generate(tokens, [&] { return std::string_view("abcdef").substr(random() % kinds, 1); });
        return tokens;
    };
    for (int round = 0; round < 5'000 && !HasFailure(); ++round) {
        const Tokens a = random_tokens(round % 5 == 0 ? 60 : 8);
        const Tokens b = random_tokens(round % 7 == 0 ? 60 : 8);
        EXPECT_EQ(tokens_kept(a, b, diff(a, b)), longest_common_subsequence(a, b))
            << join(a, "") << " " << join(b, "");
    }
}

TEST(Diff, IsCoarseButValidPastItsLimit) {
    const Tokens a = split("start a b c d end", ' ');
    const Tokens b = split("start d b c a end", ' ');
    // `start b c end` is the longest; without time or cost two tokens are kept, as many as the
    // shared ends.
    EXPECT_EQ(tokens_kept(a, b, diff(a, b)), 4u);
    EXPECT_EQ(tokens_kept(a, b, diff(a, b, {.time = std::chrono::milliseconds(0)})), 2u);
    EXPECT_EQ(tokens_kept(a, b, diff(a, b, {.cost = 0})), 2u);
}

TEST(Diff, CutsTextsIntoLinesAndWords) {
    EXPECT_EQ(line_tokens("a\r\n\nb\rc"), (Tokens{"a\r\n", "\n", "b\r", "c"}));
    EXPECT_EQ(word_tokens(" é,\u00a0\nb"), (Tokens{" ", "é,", "\u00a0\n", "b"}));
}

}  // namespace
}  // namespace quorbin
