#include "math/engine.h"
#include "math/preamble.h"
#include "math/typeset.h"
#include "pdf/engine/document.h"
#include "support/strings.h"
#include "testing/eventually.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <future>

namespace quorbin::math {
namespace {

using test::error_of;
using test::must;

class Typesetting : public testing::Test {
protected:
    /// Makes a script the only engine to be found. The script itself still finds everything.
    void install(std::string_view name, const std::string& body) {
        test::write_script(folder / name, fmt::format("PATH='{}'\n{}", system_path, body));
    }

    auto render(std::string_view preamble, std::vector<const char*> snippets, std::stop_token stop = {}) {
        std::vector<Equation> equations;
        equations.reserve(snippets.size());
        for (const char* snippet : snippets)
            equations.push_back(display(snippet).value());
        return render_each(folder / "work", preamble, equations, 2, stop);
    }

    test::TemporaryFolder folder;
    std::string system_path = std::getenv("PATH");
    test::ScopedVariable path{"PATH", folder.path().string()};
};

TEST_F(Typesetting, OneRunMarksNumberedRowsWithoutShowingTheMarker) {
    for (const std::string engine : {"lualatex", "xelatex", "pdflatex"}) {
        SCOPED_TRACE(engine);
        install(engine, fmt::format("echo run >> ../{0}.runs; exec {0} \"$@\"", engine));
        const size_t opened = pdf::Document::opened();
        const auto pictures =
            must(render("\\usepackage{xcolor,hyperref}\n\\def\\v{v}",
                        {R"(\begin{align}a&=\v\label{a}\\c&=d\end{align})",
                         R"(\begin{align*}a&=\v\\c&=d\end{align*})", R"(\[a\ddagger b\])"}));
        EXPECT_EQ(folder.read(engine + ".runs"), "run\n");
        // The pictures and the numbers' places come from one reading of the run's file.
        EXPECT_EQ(pdf::Document::opened() - opened, 1u);
        ASSERT_EQ(pictures.size(), 3u);
        ASSERT_EQ(pictures[0].marks.size(), 2u);
        EXPECT_NEAR(pictures[0].marks[1] - pictures[0].marks[0], 30, 1);
        EXPECT_LT(pictures[0].marks[1], pictures[0].image.height);
        EXPECT_NEAR(pictures[0].image.width, pictures[1].image.width, 1);
        EXPECT_LT(pictures[0].image.width, 80u);
        EXPECT_FALSE(pictures[0].error);
        EXPECT_TRUE(pictures[2].marks.empty());
    }
}

/// The rows from the top down to the first that holds ink.
size_t blank_rows_above(const pdf::PageImage& image) {
    for (size_t at = 0; at < image.pixels.size(); at += image.bytes_per_pixel) {
        if (std::min({image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]}) < 200)
            return at / image.bytes_per_pixel / image.width;
    }
    return image.height;
}

// The space TeX leaves above and below a display is not in its picture, and the numbers' marks move with the
// rows; an inline formula keeps its height, empty rows and all, by which it sits on the line.
TEST_F(Typesetting, DisplaysAreCroppedToTheirInkAndInlineFormulasKeepTheirHeight) {
    install("pdflatex", R"(exec pdflatex "$@")");
    auto equations = std::vector{display(R"(\begin{align}a&=b\label{a}\\c&=d\end{align})").value(),
                                 display(R"(\[x = y\])").value(), Equation{R"($\vphantom{(}x$)"},
                                 Equation{R"($\vphantom{(}x$)"}};
    equations[3].whole_height = true;
    const auto pictures = must(render_each(folder / "work", "", equations, 2));
    ASSERT_EQ(pictures.size(), 4u);
    for (const size_t i : {0, 1, 2}) {
        // Two points of margin at two pixels a point.
        EXPECT_LE(blank_rows_above(pictures[i].image), 4u) << i;
    }
    const auto& align = pictures[0];
    ASSERT_EQ(align.marks.size(), 2u);
    // Each mark is the baseline of its row: below the first row's ink, above the second's.
    const size_t first_ink = blank_rows_above(align.image);
    EXPECT_GT(align.marks[0], first_ink + 8.0f);
    EXPECT_LT(align.marks[0], first_ink + 24.0f);
    EXPECT_NEAR(align.marks[1] - align.marks[0], 30, 1);
    EXPECT_LT(align.marks[1], align.image.height);
    EXPECT_GT(pictures[3].image.height, pictures[2].image.height);
    EXPECT_GT(blank_rows_above(pictures[3].image), 4u);
}

// Made into masks as they are drawn, so that a batch's pages are not all held at once, the pictures are those
// that their images make, with the same marks and errors, the retried ones too.
TEST_F(Typesetting, PicturesAskedForAsMasksAreTheMasksOfTheirImages) {
    install("pdflatex", R"(exec pdflatex "$@")");
    auto equations =
        std::vector{display(R"(\begin{align}a&=b\label{a}\\c&=d\end{align})").value(),
                    display(R"(\[\rotatebox{90}{x}\])").value(), display("\\[a\n\\nosuch\\]").value(),
                    display(R"(\[x = {\color{red} y}\])").value(), Equation{R"($\vphantom{(}x$)"}};
    equations[4].whole_height = true;
    const std::string preamble = "\\usepackage{graphicx}";
    const auto images = must(render_each(folder / "work", preamble, equations, 2));
    const auto masks = must(render_each(folder / "work", preamble, equations, 2, {}, Pictured::AsMasks));
    ASSERT_EQ(images.size(), equations.size());
    ASSERT_EQ(masks.size(), equations.size());
    for (size_t i = 0; i < equations.size(); ++i) {
        EXPECT_FALSE(images[i].mask) << i;
        ASSERT_TRUE(masks[i].mask) << i;
        EXPECT_TRUE(masks[i].image.pixels.empty()) << i;
        EXPECT_GT(masks[i].mask->width, 0u) << i;
        EXPECT_EQ(*masks[i].mask, mask::Mask::of(images[i].image)) << i;
        EXPECT_EQ(masks[i].marks, images[i].marks) << i;
        EXPECT_EQ(masks[i].error, images[i].error) << i;
    }
    EXPECT_EQ(masks[3].mask->paint, mask::Paint::Colour);
    EXPECT_EQ(masks[0].marks.size(), 2u);
    EXPECT_TRUE(masks[2].error);
}

TEST_F(Typesetting, OnlyFailedPicturesGetTheWholePreamble) {
    install("pdflatex", R"(exec pdflatex "$@")");
    const size_t rasterised = pdf::Document::rasterised();
    const auto pictures = must(render("\\usepackage{graphicx,algorithm}",
                                      {R"(\[fine\])", R"(\[\rotatebox{90}{x}\])", "\\[a\n\\nosuch\\]",
                                       R"(\begin{algorithm}\caption{c}x\end{algorithm})"}));
    // The pictures that failed with the trimmed preamble are drawn once, from the run with the whole one.
    EXPECT_EQ(pdf::Document::rasterised() - rasterised, 4u);
    EXPECT_GT(pictures.at(2).image.width, 0u);
    EXPECT_FALSE(pictures.at(1).error);
    EXPECT_EQ(pictures.at(2).error, (PageError{"Undefined control sequence: \\nosuch", 2}));
    EXPECT_FALSE(pictures.at(3).error);
    EXPECT_FALSE(folder.read("work/eqs.tex").contains("fine"));

    install("pdflatex", "echo ./eqs.tex:3: Stop.");
    EXPECT_TRUE(error_of(render("", {R"(\[x\])"})).starts_with("pdflatex wrote no PDF: Stop."));
    // A package that is not installed stops TeX, which says so without a place first.
    install("pdflatex",
            "echo \"! LaTeX Error: File \\`x.sty' not found.\"; echo ./eqs.tex:9: Emergency stop.");
    EXPECT_TRUE(error_of(render("\\usepackage{x}", {R"(\[x\])"}))
                    .starts_with("pdflatex wrote no PDF: LaTeX Error: File `x.sty' not found."))
        << error_of(render("\\usepackage{x}", {R"(\[x\])"}));
}

// A display opened by a shorthand of the preamble is not one to the syntax tree, which finds the split or the
// gathered inside it alone; alone on a page, TeX refuses them, and every open typeset them again in two runs.
// So it did an array found in an inline formula, and a split or a tag in a formula of the display style.
TEST_F(Typesetting, AnEnvironmentOnlyMathTakesIsTypesetInMath) {
    install("pdflatex", R"(echo run >> ../runs; exec pdflatex "$@")");
    const auto equations = find("\\be\n\\begin{split}\n  a &= b \\\\\n    &= c\n\\end{split}\n\\ee\n"
                                "\\be\\begin{gathered}x\\\\y\\end{gathered}\\ee\n"
                                "$\\left(\\begin{array}{c}1\\\\2\\end{array}\\right)$\n"
                                "\\[\\begin{split}a&=b\\\\&=c\\end{split}\\]\n\\[x\\tag{A}\\]\n");
    ASSERT_EQ(equations.size(), 5u);
    const auto pictures = must(render_each(
        folder / "work", "\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}",
        equations, 2));
    ASSERT_EQ(pictures.size(), 5u);
    for (const auto& picture : pictures) {
        EXPECT_FALSE(picture.error) << picture.error->message;
        EXPECT_GT(picture.image.height, 20u);
    }
    EXPECT_EQ(folder.read("runs"), "run\n");
    // What truly fails still says why.
    const auto failed =
        must(render_each(folder / "work", "", find("\\[\\begin{split}\\undefined\\end{split}\\]"), 2));
    ASSERT_EQ(failed.size(), 1u);
    ASSERT_TRUE(failed[0].error);
    EXPECT_TRUE(failed[0].error->message.contains("Undefined control sequence")) << failed[0].error->message;
}

/// The first and the last column that hold ink.
std::pair<size_t, size_t> inked_columns(const pdf::PageImage& image) {
    std::pair<size_t, size_t> columns{image.width, 0};
    for (size_t at = 0; at < image.pixels.size(); at += image.bytes_per_pixel) {
        if (std::min({image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]}) < 200) {
            const size_t column = at / image.bytes_per_pixel % image.width;
            columns = {std::min(columns.first, column), std::max(columns.second, column)};
        }
    }
    return columns;
}

