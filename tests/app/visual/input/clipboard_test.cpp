/*
 * Pastes HTML into small LaTeX sources and compares the whole resulting text, with the caret
 * marked in it. A marked source gives a projection and a selection, `pasted_html` makes an edit
 * from these and the HTML, and the edit is applied to the same source. The shared article wrapper
 * loads no package, which decides how a link comes out. The last test asks `target_at` about
 * places directly, with no HTML.
 */
#include "app/visual/input/clipboard.h"
#include "latex/figures/drop.h"
#include "marked.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::input {
namespace {

using testing::Marked;

constexpr std::string_view article = "\\documentclass{article}\n\\begin{document}\n";

// Gives "none" where `pasted_html` returns no edit; the pastes expected to succeed all show a
// caret mark, so the two cannot be confused.
std::string pasted(std::string_view marked, std::string_view html) {
    const Marked source(marked);
    const auto edit = pasted_html(source.projection, source.selection, html);
    return edit ? source.after(*edit) : "none";
}

std::string in_article(std::string_view body) {
    return std::string(article) + std::string(body) + "\n\\end{document}\n";
}

TEST(VisualPasteHtml, BlocksStandApartFromTheTextAroundThem) {
    const std::string html = "<p>One</p><p>Two</p>";
    EXPECT_EQ(pasted(in_article("Some text   |and more."), html),
              in_article("Some text\n\nOne\n\nTwo\n\n|and more."));
    // An escaped space before the caret stays.
    EXPECT_EQ(pasted(in_article("Some text\\  |and more."), html),
              in_article("Some text\\ \n\nOne\n\nTwo\n\n|and more."));
    // Inline content goes in where it is.
    EXPECT_EQ(pasted(in_article("Some |text."), "<b>bold</b> words"),
              in_article("Some \\textbf{bold} words|text."));
}

TEST(VisualPasteHtml, WhereBlocksAreRefusedOnlyInlineTextGoesIn) {
    // Two paragraphs cannot stay blocks inside the argument, so one space joins them and the caret
    // lands after "Two".
    EXPECT_EQ(pasted(in_article("A note\\footnote{see |here}."), "<p>One</p><p>Two</p>"),
              in_article("A note\\footnote{see One Two|here}."));
}

TEST(VisualPasteHtml, LinksNeedHyperrefInAWholeDocument) {
    const std::string html = "<a href=\"https://example.org\">site</a>";
    EXPECT_EQ(pasted(in_article("See |."), html), in_article("See site (https://example.org)|."));
    // A bare fragment has no preamble that could lack hyperref, so the link becomes `\href`.
    EXPECT_EQ(pasted("See |.", html), "See \\href{https://example.org}{site}|.");
    EXPECT_EQ(
        pasted(
            "\\documentclass{article}\n\\usepackage{hyperref}\n\\begin{document}\nSee |.\n\\end{document}\n",
            html),
        "\\documentclass{article}\n\\usepackage{hyperref}\n\\begin{document}\nSee "
        "\\href{https://example.org}{site}|.\n\\end{document}\n");
}

TEST(VisualPasteHtml, VerbatimTextTakesThePlainText) {
    EXPECT_EQ(pasted(in_article("Code \\verb|a«»b| here."), "<b>x</b>"), "none");
}

TEST(VisualPasteHtml, ThePlaceDecidesWhatMayGoThere) {
    using latex::paste::PasteTarget;
    // `find` takes the first match, so nothing before the tested letters may contain `A`, `B` or
    // `x`; the preamble and the environment names have none.
    const std::string text =
        in_article("A\n\\begin{multicols}{2}\nB\n\\end{multicols}\n\\begin{equation}\nx\n"
                   "\\end{equation}\n");
    const latex::figures::Places places(text);
    EXPECT_EQ(target_at(places, text.find('A')), PasteTarget::Float);
    EXPECT_EQ(target_at(places, text.find('B')), PasteTarget::WideFloat);
    EXPECT_EQ(target_at(places, text.find('x')), PasteTarget::NoFloat);
}

}  // namespace
}  // namespace quorbin::application::visual::input
