#include "pdf/load.h"
#include "pdf/recolour.h"
#include "pdf/render.h"
#include "sample.h"
#include "testing/results.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quorbin::pdf {
namespace {

using test::error_of;
using test::must;
using Rgb = std::array<int, 3>;
using Pixels = std::vector<std::uint8_t>;

Rgb pixel(const PageImage& image, size_t x, size_t y) {
    const auto* at = &image.pixels.at(y * image.bytes_per_row() + x * 4);
    EXPECT_EQ(at[3], 255);
    return {at[0], at[1], at[2]};
}

TEST(Recolour, InvertsLightnessAndKeepsHueAndAlpha) {
    Pixels pixels{255, 255, 255, 255, 0, 0, 0, 7, 128, 128, 128, 255, 255, 0, 0, 255, 200, 100, 50, 255};
    recolour(pixels, Shade::Dark);
    EXPECT_EQ(pixels, (Pixels{30,  30,  30,  255, 224, 224, 224, 7,   152, 152,
                              152, 255, 225, 66,  66,  255, 198, 137, 100, 255}));
    recolour(pixels, Shade::Light);
    EXPECT_EQ(pixels,
              (Pixels{255, 255, 255, 255, 0, 0, 0, 7, 128, 128, 128, 255, 235, 0, 0, 255, 200, 99, 50, 255}));
}

/// The contrast of two colours, as that of text is measured.
double contrast(Rgb one, Rgb other) {
    const auto luminance = [](Rgb colour) {
        double sum = 0;
        for (size_t channel = 0; channel < 3; ++channel) {
            const double value = colour[channel] / 255.0;
            const double linear = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
            sum += std::array{0.2126, 0.7152, 0.0722}[channel] * linear;
        }
        return sum;
    };
    // The list form gives values: the pair form would hold references to the two temporaries.
    const auto [darker, lighter] = std::minmax({luminance(one), luminance(other)});
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(Recolour, DarkPagesKeepTheirTextReadable) {
    const Rgb paper{dark_paper_level, dark_paper_level, dark_paper_level};
    const Rgb white{255, 255, 255};
    // Black, dark grey and blue text, red and blue links, a grey caption, and a cover's dark blue ground.
    const Rgb texts[] = {{0, 0, 0},   {51, 51, 51},    {0, 0, 255},   {255, 0, 0},
                         {0, 0, 139}, {102, 102, 102}, {26, 35, 126}, {0, 128, 0}};
    for (const ChannelOrder order : {ChannelOrder::Rgb, ChannelOrder::Bgr}) {
        for (const Rgb text : texts) {
            const Rgb stored = order == ChannelOrder::Rgb ? text : Rgb{text[2], text[1], text[0]};
            Pixels pixel{std::uint8_t(stored[0]), std::uint8_t(stored[1]), std::uint8_t(stored[2]), 255};
            recolour(pixel, Shade::Dark, order);
            const Rgb shown = order == ChannelOrder::Rgb ? Rgb{pixel[0], pixel[1], pixel[2]}
                                                         : Rgb{pixel[2], pixel[1], pixel[0]};
            SCOPED_TRACE(fmt::format("{} became {}", fmt::join(text, ","), fmt::join(shown, ",")));
            EXPECT_GE(contrast(shown, paper), std::min(4.5, contrast(text, white)));
        }
    }
    // The edge of a thin stroke, half ink, stands out as well as text must.
    Pixels edge{128, 128, 128, 255};
    recolour(edge, Shade::Dark);
    EXPECT_GE(contrast({edge[0], edge[1], edge[2]}, paper), 4.5);

    // White lettering on that cover becomes the paper, so it stands out from its ground.
    Pixels cover{255, 255, 255, 255, 26, 35, 126, 255};
    recolour(cover, Shade::Dark);
    EXPECT_GE(contrast({cover[0], cover[1], cover[2]}, {cover[4], cover[5], cover[6]}), 7);
}

TEST(Recolour, LetteringOnAColouredBoxStandsOutFromItsGround) {
    // A title in yellow, 5 to 1 on a box of blue!70 between white margins: rows of the box above it, then a
    // row through its letters, between which the box shows only briefly.
    const Rgb white{255, 255, 255};
    const Rgb ground{77, 77, 255};
    const Rgb letter{255, 255, 0};
    const auto page = [&](size_t box_rows, bool strokes) {
        Pixels rows;
        const auto add = [&](Rgb colour) {
            rows.insert(rows.end(),
                        {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]), 255});
        };
        for (size_t y = 0; y <= box_rows; ++y) {
            for (size_t x = 0; x < 220; ++x) {
                const bool in_box = x >= 10 && x < 210;
                if (y < box_rows)
                    add(in_box ? ground : white);
                else if (strokes)
                    add(x % 25 < 3 ? ground : white);
                else
                    add(!in_box ? white : x % 25 < 3 ? letter : ground);
            }
        }
        recolour(rows, Shade::Dark);
        return [rows](size_t x, size_t y) {
            const size_t pixel = (y * 220 + x) * 4;
            return Rgb{rows[pixel], rows[pixel + 1], rows[pixel + 2]};
        };
    };
    const auto box = page(4, false);
    EXPECT_GE(contrast(box(25, 4), box(30, 4)), 4.5)
        << fmt::format("{} on {}", fmt::join(box(25, 4), ","), fmt::join(box(30, 4), ","));
    EXPECT_EQ(box(30, 4), box(30, 0)) << "the ground is one colour above and between the letters";

    // A rule of that blue under a heading is no ground: the links of its colour below stand out from the
    // paper.
    const auto rule = page(1, true);
    const Rgb paper{dark_paper_level, dark_paper_level, dark_paper_level};
    EXPECT_GE(contrast(rule(25, 1), paper), 4.5) << fmt::format("{}", fmt::join(rule(25, 1), ","));