// TeX centres a display on its line and sets its tag at the margin. A picture cut to its ink, from the
// formula to the tag, put the formula off centre once the editor centred it whole; one as wide as the line
// would shrink in a narrow column.
TEST_F(Typesetting, ATaggedDisplayKeepsItsFormulaInTheMiddle) {
    install("pdflatex", R"(exec pdflatex "$@")");
    // Each formula without its tag, then with it.
    const auto pictures =
        must(render("", {R"(\[x=y\])", R"(\[x=y\tag{A}\])", R"(\begin{equation}x=y\tag{B}\end{equation})",
                         R"(\[x=y \qquad\qquad z=w\])", R"(\[x=y \qquad\qquad z=w\tag{C}\])"}));
    ASSERT_EQ(pictures.size(), 5u);
    for (const auto [plain, tagged] : {std::pair{0, 1}, {0, 2}, {3, 4}}) {
        const auto [start, end] = inked_columns(pictures[plain].image);
        const auto& image = pictures[tagged].image;
        const auto [first, last] = inked_columns(image);
        EXPECT_NEAR(static_cast<double>(first),
                    (static_cast<double>(image.width) - static_cast<double>(end - start)) / 2, 2)
            << tagged;
        // Not the line's whole width: the tag stands as far from the formula as the editor's numbers do, and
        // the formula is as wide as it is without it.
        EXPECT_LT(image.width, pictures[plain].image.width + 200) << tagged;
        EXPECT_GT(last - first, end - start + 40) << tagged;
    }
}

