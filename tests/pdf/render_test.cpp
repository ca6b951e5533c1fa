#include "os/files.h"
#include "os/process.h"
#include "pdf/load.h"
#include "pdf/recolour.h"
#include "pdf/render.h"
#include "sample.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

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
                // The box's edge, where its ground and the paper mix half and half.
                const Rgb edge{166, 166, 255};
                if (y < box_rows)
                    add(in_box ? ground : x == 9 ? edge : white);
                else if (strokes)
                    add(x % 25 < 3 ? ground : white);
                else
                    add(!in_box ? white : x % 25 < 3 ? letter : ground);
            }
        }
        recolour(rows, Shade::Dark, ChannelOrder::Rgb, 220);
        return [rows](size_t x, size_t y) {
            const size_t pixel = (y * 220 + x) * 4;
            return Rgb{rows[pixel], rows[pixel + 1], rows[pixel + 2]};
        };
    };
    const auto box = page(4, false);
    EXPECT_GE(contrast(box(25, 4), box(30, 4)), 4.5)
        << fmt::format("{} on {}", fmt::join(box(25, 4), ","), fmt::join(box(30, 4), ","));
    EXPECT_EQ(box(30, 4), box(30, 0)) << "the ground is one colour above and between the letters";
    const Rgb paper{dark_paper_level, dark_paper_level, dark_paper_level};
    for (size_t channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(box(9, 0)[channel], (paper[channel] + box(30, 0)[channel] + 1) / 2)
            << "the edge mixes the dark forms alike: " << fmt::format("{}", fmt::join(box(9, 0), ","));
    }

    // A rule of that blue under a heading is no ground: the links of its colour below stand out from the
    // paper.
    const auto rule = page(1, true);
    EXPECT_GE(contrast(rule(25, 1), paper), 4.5) << fmt::format("{}", fmt::join(rule(25, 1), ","));

    // A short stroke of the same blue is text, and is brightened as text is.
    Pixels stroke{77, 77, 255, 255};
    recolour(stroke, Shade::Dark);
    EXPECT_GE(
        contrast({stroke[0], stroke[1], stroke[2]}, {dark_paper_level, dark_paper_level, dark_paper_level}),
        4.5);
}

/// A page by pdflatex with the boxes that documents put text on: highlights, a framed note, a theorem box
/// with a title bar, table shading and two covers.
Bytes boxes_pdf() {
    static const Bytes pdf = [] {
        const test::TemporaryFolder folder;
        folder.write("boxes.tex", R"(\documentclass{article}
\usepackage[margin=1in]{geometry}
\usepackage{xcolor,colortbl,tcolorbox}
\definecolor{highlight}{RGB}{255,240,150}
\definecolor{bright}{RGB}{255,255,0}
\definecolor{shade}{RGB}{210,230,255}
\definecolor{back}{RGB}{235,245,255}
\definecolor{frame}{RGB}{20,60,140}
\definecolor{cover}{RGB}{77,77,255}
\definecolor{navy}{RGB}{26,35,126}
\definecolor{ink}{RGB}{0,0,160}
\definecolor{title}{RGB}{255,255,80}
\pagestyle{empty}
\begin{document}
Body text on the paper, \colorbox{highlight}{a highlighted phrase} and \colorbox{bright}{a yellow one}.

\fcolorbox{frame}{shade}{\parbox{0.8\linewidth}{A framed note with \textcolor{ink}{coloured words} in it.}}

\begin{tcolorbox}[colback=back,colframe=frame,coltitle=white,title=Theorem 1.2]
A box with a title bar, as theorems are set.
\end{tcolorbox}

\begin{tabular}{ll}
\rowcolor{shade} Shaded & row \\
\cellcolor{highlight} Cell & plain
\end{tabular}

\colorbox{cover}{\parbox{0.8\linewidth}{\Large\color{white} White lettering on a blue box}}

\colorbox{navy}{\parbox{0.8\linewidth}{\Large\color{title} A yellow title on a cover}}

\colorbox{cover}{\parbox{0.8\linewidth}{\Large\color{title} Yellow on blue}}
\end{document}
)");
        must(os::run({"pdflatex", {"-interaction=batchmode", "boxes.tex"}, folder.path()}));
        return std::make_shared<const std::string>(must(os::read_file(folder / "boxes.pdf")));
    }();
    return pdf;
}

