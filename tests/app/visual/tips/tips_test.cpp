/*
 * Checks how an offset in LaTeX source becomes the subject of a tip, and how that subject becomes
 * the tip's lines, its text to copy and its target to open. The Subject tests mostly go through
 * at_bar, which turns a marked text into a plain one and an offset for subject_at. The Describe
 * tests skip that step and hand ready subjects to describe, with an index built by hand. SetUp
 * fills that index anew for each test, so no test depends on another.
 */
#include "app/visual/tips/tips.h"
#include "latex/index/index.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::tips {

// GoogleTest finds this overload by looking in the namespace of Item, so it can't move into the
// unnamed namespace below. Without it a failed comparison would not show the title and note in
// this form.
void PrintTo(const Item& item, std::ostream* out) {
    *out << '{' << item.title << " | " << item.note << '}';
}

namespace {

/// The subject at the place of the first `|`, which is taken out of the text.
std::optional<Subject> at_bar(std::string_view marked) {
    std::string text(marked);
    // Each case needs a bar: without one, find returns npos and erase throws std::out_of_range.
    // For "plain| text" the offset is 5 in "plain text".
    const std::size_t at = text.find('|');
    text.erase(at, 1);
    return subject_at(text, at);
}

// The cases pin the edges. An offset right before the backslash counts as in the command, one
// after its last brace doesn't. \cref splits its argument at commas, while \ref keeps "a, b" as a
// single key. Inside the text of \href the innermost command decides, so \includegraphics there
// hides the link and gives no subject.
TEST(Subject, IsWhatTheCommandAroundTheOffsetNames) {
    const struct {
        std::string_view text;
        std::optional<Subject> subject;
    } cases[] = {
        {"see \\cref{a, |b} here", Ref{{"a", "b"}}},
        {"see \\ref{a, |b} here", Ref{{"a, b"}}},
        {"see |\\eqref{x}", Ref{{"x"}}},
        {"\\label{ eq:1 |}", Label{"eq:1"}},
        {"\\label{ |}", std::nullopt},
        {"\\cite[p.~2]{|knuth,lamport}", Cite{{"knuth", "lamport"}}},
        {"\\input{ chapters/one| }", File{"chapters/one"}},
        {"\\label{eq:1}|", std::nullopt},
        {"\\url{a\\_b|}", Link{"a_b"}},
        {"\\href{x}{te|xt}", Link{"x"}},
        {"\\href{x}{text}|", std::nullopt},
        {"\\url{x}{no|t}", std::nullopt},
        {"\\href{x}{a} \\url{y} and |z", std::nullopt},
        {"\\href{x}{a \\url{y|}}", Link{"y"}},
        {"\\href{x}{\\includegraphics{f|ig}}", std::nullopt},
        {"\\href{x}{a} \\bibliography{re|fs}", std::nullopt},
        {"\\href{mailto:a\\%b}{wr|ite}", Link{"mailto:a%b"}},
        {"plain| text", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at_bar(c.text), c.subject) << c.text;
}

TEST(Subject, GroupsSkipEscapedBracesAndNeedTheirEnd) {
    // The numbers are the first offset inside the braces, the offset of the closing brace and the
    // one after it. The brace escaped at 5 and the inner pair at 6 and 8 are passed over, so the
    // group closes at 9.
    EXPECT_EQ(group("  {a\\}{b}}x", 0), (Group{3, 9, 10}));
    // Blanks may come before the opening brace, other characters may not.
    EXPECT_FALSE(group("x{a}", 0));
    EXPECT_FALSE(group("{a{b}", 0));
    EXPECT_EQ(capitalized("figure"), "Figure");
    EXPECT_EQ(capitalized(""), "");
}

latex::LabelSite site(std::string file, std::uint32_t line, std::string text,
                      std::optional<std::string> heading = std::nullopt,
                      std::optional<latex::Caption> caption = std::nullopt) {
    return {{std::move(file), line, 0}, std::move(text), std::move(heading), std::move(caption)};
}

class Describe : public ::testing::Test {
protected:
    void SetUp() override {
        index.file_labels["b.tex"] = latex::FileLabels::of({
            {"lone", site("b.tex", 0, "\\label{lone}")},
            {"sec:m", site("b.tex", 2, "\\section{Method}\\label{sec:m}", "Method")},
            {"eq:1", site("b.tex", 4, "x = 1 \\label{eq:1}", "Method")},
            {"fig:a", site("b.tex", 9, "\\label{fig:a}", "Intro", latex::Caption{"figure", "A plot"})},
        });
        index.file_labels["main.tex"] =
            latex::FileLabels::of({{"here", site("main.tex", 40, "\\label{here}")}});
        // The entry "bare" has no title, author or year, which makes its tip fall back to the key
        // and the place in the bibliography.
        index.entries["knuth"] = {{"refs.bib", 3, 0}, "The Art", "Knuth", "1968"};
        index.entries["bare"] = {{"refs.bib", 7, 0}, "", "", ""};
        index.files = {"chapters/one.tex"};
        index.inputs = {"chapters/one.tex"};
    }
    // The open file is "main.tex" throughout; `source` stands for its current text, and is empty
    // where a test doesn't need it.
    Content of(const Subject& subject, std::string_view source = "") const {
        return describe(subject, index, "main.tex", source);
    }

    latex::Index index;
};

TEST_F(Describe, ReferencesSayWhereEachKeyIs) {
    // One key for each form of answer. A caption wins over the heading that "fig:a" also has.
    // "sec:m" and "eq:1" share the heading "Method", but only the first has \section in its own
    // text, so the second is described as lying in that section.
    const Content content = of(Ref{{"fig:a", "sec:m", "eq:1", "lone", "nope"}});
    const std::vector<Item> expected{
        {"Figure: A plot", "b.tex:10"},
        {"Section: Method", "b.tex:3"},
        {"x = 1 \\label{eq:1}", "In section Method, b.tex:5"},
        {"\\label{lone}", "b.tex:1"},
        {"Undefined label nope", "No \\label with this key in the project"},
    };
    EXPECT_EQ(content.items, expected);
    EXPECT_FALSE(content.copy);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(content.open));
}

TEST_F(Describe, LabelsOfferTheirReferenceAndTheOpenFileWins) {
    Content content = of(Label{"fig:a"});
    EXPECT_EQ(content.items, (std::vector<Item>{{"Label: fig:a", "Figure: A plot · b.tex:10"}}));
    EXPECT_EQ(content.copy, "\\ref{fig:a}");
    EXPECT_EQ(of(Label{"sec:m"}).items[0].note, "Section: Method · b.tex:3");
    EXPECT_EQ(of(Label{"eq:1"}).items[0].note, "In section Method · b.tex:5");
    EXPECT_EQ(of(Label{"new"}).items[0].note, "Reference with \\ref{new}");

    // The index's site of the open file is old; its current text says where the label is now.
    content = of(Label{"here"}, "a\nb\n\\label{here}\n");
    EXPECT_EQ(content.items[0].note, "main.tex:3");
}

TEST_F(Describe, CitationsLinksAndFiles) {
    EXPECT_EQ(of(Cite{{"knuth", "bare", "none"}}).items,
              (std::vector<Item>{{"The Art", "Knuth, 1968"},
                                 {"bare", "refs.bib:8"},
                                 {"Undefined citation none", "No entry with this key in the bibliography"}}));
    // The index has no entry "own"; the \bibitem on the second line of the open file's text is
    // enough to define it.
    EXPECT_EQ(of(Cite{{"own"}}, "x\n\\bibitem{own} O.\n").items, (std::vector<Item>{{"own", "main.tex:2"}}));

    Content link = of(Link{"https://example.org/a"});
    EXPECT_EQ(link.items, (std::vector<Item>{{"https://example.org/a", "Ctrl-click to open"}}));
    EXPECT_EQ(link.open, (decltype(link.open){OpenLink{"https://example.org/a"}}));
    // A refused link still gets its item, with the reason in the note, but nothing to open.
    link = of(Link{"file:///etc/passwd"});
    ASSERT_EQ(link.items.size(), 1U);
    EXPECT_TRUE(link.items[0].note.starts_with("Not opened: "));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(link.open));

    Content file = of(File{"chapters/one"});
    EXPECT_EQ(file.items, (std::vector<Item>{{"chapters/one.tex", "Ctrl-click to open"}}));
    EXPECT_EQ(file.open, (decltype(file.open){OpenFile{"chapters/one.tex"}}));
    EXPECT_EQ(of(File{"gone"}).items, (std::vector<Item>{{"No file gone", "Not in the project"}}));
}

}  // namespace
}  // namespace quorbin::application::visual::tips
