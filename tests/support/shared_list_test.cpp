/*
 * Tests a list whose copies refer to the same items, as seen by comparing data pointers. The last
 * test follows one vector's memory through the list and back out to a function given at
 * construction, which must run when the last copy goes and not before.
 */
#include "support/shared_list.h"

#include <gtest/gtest.h>

#include <optional>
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

// The function handed to the list captures nothing, so it reaches this record through a static.
// The record outlives a test run, hence the clear at the start of the test that counts its
// entries.
std::vector<std::vector<std::string>>& given_back() {
    static std::vector<std::vector<std::string>> lists;
    return lists;
}

TEST(SharedList, ItsItemsAreGivenBackOnceTheLastCopyGoes) {
    given_back().clear();
    const auto keep = [](std::vector<std::string> items) { given_back().push_back(std::move(items)); };
    std::vector<std::string> items{"a", "b", "c"};
    items.reserve(64);
    // Read after the reserve, which may move the items to new memory.
    const std::string* memory = items.data();
    std::optional<SharedList<std::string>> list(std::in_place, std::move(items), keep);
    std::optional<SharedList<std::string>> copy = list;
    list.reset();
    EXPECT_TRUE(given_back().empty());
    EXPECT_EQ((*copy)[2], "c");
    copy.reset();
    ASSERT_EQ(given_back().size(), 1u);
    EXPECT_EQ(given_back().front(), (std::vector<std::string>{"a", "b", "c"}));
    // The same address shows that the vector was moved all the way through: copied items would
    // compare equal but lie elsewhere.
    EXPECT_EQ(given_back().front().data(), memory);
    EXPECT_GE(given_back().front().capacity(), 64u);
    // An empty list holds nothing, and gives its room back at once.
    std::vector<std::string> none;
    none.reserve(8);
    const SharedList<std::string> empty(std::move(none), keep);
    EXPECT_TRUE(empty.empty());
    ASSERT_EQ(given_back().size(), 2u);
    EXPECT_GE(given_back().back().capacity(), 8u);
}

}  // namespace
}  // namespace quorbin
