#include "math/cache.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::math::cache {
namespace {

TEST(MathCache, AProjectHasOneFolderHoweverItsPathIsSpelled) {
    EXPECT_EQ(folder("/a/bc"), folder("/a//./bc/"));
    EXPECT_NE(folder("/a/bc"), folder("/ab/c"));
}

TEST(MathCache, PrunesByAgeThenBySizeAndFollowsNoLink) {
    using std::chrono::days;
    const test::TemporaryFolder folder;
    const auto now = std::chrono::system_clock::now();
    for (const auto& [name, age] :
         {std::pair{"math/p/old", 31}, {"math/q/older", 9}, {"math/p/newer", 1}, {"mine/thesis", 99}})
        test::must(os::set_modified(folder.write(name, "12345"), now - days(age)));
    test::must(os::create_link(folder / "mine", folder / "math/link"));

    prune(folder / "math/link", now, days(30), 0);
    prune(folder / "math", now, days(30), 100);
    EXPECT_FALSE(os::exists(folder / "math/p/old"));
    EXPECT_TRUE(os::exists(folder / "math/q/older"));
    prune(folder / "math", now, days(30), 5);
    EXPECT_FALSE(os::exists(folder / "math/q/older"));
    EXPECT_TRUE(os::exists(folder / "math/p/newer"));
    EXPECT_TRUE(os::exists(folder / "mine/thesis"));
}

}  // namespace
}  // namespace quorbin::math::cache
