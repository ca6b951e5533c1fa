/*
 * Paints small scenes and checks the pixels that come out. A painting is a function that records
 * items into a Scene; a Rasterizer turns the scene into an image, either whole through render or
 * piece by piece into a caller's buffer through paint. Several damage tests keep such a buffer
 * from frame to frame, repaint only the rectangles that damage_between names, and compare it with
 * a fresh render. For that the scene before must be kept until the damage is known, and the buffer
 * must still hold that scene's pixels. The last tests cover items reused from an earlier scene and
 * the image codec.
 */
#include "platform/host/raster/rasterizer.h"
#include "platform/paint/display_list.h"
#include "platform/paint/image_codec.h"
#include "platform/paint/pixel.h"
#include "platform/text/text_system.h"
#include "testing/results.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>

namespace quorbin {
namespace {

// A pixel read as a number is 0xAARRGGBB. White is also the backdrop where a scene paints nothing.
constexpr Pixel white = 0xFFFFFFFF;
constexpr Pixel black = 0xFF000000;
constexpr Pixel red = 0xFFFF0000;
constexpr Pixel blue = 0xFF0000FF;
constexpr Size viewport{200, 120};
// Fills the left half of its view box and leaves the right half clear, so a turn of the icon can
// be told from two pixels.
constexpr std::string_view left_half_icon =
    R"(<svg viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg"><path d="M0 0h12v24H0z" fill="currentColor"/></svg>)";

using Painting = std::function<void(Scene&)>;

// reset comes first, since it gives the scene the size and scale that the painting is recorded at.
Scene scene_of(const Painting& painting, float scale_factor = 1) {
    Scene scene;
    scene.reset(viewport, scale_factor);
    painting(scene);
    return scene;
}

// A painting rendered by a rasterizer of its own, so nothing drawn for an earlier picture can take
// part.
struct Picture {
    SharedImage image;

    explicit Picture(const Painting& painting, float scale_factor = 1)
        : image(Rasterizer().render(scene_of(painting, scale_factor))) {}

