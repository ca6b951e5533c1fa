/*
 * Checks how a page raster becomes an ink mask and how that mask is held, tinted, stored and read
 * back. Small rasters go in as RGBA bytes, and what comes out is one coverage byte per pixel, or
 * four bytes once a pixel is coloured. The stored form is a twelve-byte header, then pixels, then
 * marks. That header has no field for the kind of paint, so parsing tells it from the length.
 */
#include "math/mask.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::math::mask {
namespace {

pdf::PageImage page(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    return {std::move(pixels), width, height};
}

// Packs the three numbers low byte first, so a width of 3 gives the bytes 3, 0, 0, 0.
std::string header(std::uint32_t width, std::uint32_t height, std::uint32_t marks) {
    std::string out;
    for (auto value : {width, height, marks})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

// Views the bytes without copying them, so the text must outlive the call; a temporary argument
// does.
std::optional<Mask> parse_text(std::string_view bytes) {
    return parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(Mask, GreyInkGivesCoverageAndOneColouredPixelMakesAColourMask) {
    const auto white = Mask::of(page(2, 1, {255, 255, 255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(white.paint, Paint::Alpha);
    EXPECT_EQ(white.pixels(), (std::vector<std::uint8_t>{0, 0}));

    // Chroma 32 is still grey; the raster's alpha is not looked at.
    const auto grey = Mask::of(page(2, 1, {0, 0, 0, 7, 100, 132, 110, 255}));
    EXPECT_EQ(grey.paint, Paint::Alpha);
    // Coverage is 255 less the mean of the channels: (100 + 132 + 110) / 3 = 114, and 255 - 114 =
    // 141.
    EXPECT_EQ(grey.pixels(), (std::vector<std::uint8_t>{255, 141}));

    const auto coloured = Mask::of(page(2, 1, {0, 0, 0, 255, 100, 133, 110, 255}));
    EXPECT_EQ(coloured.paint, Paint::Colour);
    // Chroma 133 - 100 = 33 is one too many for grey, so the black pixel takes four bytes too. The
    // second's alpha is 255 - 100 = 155, and its green is (133 - 100) × 255 / 155, cut to 54.
    EXPECT_EQ(coloured.pixels(), (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 54, 16, 155}));
    EXPECT_EQ(coloured.width, 2U);
    // The marks pointer is set even when there are none, so it can be followed without a null
    // check.
    EXPECT_TRUE(coloured.marks->empty());
}

TEST(Mask, OffPaperTakesInkBackOffWhitePaper) {
    EXPECT_EQ(off_paper({255, 255, 255, 9}), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(off_paper({0, 0, 0, 9}), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(off_paper({255, 0, 0, 9}), (Rgba{255, 0, 0, 255}));
    // The lowest channel sets the alpha, 255 - 128 = 127; the raster's own alpha of 0 plays no
    // part.
    EXPECT_EQ(off_paper({255, 128, 128, 0}), (Rgba{255, 0, 0, 127}));
}

TEST(Mask, TintingColoursGreyInkAndKeepsColouredInk) {
    Mask alpha;
    alpha.set_pixels(std::vector<std::uint8_t>{0, 200});
    alpha.width = 2;
    alpha.height = 1;
    EXPECT_EQ(alpha.tinted({1, 2, 3}), (std::vector<std::uint8_t>{1, 2, 3, 0, 1, 2, 3, 200}));

    Mask colour = alpha;
    colour.paint = Paint::Colour;
    colour.set_pixels(std::vector<std::uint8_t>{40, 40, 48, 200, 200, 30, 30, 255});
    // The first pixel's chroma is only 8, so it takes the tint and keeps its alpha of 200; the red
    // one stays as it is.
    EXPECT_EQ(colour.tinted({1, 2, 3}), (std::vector<std::uint8_t>{1, 2, 3, 200, 200, 30, 30, 255}));
}

TEST(Mask, PixelsComeBackAsTheyWereSetWhateverTheirRunsOfPaper) {
    const auto run = [](size_t count, std::uint8_t value) { return std::vector<std::uint8_t>(count, value); };
    const auto joined = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Runs whose counts take one, two and three bytes; ink first and last; lone blanks inside the ink.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        run(1, 0),
        run(3, 9),
        joined({run(127, 0), run(1, 5), run(128, 0), run(1, 6), run(16384, 0)}),
        joined({run(2, 255), run(1, 0), run(1, 7), run(2, 0), run(300, 1), run(1, 0)}),
        joined({run(1, 0), run(20000, 80), run(70000, 0), run(2, 3)}),
    };
    for (const auto& pixels : cases) {
        Mask mask;
        mask.width = static_cast<std::uint32_t>(pixels.size());
        mask.height = 1;
        mask.set_pixels(pixels);
        EXPECT_EQ(mask.pixels(), pixels) << pixels.size();
        std::vector<std::uint8_t> tinted;
        // Blank pixels are expected to carry the tint as well, with an alpha of 0.
        for (const std::uint8_t coverage : pixels)
            tinted.insert(tinted.end(), {4, 5, 6, coverage});
        EXPECT_EQ(mask.tinted({4, 5, 6}), tinted) << pixels.size();
    }
    // A formula's picture is mostly paper, which its mask does not hold byte by byte.
    Mask paper;
    paper.set_pixels(joined({run(5000, 0), run(40, 200), run(5000, 0)}));
    // Of 10040 pixels only 40 are ink, so the 10000 blank ones must cost next to nothing.
    EXPECT_LT(paper.held_bytes(), 60U);
}

TEST(Mask, StoredMasksLoadBackEqual) {
    const test::TemporaryFolder folder;
    auto mask = Mask::of(page(1, 2, {255, 0, 0, 255, 0, 0, 0, 255}));
    mask.marks = std::make_shared<std::vector<float>>(std::vector<float>{1.5F, 40.25F});
    store(folder / "new", 0xabcU, mask);
    // The key names the file in sixteen hex digits, padded with zeros. Its size is the header, two
    // pixels of four bytes and two floats of four.
    EXPECT_EQ(folder.read("new/0000000000000abc.ink").size(), 12U + 8U + 8U);
    const auto loaded = load(folder / "new", 0xabcU);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, mask);
    EXPECT_EQ(loaded->paint, Paint::Colour);
    EXPECT_FALSE(load(folder / "new", 0xabdU));
}

TEST(Mask, FilesWhoseHeaderDoesNotFitTheirLengthLoadAsNone) {
    const std::string pixels(6, '\x80');
    EXPECT_EQ(parse_text(header(3, 2, 0) + pixels)->paint, Paint::Alpha);
    // One byte for a pixel means coverage, four mean colour: six bytes fit 3 × 2 as the first,
    // four fit 1 × 1 as the second.
    EXPECT_EQ(parse_text(header(1, 1, 0) + std::string(4, 'x'))->paint, Paint::Colour);
    const auto empty = parse_text(header(0, 7, 0));
    ASSERT_TRUE(empty);
    // With no pixels both kinds need zero bytes, and coverage wins the tie.
    EXPECT_EQ(empty->paint, Paint::Alpha);
    EXPECT_TRUE(empty->pixels().empty());

    // In turn: a header one byte short, two marks promised but absent, one byte too many, and one
    // too few.
    for (const auto& bad : {header(3, 2, 0).substr(0, 11), header(3, 2, 2) + pixels,
                            header(3, 2, 0) + pixels + "x", header(3, 2, 0) + pixels.substr(1),
                            // 4 × 2³¹ × 2³¹ wraps to 0 in 64 bits: it must not pass for an empty colour mask.
                            header(0x8000'0000U, 0x8000'0000U, 0),
                            // Too wide for any picture to be drawn of it, though it holds no pixels.
                            header(0x8000'0000U, 0, 0), header(0, 0x8000'0000U, 0)})
        EXPECT_FALSE(parse_text(bad)) << bad.size();
}

}  // namespace
}  // namespace quorbin::math::mask
