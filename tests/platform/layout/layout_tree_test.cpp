/*
 * Builds small trees of styled boxes, computes them and checks the bounds that come out. Ids are
 * handed up from children to parents, a measure function stands in for content, and bounds are
 * read only after compute has run on a root. The cases cover how often a leaf is measured,
 * rounding to device pixels, the size of roots, trees laid out from within a measure function,
 * scrollable size and the memory kept between frames.
 */
#include "platform/layout/layout_tree.h"
#include "platform/layout/style.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

constexpr float rem = 16;

LayoutId add(LayoutTree& tree, const Style& style, std::vector<LayoutId> children = {}) {
    return tree.add(style.layout, rem, children);
}

// Thirty of the sixty levels have 1 px of padding on each side, so the leaf ends up 500 - 30 * 2 =
// 440 wide. Two measurements per level, each passed down, would double with every level.
TEST(LayoutTree, DeepNestingMeasuresALeafOnlyAFewTimesAndLastAtItsFinalWidth) {
    LayoutTree tree;
    std::vector<MeasureRequest> requests;
    const LayoutId leaf = tree.add_measured({}, rem, [&](const MeasureRequest& request) {
        requests.push_back(request);
        return Size{request.known_width.value_or(50), 10};
    });
    LayoutId node = leaf;
    for (int depth = 0; depth < 60; ++depth)
        node = add(tree, depth % 2 ? Style().h_flex().flex_1() : Style().v_flex().flex_1().p(1_px), {node});
    tree.compute(node, AvailableSize::exactly({500, 400}));

    EXPECT_LE(requests.size(), 4U);
    EXPECT_EQ(tree.bounds(leaf).width(), 440);
    EXPECT_EQ(requests.back().known_width, 440);
}

// A third of 100.6 is 33.53, or 50.3 device pixels at a scale of 1.5, so the edge has to be
// rounded, and alike for both neighbours.
TEST(LayoutTree, NeighboursStillTouchOnDevicePixels) {
    LayoutTree tree;
    tree.set_scale_factor(1.5F);
    std::vector<LayoutId> thirds;
    thirds.reserve(3);
    for (int i = 0; i < 3; ++i)
        thirds.push_back(add(tree, Style().flex_1()));
    tree.compute(add(tree, Style().flex_row(), thirds), AvailableSize::exactly({100.6F, 10}));

    for (std::size_t i = 0; i + 1 < thirds.size(); ++i) {
        const float edge = tree.bounds(thirds[i]).right();
        EXPECT_FLOAT_EQ(edge, tree.bounds(thirds[i + 1]).left());
        EXPECT_NEAR(edge * 1.5F, std::round(edge * 1.5F), 0.001F);
    }
}

// A row shrinks to its 16 px child unless the room is exact; a block takes the width offered but
// not the height.
TEST(LayoutTree, ARootFillsItsRoomOnlyAsABlockOrWhenToldTo) {
    LayoutTree tree;
    const LayoutId row = add(tree, Style().h_flex(), {add(tree, Style().size(1_rem))});
    const LayoutId block = add(tree, Style(), {add(tree, Style().size(1_rem))});
    const auto size_in = [&](LayoutId root, AvailableSize room) {
        tree.compute(root, room);
        return tree.bounds(root).size;
    };
    EXPECT_EQ(size_in(row, {100, 50}), (Size{16, 16}));
    EXPECT_EQ(size_in(row, AvailableSize::exactly({100, 50})), (Size{100, 50}));
    EXPECT_EQ(size_in(block, {100, 50}), (Size{100, 16}));
    EXPECT_EQ(size_in(block, AvailableSize::min_content()), (Size{16, 16}));
}

// The 600 boxes join the tree while the outer compute is still running, so the tree grows under
// it.
TEST(LayoutTree, AMeasureFunctionMayLayOutOtherRoots) {
    LayoutTree tree;
    const LayoutId leaf = tree.add_measured({}, rem, [&](const MeasureRequest&) {
        std::vector<LayoutId> many;
        many.reserve(600);
        for (int i = 0; i < 600; ++i)
            many.push_back(add(tree, Style().size(1_px)));
        const LayoutId root = add(tree, Style().v_flex(), many);
        tree.compute(root, {});
        return tree.bounds(root).size;
    });
    const LayoutId after = add(tree, Style().size(5_px));
    tree.compute(add(tree, Style().v_flex(), {leaf, after}), {});
    EXPECT_EQ(tree.bounds(after).top(), 600);
}

// The height of 225 is 10 + 200 + 5 + 10: both paddings, the child and its margin. The layer fills
// the box and reaches no further.
TEST(LayoutTree, ScrollableSizeHasTheFarPaddingButACoveringLayerAddsNothing) {
    LayoutTree tree;
    const LayoutId root =
        add(tree, Style().size(100_px).p(10_px).overflow_scroll(),
            {add(tree, Style().h(200_px).mb(5_px)), add(tree, Style().absolute().inset(0_px))});
    tree.compute(root, {});
    EXPECT_EQ(tree.scrollable_size(root), (Size{100, 225}));
}

TEST(LayoutTree, TheNodesOfALongFrameKeepTheirMemoryOnlyWhileFramesAskForAsMany) {
    LayoutTree tree;
    // A frame of `count` boxes in a column, which it lays out before forgetting them.
    const auto frame = [&](int count) {
        // A frame holds count boxes and their column, hence the 40'001, 20'001 and 5'001 nodes
        // below.
        std::vector<LayoutId> boxes;
        boxes.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            boxes.push_back(add(tree, Style().h(1_px)));
        const LayoutId column = add(tree, Style().v_flex(), boxes);
        tree.compute(column, {});
        EXPECT_EQ(tree.bounds(boxes.back()).top(), static_cast<float>(count - 1));
        tree.clear();
    };
    frame(40'000);
    EXPECT_GE(tree.nodes_held(), 40'001U);
    // Every other frame asks for half as many: their memory stays for them.
    for (int round = 0; round < 30; ++round) {
        frame(20'000);
        frame(10);
    }
    EXPECT_GE(tree.nodes_held(), 20'001U);
    EXPECT_LT(tree.nodes_held(), 40'000U);
    for (int round = 0; round < 60; ++round)
        frame(10);
    EXPECT_LE(tree.nodes_held(), 256U);
    frame(5'000);
    EXPECT_GE(tree.nodes_held(), 5'001U);
}

}  // namespace
}  // namespace quorbin