    // Takes device pixels, not logical ones, and does not check them against the image. Rows are
    // found through bytes_per_row, and memcpy reads the four bytes without an aligned Pixel having
    // to lie there.
    Pixel operator()(int x, int y) const {
        Pixel pixel = 0;
        std::memcpy(&pixel, &image->bytes()[y * image->bytes_per_row() + x * sizeof pixel], sizeof pixel);
        return pixel;
    }
    // This is the green byte alone, which stands for lightness only while the pixel is grey.
    int lightness(int x, int y) const { return static_cast<int>((*this)(x, y) >> 8 & 0xFF); }
};

void paint_text(Scene& scene, std::string_view text, Point origin, const TextRun& run = {}) {
    const ShapedLine line = text_system().shape_line(text, 14, run);
    line.paint_background(scene, origin, 20);
    line.paint(scene, origin, 20);
}

TEST(Painting, BoxesAreCrispAtEveryScale) {
    for (const float scale : {1.0F, 1.5F, 2.0F}) {
        const Picture picture(
            [](Scene& scene) {
                scene.paint_quad(
                    {{{10.3F, 10.3F}, {40, 40}}, colors::red, {.top_left = 12}, {.right = 1}, colors::blue});
            },
            scale);
        // The box must land on whole device pixels: at scale 1 its edges at 10.3 and 50.3 go to 10
        // and 50, at scale 2 those at 20.6 and 100.6 go to 21 and 101.
        const PixelRect box = PixelRect::nearest(Bounds{{10.3F, 10.3F}, {40, 40}} * scale);
        // White because the radius of 12 cuts this corner; the other three are square.
        EXPECT_EQ(picture(box.left, box.top), white);
        EXPECT_EQ(picture(box.left, box.bottom - 1), red);
        EXPECT_EQ(picture(box.left - 1, box.bottom - 1), white);
        EXPECT_EQ(picture(box.right - 1, box.top), blue);
        // At scale 2 the border of 1 takes two columns, so the third from the edge is the first
        // that is red at all three scales.
        EXPECT_EQ(picture(box.right - 3, box.top), red);
        EXPECT_EQ(picture(box.right, box.top), white);
    }
}

TEST(Painting, MasksCutOpacityFadesAndGradientsRunAsInCss) {
    const Picture picture([](Scene& scene) {
        // At 90 degrees the gradient runs left to right. It is black up to x = 50 and white from x
        // = 150, so x = 45 is plain black and x = 100 lies halfway, near 128. It is painted before
        // the mask and the opacity are set, which hold for what follows.
        scene.paint_quad(
            {{{0, 100}, {200, 20}}, linear_gradient(90, {colors::black, 0.25}, {colors::white, 0.75})});
        scene.set_content_mask({{10, 10}, {10, 10}});
        scene.set_opacity(0.5);
        // An edge of 1e30 does not fit an int, so the box has to be cut to the mask before its
        // edges become whole pixels. Black at half opacity over white gives 127.
        scene.paint_quad({{{-1e30F, 0}, {2e30F, 50}}, colors::black});
    });
    EXPECT_EQ(picture.lightness(10, 19), 127);
    EXPECT_EQ(picture(9, 19), white);
    EXPECT_EQ(picture(10, 20), white);
    EXPECT_EQ(picture(45, 110), black);
    EXPECT_NEAR(picture.lightness(100, 110), 128, 3);
}

TEST(Painting, ShadowsFadeEvenlyAndKeepToTheirSideOfTheBox) {
    const Bounds box{{30, 30}, {140, 60}};
    // The fields are colour, offset, blur, spread and inset. Both paintings get the same two
    // shadows, and the checks show that each takes only its own kind.
    const BoxShadow shadows[] = {{colors::black, {}, 8}, {colors::black, {}, 0, 3, true}};
    const Picture drop([&](Scene& scene) { scene.paint_drop_shadows(box, Corners::all(6), shadows); });
    EXPECT_EQ(drop(100, 31), white);
    EXPECT_NEAR(drop.lightness(100, 29), 140, 8);
    EXPECT_GT(drop.lightness(100, 24), 220);
    // All three pixels are the fourth one out from their edge: 30 - 4 = 26 above, 90 + 3 = 93
    // below, 170 + 3 = 173 to the right.
    EXPECT_EQ(drop(100, 26), drop(60, 93));
    EXPECT_EQ(drop(100, 26), drop(173, 60));

    const Picture inset([&](Scene& scene) { scene.paint_inset_shadows(box, Corners::all(6), shadows); });
    EXPECT_EQ(inset(100, 29), white);
    EXPECT_EQ(inset(100, 32), black);
    EXPECT_EQ(inset(100, 33), white);
}

// What lies wholly under an opaque box is left out of the painting, and what shows beside it, in its rounded
// corners or through a box that is not opaque is painted as before, whether painted whole or in pieces.
TEST(Painting, WhatAnOpaqueBoxHidesIsLeftOutAndTheRestShows) {
    // The red box lies wholly under the green cover, the blue one sticks out to its right from x =
    // 150, and the black one shows only in the cover's rounded bottom left corner. The opacity is
    // set last, so it touches the cover alone.
    const auto painting = [](float cover_opacity) {
        return [=](Scene& scene) {
            scene.paint_quad({{{20, 20}, {40, 40}}, colors::red});
            scene.paint_quad({{{100, 20}, {90, 40}}, colors::blue.opacity(0.5F)});
            scene.paint_quad({{{10, 86}, {12, 14}}, colors::black});
            scene.set_opacity(cover_opacity);
            scene.paint_quad({{{10, 10}, {140, 90}}, colors::green, {.bottom_left = 14}});
        };
    };
    const Picture opaque(painting(1));
    EXPECT_EQ(opaque(40, 40), opaque(120, 40));
    EXPECT_EQ(opaque(10, 99), black);
    EXPECT_EQ(opaque(170, 40), Picture(painting(0))(170, 40));
    EXPECT_NE(opaque(170, 40), white);
    const Picture translucent(painting(0.5F));
    EXPECT_NE(translucent(40, 40), translucent(120, 40));

    const Scene scene = scene_of(painting(1));
    std::vector<std::uint8_t> pieces(opaque.image->bytes().size());
    Rasterizer rasterizer;
    // The three pieces tile the 200 by 120 picture without a gap or an overlap, so together they
    // must give the very bytes of the whole. Each goes to paint on its own.
    for (const PixelRect piece :
         {PixelRect{0, 0, 30, 120}, PixelRect{30, 0, 200, 50}, PixelRect{30, 50, 200, 120}})
        rasterizer.paint(scene, {pieces.data(), 200, 120, 200 * 4}, {&piece, 1});
    EXPECT_TRUE(std::ranges::equal(pieces, opaque.image->bytes()));
}

TEST(Painting, PathsFollowTheirArcsAndDashes) {
    const Picture picture([](Scene& scene) {
        PathBuilder pie = PathBuilder::fill();
        // Three quarters of a disc of radius 40 around (50, 50), clockwise from the top to the
        // left. The pixel at (76, 76) lies about 37.5 from the centre and is inside; (80, 80) lies
        // about 43 away and is outside; (40, 40) is in the missing quarter.
        pie.move_to({50, 50})
            .line_to({50, 10})
            .arc_to({40, 40}, ArcSize::Large, ArcSweep::Clockwise, {10, 50})
            .close();
        scene.paint_path(*pie.build(), colors::red);
        // The stroke is 1 high around y = 10.5, so it fills row 10 exactly. Four pixels on and two
        // off from x = 100 cover 100 to 103, skip 104 and 105 and go on at 106.
        scene.paint_path(
            *PathBuilder::stroke(1).dash_array({4, 2}).move_to({100, 10.5}).line_to({200, 10.5}).build(),
            colors::blue);
    });
    EXPECT_EQ(picture(76, 76), red);
    EXPECT_EQ(picture(80, 80), white);
    EXPECT_EQ(picture(40, 40), white);
    EXPECT_EQ(picture(103, 10), blue);
    EXPECT_EQ(picture(104, 10), white);
    EXPECT_EQ(picture(106, 10), blue);
    // A builder that was only moved, or was given a coordinate that is not a number, yields no
    // path, so the result of build can be empty and must not be dereferenced blindly.
    EXPECT_FALSE(PathBuilder::fill().move_to({1, 1}).build());
    EXPECT_FALSE(PathBuilder::stroke(1).move_to({1, 1}).line_to({NAN, 2}).build());
}

TEST(Painting, IconsTakeTheirColour) {
    const Picture picture([](Scene& scene) {
        scene.paint_svg({{50, 0}, {20, 20}}, Svg(left_half_icon), colors::red);
        scene.paint_svg({{100, 0}, {20, 20}}, Svg(left_half_icon), colors::red,
                        {.rotation = std::numbers::pi_v<float> / 2});
        scene.paint_svg({{150, 0}, {20, 20}}, Svg("not markup"), colors::red);
    });
    EXPECT_EQ(picture(52, 17), red);
    EXPECT_EQ(picture(67, 2), white);
    EXPECT_EQ(picture(117, 2), red);
    EXPECT_EQ(picture(102, 17), white);
}

TEST(Painting, IconsDrawnAheadPaintAsIconsDrawnCold) {
    // Drawn ahead in a strip of their own, at other places than the frame's and at sizes it shares only in
    // part.
    constexpr float scale = 1.5;
    const Svg icon(left_half_icon);
    const Painting frame = [&](Scene& scene) {
        // At 1.5 the icons of 14 are 21 device pixels wide, as are those in the strip; the last
        // one here is 21 logical pixels against 20 there and has no match in the strip.
        scene.paint_svg({{10.3F, 4.6F}, {14, 14}}, icon, colors::red);
        scene.paint_svg({{40.5F, 20}, {14, 14}}, icon, colors::blue, {.rotation = 0.5F});
        scene.paint_svg({{80, 30.25F}, {16, 12}}, icon, colors::black, {.scale = {-1, 1}});
        scene.paint_svg({{120.75F, 50}, {21, 21}}, icon, colors::red);
    };
    Rasterizer ahead;
    Scene strip;
    strip.reset({120, 24}, scale);
    strip.paint_svg({{0, 0}, {14, 14}}, icon, colors::black);
    strip.paint_svg({{15, 0}, {14, 14}}, icon, colors::black, {.rotation = 0.5F});
    strip.paint_svg({{30, 0}, {16, 12}}, icon, colors::black, {.scale = {-1, 1}});
    strip.paint_svg({{50, 0}, {20, 20}}, icon, colors::black);
    ahead.draw_ahead(strip);
    // Equality in every byte is the point: whatever draw_ahead kept may save work but not change a
    // pixel, though it was drawn in black and elsewhere.
    EXPECT_EQ(ahead.render(scene_of(frame, scale))->to_rgba(), Picture(frame, scale).image->to_rgba());
}

TEST(Painting, TextDrawnAheadPaintsAsTextDrawnCold) {
    // Ahead at every subpixel step of its own strip, which the frame's places do not share, and in another
    // colour; the frame lays the text on a colour and on nothing.
    constexpr float scale = 1.25;
    const Painting frame = [&](Scene& scene) {
        scene.paint_quad({.bounds = {{0, 0}, {200, 20}}, .background = colors::white});
        paint_text(scene, "Wavy fjord", {3.3F, 0}, {.len = 10, .color = colors::black});
        paint_text(scene, "fjord Wavy", {40.6F, 24}, {.len = 10, .color = colors::blue});
    };
    Rasterizer ahead;
    Scene strip;
    strip.reset({120, 80}, scale);
    // Dividing by the scale makes each step a fraction of a device pixel: step n lies n /
    // glyph_subpixel_steps of one to the right. The rows are 20 apart, so the texts do not
    // overlap.
    for (int step = 0; step < glyph_subpixel_steps; ++step)
        paint_text(strip, "Wavy fjord", {step / (glyph_subpixel_steps * scale), 20.0F * step},
                   {.len = 10, .color = colors::red});
    ahead.draw_ahead(strip);
    EXPECT_EQ(ahead.render(scene_of(frame, scale))->to_rgba(), Picture(frame, scale).image->to_rgba());
}

TEST(Painting, APassingPictureIsDrawnInPiecesAsInOneAndCoversItsBoxAsAKeptOne) {
    std::vector<std::uint8_t> rgba;
    // The greatest values, 12 * 19 = 228 and 8 * 28 = 224, fit a byte, so no two pixels are alike.
    // Blue stays at 90, so none is white, which the mask below relies on.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 13; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x * 19), static_cast<std::uint8_t>(y * 28), 90, 255});
    }
    const SharedImage image = Image::from_rgba(13, 9, std::move(rgba));
    // The first box enlarges the picture and starts between pixels; the second shrinks it and
    // begins left of the viewport.
    for (const Bounds box : {Bounds{{20.5F, 11}, {77, 41}}, Bounds{{-6, 30}, {9.5F, 6}}}) {
        const auto painting = [&](Scaling scaling) {
            return [=](Scene& scene) { scene.paint_image(box, image, {}, scaling); };
        };
        const Scene scene = scene_of(painting(Scaling::Passing));
        const SharedImage whole = Rasterizer().render(scene);
        // In bands and columns that cut the picture at odd places, as the damage of a frame does.
        std::vector<std::uint8_t> pieces(whole->bytes().size());
        const PixelBuffer target{pieces.data(), whole->width(), whole->height(), whole->bytes_per_row()};
        Rasterizer rasterizer;
        for (const PixelRect piece : {PixelRect{0, 0, 37, 120}, PixelRect{37, 0, 200, 29},
                                      PixelRect{37, 29, 61, 120}, PixelRect{61, 29, 200, 120}})
            rasterizer.paint(scene, target, {&piece, 1});
        EXPECT_TRUE(std::ranges::equal(pieces, whole->bytes()));

        const SharedImage kept = Rasterizer().render(scene_of(painting(Scaling::Kept)));
        // Only the covered pixels are compared, not the colours, since the two kinds of scaling
        // need not filter alike.
        const auto covered = [](const Image& picture) {
            std::vector<bool> mask;
            for (std::size_t at = 0; at < picture.bytes().size(); at += sizeof(Pixel)) {
                Pixel pixel = 0;
                std::memcpy(&pixel, &picture.bytes()[at], sizeof pixel);
                mask.push_back(pixel != white);
            }
            return mask;
        };
        EXPECT_EQ(covered(*whole), covered(*kept));
    }
}