class DarkPages : public testing::TestWithParam<float> {};

// At the smallest scale, a highlighted phrase is a box a few dozen pixels long.
INSTANTIATE_TEST_SUITE_P(Render, DarkPages, testing::Values(0.8f, 3.0f));

TEST_P(DarkPages, KeepTextReadableOnTheGroundItLiesOn) {
    const Bytes pdf = boxes_pdf();
    const std::array<size_t, 1> first{0};
    const PageImage light = must(render_page_subset(pdf, first, Shade::Light, GetParam())).at(0).image;
    const PageImage dark = must(render_page_subset(pdf, first, Shade::Dark, GetParam())).at(0).image;
    ASSERT_EQ(std::pair(light.width, light.height), std::pair(dark.width, dark.height));

    // Strokes show their colour near their middle; grounds show the levels that the page was rendered in.
    const std::pair<Rgb, const char*> texts[] = {
        {{0, 0, 0}, "black"}, {{255, 255, 255}, "white"}, {{0, 0, 160}, "ink"}, {{255, 255, 80}, "title"}};
    const std::map<Rgb, std::string> grounds{{{255, 255, 255}, "paper"}, {{255, 240, 150}, "highlight"},
                                             {{255, 255, 0}, "bright"},  {{210, 229, 255}, "shade"},
                                             {{235, 244, 255}, "back"},  {{19, 59, 140}, "frame"},
                                             {{76, 76, 255}, "cover"},   {{25, 34, 126}, "navy"}};
    const auto text_of = [&](Rgb colour) -> const char* {
        for (const auto& [text, name] : texts) {
            if (std::ranges::all_of(std::array{0, 1, 2}, [&](int channel) {
                    return std::abs(colour[channel] - text[channel]) <= 8;
                }))
                return name;
        }
        return nullptr;
    };
    // The ground of a stroke's pixel is the nearest ground to its left, not of its own colour. Of each kind
    // of text on each ground, where the light page shows it readably: the worst contrast of the middles of
    // its strokes, which only a large scale draws whole. Of each ground: the most that a stroke on it stands
    // out.
    struct Worst {
        double contrast = 100;
        size_t x = 0;
        size_t y = 0;
        size_t count = 0;
    };
    std::map<std::pair<std::string, std::string>, Worst> seen;
    std::map<std::string, std::pair<double, double>> most;
    for (size_t y = 0; y < light.height; ++y) {
        std::optional<size_t> ground;
        std::optional<size_t> ground_of_white;
        for (size_t x = 0; x < light.width; ++x) {
            const Rgb colour = pixel(light, x, y);
            const char* text = text_of(colour);
            const bool white = text != nullptr && std::string_view(text) == "white";
            const auto on = white ? ground_of_white : ground;
            if (grounds.contains(colour)) {
                ground_of_white = colour == Rgb{255, 255, 255} ? ground_of_white : x;
                ground = x;
                if (!white)
                    continue;
            }
            // White is the paper past a box, unless the box shows again soon, on the other side of a letter.
            const auto shows_again = [&] {
                for (size_t right = x + 1; right < std::min<size_t>(x + 24, light.width); ++right) {
                    if (pixel(light, right, y) == pixel(light, *on, y))
                        return true;
                }
                return false;
            };
            if (!on || (white && !shows_again()))
                continue;
            const std::string& name = grounds.at(pixel(light, *on, y));
            const double before = contrast(colour, pixel(light, *on, y));
            const double shown = contrast(pixel(dark, x, y), pixel(dark, *on, y));
            most[name] = {std::max(most[name].first, before), std::max(most[name].second, shown)};
            if (text != nullptr && before >= 4.5) {
                Worst& worst = seen[{text, name}];
                if (shown < worst.contrast)
                    worst = {shown, x, y, worst.count};
                ++worst.count;
            }
        }
    }
    for (const auto& [name, contrasts] : most) {
        EXPECT_GE(contrasts.first, 4.5) << name;
        EXPECT_GE(contrasts.second, 4.5) << name;
    }
    EXPECT_EQ(most.size(), grounds.size());
    if (GetParam() < 2)
        return;
    for (const auto& [kind, worst] : seen) {
        SCOPED_TRACE(fmt::format("{} on {} at {},{}: {} on {}", kind.first, kind.second, worst.x, worst.y,
                                 fmt::join(pixel(dark, worst.x, worst.y), ","),
                                 fmt::join(pixel(dark, worst.x - 1, worst.y), ",")));
        EXPECT_GE(worst.contrast, 4.5);
    }
    const std::pair<std::string, std::string> expected[] = {
        {"black", "paper"}, {"black", "highlight"}, {"black", "bright"}, {"black", "shade"},
        {"black", "back"},  {"ink", "shade"},       {"white", "frame"},  {"white", "cover"},
        {"title", "navy"},  {"title", "cover"}};
    for (const auto& kind : expected)
        EXPECT_GT(seen[kind].count, 50u) << kind.first << " on " << kind.second;
}