// A wide matrix, and an array spaced by the document, typeset as they do in it: the counter and the length
// reach the pictures, in one run, when amsmath is loaded after the preamble as well (by the class).
TEST_F(Typesetting, TheCountersAndLengthsOfThePreambleReachTheFormulas) {
    install("pdflatex", R"(echo run >> ../runs; exec pdflatex "$@")");
    const std::string columns = join(std::vector<std::string_view>(20, "a"), "&");
    const auto equations = find(fmt::format("\\[\\begin{{pmatrix}}{}\\end{{pmatrix}}\\]\n"
                                            "\\[\\begin{{array}}{{cc}}a&b\\end{{array}}\\]",
                                            columns));
    ASSERT_EQ(equations.size(), 2u);
    const auto width_of_array = [&](std::string_view document) {
        const auto pictures = must(render_each(folder / "work", preamble(document), equations, 2));
        EXPECT_EQ(pictures.size(), 2u);
        for (const auto& picture : pictures)
            EXPECT_FALSE(picture.error) << document << ": " << picture.error->message;
        return pictures.size() == 2 ? pictures[1].image.width : 0;
    };
    const size_t spaced =
        width_of_array("\\documentclass{article}\n\\usepackage{amsmath}\n\\setcounter{MaxMatrixCols}{20}\n"
                       "\\setlength{\\arraycolsep}{30pt}\n\\begin{document}");
    EXPECT_EQ(folder.read("runs"), "run\n");
    EXPECT_EQ(width_of_array("\\setcounter{MaxMatrixCols}{20}\n\\setlength\\arraycolsep{30pt}"), spaced);
    EXPECT_EQ(folder.read("runs"), "run\nrun\n");
    // The space between the columns grows by 50 pt, at two pixels a point.
    EXPECT_GT(spaced, width_of_array("\\setcounter{MaxMatrixCols}{20}") + 80);
}