TEST(Painting, APictureShrunkPastHalfIsAveragedWhetherKeptOrPassing) {
    // A chequer of single pixels averages to grey; a filter that reads some of the pixels under each one
    // drawn and leaves the rest out shows it in black and white stripes and blotches, as it breaks text.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::uint8_t value = (x + y) % 2 == 0 ? 0 : 255;
            rgba.insert(rgba.end(), {value, value, value, 255});
        }
    }
    const SharedImage image = Image::from_rgba(400, 240, std::move(rgba));
    for (const Scaling scaling : {Scaling::Kept, Scaling::Passing}) {
        // The picture shrinks to about 27 percent in the first box and 40 in the second. Two
        // pixels along each edge are left out, where the picture's border may mix with the
        // backdrop.
        for (const Bounds box : {Bounds{{10, 5}, {108, 65}}, Bounds{{30.5F, 20}, {160, 96}}}) {
            const Picture picture([&](Scene& scene) { scene.paint_image(box, image, {}, scaling); });
            int darkest = 255, lightest = 0;
            for (int y = static_cast<int>(box.origin.y) + 2; y < box.origin.y + box.size.height - 2; ++y) {
                for (int x = static_cast<int>(box.origin.x) + 2; x < box.origin.x + box.size.width - 2; ++x) {
                    darkest = std::min(darkest, picture.lightness(x, y));
                    lightest = std::max(lightest, picture.lightness(x, y));
                }
            }
            EXPECT_GE(darkest, 100) << static_cast<int>(scaling) << " in " << box.size.width;
            EXPECT_LE(lightest, 156) << static_cast<int>(scaling) << " in " << box.size.width;
        }
    }
}

