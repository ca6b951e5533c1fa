/*
 * Checks the HTML side of the text model: writing a parsed tree as short HTML, and importing HTML
 * as document blocks. The block tests compare a compact outline of the document, while the
 * attribute test looks at single inlines. Generated tag sequences then check that the importer
 * returns a document for badly nested input too.
 */
#include "outline.h"
#include "tamsi/base/text/html/import.h"
#include "tamsi/base/text/html/minifier.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::tamsi::base::text {
namespace {

TEST(HtmlMinifier, DropsWhatAParserImplies) {
    // What goes must come back on parsing. A parser drops one newline after `<pre>`, so text that
    // starts with a newline needs two there. A paragraph inside `<a>` keeps its end tag, which
    // inside `<div>` is implied.
    for (const auto& [source, expected] : std::initializer_list<StringHalves>{
             {"<!doctype html><body> <p>a</p>\n<!-- c --><p> b  \n c </p>", "<p>a<p>b c"},
             {"<pre>\n\n a <\n</pre>", "<pre>\n\n a &lt;\n</pre>"},
             {"<span>a </span>b<i> c </i><br> d", "<span>a </span>b<i> c</i><br>d"},
             {"<i a='10' b='x  y' c='\"' d=''></i>", "<i a=10 b=\"x y\" c='\"' d></i>"},
             {"<dl><dt>a</dt>b</dl><ul><li>c</li><li>d</li></ul>", "<dl><dt>a</dt>b</dl><ul><li>c<li>d</ul>"},
             {"<a><p>a</p></a><div><p>b</p></div>", "<a><p>a</p></a><div><p>b</div>"},
         })
        EXPECT_EQ(html::minify(*html::parse_tree(source)), expected);
}

TEST(HtmlImport, Blocks) {
    // The cases also cover input to be ignored or completed: a trailing `<br>`, a style sheet, an
    // empty `<pre>`, unclosed elements, and a table row with too few cells.
    for (const auto& [source, expected] : std::initializer_list<StringHalves>{
             {"", "()"},
             {"<p>a<br></p><style>b</style>", "a"},
             {"<h2 align=CENTER>a</h2><dl><dd>b", "(center(h2(a)); (indent(b)))"},
             {"a<ol><li>b <b>c<i>d</i></b><ul><li><a href=u><img src=s></a>",
              "(a; ol1(li(b **c*d***; ul(li([![](s)](u))))))"},
             {"<pre><code class='x language-c'>a\n b\n</code></pre><pre></pre>", "code:c(a\n b)"},
             {"<table><tr><td></td><td><p>x</td></tr><tfoot><tr><th>y", "|  | x |/| :-- | :-- |/| y |"},
             {"<q>a <q>b</q></q>", "“a ‘b’”"},
             {"<blockquote>a <b>b</b><p>c</blockquote>", "quote(a **b**; (c))"},
         })
        EXPECT_EQ(outline(*html::parse(source)), expected) << source;
}

TEST(HtmlImport, Attributes) {
    const auto first = [](std::string_view source) {
        // Returns a copy, because the parsed document is gone when the lambda ends.
        return html::parse(source)->as<Paragraph>()->inlines().at(0);
    };
    // "x" is no valid height, so the one in `style` is used. Case and outer spaces do not matter.
    const auto image = *first("<img src=a width=50% height=x style='HEIGHT: 12px' align=' AbsMiddle'>").image;
    EXPECT_EQ(image.width, relative(0.5));
    EXPECT_EQ(image.height, 12_px);
    EXPECT_EQ(image.align, VerticalAlign::Middle);
    // The background colour in `style` wins over the `color` attribute, which counts when it
    // stands alone, as below.
    EXPECT_EQ(first("<mark color=teal style='background-color: Blue'>a").merged_mark().highlight,
              rgb(0x3b82f6));
    EXPECT_EQ(first("<mark color=#f00>a").merged_mark().highlight, rgb(0xff0000));
}

TEST(HtmlImport, RandomTagSoupIsRepaired) {
    const auto names =
        split_whitespace("table tr td caption colgroup tbody select option svg math mi title desc template "
                         "a b p li form frameset html head body script textarea isindex button nobr x-y");
    // Split at commas, so no entry can contain one.
    const auto others = split("a, ,<![CDATA[a]]>,<!--,</>,&#0;,\xff,<!doctype a>", ',');
    // The fixed seed lets a failing source turn up again on the next run.
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        std::string source;
        for (int i = 0; i < 12; ++i) {
            // About one tag in six has stray text or broken markup before it, and about one in
            // three is an end tag, mostly without a matching start.
            source += random() % 6 == 0 ? others[random() % others.size()] : "";
            source += fmt::format("<{}{}>", random() % 3 == 0 ? "/" : "", names[random() % names.size()]);
        }
        EXPECT_TRUE(html::parse(source)) << source;
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