TEST_F(Typesetting, AFootnoteInAFormulaIsNumberedAsInThatFormulaAlone) {
    install("pdflatex", R"(exec pdflatex "$@")");
    const auto together = must(render("", {R"(\[a\footnote{b}\])", R"(\[a\footnote{b}\])"}));
    const auto alone = must(render("", {R"(\[a\footnote{b}\])"}));
    ASSERT_EQ(together.size(), 2u);
    ASSERT_EQ(alone.size(), 1u);
    for (const auto& picture : together) {
        ASSERT_FALSE(picture.error) << picture.error->message;
        EXPECT_EQ(picture.image.pixels, alone[0].image.pixels);
    }
}

TEST_F(Typesetting, APreambleThatRequiresAnEngineIsTypesetWithIt) {
    install("pdflatex", R"(echo run >> ../pdflatex.runs; exec pdflatex "$@")");
    install("xelatex", R"(echo run >> ../xelatex.runs; exec xelatex "$@")");
    const auto pictures = must(render("\\usepackage{fontspec}", {R"(\[x^2\])"}));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].error);
    EXPECT_GT(pictures[0].image.width, 0u);
    EXPECT_EQ(folder.read("xelatex.runs"), "run\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pdflatex.runs"));

    // Without it, the error that stopped TeX in the package's file is the one reported.
    std::filesystem::remove(folder / "xelatex");
    install("pdflatex", "echo '/usr/share/tex/fontspec/fontspec.sty:45: Fatal Package fontspec Error: The "
                        "fontspec package requires either XeTeX or'");
    EXPECT_TRUE(
        error_of(render("\\usepackage{fontspec}", {R"(\[x\])"}))
            .starts_with("pdflatex wrote no PDF: fontspec.sty: Fatal Package fontspec Error: The fontspec "
                         "package requires either XeTeX or"));
}

TEST_F(Typesetting, ProblemsOfTheInstallationAreNotRetried) {
    EXPECT_TRUE(must(render("", {})).empty());
    EXPECT_TRUE(is_installation_problem(render("", {R"(\[x\])"}).error()));

    install("tectonic",
            R"sh(echo run >> ../runs; echo 'warning: failure fetching "a.sty" from network (3/3)' >&2)sh");
    EXPECT_EQ(error_of(render("\\usepackage{url}", {R"(\[x\])"})),
              "Couldn't download packages (a.sty). Check the internet connection.");
    EXPECT_EQ(folder.read("runs"), "run\n");
}

