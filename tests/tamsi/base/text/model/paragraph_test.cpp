#include "tamsi/base/text/model/paragraph.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbin::tamsi::base::text {
namespace {

std::string texts(const Paragraph& paragraph) {
    std::string joined;
    for (const InlineNode& node : paragraph.inlines())
        joined.append(node.text.view()).push_back('|');
    return joined;
}

// A copy holds the nodes as one list until either pushes a node, and the other keeps what it held; a copy
// given a leaf key of its own keeps the list, and the original keeps its key.
TEST(Paragraph, ACopySharesTheNodesUntilEitherPushesOne) {
    Paragraph original;
    original.push_str("a");
    original.push_str("b");
    original = std::move(original).with_leaf_key(1);

    Paragraph copy = Paragraph(original).with_leaf_key(2);
    EXPECT_TRUE(copy.shares_nodes(original));
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.leaf_key(), 2U);
    EXPECT_EQ(original.leaf_key(), 1U);
    EXPECT_EQ(&copy.inlines().front(), &original.inlines().front());

    copy.push_str("c");
    EXPECT_FALSE(copy.shares_nodes(original));
    EXPECT_EQ(texts(copy), "a|b|c|");
    EXPECT_EQ(texts(original), "a|b|");
    // The nodes themselves stay shared.
    EXPECT_EQ(&copy.inlines().front(), &original.inlines().front());

    Paragraph second = original;
    original.push_str("d");
    EXPECT_EQ(texts(second), "a|b|");
    EXPECT_EQ(texts(original), "a|b|d|");

    Paragraph merged = second;
    merged.merge(second);
    EXPECT_EQ(texts(merged), "a|b|a|b|");
    EXPECT_EQ(texts(second), "a|b|");
    EXPECT_EQ(second.take_inlines().size(), 2U);
    EXPECT_EQ(texts(second), "");
    EXPECT_EQ(texts(merged), "a|b|a|b|");
    EXPECT_FALSE(Paragraph().shares_nodes(Paragraph()));
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
