#include "support/shared_list.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbin {
namespace {

TEST(SharedList, EmptyReadsAsNoItems) {
    for (const auto& empty :
         {SharedList<std::string>(), SharedList<std::string>(std::vector<std::string>{})}) {
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.size(), 0u);
        EXPECT_TRUE(empty.span().empty());
        EXPECT_EQ(empty.begin(), empty.end());
    }
}

TEST(SharedList, CopiesShareTheItemsAndEqualListsDoNot) {
    const SharedList<std::string> list({"a", "b"});
    const SharedList<std::string> copy = list;
    const SharedList<std::string> equal({"a", "b"});

    EXPECT_TRUE(copy.shares(list));
    EXPECT_EQ(copy.span().data(), list.span().data());
    EXPECT_FALSE(equal.shares(list));
    EXPECT_EQ(std::vector<std::string>(equal.begin(), equal.end()),
              std::vector<std::string>(list.begin(), list.end()));
    EXPECT_EQ(list.front(), "a");
    EXPECT_EQ(list.back(), "b");
    EXPECT_EQ(list[1], "b");
    const std::span<const std::string> items = list;
    EXPECT_EQ(items.size(), 2u);
}

}  // namespace
}  // namespace quorbin
