/*
 * Checks what markdown::parse makes of small sources, mostly by writing the parsed blocks as one
 * line and comparing that with an expected string. The outline goes through the Markdown writer,
 * so a change in the parser or in the writer can show up here. What the outline leaves out, such
 * as spans, segments and link targets, is read from the parsed nodes directly. The last two tests
 * feed deep nesting and random markup, where the result need only be sound, not exact.
 */
#include "outline.h"
#include "platform/element/div.h"
#include "tamsi/base/text/markdown/import.h"
#include "tamsi/base/text/markdown/syntax.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::tamsi::base::text {
namespace {

void expect_outlines(std::initializer_list<StringHalves> cases, const MarkdownExtensions& extensions = {}) {
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(document_outline(markdown::parse(source, extensions)), expected) << source;
}

/// The source of each segment of the first block, with a "~" before those that are not exact.
std::string segment_sources(std::string_view source) {
    const auto block = markdown::parse(source).blocks.at(0);
    SourceSegments segments;
    // A code block replaces what was gathered with its own segments, while paragraphs append
    // theirs in reading order.
    block->walk([&](const BlockNode& node) {
        if (const auto* code = node.as<CodeBlock>())
            segments = code->segments;
        node.for_each_paragraph([&](const Paragraph& paragraph) {
            for (const auto& inline_node : paragraph.inlines())
                segments.insert(segments.end(), inline_node.segments.begin(), inline_node.segments.end());
        });
    });
    return join(segments, "|",
                [&](const auto& s) { return (s.exact ? "" : "~") + std::string(slice(source, s.source)); });
}

TEST(MarkdownImport, Blocks) {
    // The escaped bar stays inside its cell, the third cell of that row is dropped because the
    // header has two, and the row "4" is not padded. A div tag standing alone shows as "(())", and
    // the blocks between the tags take the alignment: the inner div names none, yet b is still
    // centred.
    expect_outlines({
        {"", ""},
        {"# a\n> b\n\n---\n3. c\n   - [x] d\n   - [ ] e",
         "h1(a); quote(b); rule; ol3(li(c; ul(done(d); task(e))))"},
        {"```c++ x\na\n```\n$$\nb\n$$", "code:c++(a); code:(b)"},
        {"x\na|b\n-:|:-:\n`1\\|`|2|3\n4\n\ny", "x; | a | b |/| --: | :-: |/| `1\\|` | 2 |/| 4 |; y"},
        {"<div align=center>\n\na\n\n<div>\n\nb\n\n</div>\n\n</div>\n\nc",
         "(()); center(a); (()); center(b); (()); (()); c"},
        {"<div align=center>a</div>\n\nb", "(center(a)); b"},
    });
}

TEST(MarkdownImport, Inlines) {
    // A soft break shows as a space, but as nothing between two Chinese lines. Quotation marks
    // alternate with depth, labels match without regard to case, and the first of two definitions
    // of r wins, so the image gets u and not v.
    expect_outlines({
        {"a  \t b \n c\\\n  ` d`", "a b c\n` d`"},
        {"中文\n中文\nab", "中文中文 ab"},
        {"**a*b***, ~c~ and ~~d~~", "**a*b***, ~~c~~ and ~~d~~"},
        {"<STRONG>a<sup>b</sup></strong> <b>c<br>d", "**a<sup>b</sup>** c\nd"},
        {"<q>a<q>b<q>c</q></q></q>", "“a‘b“c”’”"},
        {"$x^2$ and $5 or [a](b) for $6", "$x^2$ and $5 or [a](b) for $6"},
        {"(www.a.org/b_(c)). me@a.org.",
         "([www.a.org/b_(c)](http://www.a.org/b_(c))). [me@a.org](mailto:me@a.org)."},
        {"[a][R] ![b][r] [^none]\n\n[r]: u 't'\n[r]: v", "[a][r] ![b](u \"t\") [^none]; -; -"},
    });
    // Returns a copy, because the parsed document is a temporary that ends with the statement. The
    // source must start with a paragraph.
    const auto paragraph = [](std::string_view source) {
        return *markdown::parse(source).blocks[0]->as<Paragraph>();
    };
    EXPECT_EQ(paragraph("$5 or [a](b) for $6").text(), "$5 or a for $6");
    EXPECT_EQ(paragraph("[![a](b)](c)").inlines()[0].image->link->url, "c");
    EXPECT_EQ(paragraph("<mark>a</mark>").inlines()[0].marks[0].mark.highlight, rgb(0xfef08a));
    EXPECT_EQ(paragraph("a \n b").inlines()[0].soft_breaks, (std::vector<Range>{{1, 2}}));
}

TEST(MarkdownImport, FootnotesAreNumberedByFirstReferenceAlsoInsideEachOther) {
    // The text refers to y first, so y is note 1, and x, reached inside y's text, is note 2; the
    // unused note is left out. y has three references, two in the paragraph and one in x, hence
    // three back links. The six targets are two notes and four references.
    const std::string source = "a[^y][^y]\n\n[^x]: X[^y]\n[^y]: Y[^x]\n[^unused]: U";
    const auto document = markdown::parse(source);
    const auto items = document.blocks.back()->children();
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(
        outline(items[0]),
        "li(Y[<sup>2</sup>](#fn-2) [↩](#fnref-1) [↩<sup>2</sup>](#fnref-1-2) [↩<sup>3</sup>](#fnref-1-3))");
    EXPECT_EQ(slice(source, document.targets->at("fn-2")), "[^x]: X[^y]");
    EXPECT_EQ(document.targets->at("fnref-1-2"), (Span{5, 9}));
    EXPECT_EQ(document.targets->size(), 6U);
}

TEST(MarkdownImport, ABracketThatIsNoFootnoteStaysTextBesideADefinitionOfABlankLabel) {
    expect_outlines({{"a[^\n\n[^\v]: x\n", "a[^"}, {"[^\v]: x\n\nb[^ c", "b[^ c"}});
}

TEST(MarkdownImport, ShownTextMapsBackToItsSource) {
    // Shown text that differs from its source gets an inexact segment: "&" stands for the five
    // bytes of its entity, and a space for the CR and LF. The indent of the code inside the list
    // belongs to no segment.
    for (const auto& [source, expected] : std::initializer_list<StringHalves>{
             {"a &amp; \\*b", "a |~&amp;| |~\\*|b"},
             {"> a \r\n> b *c*", "a|~\r\n|b |c"},
             {"x `` a`b `` y", "x |a`b| y"},
             {"- ```c\n  c\n  d\n  ```", "c\n|d"},
         })
        EXPECT_EQ(segment_sources(source), expected);

    // The third argument is added to the offsets: the checkbox at 2 to 5 becomes 102 to 105, and
    // é, two bytes long at 6, ends at 108.
    const auto list = markdown::parse("- [x] é", {}, 100).blocks[0];
    const auto& item = *list->children()[0].as<ListItem>();
    EXPECT_EQ(item.checkbox_span, (Span{102, 105}));
    EXPECT_EQ(item.children[0].as<Paragraph>()->inlines()[0].segments[0].source, (Span{106, 108}));
}

TEST(MarkdownImport, Extensions) {
    MarkdownExtensions extensions{.frontmatter = true, .disable_html = true};
    extensions.block_surfaces["note"] = {};
    const auto claim = [](markdown::SyntaxKind kind) {
        // Nullopt declines the node, so a parser takes one kind and leaves the others to the usual
        // conversion.
        return [kind](const markdown::SyntaxNode& node, const auto&) {
            return node.kind == kind ? std::optional(MarkdownNode("claimed")) : std::nullopt;
        };
    };
    extensions.block_parsers.emplace_back(claim(markdown::SyntaxKind::Math));
    extensions.inline_parsers.emplace_back(claim(markdown::SyntaxKind::InlineMath));
    expect_outlines(
        {
            {"---\na: 1\n---\n<b>c</b>\n$$\nx\n$$", "code:yml(a: 1); <b>c</b>; claimed"},
            {"> [!NOTE]\n> a\n\n> \\[!NOTE]\n> b\n\n> [!TIP]", "note(a); quote([!NOTE] b); quote([!TIP])"},
            {"*$a_1 b_2$*", "*$a_1 b_2$*"},
        },
        extensions);
    // The child starts at 12, after nine bytes of marker line, a newline and "> ".
    EXPECT_EQ(markdown::parse("> [!NOTE]\n> a", extensions).blocks[0]->children()[0].span(), (Span{12, 13}));
    // An expression alone in its block becomes mdx code, even across a blank line while its braces
    // are open; with text beside it, it stays inline.
    expect_outlines({{"<Box>*a* {b}</Box>\n\n{c}", "*a* b; code:mdx(c)"},
                     {"<Ui.Box a={b > c} {...d}>\n*a*\n\nb\n</Ui.Box>\nc", "*a*\nb; c"},
                     {"{a\n\n{b}}\n{c} d", "code:mdx(a\n\n{b}); c d"}},
                    {.mdx = true});
}

TEST(MarkdownImport, HostileNestingNeitherOverflowsNorHangs) {
    constexpr size_t count = 10'000;
    for (const auto& [opening, closing] : std::initializer_list<StringHalves>{{"> ", ""},
                                                                              {"- ", ""},
                                                                              {"*a ", " a*"},
                                                                              {"[", "]"},
                                                                              {"![", "](a)"},
                                                                              {"[a](", ""},
                                                                              {"a <!--", ""},
                                                                              {"*a_ ", ""},
                                                                              {"<b>", "</b>"},
                                                                              {"<div>", ""},
                                                                              {"a@", ""},
                                                                              {"\t", ""}}) {
        // The outline is itself recursive, so the parsed tree must also be shallow enough to walk
        // by recursion.
        const auto document = markdown::parse(repeat(opening, count) + "core" + repeat(closing, count));
        EXPECT_TRUE(document_outline(document).contains("core")) << opening;
    }
}

TEST(MarkdownImport, RandomMarkupGivesSpansInsideTheSource) {
    const auto pieces = split(
        "*,_,~,`,```,$,$$,[,],(,),!,[^a],[a],:,\\,\n,\n\n,\r,\t, ,    ,> ,- ,1. ,#,|,-,=,&amp;,<b>,</b>,"
        "<div>,<q>,</q>,www.a,é,\xff,[x] ,a,{,}",
        ',');
    // The fixed seed and the engine's raw output give the same sources on every run.
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        std::string source;
        for (int i = 0; i < 24; ++i)
            source += pieces[random() % pieces.size()];
        for (const auto& top : markdown::parse(source, {.mdx = round % 8 == 0}).blocks) {
            top->walk([&](const BlockNode& block) {
                const Span span = block.span().value_or(Span());
                EXPECT_TRUE(span.start <= span.end && span.end <= source.size()) << source;
            });
        }
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