TEST(Painting, TextMovesByFractionsOfAPixelAndEmojiKeepTheirColours) {
    const auto at = [](Point origin) {
        return Picture([=](Scene& scene) { paint_text(scene, "Illinois", origin); }).image->to_rgba();
    };
    // Across, a quarter of a pixel changes the glyphs; downwards it does not, so a baseline keeps
    // to whole rows.
    EXPECT_NE(at({10, 10}), at({10.25, 10}));
    EXPECT_EQ(at({10, 10}), at({10, 10.25}));

    // The run names no colour, yet the glyph is red: the byte at bit 16 is red, the lowest is
    // blue.
    const Pixel circle = Picture([](Scene& scene) { paint_text(scene, "🔴", {0, 0}); })(9, 10);
    EXPECT_GT(circle >> 16 & 0xFF, 200U);
    EXPECT_LT(circle & 0xFF, 100U);
}

TEST(Painting, TextOnOneColourIsBlendedAsOnAnyOther) {
    // Glyphs over one colour are copied from a blend made before. The stripe runs through a glyph.
    constexpr int stripe_left = 27;
    constexpr int stripe_right = 30;
    const auto text_on = [](Hsla background, std::optional<Hsla> stripe) {
        return Picture([=](Scene& scene) {
            scene.paint_quad({{{}, viewport}, background});
            if (stripe)
                scene.paint_quad(
                    {Bounds::from_edges(stripe_left, 0, stripe_right, viewport.height), *stripe});
            paint_text(scene, "Illinois fjord", {10.25F, 10}, {.color = colors::red});
        });
    };
    const Picture white = text_on(colors::white, std::nullopt);
    const Picture blue = text_on(colors::blue, std::nullopt);
    const Picture striped = text_on(colors::white, colors::blue);
    // Were the two pictures alike, the comparison below would prove nothing.
    EXPECT_NE(white.image->to_rgba(), blue.image->to_rgba());
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 140; ++x) {
            const bool on_stripe = x >= stripe_left && x < stripe_right;
            ASSERT_EQ(striped(x, y), on_stripe ? blue(x, y) : white(x, y)) << x << ", " << y;
        }
    }
}

TEST(Damage, IsOnlyTheLinesThatChanged) {
    const auto page = [](std::string first, std::string last) {
        return scene_of([&](Scene& scene) {
            scene.paint_quad({{{}, viewport}, colors::white});
            paint_text(scene, first, {0, 0});
            paint_text(scene, "the same", {0, 50});
            paint_text(scene, last, {0, 100});
        });
    };
    EXPECT_EQ(damage_between(page("a", "z"), page("a", "z")), Damage());
    const Damage damage = damage_between(page("a first line of text", "z"),
                                         page("a first line of texts", "and a last line of text"));
    ASSERT_EQ(damage.size(), 2U);
    // The changed lines fill rows 0 to 20 and 100 to 120; one row of slack is allowed, and the
    // line at 50 must not be touched.
    for (const PixelRect rect : damage)
        EXPECT_TRUE(rect.bottom <= 21 || rect.top >= 99);
    // A scene that was never reset has nothing to compare with, so the first frame is damaged
    // whole.
    EXPECT_EQ(damage_between(Scene(), page("a", "z")), (Damage{{0, 0, 200, 120}}));
}

TEST(Damage, OfMarksScatteredOverEveryLineIsLittleMoreThanTheMarks) {
    // A letter typed into a search lengthens the mark of a hit here and there on every line of the page.
    constexpr Size page{800, 600};
    constexpr int lines = 40;
    const auto marked = [&](float width) {
        Scene scene;
        scene.reset(page, 1);
        scene.paint_quad({{{}, page}, colors::white});
        for (int line = 0; line < lines; ++line) {
            const float x = static_cast<float>(line * 137 % 700);
            const float y = static_cast<float>(line * 15);
            scene.paint_quad({{{x, y}, {width, 14}}, colors::yellow});
            paint_text(scene, "a line that stays as it was", {20, y});
        }
        return scene;
    };
    const Damage damage = damage_between(marked(30), marked(38));
    std::int64_t area = 0;
    for (const PixelRect rect : damage)
        area += rect.area();
    // What changed is 8 * 14 pixels on 40 lines, 4,480 in all; the limit is a quarter of the page,
    // 120,000.
    EXPECT_LT(area * 4, 800 * 600) << damage.size() << " rectangles";
    // However far apart, what every mark gained is painted.
    for (int line = 0; line < lines; ++line) {
        // The strip from the old right edge at 30 to the new one at 38. One rectangle must hold
        // all of it.
        const PixelRect mark{line * 137 % 700 + 30, line * 15, line * 137 % 700 + 38, line * 15 + 14};
        EXPECT_TRUE(std::ranges::any_of(damage, [&](PixelRect rect) { return rect.contains(mark); })) << line;
    }
}