/// Boxes as slides and framed notes have them, each with white and with black text in small sizes, below a
/// coloured cover.
Bytes slide_boxes_pdf() {
    static const Bytes pdf = [] {
        const test::TemporaryFolder folder;
        std::string boxes;
        for (const char* box : {"darkred", "midgrey", "lightgrey", "navy", "yellow", "cover"}) {
            boxes +=
                fmt::format(R"(\colorbox{{{0}}}{{\parbox{{0.9\linewidth}}{{\small\color{{white}} White words
on this box, as a slide's block title has them. \color{{black}} Black words on this box, as a note has them.
\footnotesize\color{{white}} Smaller white words. \color{{black}} Smaller black words.}}}}

)",
                            box);
        }
        folder.write("slides.tex", R"(\documentclass{article}
\usepackage[paperwidth=5in,paperheight=5in,margin=0.3in]{geometry}
\usepackage{xcolor}
\definecolor{darkred}{RGB}{139,0,0}
\definecolor{midgrey}{RGB}{128,128,128}
\definecolor{lightgrey}{RGB}{211,211,211}
\definecolor{navy}{RGB}{0,0,128}
\definecolor{yellow}{RGB}{255,255,0}
\definecolor{cover}{RGB}{26,35,126}
\pagestyle{empty}
\begin{document}
\noindent\colorbox{cover}{\parbox{\linewidth}{\centering\vspace{2em}\Huge\color{white} The Cover\par
\large A subtitle in white\vspace{2em}}}

)" + boxes + R"(\end{document}
)");
        must(os::run({"pdflatex", {"-interaction=batchmode", "slides.tex"}, folder.path()}));
        return std::make_shared<const std::string>(must(os::read_file(folder / "slides.pdf")));
    }();
    return pdf;
}

class DarkSlides : public testing::TestWithParam<float> {};

// Screen scales, where small text is never drawn in its full colour.
INSTANTIATE_TEST_SUITE_P(Render, DarkSlides, testing::Values(1.0f, 1.25f, 1.5f, 2.0f));

TEST_P(DarkSlides, TextOnEveryBoxStandsOutAsMuchAsReadableTextMust) {
    const Bytes pdf = slide_boxes_pdf();
    const std::array<size_t, 1> first{0};
    const PageImage light = must(render_page_subset(pdf, first, Shade::Light, GetParam())).at(0).image;
    const PageImage dark = must(render_page_subset(pdf, first, Shade::Dark, GetParam())).at(0).image;
    const std::map<Rgb, std::string> grounds{{{139, 0, 0}, "dark red"},       {{127, 127, 127}, "mid grey"},
                                             {{210, 210, 210}, "light grey"}, {{0, 0, 127}, "navy"},
                                             {{255, 255, 0}, "yellow"},       {{25, 34, 126}, "cover"}};
    // A letter's stroke, in a row, is the pixels between two of its ground: it shows as its most contrasting
    // pixel, as it is read. Of each side of each ground, the contrasts of the strokes that were readable.
    std::map<std::pair<std::string, bool>, std::vector<double>> shown;
    // Light text turns dark and dark text light, so that the two kinds of text on a box stay apart.
    std::map<std::pair<std::string, bool>, size_t> turned_other_way;
    for (size_t y = 0; y < light.height; ++y) {
        std::optional<size_t> left;
        for (size_t x = 0; x < light.width; ++x) {
            const Rgb colour = pixel(light, x, y);
            if (!grounds.contains(colour))
                continue;
            if (left && x - *left > 1 && x - *left < 12 && pixel(light, *left, y) == colour) {
                const auto lighter_than = [](Rgb one, Rgb other) {
                    return contrast(one, {0, 0, 0}) > contrast(other, {0, 0, 0});
                };
                double before = 0;
                double after = 0;
                bool lighter = false;
                bool turned = false;
                for (size_t at = *left + 1; at < x; ++at) {
                    const double contrast_before = contrast(pixel(light, at, y), colour);
                    if (contrast_before > before) {
                        before = contrast_before;
                        lighter = lighter_than(pixel(light, at, y), colour);
                    }
                    if (const double contrast_after = contrast(pixel(dark, at, y), pixel(dark, *left, y));
                        contrast_after > after) {
                        after = contrast_after;
                        turned = lighter_than(pixel(dark, at, y), pixel(dark, *left, y)) != lighter;
                    }
                }
                if (before >= 3) {
                    shown[{grounds.at(colour), lighter}].push_back(after);
                    turned_other_way[{grounds.at(colour), lighter}] += turned ? 1 : 0;
                }
            }
            left = x;
        }
    }
    for (auto& [kind, contrasts] : shown) {
        std::ranges::sort(contrasts);
        // A few strokes are the thinnest parts of letters, which the light page too shows faintly.
        const std::string what = fmt::format("{} text on {}", kind.second ? "light" : "dark", kind.first);
        EXPECT_GE(contrasts[contrasts.size() / 20], 4.5) << what << ", of " << contrasts.size();
        EXPECT_GE(turned_other_way[kind], contrasts.size() * 19 / 20) << what;
    }
    // Both kinds of text on each box, but white on yellow or on light grey and black on dark red or on navy,
    // which no one can read on the light page either.
    EXPECT_EQ(shown.size(), 7u);
}

