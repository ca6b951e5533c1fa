/*
 * Checks that TRY yields a value or returns the error early, gathering contexts on its way up.
 */
#include "support/result.h"
#include "testing/results.h"

#include <cerrno>
#include <memory>

namespace quorbin {
namespace {

Result<std::unique_ptr<int>> find_page(int number) {
    // ENOENT is what is_not_found() recognises in the end, through both contexts.
    if (number > 3)
        return fail(Error::from_errno(ENOENT));
    return std::make_unique<int>(number);
}

Result<int> page_after(int number) {
    auto page = TRY(with_context(find_page(number), "reading page {}", number));
    return *page + 1;
}

TEST(Result, TryYieldsTheValueOrPassesTheErrorUpWithItsContexts) {
    EXPECT_EQ(test::must(page_after(2)), 3);

    auto error = page_after(7).error().context("printing");
    EXPECT_EQ(error.message(), "printing");
    // The latest context comes first, and message() gives that one alone.
    EXPECT_EQ(error.chain(), "printing: reading page 7: No such file or directory");
    EXPECT_TRUE(error.is_not_found());
}

}  // namespace
}  // namespace quorbin