TEST(Damage, OfAWindowResizedIsFewRectanglesThatLeaveAlonePanesThatStoodStill) {
    // A wider window wraps the text of its editor anew, paragraph by paragraph, beside a panel that stays.
    constexpr float panel = 150;
    const auto window = [&](float width, int words) {
        Scene scene;
        scene.reset({width, 600}, 1);
        scene.paint_quad({{{}, {width, 600}}, colors::white});
        scene.paint_quad({{{}, {panel, 600}}, hsla(0, 0, 0.95F)});
        for (int line = 0; line < 20; ++line)
            paint_text(scene, "file " + std::to_string(line), {10, 30.0F * static_cast<float>(line)});
        for (int line = 0; line < 21; ++line) {
            std::string text;
            for (int word = 0; word < words; ++word)
                text += (line + word) % 3 == 0 ? "wrapped " : "anew ";
            // Paragraphs of three lines, a little apart.
            paint_text(scene, text,
                       {panel + 10, 22.0F * static_cast<float>(line) + 12.0F * static_cast<float>(line / 3)});
        }
        return scene;
    };
    const Damage damage = damage_between(window(800, 12), window(1000, 15));
    EXPECT_LE(damage.size(), 3U);
    for (const PixelRect rect : damage)
        EXPECT_GE(rect.left, panel) << rect.left;
    // Every line that changed is painted.
    for (int line = 0; line < 21; ++line) {
        const int top = 22 * line + 12 * (line / 3);
        const PixelRect start{static_cast<int>(panel) + 10, top + 5, static_cast<int>(panel) + 20, top + 15};
        EXPECT_TRUE(std::ranges::any_of(damage, [&](PixelRect rect) { return rect.intersects(start); }))
            << line;
    }
}

TEST(Damage, OfAPopupMovedOverTheLineTypedIntoLeavesTheRestOfTheirBoxAlone) {
    // A key in a formula lengthens its line, and the preview hung by the caret follows it and widens, its
    // shadow reaching down into the line: the rectangle around the two would take in the line above as far
    // as the popup's width, and all of the popup's height left of it.
    constexpr Size page{600, 120};
    constexpr Point line{0, 60};
    const BoxShadow shadow{colors::black.alpha(0.1F), {0, 4}, 3, -1};
    // Records the scene for one caret position: at 300 the popup spans 300 to 470, at 312 it spans
    // 312 to 483.2. Its bottom at 58 is above the line at 60, but the shadow goes past it.
    const auto typed = [&](std::string_view text, float caret) {
        Scene scene;
        scene.reset(page, 1);
        scene.paint_quad({{{}, page}, colors::white});
        paint_text(scene, "a line above, left as it was, under the popup and beside it", {0, 34});
        paint_text(scene, text, line);
        const Bounds popup{{caret, 30}, {140 + caret / 10, 28}};
        scene.paint_drop_shadows(popup, Corners::all(6), {&shadow, 1});
        scene.paint_quad({popup, colors::white, Corners::all(6), Edges::all(1), colors::black.alpha(0.1F)});
        paint_text(scene, text.substr(0, 12), {popup.origin.x + 8, popup.origin.y + 4});
        return scene;
    };
    const Scene previous =
        typed("the formula typed into, mwwm$ and the words after it, that the key moves", 300);
    const Scene next =
        typed("the formula typed into, mwwmw$ and the words after it, that the key moves", 312);
    const Damage damage = damage_between(previous, next);

    std::int64_t area = 0;
    for (std::size_t one = 0; one < damage.size(); ++one) {
        area += damage[one].area();
        for (std::size_t other = one + 1; other < damage.size(); ++other)
            EXPECT_FALSE(damage[one].intersects(damage[other])) << one << " and " << other;
    }
    PixelRect around{};
    for (const PixelRect rect : damage)
        around = around.is_empty() ? rect : around.united(rect);
    EXPECT_LT(area * 3, around.area() * 2) << damage.size() << " rectangles";
    // Above the line and left of the popup nothing changed.
    const PixelRect unchanged{0, 30, 290, 58};
    for (const PixelRect rect : damage)
        EXPECT_FALSE(rect.intersects(unchanged));

    Rasterizer rasterizer;
    std::vector<std::uint8_t> screen(std::size_t{600} * 120 * 4);
    // The buffer gets the whole first frame and then the second frame's damage only; a rectangle
    // too small would leave old pixels that the comparison finds.
    rasterizer.paint(previous, {screen.data(), 600, 120, 600 * 4}, Damage{{0, 0, 600, 120}});
    rasterizer.paint(next, {screen.data(), 600, 120, 600 * 4}, damage);
    EXPECT_TRUE(std::ranges::equal(screen, rasterizer.render(next)->bytes()));
}

