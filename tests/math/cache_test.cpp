/*
 * Checks where cached pictures are kept and what cleaning removes. Each cleaning test builds a
 * small tree in a temporary folder, with a link leading out of the cache to a document, then looks
 * at what survives. Ages are set against one captured time, so the results don't depend on how
 * long a test runs.
 */
#include "math/cache.h"
#include "os/path.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::math::cache {
namespace {

TEST(MathCache, AProjectHasOneFolderHoweverItsPathIsSpelled) {
    EXPECT_EQ(folder("/a/bc"), folder("/a//./bc/"));
    // Both paths hold the same letters, so the separators must count in the name.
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

    // With a limit of 0 bytes, following the link would delete the thesis.
    prune(folder / "math/link", now, days(30), 0);
    prune(folder / "math", now, days(30), 100);
    EXPECT_FALSE(os::exists(folder / "math/p/old"));
    EXPECT_TRUE(os::exists(folder / "math/q/older"));
    // The two files left hold 10 bytes, so the older goes and 5 remain, which the limit allows.
    prune(folder / "math", now, days(30), 5);
    EXPECT_FALSE(os::exists(folder / "math/q/older"));
    EXPECT_TRUE(os::exists(folder / "math/p/newer"));
    EXPECT_TRUE(os::exists(folder / "mine/thesis"));
}

// The pictures that an older way of typesetting kept, by project or by way, go whole; those of the present
// way stay, and what a link points to is not followed.
TEST(MathCache, ForgetsThePicturesOfOlderTypesettingAndKeepsThePresentOnes) {
    const test::TemporaryFolder folder;
    const Path root = folder / "math";
    const Path present = cache::folder("/home/a/book");
    ASSERT_EQ(present.parent_path().parent_path().filename(), "math");
    // Takes the last two components of the real folder, so the test follows the present layout
    // under its own root.
    const Path kept = root / present.parent_path().filename() / present.filename() / "visual/0a.svg";
    folder.write("mine/thesis.tex", "x");
    for (const Path& file :
         {kept, root / present.filename() / "visual/0a.svg", root / "v1/2b/display/0c.svg"})
        folder.write(file, "<svg/>");
    test::must(os::create_link(folder / "mine", root / "link"));

    forget_older_typesetting(root);
    EXPECT_TRUE(os::exists(kept));
    EXPECT_FALSE(os::exists(root / present.filename()));
    EXPECT_FALSE(os::exists(root / "v1"));
    // Looks at the link itself: it is removed while its target stays.
    EXPECT_FALSE(os::link_metadata(root / "link"));
    EXPECT_TRUE(os::exists(folder / "mine/thesis.tex"));
}

}  // namespace
}  // namespace quorbin::math::cache
