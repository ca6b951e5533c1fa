/*
 * Runs RTF through the reader that splits it into paragraphs and the writer that turns those into
 * HTML, then checks the HTML, the text of the paragraphs or the LaTeX made from it at the end.
 * Most fixed cases share a header with font, list and override tables, so a case needs to spell
 * out just its body. The later tests use damaged and random input, where what counts is that
 * reading ends and the text stays valid UTF-8.
 */
#include "latex/paste/paste.h"
#include "latex/paste/rtf.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace quorbin::latex::paste::rtf {

namespace {

std::string html_of(std::string_view body) {
    // The cases depend on these tables. Font 0 is proportional, while fonts 1 and 2 are
    // monospaced, the latter declared in a nested group. Override 1 leads to a list that is
    // numbered at level 0 and bulleted at level 1; override 2 leads to a bulleted list.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern Menlo;"
        "{\\f2\\fnil\\fprq2 Courier New;}}{\\colortbl;\\red0\\green0\\blue0;}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
        "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ;}}\\listid1}"
        "{\\list{\\listlevel\\levelnfc23}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\ls2}}\n\\f0\\fs24 " +
        std::string(body) + "}";
    return html(paragraphs(rtf)).value_or("(nothing)");
}

}  // namespace

TEST(RtfPaste, ReadsParagraphsRunsAndLinks) {
    struct Case {
        std::string_view rtf;
        std::string_view html;
    };
    const Case cases[] = {
        {"plain line\\par\n\\par\n   \\par}", "<p>plain line</p>"},
        {"a {\\b bold \\i both}\\b0 \\ul under\\ulnone  n\\'e9e \\u8364? \\u-10179?\\u-8704?",
         "<p>a <b>bold </b><b><i>both</i></b><u>under</u> née € 😀</p>"},
        {"{\\field{\\*\\fldinst{HYPERLINK \"https://a.org/?q=1\"}}{\\fldrslt \\ul link}}<&>",
         "<p><a href=\"https://a.org/?q=1\">link</a>&lt;&amp;&gt;</p>"},
        {"x\\line y\\tab z{\\pict\\pngblip 89504e47}{\\*\\unknown skipped}\\'fc", "<p>x<br>y z\u00FC</p>"},
        {"text and {\\f1 co}de", "<p>text and <code>co</code>de</p>"},
        {"{\\f1 mostly monospaced} x", "(nothing)"},
        {"{\\f2 courier is code} too", "(nothing)"},
    };
    for (const auto& [rtf, html] : cases)
        EXPECT_EQ(html_of(rtf), html) << rtf;
}

TEST(RtfPaste, MakesListsOfListParagraphsAndOfMarkedLines) {
    EXPECT_EQ(
        html_of("\\pard\\ls1\\ilvl0{\\listtext\t1.\t}one\\par{\\listtext\t2.\t}two\\par"
                "\\ls1\\ilvl1{\\listtext\t\\u8226 \t}deep\\par\\pard\\ls1\\ilvl0{\\listtext\t3.\t}three\\par"
                "\\pard after"),
        "<ol><li>one<li>two<ul><li>deep</ul><li>three</ol><p>after</p>");
    // The "\pard" inside the marker's group doesn't take the paragraph out of its list, and the
    // marker itself isn't shown.
    EXPECT_EQ(html_of("\\pard\\ls2{\\listtext\\pard\\plain \\'b7\\tab}dot\\par"), "<ul><li>dot</ul>");
    // Lines with typed markers become a list when two of them adjoin. The lone "3." stays text,
    // with its tab turned into a space.
    EXPECT_EQ(html_of("1.\tfirst\\par 2.\tsecond\\par plain\\par 3.\talone\\par end"),
              "<ol><li>first<li>second</ol><p>plain</p><p>3. alone</p><p>end</p>");
}

TEST(RtfPaste, RecognisesMarkers) {
    struct Case {
        std::string_view text;
        std::optional<Marker> marker;
    };
    // The number counts the bytes up to and including the tab, and the flag says whether the list
    // is numbered. "12)" and a tab make 4; so do the three-byte bullet and its tab. Four digits,
    // or a letter without punctuation, are no marker.
    const Case cases[] = {
        {"\t1.\tx", Marker{4, true}}, {"12)\tx", Marker{4, true}}, {"b)\tx", Marker{3, true}},
        {"•\tx", Marker{4, false}},   {"1234.\tx", std::nullopt},  {"b\tx", std::nullopt},
        {"..\tx", std::nullopt},      {"no tab", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(marker(text), expected) << text;
}

TEST(RtfPaste, AnyBytesAreSafe) {
    std::string hostile = "{\\rtf1 ";
    // A hundred thousand groups are opened and never closed, so the reader has to cope with any
    // depth.
    for (int i = 0; i < 100000; ++i)
        hostile += "{\\b ";
    // The "\bin" claims far more bytes than are left, so the rest counts as its data and the text
    // ends at "x".
    hostile += "x\\bin999999999 \xff\x01\\u-1?\\'zz\\";
    const auto read = paragraphs(hostile);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front().text(), "x");
    EXPECT_FALSE(html(paragraphs("{}}}}{{\\par\\")).has_value());
    // A quote in the address must be escaped, or it would end the attribute early.
    EXPECT_EQ(html({Para{.runs = {rtf::Run{.text = "t", .link = "a\"b", .underline = true}}}}),
              "<p><a href=\"a&quot;b\">t</a></p>");
}

TEST(RtfPaste, DropsControlCharacters) {
    // The HTML would carry them on as replacement characters.
    EXPECT_EQ(paragraphs("{\\rtf1 a\x7f\x01\tb\\u1?c\\u150?d\\'81}").front().text(), "a\tbcd");
    EXPECT_FALSE(to_html("\x7f").has_value());
}

TEST(RtfPaste, RandomBytesGiveTextAndLatexThatAreUtf8) {
    constexpr std::string_view alphabet = "{}\\'*;\"ab 1-\n\t\x80\xff\xe9";
    constexpr std::string_view words[] = {"\\u",          "\\uc",      "\\par",     "\\ls",       "\\ilvl",
                                          "\\field",      "\\fldinst", "\\fonttbl", "\\listtext", "\\bin",
                                          "HYPERLINK \"", "\\'",       "\\b"};
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245 + 12345, state >> 16; };
    for (int round = 0; round < 2000; ++round) {
        std::string rtf = "{\\rtf1 ";
        // About one draw in three is a control word. The words carry no parameter, so the
        // characters drawn after them supply random ones.
        for (int i = 0; i < 60; ++i)
            rtf += next() % 3 == 0 ? std::string(words[next() % std::size(words)])
                                   : std::string(1, alphabet[next() % alphabet.size()]);
        for (const Para& para : paragraphs(rtf))
            ASSERT_TRUE(utf8::is_valid(para.text())) << rtf;
        if (const auto html = to_html(rtf)) {
            const auto latex = to_latex(*html, PasteTarget::Float, true);
            ASSERT_TRUE(!latex || utf8::is_valid(latex->text)) << rtf;
        }
    }
}

TEST(RtfPaste, BecomesLatexThroughHtml) {
    const auto html = to_html("{\\rtf1 Some {\\b bold} text.}");
    ASSERT_TRUE(html);
    EXPECT_EQ(to_latex(*html, PasteTarget::Float, true)->text, "Some \\textbf{bold} text.");
}

}  // namespace quorbin::latex::paste::rtf