// Draws one item of a random kind. The standard leaves the working of its distributions to the
// library, so a seed need not give the same paintings everywhere; the tests that use them compare
// paints with each other, not with fixed pixels.
Painting random_painting(std::mt19937& random) {
    const auto between = [&](float low, float high) {
        return std::uniform_real_distribution(low, high)(random);
    };
    // The ranges go past the ordinary: boxes begin outside the viewport or have hardly any size,
    // radii and blurs fall below zero, and alpha goes up to 2.
    const Bounds box{{between(-20, 190), between(-20, 110)}, {between(0, 90), between(0, 60)}};
    const Hsla color = hsla(between(0, 1), 1, 0.4F, between(0.3F, 2));
    const Corners radii{between(-10, 20), between(-10, 20), between(-10, 20), between(-10, 20)};
    const BoxShadow shadow{
        color, {between(-4, 4), between(-4, 4)}, between(-3, 9), between(-6, 4), random() % 2 == 0};
    const SharedImage image = Image::from_rgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    const TextRun run{
        .font = {.style = FontStyle::Italic}, .color = color, .underline = UnderlineStyle{.wavy = true}};
    // The captures are by value since the chosen function outlives this call; &shadow then points
    // into the function's own copy.
    const Painting choices[] = {
        [=](Scene& scene) { scene.paint_quad({box, color, radii, {1, 0, 3, 7}, colors::black}); },
        [=](Scene& scene) { scene.paint_drop_shadows(box, radii, {&shadow, 1}); },
        [=](Scene& scene) { scene.paint_inset_shadows(box, radii, {&shadow, 1}); },
        [=](Scene& scene) { scene.paint_image(box, image, radii); },
        [=](Scene& scene) { scene.paint_svg(box, Svg(left_half_icon), color, {.rotation = color.h}); },
        [=](Scene& scene) {
            scene.paint_path(*PathBuilder::stroke(1.2F)
                                  .move_to(box.origin)
                                  .cubic_to(box.top_right(), box.top_right(), box.bottom_right())
                                  .build(),
                             color);
        },
        [=](Scene& scene) { paint_text(scene, "fjÅ 語😀", box.origin, run); },
    };
    return choices[random() % std::size(choices)];
}

TEST(Damage, RepaintingItGivesWhatAFreshPaintGives) {
    constexpr float scale = 1.5;
    std::mt19937 random(1);
    std::vector<Painting> paintings(12);
    std::ranges::generate(paintings, [&] { return random_painting(random); });
    Rasterizer rasterizer;
    Scene previous;
    std::vector<std::uint8_t> screen(300 * 180 * 4);
    for (int frame = 0; frame < 200; ++frame) {
        Painting& changed = paintings[random() % paintings.size()];
        // Even frames replace one painting, odd ones swap two, which changes only their order.
        // Both picks may be the same, and then nothing changes.
        if (frame % 2 == 0)
            changed = random_painting(random);
        else
            std::swap(changed, paintings[random() % paintings.size()]);
        Scene next = scene_of(
            [&](Scene& scene) {
                std::ranges::for_each(paintings, [&](const Painting& paint) { paint(scene); });
            },
            scale);
        // In frame 0 the previous scene is empty, so the damage is everything and fills the zeroed
        // buffer. From then on the pixels outside the damage are those of earlier frames, and a
        // rectangle missed stays wrong until something paints over it.
        rasterizer.paint(next, {screen.data(), 300, 180, 300 * 4}, damage_between(previous, next));
        ASSERT_TRUE(std::ranges::equal(screen, rasterizer.render(next)->bytes())) << "in frame " << frame;
        previous = std::move(next);
    }
}

TEST(Damage, OfAPlainBoxMovedIsWhereOnlyOneOfItsPlacesLies) {
    // A selection's box grown by a line and shifted a little: where both places lie it paints what it did.
    constexpr Size page{400, 200};
    const auto selected = [&](Bounds box) {
        Scene scene;
        scene.reset(page, 1);
        scene.paint_quad({{{}, page}, colors::white});
        scene.paint_quad({box, colors::blue.alpha(0.3F)});
        paint_text(scene, "a line under the selection", {10, 60});
        paint_text(scene, "and another line under it", {10, 80});
        return scene;
    };
    // What only one of the places covers is 2 by 60 on the left, 2 by 60 on the right and 300 by
    // 20 below: 6,240 pixels, against a limit of 12,000. The 298 by 60 that they share must mostly
    // stay out.
    const Scene previous = selected({{10, 40}, {300, 60}});
    const Scene next = selected({{12, 40}, {300, 80}});
    const Damage damage = damage_between(previous, next);
    std::int64_t area = 0;
    for (const PixelRect rect : damage)
        area += rect.area();
    EXPECT_LT(area * 2, 300 * 80) << damage.size() << " rectangles";

    Rasterizer rasterizer;
    std::vector<std::uint8_t> screen(std::size_t{400} * 200 * 4);
    rasterizer.paint(previous, {screen.data(), 400, 200, 400 * 4}, Damage{{0, 0, 400, 200}});
    rasterizer.paint(next, {screen.data(), 400, 200, 400 * 4}, damage);
    EXPECT_TRUE(std::ranges::equal(screen, rasterizer.render(next)->bytes()));
}

