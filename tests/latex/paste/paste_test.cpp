/*
 * Feeds HTML, as a clipboard might hold it, to the converter and compares the LaTeX that comes
 * out, first for fixed inputs and then for random and malformed ones. The fixed cases go through
 * one helper that folds three outcomes into a string: nothing to paste, inline text, or a block.
 * The random cases can't know the exact output, so they check properties of it instead: valid
 * UTF-8, and no character left that TeX would act on by itself.
 */
#include "latex/paste/paste.h"
#include "latex/paste/read_html.h"
#include "support/html_tree.h"
#include "support/utf8.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorbin::latex::paste {

namespace {

/// The LaTeX of `html` at a float place, with links; a block result is marked by a leading "#".
std::string pasted(std::string_view html, PasteTarget target = PasteTarget::Float, bool links = true) {
    const auto converted = to_latex(html, target, links);
    if (!converted)
        return "(nothing)";
    // The "#" is put on by this helper and isn't part of the LaTeX. A literal hash from the HTML
    // comes out as "\#", so the two can't be confused.
    return (converted->block ? "#" : "") + converted->text;
}

/// Whether TeX reads `latex` as the text it shows: outside verbatim blocks every brace is paired, and no bare
/// %, ^, #, $ or _ is left to start a comment, a character code, a parameter or math; an & only parts cells.
bool is_inert(std::string latex) {
    // Verbatim bodies are cut out first, because braces and special characters are plain text
    // there. The search starts again after each cut, as the erase moves the positions behind it.
    for (size_t begin = latex.find("\\begin{verbatim}"); begin != std::string::npos;
         begin = latex.find("\\begin{verbatim}")) {
        const size_t end = latex.find("\\end{verbatim}", begin);
        if (end == std::string::npos)
            return false;
        // 14 is the length of "\end{verbatim}", so the closing line goes together with the body.
        latex.erase(begin, end + 14 - begin);
    }
    int depth = 0;
    for (size_t at = 0; at < latex.size(); ++at) {
        const char c = latex[at];
        // A backslash takes the next character with it, so "\{", "\%" and "\\" count neither as
        // braces nor as special characters. For a command such as "\textbf" this skips one letter,
        // which changes nothing.
        if (c == '\\') {
            ++at;
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        // An ampersand passes as a cell separator when it has a blank on both sides. The test for
        // position 0 comes first because at - 1 would wrap around there and compare would throw.
        const bool special = c == '%' || c == '^' || c == '#' || c == '$' || c == '_' ||
                             (c == '&' && (at == 0 || latex.compare(at - 1, 3, " & ") != 0));
        // A negative depth fails at once; otherwise "}{" would pass, as its count ends at zero.
        if (depth < 0 || special)
            return false;
    }
    return depth == 0;
}

}  // namespace

TEST(HtmlPaste, KeepsWhatLatexCanSay) {
    struct Case {
        std::string_view html;
        std::string_view latex;
    };
    // Some expectations hang on a small detail. The "{}" before "[b]" and "*x" stops TeX from
    // taking the bracket or star as part of the "\\" before it. A cell with colspan 2 turns the
    // whole table into paragraphs, while colspan 1 leaves it a tabular. Preformatted text that
    // contains "\end{verbatim}" would close its own block early, so it becomes "\texttt" lines.
    // Content that is code throughout gives nothing. Short rows are filled up with empty cells.
    const Case cases[] = {
        {"<p>one</p> \n <p>two</p>", "#one\n\ntwo"},
        {"<p>  a\u00A0\t b \n</p>", "a b"},
        {"<b>x</b> <i>y</i>", "\\textbf{x} \\textit{y}"},
        {"<b>a<i>b</i></b>c", "\\textbf{a\\textit{b}}c"},
        {"<b style='font-weight:normal'>plain</b>", "plain"},
        {"<b><span style='font-weight: 500'>x</span></b><span style='font-weight:700 !important'>y</span>",
         "x\\textbf{y}"},
        {"<u><span style='text-decoration:none'>u</span></u>", "\\underline{u}"},
        {"hy\u00ADphen\u200Bated", "hyphenated"},
        {"<a href=' HTTPS://Ex.org/a%20b#c '>go</a>", "\\href{HTTPS://Ex.org/a\\%20b\\#c}{go}"},
        {"<a href='#top'>in</a>", "in"},
        {"<a href='javascript:alert(1)'>x</a>", "x"},
        {"<span style='display:none;display:block'>shown</span><span style='display:block;display:none'>"
         "hidden</span>",
         "shown"},
        {"<p><br>a<br><br>b<br></p>", "a\\\\\nb"},
        {"<p>a<br>[b]</p>", "a\\\\\n{}[b]"},
        {"<h1></h1><h3><p>a</p><p><b>b</b></p></h3>", "#\\subsubsection{a \\textbf{b}}"},
        {"<h5><b>all bold</b></h5>", "#\\paragraph{all bold}"},
        {"<ul>stray<li>a</li><li>b<ol><li>c</li></ol></li></ul>",
         "#\\begin{itemize}\n  \\item a\n  \\item b\n  \\begin{enumerate}\n    \\item c\n  "
         "\\end{enumerate}\n\\end{itemize}"},
        {"<ul><ol><li>n</li></ol></ul>",
         "#\\begin{itemize}\n  \\item\n  \\begin{enumerate}\n    \\item n\n  \\end{enumerate}\n"
         "\\end{itemize}"},
        {"<ul><li><p>a</p><p>b</p></li><li></li></ul>",
         "#\\begin{itemize}\n  \\item a\n\n  b\n  \\item\n\\end{itemize}"},
        {"<table><caption>c</caption><tr><td style='font-weight:bold'>a</td><td><b>b</b></td></tr>"
         "<tbody><tr><td>*x</td><td>y</td><td colspan=' 1'>z</td></tr></tbody></table>",
         "#\\begin{table}[h]\n  \\centering\n  \\begin{tabular}{lll}\n    \\hline\n    a & \\textbf{b} &  "
         "\\\\\n"
         "    {}*x & y & z \\\\\n    \\hline\n  \\end{tabular}\n\\end{table}"},
        {"<table><tr><td colspan='+2 '>a</td></tr><tr><td>b</td><td></td><td>c</td></tr></table>",
         "#a\n\nb c"},
        {"<table><tr><td><ul><li>l</li></ul></td></tr></table>", "#l"},
        {"<pre>\n\n  x  y\n\n</pre><p>t</p>", "#\\begin{verbatim}\n  x  y\n\\end{verbatim}\n\nt"},
        {"<pre>\\end{verbatim}\n\n#</pre><p>t</p>",
         "#\\texttt{\\textbackslash{}end\\{verbatim\\}}\\\\\n\\mbox{}\\\\\n\\texttt{\\#}\n\nt"},
        {"<p style='white-space:pre'>a  b</p><span style='white-space:pre'>c  d</span>",
         "#\\begin{verbatim}\na  b\n\\end{verbatim}\n\nc d"},
        {"v<noscript>n</noscript><template>t</template><svg><text>s</text></svg><pre><svg>s</svg>p</pre>",
         "#v\n\n\\begin{verbatim}\np\n\\end{verbatim}"},
        {"<p>50% of $5 & _x_ ^ ~ {}</p>",
         "50\\% of \\$5 \\& \\_x\\_ \\textasciicircum{} \\textasciitilde{} \\{\\}"},
        {"<code>all</code><pre>mono</pre>", "(nothing)"},
        {"<!-- c -->  \n ", "(nothing)"},
        {"<ul></ul>", "(nothing)"},
        {"<p>a&#2;b&#x1b;c&#127;d</p>", "abcd"},
        {"<pre>a&#1;b</pre><p>t</p>", "#\\begin{verbatim}\nab\n\\end{verbatim}\n\nt"},
    };
    for (const auto& [html, latex] : cases)
        EXPECT_EQ(pasted(html), latex) << html;
}

TEST(HtmlPaste, FollowsTheTarget) {
    const std::string_view table = "<table><tr><td>a</td></tr></table>";
    // Without a float the tabular stands alone, with no table environment or centering about it,
    // and its lines move one level to the left.
    EXPECT_EQ(pasted(table, PasteTarget::NoFloat),
              "#\\begin{tabular}{l}\n  \\hline\n  a \\\\\n  \\hline\n\\end{tabular}");
    // The first 22 characters reach just past the start of the second line, enough to show the
    // starred environment and that the "[h]" of the plain float is absent.
    EXPECT_EQ(pasted(table, PasteTarget::WideFloat).substr(0, 22), "#\\begin{table*}\n  \\cen");
    EXPECT_EQ(pasted(table, PasteTarget::Inline), "a");
    // Inline results carry no block marker: the list items are joined by one space and the list
    // itself is gone.
    EXPECT_EQ(pasted("<ul><li>a</li><li><b>b</b></li></ul>", PasteTarget::Inline), "a \\textbf{b}");
    // A verbatim block can't stand inside a line, so preformatted text becomes "\texttt" and its
    // run of three blanks shrinks to one.
    EXPECT_EQ(pasted("<p>t</p><pre>x   y</pre>", PasteTarget::Inline), "t \\texttt{x y}");
}

TEST(HtmlPaste, WritesLinksAsTheDocumentAllows) {
    // The address holds the characters that are hardest to carry: braces, a backslash, a bare
    // percent sign, and "^^7d", which TeX would read as a closing brace.
    const std::string_view link = "<a href='https://a.org/{x}\\y^^7d%'><b>t</b></a>";
    // Inside "\href" the braces, backslash and carets are percent-encoded, and the percent signs
    // are then escaped for TeX. So "{" becomes "\%7B", and the bare percent at the end becomes
    // "\%".
    EXPECT_EQ(pasted(link), "\\href{https://a.org/\\%7Bx\\%7D\\%5Cy\\%5E\\%5E7d\\%}{\\textbf{t}}");
    // With links off, the address follows the text in parentheses and is escaped like ordinary
    // text, so a brace is "\{" here and not "\%7B".
    EXPECT_EQ(
        pasted(link, PasteTarget::Float, false),
        "\\textbf{t} (https://a.org/\\{x\\}\\textbackslash{}y\\textasciicircum{}\\textasciicircum{}7d\\%)");
    EXPECT_EQ(pasted("<a href='http://a.org'><u>u</u></a>"), "\\href{http://a.org}{u}");
    // Text without a document class is taken to accept links. Once there is a class, hyperref has
    // to be loaded as well.
    EXPECT_TRUE(takes_links("text only"));
    EXPECT_TRUE(takes_links("\\documentclass{article}\\usepackage{hyperref}"));
    EXPECT_FALSE(takes_links("\\documentclass{article}"));
}

TEST(HtmlPaste, FoldsWordProcessorListParagraphs) {
    // Builds one list paragraph in a word processor's style: the list name and level sit in the
    // paragraph's style, and the visible marker in a span of its own. An empty marker leaves out
    // that span, which gives a list paragraph with nothing to tell numbers from bullets.
    auto item = [](std::string_view list, int level, std::string_view marker, std::string_view text) {
        std::string marked =
            marker.empty() ? "" : fmt::format("<span style='mso-list:Ignore'>{}</span>", marker);
        return fmt::format("<p style='mso-list:{} level{} lfo1'>{}{}</p>", list, level, marked, text);
    };
    // The level 2 paragraph nests under "b", and the return to level 1 goes on with the outer
    // list, so "d" is its third item. The blank between the first two paragraphs doesn't split the
    // list.
    EXPECT_EQ(pasted(item("l0", 1, "1.", "a") + " " + item("l0", 1, "2.", "b") + item("l0", 2, "a.", "c") +
                     item("l0", 1, "3.", "d")),
              "#\\begin{enumerate}\n  \\item a\n  \\item b\n  \\begin{enumerate}\n    \\item c\n  "
              "\\end{enumerate}\n  \\item d\n\\end{enumerate}");
    // Two things end a list here: an ordinary paragraph in between, and a change of list name from
    // l0 to l1. The markers "·" and "o" both give bullets, and so does a missing marker.
    EXPECT_EQ(
        pasted(item("l0", 1, "·", "a") + "<p>x</p>" + item("l0", 1, "o", "b") + item("l1", 1, "", "c")),
        "#\\begin{itemize}\n  \\item a\n\\end{itemize}\n\nx\n\n\\begin{itemize}\n  \\item b\n\\end{itemize}"
        "\n\n\\begin{itemize}\n  \\item c\n\\end{itemize}");
    // Without a readable level number the paragraphs stay ordinary text, whether the level is
    // absent or isn't a number.
    EXPECT_EQ(pasted("<p style='mso-list:l0 lfo1'>p</p><p style='mso-list:l0 levelx'>q</p>"), "#p\n\nq");
}

TEST(HtmlPaste, RandomMarkupGivesInertUtf8ForEveryTarget) {
    // The pieces mix opening and closing tags that will rarely match, characters special to TeX, a
    // byte that is never valid in UTF-8, and a link whose address contains a caret and an open
    // brace.
    constexpr std::string_view pieces[] = {"<p>",
                                           "</p>",
                                           "<b>",
                                           "</b>",
                                           "<ul>",
                                           "<li>",
                                           "</ul>",
                                           "<ol>",
                                           "<table>",
                                           "<tr>",
                                           "<td colspan=2>",
                                           "<td>",
                                           "</td>",
                                           "<pre>",
                                           "</pre>",
                                           "<br>",
                                           "<a href='http://x/^{'>",
                                           "</a>",
                                           "<h2>",
                                           "</h2>",
                                           "<code>",
                                           "\\",
                                           "%",
                                           "[",
                                           "*",
                                           " ",
                                           "\n",
                                           "\xff",
                                           "é",
                                           "<p style='mso-list:l0 level3'>",
                                           "<span style='mso-list:Ignore'>",
                                           "</span>",
                                           "<span style='display:none'>",
                                           "&amp;",
                                           "^",
                                           "~",
                                           "}",
                                           "{"};
    // The fixed seed makes every run produce the same inputs, so a failure can be repeated.
    std::uint32_t state = 2024;
    // A linear congruential generator in 32-bit unsigned arithmetic, where overflow simply wraps.
    // The upper bits are returned because the low bits of such a generator repeat after very few
    // steps.
    auto next = [&] { return state = state * 1103515245 + 12345, state >> 16; };
    for (int round = 0; round < 1000; ++round) {
        std::string html;
        for (int i = 0; i < 40; ++i)
            html += pieces[next() % std::size(pieces)];
        for (const auto target :
             {PasteTarget::Float, PasteTarget::WideFloat, PasteTarget::NoFloat, PasteTarget::Inline}) {
            // Whether links are allowed is drawn afresh for each target, so the four conversions
            // of one input may differ in it.
            const auto converted = to_latex(html, target, next() % 2 == 0);
            // A conversion may decline, but it must not return an empty text as a result.
            ASSERT_TRUE(!converted || (!converted->text.empty() && utf8::is_valid(converted->text))) << html;
            ASSERT_TRUE(!converted || is_inert(converted->text)) << html << "\n" << converted->text;
        }
    }
}

TEST(HtmlPaste, AnyBytesAreSafe) {
    // Neither byte can occur in UTF-8, and each becomes a replacement character of its own.
    EXPECT_EQ(pasted("<p>\xff\xfe</p>"), "\uFFFD\uFFFD");
    // Deeper than both the tree's and the reader's own nesting bounds, yet cheap to build.
    std::string deep;
    // Each round leaves four elements open, so the text ends up inside eight times max_nesting
    // elements.
    for (size_t i = 0; i < html::max_nesting * 2; ++i)
        deep += "<ul><li><div><b>";
    deep += "x";
    // Nesting beyond the bound may lose structure but not the text at the bottom of it.
    EXPECT_NE(pasted(deep).find('x'), std::string::npos);
}

}  // namespace quorbin::latex::paste
