/*
 * Typesets a small document with each of three TeX engines and follows the resulting PDF through
 * loading, text search, links and SyncTeX in both directions. The bytes from the first load feed
 * the later steps, and the places found by searching serve as the points for the link and source
 * lookups. The engines must be installed, since a failed run ends the test.
 */
#include "os/process.h"
#include "pdf/find.h"
#include "pdf/load.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::pdf {
namespace {

using test::must;

class RealEngine : public testing::TestWithParam<const char*> {};

TEST_P(RealEngine, ItsPdfIsShownSearchedFollowedAndTracedToTheSource) {
    const test::TemporaryFolder folder;
    const Path source = folder.write("real/main.tex", R"(\documentclass[letterpaper]{article}
\usepackage{hyperref}
\begin{document}
We find a hyphen-\linebreak ated word, and \hyperlink{far}{a link}.
\newpage\null\newpage\null\newpage\null\newpage
Some words to begin with,
then a needle and more
words \hypertarget{far}{to end}.
\end{document}
)");
    must(os::run({GetParam(), {"-synctex=1", "-interaction=batchmode", "main.tex"}, folder / "real"}));
    const Path path = folder / "real/main.pdf";

    const FirstPages first =
        must(load_first_pages({.path = path, .view = {0, 0, 644, 500}, .scale_factor = 2}));
    EXPECT_EQ(first.layout.page_count(), 5u);
    EXPECT_EQ(first.in_view, (Range{0, 1}));
    // Letter paper is 612 points wide, and the scale factor of 2 doubles that.
    EXPECT_EQ(first.pages.at(0).image.width, 1224u);

    const Extras extras = load_extras(path, first.bytes);
    const std::vector<PageText> text = must(extract_text(first.bytes));
    const auto place_of = [&](std::string_view query) {
        Matches matches;
        matches.replace(find_all(text, query));
        return matches.current_place(text).value().center();
    };
    // The query differs in case and ignores the hyphen and line break that split the word on the
    // page.
    EXPECT_EQ(place_of("we find a hyphenated word").page, 0u);
    const LinkId link = link_at(extras.links, place_of("a link")).value();
    EXPECT_EQ(describe(extras.links[0][link.index].target), "Go to page 5");

    const PagePoint needle = place_of("needle");
    const SourceLine line = extras.synctex.value().inverse(needle).value();
    // The engine may have recorded another spelling of the path, so it is resolved before
    // comparing.
    EXPECT_EQ(must(os::canonical(line.path)), source);
    EXPECT_EQ(line.line, 7u);
    // Looking up the source through a symbolic link must lead to the same place as its real path.
    must(os::create_link(folder / "real", folder / "linked"));
    const PageRect box = extras.synctex->forward(folder / "linked/main.tex", 7).at(0);
    EXPECT_EQ(box.page, 4u);
    EXPECT_TRUE(box.rect.contains(needle.x, needle.y));

    // A compile may be half way through the file. Whatever is made of that, nothing may crash.
    for (size_t size = 0; size < first.bytes->size(); size += first.bytes->size() / 16) {
        // The first cut is empty. Errors are fine here, so the results are ignored.
        const auto cut = std::make_shared<const std::string>(first.bytes->substr(0, size));
        std::ignore = render_pages(cut, 0.1f);
        std::ignore = load_extras("", cut);
        std::ignore = extract_text(cut);
    }
}

INSTANTIATE_TEST_SUITE_P(Load, RealEngine, testing::Values("pdflatex", "xelatex", "lualatex"));

}  // namespace
}  // namespace quorbin::pdf
