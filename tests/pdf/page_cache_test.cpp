#include "pdf/page_cache.h"

#include <gtest/gtest.h>

namespace quorbin::pdf {
namespace {

// Reports 1 × 1 whatever it holds, so the eviction test depends on the length of bytes(). That
// span points into the picture and must not outlive it.
class Picture {
public:
    Picture(int, int, int, std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int format() const { return 0; }
    int width() const { return 1; }
    int height() const { return 1; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

using Cache = PageCache<Picture>;
using Pages = std::vector<size_t>;

Cache::Images white_pages(Range pages, size_t bytes) {
    // One image serves all the pages, yet the cache counts its bytes once for each page.
    const auto image = std::make_shared<const Picture>(0, 1, 1, std::vector<std::uint8_t>(bytes, 255));
    Cache::Images images;
    for (size_t page = pages.start; page < pages.end; ++page)
        images.emplace_back(page, image);
    return images;
}

TEST(PageCache, EvictsTheLeastRecentlyUsedButNeverThoseAtHand) {
    Cache cache;
    cache.insert_all(white_pages({0, 10}, 8 << 20), {0, 10});
    cache.touch({0, 1});
    cache.insert_all(white_pages({10, 13}, 8 << 20), {10, 13});
    // touch returns the pages that are absent. Pages 0, 8, 9, 10, 11 and 12 remain, 48 MiB in all:
    // page 0 was saved by the touch above, and of pages inserted together the lowest went first.
    EXPECT_EQ(cache.touch({0, 13}), (Pages{1, 2, 3, 4, 5, 6, 7}));

    cache.insert_all(white_pages({12, 52}, 8 << 20), {12, 52});
    // The 40 pages at hand take 320 MiB and all stay, while 10 and 11 go.
    EXPECT_EQ(cache.touch({10, 52}), (Pages{10, 11}));
}

TEST(PageRasters, SwitchesShadeAtOnceAndBackToTheSameImages) {
    PageRasters<Picture> rasters;
    rasters.replace({2, Shade::Light}, white_pages({0, 4}, 4), {0, 4});
    const auto light = rasters.cache().find(1);
    EXPECT_FALSE(rasters.is_outdated({2, Shade::Light}));
    EXPECT_TRUE(rasters.is_outdated({2.01f, Shade::Light})) << "it would stay stretched";

    rasters.show_colours(Shade::Dark, {1, 2});
    EXPECT_EQ(rasters.cache().find(1)->bytes()[0], 30);
    // Only the page asked for was recoloured, so 0 and 2 are absent and the dark cache still
    // counts as outdated, even at the same scale.
    EXPECT_EQ(rasters.cache().touch({0, 3}), (Pages{0, 2}));
    EXPECT_TRUE(rasters.is_outdated({2, Shade::Dark}));

    rasters.show_colours(Shade::Light, {1, 2});
    // Picture defines no equality, so this compares pointers: the light image itself came back,
    // not a copy recoloured twice.
    EXPECT_EQ(rasters.cache().find(1), light);
    EXPECT_FALSE(rasters.is_outdated({2, Shade::Light}));

    rasters.replace({3, Shade::Light}, white_pages({1, 2}, 8), {1, 2});
    rasters.show_colours(Shade::Dark, {1, 2});
    EXPECT_EQ(rasters.cache().find(1)->bytes().size(), 8u) << "the spare of the old scale was shown";
}

// What a new render replaced is handed back whole, to be freed elsewhere: the pages drawn, and a spare of
// another scale, which is dropped, while one near the new scale is kept.
TEST(PageRasters, HandsBackWhatANewRenderReplaced) {
    PageRasters<Picture> rasters;
    rasters.replace({2, Shade::Light}, white_pages({0, 4}, 4), {0, 4});
    const auto light = rasters.cache().find(1);
    rasters.show_colours(Shade::Dark, {1, 2});
    const auto dark = rasters.cache().find(1);

    auto near = rasters.replace({2.01f, Shade::Dark}, white_pages({1, 2}, 8), {1, 2});
    EXPECT_EQ(near.cache.find(1), dark);
    // 2.01 is near enough to 2 for the light spare to stay inside rasters, though is_outdated
    // would ask for a new render.
    EXPECT_FALSE(near.spare);

    auto far = rasters.replace({3, Shade::Dark}, white_pages({1, 2}, 8), {1, 2});
    EXPECT_EQ(far.cache.kind(), (RasterKind{2.01f, Shade::Dark}));
    ASSERT_TRUE(far.spare);
    EXPECT_EQ(far.spare->find(1), light);
    EXPECT_NE(rasters.cache().find(1), light);
}

TEST(PageColours, TogglingPrefersToFollowTheTheme) {
    using enum PageColours;
    // The second argument is the theme's shade. Toggling flips the shade on show and picks
    // FollowTheme when the theme already gives the wanted one: Dark in a light theme becomes
    // FollowTheme, but in a dark theme Light.
    for (const auto& [from, in_light, in_dark] :
         {std::array{FollowTheme, Dark, Light}, {Dark, FollowTheme, Light}, {Light, Dark, FollowTheme}}) {
        EXPECT_EQ(toggled(from, Shade::Light), in_light);
        EXPECT_EQ(toggled(from, Shade::Dark), in_dark);
    }
}

}  // namespace
}  // namespace quorbin::pdf