    // A short stroke of the same blue is text, and is brightened as text is.
    Pixels stroke{77, 77, 255, 255};
    recolour(stroke, Shade::Dark);
    EXPECT_GE(
        contrast({stroke[0], stroke[1], stroke[2]}, {dark_paper_level, dark_paper_level, dark_paper_level}),
        4.5);
}

TEST(Render, DarkPagesSparePicturesWhereTheyShow) {
    const auto image = [](std::string_view entries, std::string_view hex) {
        return stream(fmt::format("/Subtype/Image /Height 1 /Filter/ASCIIHexDecode {}", entries), hex);
    };
    const std::string rgb = "/BitsPerComponent 8 /ColorSpace/DeviceRGB";
    const auto stamp = [](int left, int flags) {
        return fmt::format("<</Subtype/Stamp /F {} /Rect[{} 0 {} 20] /AP<</N 10 0 R>>>>", flags, left,
                           left + 20);
    };
    const Bytes pdf = one_page(
        "/MediaBox[0 0 100 100] /Resources<</XObject<</Photo 5 0 R /Soft 6 0 R /Stencil 8 0 R /Keyed 9 0 "
        "R>>>> /Annots[" +
            stamp(0, 0) + stamp(40, 2) + "]",
        "q 0 80 20 20 re W n 40 0 0 20 0 80 cm /Photo Do Q  q 40 0 0 20 60 80 cm /Photo Do Q "
        "q 60 0 0 20 0 50 cm /Soft Do Q  q 20 0 0 20 80 50 cm /Stencil Do Q  q 40 0 0 20 0 25 cm /Keyed Do Q",
        {image(rgb + "/Width 1", "C86432>"), image(rgb + "/Width 1 /SMask 7 0 R", "FFFFFF>"),
         image("/Width 3 /BitsPerComponent 8 /ColorSpace/DeviceGray", "0080FF>"),
         image("/Width 1 /ImageMask true", "00>"),
         image(rgb + "/Width 2 /Mask[0 0 0 0 0 0]", "000000C86432>"),
         stream("/Subtype/Form /BBox[0 0 1 1] /Resources<</XObject<</Photo 5 0 R>>>>", "/Photo Do")});
    const PageImage page =
        must(render_page_subset(pdf, std::array<size_t, 1>{0}, Shade::Dark, 2)).at(0).image;
    ASSERT_EQ(page.width, 200u);

    const Rgb photo{200, 100, 50};
    const Rgb paper{30, 30, 30};
    const std::tuple<const char*, size_t, size_t, Rgb> cases[] = {
        {"visible half", 10, 10, photo},           {"clipped half", 30, 10, paper},
        {"after the clip", 80, 10, photo},         {"transparent", 5, 40, paper},
        {"half covered", 30, 40, {142, 142, 142}}, {"opaque", 55, 40, {255, 255, 255}},
        {"stencil", 90, 40, {224, 224, 224}},      {"keyed out", 5, 65, paper},
        {"not keyed out", 35, 65, photo},          {"stamp", 10, 90, photo},
        {"hidden stamp", 50, 90, paper},
    };
    for (const auto& [what, x, y, colour] : cases)
        EXPECT_EQ(pixel(page, 2 * x, 2 * y), colour) << what;
}

TEST(Render, ShowsThePageCroppedAndRotatedAndSkipsMissingOnes) {
    const Bytes pdf = one_page("/MediaBox[0 0 200 200] /CropBox[50 50 150 100] /Rotate 90",
                               "1 0 0 rg 50 50 10 10 re f ] (broken");
    const auto pages = must(render_page_subset(pdf, std::array<size_t, 3>{5, 0, 0}, Shade::Light, 1));
    ASSERT_EQ(pages.size(), 2u);
    const PageImage& page = pages[1].image;
    EXPECT_EQ(std::pair(page.width, page.height), std::pair(50u, 100u));
    EXPECT_EQ(pixel(page, 5, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(page, 45, 95), (Rgb{255, 255, 255}));
}

TEST(Render, BadFilesAreErrors) {
    const auto bytes = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
    EXPECT_FALSE(render_pages(bytes(""), 1));
    EXPECT_TRUE(error_of(extract_text(bytes("no PDF"))).starts_with("unreadable PDF: "));
    EXPECT_TRUE(render_page_subset(bytes("no PDF"), {}, Shade::Light, 1));
    EXPECT_EQ(error_of(render_pages(one_page("/MediaBox[0 0 10000 10000]", ""), 6)),
              "a page of 60000 × 60000 pixels is too large to draw");
    EXPECT_TRUE(error_of(load_first_pages({"/nowhere.pdf"})).starts_with("reading /nowhere.pdf: "));

    const Bytes locked =
        sample_pdf({"<</Type/Catalog /Pages 2 0 R>>", "<</Type/Pages /Count 0 /Kids[]>>"},
                   fmt::format("/ID[(a)(a)] /Encrypt<</Filter/Standard /V 1 /R 2 /P -4 /O({0}) /U({0})>>",
                               std::string(32, 'x')));
    EXPECT_EQ(error_of(render_pages(locked, 1)), "the PDF is protected by a password");

    const Bytes endless =
        sample_pdf({"<</Type/Catalog /Pages 2 0 R>>", "<</Type/Pages /Count 2000000000 /Kids[2 0 R]>>"});
    EXPECT_FALSE(render_pages(endless, 1));
    EXPECT_TRUE(extract_text(endless).value_or(std::vector<PageText>()).empty());
}

}  // namespace
}  // namespace quorbin::pdf