TEST_F(Typesetting, CancellingEndsADownloadingEngine) {
    install("tectonic", "echo $$ > ../pid; echo 'note: downloading a.sty' >&2; sleep 600");
    std::stop_source stop;
    auto result = std::async(std::launch::async, [&] { return render("", {R"(\[x\])"}, stop.get_token()); });
    EXPECT_TRUE(test::eventually(is_fetching));
    stop.request_stop();
    EXPECT_EQ(error_of(result.get()), "cancelled");
    EXPECT_FALSE(is_fetching());
    EXPECT_TRUE(test::process_ends(test::process_id_in(folder / "pid")));
}

TEST(Pictures, GetTheFirstErrorInThemOrElseOneFromOutside) {
    const auto errors =
        pages_in_error("note: x\nerror: eqs.tex:14: a: b\nerror: eqs.tex:15: c\nerror: eqs.tex:9: head\n",
                       std::array<size_t, 3>{10, 13, 16});
    EXPECT_EQ(errors, (std::vector<std::optional<PageError>>{PageError{"head"}, PageError{"a: b", 2},
                                                             PageError{"head"}}));
}

TEST(Pictures, AreCroppedToTheirInk) {
    pdf::PageImage image{std::vector<std::uint8_t>(100 * 2 * 4, 255), 100, 2};
    image.pixels[60 * 4] = 199;
    image.pixels[140 * 4 + 2] = 0;
    EXPECT_EQ(crop_to_ink(image, 4), 0u);
    EXPECT_EQ(image.width, 29u);
    EXPECT_EQ(image.pixels.at(24 * 4), 199);
    EXPECT_EQ(image.pixels.at((29 + 4) * 4 + 2), 0);
    crop_to_ink(image, 50);
    EXPECT_EQ(image.width, 29u);

    // Rows: ink on rows 10 and 12 of 20, in column 3 of 5.
    pdf::PageImage tall{std::vector<std::uint8_t>(5 * 20 * 4, 255), 5, 20};
    tall.pixels[(10 * 5 + 3) * 4] = 0;
    tall.pixels[(12 * 5 + 3) * 4 + 1] = 0;
    EXPECT_EQ(crop_to_ink(tall, 2, {.rows = true}), 8u);
    EXPECT_EQ(tall.width, 4u);
    EXPECT_EQ(tall.height, 7u);
    EXPECT_EQ(tall.pixels.at((2 * 4 + 2) * 4), 0);
    EXPECT_EQ(tall.pixels.at((4 * 4 + 2) * 4 + 1), 0);
    EXPECT_EQ(tall.pixels.size(), 4u * 7 * 4);

    // About the middle: a formula at columns 45 to 55 and a tag at 90 at the margin. The blank between them
    // is narrowed to the gap, and as much is cut on the left, so that the formula stays in the middle.
    pdf::PageImage line{std::vector<std::uint8_t>(100 * 4, 255), 100, 1};
    line.pixels[45 * 4] = line.pixels[55 * 4] = line.pixels[90 * 4] = 0;
    pdf::PageImage mirrored{std::vector<std::uint8_t>(100 * 4, 255), 100, 1};
    mirrored.pixels[44 * 4] = mirrored.pixels[54 * 4] = mirrored.pixels[9 * 4] = 0;
    crop_to_ink(line, 4, {.centred_with_gap = 10});
    EXPECT_EQ(line.width, 42u);
    for (const size_t inked : {16, 26, 37})
        EXPECT_EQ(line.pixels.at(inked * 4), 0) << inked;
    // A blank within the formula, wider than the one before the tag, stays as it is.
    pdf::PageImage spaced{std::vector<std::uint8_t>(110 * 4, 255), 110, 1};
    spaced.pixels[20 * 4] = spaced.pixels[90 * 4] = spaced.pixels[105 * 4] = 0;
    crop_to_ink(spaced, 4, {.centred_with_gap = 10});
    EXPECT_EQ(spaced.width, 102u);
    for (const size_t inked : {16, 86, 97})
        EXPECT_EQ(spaced.pixels.at(inked * 4), 0) << inked;
    // A tag on the left, as with leqno.
    crop_to_ink(mirrored, 4, {.centred_with_gap = 10});
    EXPECT_EQ(mirrored.width, 42u);
    for (const size_t inked : {4, 15, 25})
        EXPECT_EQ(mirrored.pixels.at(inked * 4), 0) << inked;
}

}  // namespace
}  // namespace quorbin::math