TEST(Damage, RepaintingItOverTheLastFrameOfAWindowResizedGivesWhatAFreshPaintGives) {
    // A window being resized keeps its store and the pixels in it: grown, it shows what lay beyond its last
    // edge, and what was cut at that edge, or shrunk past it, must come out whole. Frames change the size
    // and the painting in turn.
    constexpr float scale = 1.5;
    // The store has room for the largest window, 200 by 120 at 1.5, and its rows stay this wide
    // when the window is smaller.
    constexpr int store_width = 300;
    constexpr int store_height = 180;
    std::mt19937 random(7);
    const auto between = [&](float low, float high) {
        return std::uniform_real_distribution(low, high)(random);
    };
    std::vector<Painting> paintings(12);
    std::ranges::generate(paintings, [&] { return random_painting(random); });
    // Plain boxes of one colour, which pair with each other where they overlap however they moved.
    const auto band = [&] {
        return Bounds{{between(-20, 150), between(-20, 100)}, {between(0, 120), between(0, 40)}};
    };
    std::vector<Bounds> bands(3);
    std::ranges::generate(bands, band);
    Rasterizer rasterizer;
    Scene previous;
    std::vector<std::uint8_t> store(std::size_t{store_width} * store_height * 4);
    std::int64_t painted = 0;
    std::int64_t shown = 0;
    Size size{200, 120};
    for (int frame = 0; frame < 160; ++frame) {
        if (frame % 3 == 0)
            paintings[random() % paintings.size()] = random_painting(random);
        // Bands change on even frames and the size on odd ones; a painting is replaced every third
        // frame, so some frames change two things at once.
        if (frame % 2 == 0)
            bands[random() % bands.size()] = band();
        else
            size = {std::round(between(40, 200)), std::round(between(30, 120))};
        Scene next;
        next.reset(size, scale);
        // Where a background fills the window, it paints what was gained; where none does, the backdrop.
        if (frame % 4 < 2)
            next.paint_quad({{{}, size}, colors::white});
        for (std::size_t index = 0; index < paintings.size(); ++index) {
            paintings[index](next);
            // Puts the three bands after paintings 0, 4 and 8, so that other items are painted
            // both before and after them.
            if (index % 4 == 0)
                next.paint_quad({bands[index / 4], colors::blue.alpha(0.4F)});
        }

        const PixelRect bounds = next.pixel_bounds();
        const Damage damage = damage_between(previous, next);
        for (const PixelRect rect : damage) {
            ASSERT_TRUE(bounds.contains(rect)) << "in frame " << frame;
            painted += rect.area();
        }
        shown += bounds.area();
        // The stride is the store's, not the window's, so pixels keep their place when the size
        // changes.
        rasterizer.paint(next, {store.data(), bounds.width(), bounds.height(), store_width * 4}, damage);
        const SharedImage fresh = rasterizer.render(next);
        for (int row = 0; row < bounds.height(); ++row) {
            const std::span<const std::uint8_t> kept(&store[std::size_t(row) * store_width * 4],
                                                     std::size_t(bounds.width()) * 4);
            ASSERT_TRUE(
                std::ranges::equal(kept, fresh->bytes().subspan(std::size_t(row) * fresh->bytes_per_row(),
                                                                std::size_t(bounds.width()) * 4)))
                << "in frame " << frame << ", row " << row;
        }
        previous = std::move(next);
    }
    // Not each frame painted whole.
    EXPECT_LT(painted * 10, shown * 9);
}

TEST(Damage, WhatAnOpaqueBoxHidesIsLeftOutWithoutAPixelChanged) {
    // A rectangle of damage is painted about what an opaque box hides of it: only the box and what lies above
    // it inside the box, what lies beneath it only around it. Tiles too small to be cut paint every item in
    // each, and the screen must come out the same in rectangles of any size, the whole of it included; and
    // as it does with boxes that hide nothing, painted all but opaque, but for their last bit of colour.
    constexpr int width = 300;
    constexpr int height = 180;
    // Cells of 16 do not divide 300 by 180: the last column runs to 304 and the last row to 192,
    // past the buffer, so paint has to clip them. The other sizes fit exactly. A new rasterizer
    // each time keeps the results apart.
    const auto painted_in = [&](const Scene& scene, int cell_width, int cell_height) {
        std::vector<std::uint8_t> screen(std::size_t{width} * height * 4);
        Damage cells;
        for (int top = 0; top < height; top += cell_height) {
            for (int left = 0; left < width; left += cell_width)
                cells.push_back({left, top, left + cell_width, top + cell_height});
        }
        Rasterizer().paint(scene, {screen.data(), width, height, width * 4}, cells);
        return screen;
    };
    // A card at an alpha of 0.99 lets through at most a hundredth of 255, under 3 levels; 6 leaves
    // room for rounding.
    const auto nearly_equal = [](const std::vector<std::uint8_t>& one,
                                 const std::vector<std::uint8_t>& other) {
        return std::ranges::equal(one, other, [](int a, int b) { return std::abs(a - b) <= 6; });
    };
    std::mt19937 random(7);
    for (const float scale : {1.0F, 1.5F, 2.0F}) {
        for (int round = 0; round < 40; ++round) {
            const auto between = [&](float low, float high) {
                return std::uniform_real_distribution(low, high)(random);
            };
            std::vector<Painting> paintings(14);
            std::ranges::generate(paintings, [&] { return random_painting(random); });
            // Cards over the rest, with round corners, a border of their own and a shadow around them, as a
            // popup over text stands.
            float card_alpha = 1;
            for (int card = 0; card < 3; ++card) {
                const Bounds box{{between(-10, 150), between(-10, 80)}, {between(30, 140), between(20, 80)}};
                const Corners radii = Corners::all(between(0, 12));
                const BoxShadow shadow{hsla(0, 0, 0, 0.3F), {0, 2}, between(2, 12), 0, false};
                const Hsla border = card == 1 ? hsla(0.6F, 1, 0.5F, 0.5F) : colors::black;
                // The card goes in before an existing painting, so whatever was last stays last
                // and can lie over the cards. card_alpha is captured by reference, which lets the
                // same paintings be recorded twice with different cards.
                paintings.insert(paintings.begin() + static_cast<std::ptrdiff_t>(random() % paintings.size()),
                                 [=, &card_alpha](Scene& scene) {
                                     scene.paint_drop_shadows(box, radii, {&shadow, 1});
                                     scene.paint_quad({box, hsla(0.1F, 0.5F, 0.9F, card_alpha), radii,
                                                       Edges::all(1), border});
                                 });
            }
            const auto scene = [&] {
                return scene_of(
                    [&](Scene& scene) {
                        std::ranges::for_each(paintings, [&](const Painting& paint) { paint(scene); });
                    },
                    scale);
            };
            // Recorded before card_alpha changes, as the scene takes the alpha at the time of
            // painting.
            const Scene opaque = scene();
            card_alpha = 0.99F;
            const Scene all_but_opaque = scene();
            const std::vector<std::uint8_t> tiles = painted_in(opaque, 16, 16);
            EXPECT_TRUE(std::ranges::equal(painted_in(opaque, 60, 45), tiles))
                << scale << ", round " << round;
            EXPECT_TRUE(std::ranges::equal(painted_in(opaque, 150, 90), tiles))
                << scale << ", round " << round;
            const std::vector<std::uint8_t> whole = painted_in(opaque, width, height);
            EXPECT_TRUE(std::ranges::equal(whole, tiles)) << scale << ", round " << round;
            EXPECT_TRUE(nearly_equal(whole, painted_in(all_but_opaque, width, height)))
                << scale << ", round " << round;
        }
    }
}