/// A table ruled as most are, with \hline and vertical rules, and words set close to the rules.
Bytes ruled_table_pdf() {
    static const Bytes pdf = [] {
        const test::TemporaryFolder folder;
        folder.write("table.tex", R"(\documentclass{article}
\usepackage[paperwidth=3in,paperheight=2in,margin=0.2in]{geometry}
\pagestyle{empty}
\begin{document}
\begin{tabular}{|l|c|r|}
\hline
Name & Value & Note \\
\hline
First & $x_1$ & one \\
Second & 42 & two \\
\hline
\end{tabular}
\end{document}
)");
        must(os::run({"pdflatex", {"-interaction=batchmode", "table.tex"}, folder.path()}));
        return std::make_shared<const std::string>(must(os::read_file(folder / "table.pdf")));
    }();
    return pdf;
}

class DarkTables : public testing::TestWithParam<float> {};

// The zooms of the viewer, where the rules are a pixel or two of greys and black.
INSTANTIATE_TEST_SUITE_P(Render, DarkTables, testing::Values(0.8f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f));

TEST_P(DarkTables, RulesLeaveTheCellsAsThePaperAndTheText) {
    const Bytes pdf = ruled_table_pdf();
    const std::array<size_t, 1> first{0};
    const PageImage light = must(render_page_subset(pdf, first, Shade::Light, GetParam())).at(0).image;
    const PageImage dark = must(render_page_subset(pdf, first, Shade::Dark, GetParam())).at(0).image;
    const Rgb paper{dark_paper_level, dark_paper_level, dark_paper_level};
    size_t blank = 0;
    size_t wrong = 0;
    std::optional<std::pair<size_t, size_t>> first_wrong;
    for (size_t y = 0; y < light.height; ++y) {
        for (size_t x = 0; x < light.width; ++x) {
            const Rgb before = pixel(light, x, y);
            const Rgb after = pixel(dark, x, y);
            const bool is_blank = before == Rgb{255, 255, 255};
            const bool is_ink = std::ranges::all_of(before, [](int level) { return level < 32; });
            blank += is_blank ? 1 : 0;
            if ((is_blank && after != paper) || (is_ink && contrast(after, paper) < 7)) {
                ++wrong;
                first_wrong = first_wrong.value_or(std::pair(x, y));
            }
        }
    }
    EXPECT_GT(blank, light.width * light.height / 2);
    EXPECT_EQ(wrong, 0u) << fmt::format("first at {},{}: {} on the light page, {} on the dark",
                                        first_wrong->first, first_wrong->second,
                                        fmt::join(pixel(light, first_wrong->first, first_wrong->second), ","),
                                        fmt::join(pixel(dark, first_wrong->first, first_wrong->second), ","));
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
