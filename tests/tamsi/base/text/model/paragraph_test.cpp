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

// The same paragraph built again holds the list of nodes whole, but neither the selection nor the states of
// the objects of the one it was built from.
TEST(Paragraph, OneSharingTheNodesOfAnotherKeepsStatesOfItsOwn) {
    Paragraph original;
    original.push_str("a");
    original.push_image(ImageNode{});
    original = std::move(original).with_leaf_key(1);
    *original.selected(1) = true;

    Paragraph again = Paragraph::sharing_nodes(original).with_leaf_key(2);
    EXPECT_TRUE(again.shares_nodes(original));
    EXPECT_EQ(again, original);
    EXPECT_EQ(again.leaf_key(), 2U);
    EXPECT_EQ(original.leaf_key(), 1U);
    EXPECT_EQ(again.made_state(1), nullptr);
    EXPECT_FALSE(*again.selected(1));
    EXPECT_TRUE(*original.selected(1));

    again.push_str("b");
    EXPECT_EQ(texts(again), "a||b|");
    EXPECT_EQ(texts(original), "a||");
}

// The states are made when first asked for, under the leaf key given before; a copy made before then shares
// them all the same, and a copy given a key of its own has its own.
TEST(Paragraph, ItsStatesAreMadeWhenAskedForAndSharedByCopies) {
    Paragraph original;
    original.push_str("a");
    original = std::move(original).with_leaf_key(3);
    const Paragraph copy = original;
    copy.state()->selection = Range{0, 1};
    EXPECT_EQ(original.state(), copy.state());
    EXPECT_EQ(original.state()->leaf_key, 3U);

    const Paragraph again = Paragraph::sharing_nodes(original).with_leaf_key(4);
    EXPECT_EQ(again.leaf_key(), 4U);
    EXPECT_EQ(again.state()->leaf_key, 4U);
    EXPECT_FALSE(again.state()->selection);

    const Paragraph rekeyed = Paragraph(original).with_leaf_key(5);
    EXPECT_NE(rekeyed.state(), original.state());
    EXPECT_EQ(rekeyed.state()->leaf_key, 5U);
    EXPECT_EQ(original.state()->leaf_key, 3U);
    EXPECT_EQ(copy.state()->selection, (Range{0, 1}));
}

// Once one object's state is asked for, every object has one, and no text: in a paragraph whose objects were
// pushed, pushed after a copy took its nodes, merged from another, and taken in runs of another's nodes and
// of its own.
TEST(Paragraph, EachOfItsObjectsHasAStateOfItsOwn) {
    const auto chip = [] { return InlineNode(MarkdownNode("chip")); };
    Paragraph first;
    first.push_str("a");
    first.push(chip());
    first.push_str("b");
    Paragraph other;
    other.push(chip());
    other.push_str("c");
    other.push_image(ImageNode{});

    // A copy of a key of its own, whose states are its own.
    Paragraph copy = Paragraph(first).with_leaf_key(2);
    copy.push(chip());
    copy.merge(other);
    Paragraph shared;
    for (auto node = copy.inlines().begin(); node != copy.inlines().end(); ++node)
        shared.push_shared(node.shared());
    Paragraph runs("x");
    runs.push_shared(copy, 1, 4);
    runs.push_shared(copy, 5, copy.inlines().size());
    runs.push_shared(runs, 0, 2);
    EXPECT_FALSE(Paragraph().has_objects());
    EXPECT_FALSE(Paragraph("text").has_objects());
    for (const Paragraph* paragraph : {&first, &other, &copy, &shared, &runs}) {
        ASSERT_TRUE(paragraph->has_objects());
        const Inlines nodes = paragraph->inlines();
        std::ptrdiff_t last_object = 0;
        for (std::size_t node = 0; node < nodes.size(); ++node) {
            if (nodes[node].is_object())
                last_object = static_cast<std::ptrdiff_t>(node);
        }
        *paragraph->selected(static_cast<std::size_t>(last_object)) = true;
        for (std::size_t node = 0; node < nodes.size(); ++node) {
            SCOPED_TRACE(texts(*paragraph) + " node " + std::to_string(node));
            EXPECT_EQ(paragraph->made_state(node) != nullptr, nodes[node].is_object());
            if (nodes[node].is_object())
                EXPECT_EQ(*paragraph->selected(node), static_cast<std::ptrdiff_t>(node) == last_object);
        }
    }
    EXPECT_EQ(texts(copy), "a||b|||c||");
    EXPECT_EQ(texts(runs), "x||b||c||x||");
}

// The direction is read once for a list of nodes, and read again once a node is pushed, whether the list was
// the paragraph's alone or shared with a copy.
TEST(Paragraph, ItsDirectionFollowsTheNodesPushed) {
    Paragraph paragraph;
    EXPECT_EQ(paragraph.direction(), std::nullopt);
    paragraph.push_image(ImageNode{});
    EXPECT_EQ(paragraph.direction(), std::nullopt);
    paragraph.push_str("\u05e9\u05dc\u05d5\u05dd");
    EXPECT_EQ(paragraph.direction(), bidi::Direction::RightToLeft);
    EXPECT_EQ(Paragraph::sharing_nodes(paragraph).direction(), bidi::Direction::RightToLeft);

    Paragraph shared;
    shared.push_image(ImageNode{});
    EXPECT_EQ(shared.direction(), std::nullopt);
    const Paragraph copy = shared;
    shared.push_str("abc");
    EXPECT_EQ(shared.direction(), bidi::Direction::LeftToRight);
    EXPECT_EQ(copy.direction(), std::nullopt);
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