TEST(Scene, AReplayedRangeIsWhatWasPainted) {
    // Item positions in the first scene, from the first of the text to one past its last. The text
    // painted before it makes the range start above zero, so a replay that ignored the start would
    // show.
    Range cached;
    const Scene first = scene_of([&](Scene& scene) {
        paint_text(scene, "before", {0, 0});
        cached.start = scene.size();
        paint_text(scene, "cached", {0, 50}, {.background_color = colors::yellow});
        cached.end = scene.size();
    });
    const Picture replayed([&](Scene& scene) { scene.replay(first, cached); });
    const Picture painted(
        [](Scene& scene) { paint_text(scene, "cached", {0, 50}, {.background_color = colors::yellow}); });
    EXPECT_EQ(replayed.image->to_rgba(), painted.image->to_rgba());
}

TEST(Scene, RepeatsTheFrameBeforeOnlyInTheSameState) {
    Scene before = scene_of([](Scene& scene) {
        const std::size_t first = scene.size();
        paint_text(scene, "remembered", {0, 0});
        // Files the items from first up to the current end under the key 7.
        scene.remember(7, first, nullptr);
    });
    // Tells whether a scene that follows the one before repeats the key after the change is made.
    // The mask and the opacity set by the change are the scene's state when repeat is asked, and
    // they must match those at remember.
    const auto repeats = [&](const Painting& change, std::uint64_t key) {
        Scene next = scene_of([&](Scene& scene) {
            scene.follow(&before);
            change(scene);
        });
        const std::size_t first = next.size();
        if (!next.repeat(key))
            return false;
        EXPECT_EQ(next.size() - first, before.size());
        return true;
    };
    EXPECT_TRUE(repeats([](Scene&) {}, 7));
    EXPECT_FALSE(repeats([](Scene&) {}, 8));
    EXPECT_FALSE(repeats([](Scene& scene) { scene.set_content_mask({{}, {100, 100}}); }, 7));
    EXPECT_FALSE(repeats([](Scene& scene) { scene.set_opacity(0.5F); }, 7));
    EXPECT_FALSE(scene_of([](Scene& scene) { EXPECT_FALSE(scene.repeat(7)); }).size());
}

TEST(Scene, TextRepeatedFromTheFrameBeforeIsWhatAFreshPaintGives) {
    // Only the second line varies; the opacity is put back to 1 so that it holds for that line
    // alone.
    const auto paint_lines = [](Scene& scene, Point second, Hsla color, float opacity) {
        paint_text(scene, "the first line", {0, 0}, {.color = colors::black});
        scene.set_opacity(opacity);
        paint_text(scene, "the second line", second, {.color = color, .background_color = colors::yellow});
        scene.set_opacity(1);
    };
    Scene before = scene_of([&](Scene& scene) { paint_lines(scene, {0, 40}, colors::black, 1); });
    struct Case {
        Point second;
        Hsla color;
        float opacity;
    };
    // The first case repeats the frame before unchanged; the others move the line by half a pixel,
    // move it down, recolour it and fade it. Each follows the case ahead of it, since before moves
    // on at the end of the loop, so two properties can differ at a time.
    for (const Case& change : {Case{{0, 40}, colors::black, 1}, Case{{0.5F, 40}, colors::black, 1},
                               Case{{0, 60}, colors::black, 1}, Case{{0, 40}, colors::red, 1},
                               Case{{0, 40}, colors::black, 0.5F}}) {
        const Picture fresh(
            [&](Scene& scene) { paint_lines(scene, change.second, change.color, change.opacity); });
        Scene next = scene_of([&](Scene& scene) {
            scene.follow(&before);
            paint_lines(scene, change.second, change.color, change.opacity);
        });
        EXPECT_EQ(Rasterizer().render(next)->to_rgba(), fresh.image->to_rgba()) << change.second.x;
        // The variable stays where it is, so the pointer given to follow in the next round finds
        // this frame.
        before = std::move(next);
    }
}

TEST(ImageCodec, DecodesWhatItEncodesAndRefusesTheRest) {
    const std::vector<std::uint8_t> pixels{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
    const std::string png = test::must(encode_png(*Image::from_rgba(4, 1, pixels)));
    EXPECT_EQ(test::must(decode_image(png))->to_rgba(), pixels);
    // A limit of 2 halves the picture of 4 by 1, and the height stays at 1 instead of going to
    // nothing.
    EXPECT_EQ(test::must(decode_image(png, 2))->size(), (Size{2, 1}));
    EXPECT_EQ(test::must(decode_image(left_half_icon))->size(), (Size{24, 24}));
    EXPECT_FALSE(decode_image(png.substr(0, png.size() / 2)));
    EXPECT_FALSE(decode_image("not a picture"));
    EXPECT_FALSE(decode_image(""));
    EXPECT_FALSE(decode_image(R"(<svg viewBox="0 0 9 9"><text>no fonts here</text></svg>)"));
}

TEST(ImageCodec, TurnsAnyPictureIntoPng) {
    const std::string png = test::must(encode_png(*Image::from_rgba(1, 1, {1, 2, 3, 255})));
    // A PNG comes back byte for byte.
    EXPECT_EQ(test::must(to_png(png)), png);
    const std::string converted = test::must(to_png(left_half_icon));
    EXPECT_TRUE(converted.starts_with("\x89PNG"));
    EXPECT_EQ(test::must(decode_image(converted))->size(), (Size{24, 24}));
    EXPECT_FALSE(to_png("not a picture"));
}

}  // namespace
}  // namespace quorbin
