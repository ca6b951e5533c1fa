#include "latex/labels/side.h"
#include "latex/projection/lexer.h"
#include "latex/syntax/disguise.h"
#include "latex/syntax/parse.h"
#include "latex/syntax/queries.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "syntax/cursor.h"
#include "syntax/query.h"
#include "testing/results.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quorbin::latex {
namespace {

std::string captures(std::string_view query_source, std::string_view text) {
    const auto query = test::must(syntax::Query::compile(syntax::Language::latex(), query_source));
    const auto tree = parse(text).value();
    syntax::QueryCursor cursor;
    cursor.start(query, tree.root(), text);
    std::string found;
    while (const auto match = cursor.next_match()) {
        for (const auto& [node, index] : match->captures)
            found += fmt::format("{}<{}> ", query.capture_names()[index], node.text(text));
    }
    return found;
}

/// The bytes that a fresh reading of `text` reads, written as the grammar can read them.
std::string bytes_read(std::string_view text) {
    std::optional<Parsed> fresh;
    EXPECT_TRUE(parse(text, fresh));
    return fresh ? fresh->bytes : std::string();
}

TEST(LatexQueries, HighlightAndFold) {
    EXPECT_EQ(
        captures(highlight_query(), "\\section{A}\\label{b} $c$ \\cite{d} \\e \\begin{f}\\end{f} % g"),
        "keyword<\\section> title<{A}> keyword<\\label> constant<{b}> string.special.symbol<$c$> "
        "keyword<\\cite> "
        "string.special<{d}> function<\\e> keyword<\\begin> type<f> keyword<\\end> type<f> comment<% g> ");
    EXPECT_EQ(captures(fold_query(), "\\section{A}\\subsection{B}b\\section{C}"),
              "fold<\\section{A}\\subsection{B}b> fold<\\subsection{B}b> fold<\\section{C}> ");
}

TEST(LatexParse, ReadsEmptyLinksAsOrdinaryCommands) {
    EXPECT_FALSE(parse(R"(\href{}{x} \\\url{})")->root().has_error());
    EXPECT_EQ(captures("(generic_command) @g (hyperlink) @h", R"(\href{}{x} \url{a})"),
              R"(g<\href{}{x}> h<\url{a}> )");
}

// The argument of `\verb` or `\lstinline` holds no formula, group or command of its own, and the formulas
// beside it read as formulas.
TEST(LatexParse, ReadsVerbatimArgumentsAsTheyStand) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\verb|$| a $x$", "f<$x$> "},
        {"\\verb|\\verb| a $x$ b \\verb|y|", "f<$x$> "},
        {"\\verb!\\lstinline! a $x$ b \\lstinline|y|", "f<$x$> "},
        {"\\lstinline[language=C]|x%y| a $x$", "f<$x$> "},
        {"\\lstinline{a$b} c $x$", "f<$x$> "},
        {"\\verb§a$b§ c $x$", "f<$x$> "},
        {"$a \\verb|$| b$ c", "f<$a \\verb|$| b$> "},
        {"\\verb|$|\r\n$x$\r\n", "f<$x$> "},
        // Not verbatim arguments: another command, an argument not closed on its line, a comment.
        {"\\verbx|$| a $x", "f<$| a $> "},
        {"\\verb|$ a\n$x", "f<$ a\n$> "},
        {"% \\verb|\n$x$ \\verb|", "f<$x$> "},
        // The bodies of verbatim environments that the grammar does not know, up to their end or the text's.
        {"\\begin{Verbatim}[frame=single]\n$ { \\end{x} [\n\\end{Verbatim} a $x$", "f<$x$> "},
        {"\\begin{verbatim*}\n$ }\n\\end{verbatim*}$x$", "f<$x$> "},
        {"\\begin{filecontents*}{a.bib}\n@a{$,\n\\end{filecontents*}\n$x$", "f<$x$> "},
        {"\\begin{Verbatim}\n$x$", ""},
        {"\\verb|\\begin{Verbatim}| $x$", "f<$x$> "},
        {"% \\begin{Verbatim}\n$x$", "f<$x$> "},
        {"\\newcommand{\\code}{\\begin{Verbatim}}\n$x$", "f<$x$> "},
        // Nor a verbatim environment the grammar knows: a `\begin` in its body begins nothing.
        {"\\begin{verbatim}\n\\begin{Verbatim}[numbers=left]\n\\end{verbatim}\n$x$", "f<$x$> "},
        {"\\begin{lstlisting}\r\nWrite \\begin{filecontents}\r\n\\end{lstlisting}\r\n$x$", "f<$x$> "},
    };
    for (const auto& [text, formulas] : cases)
        EXPECT_EQ(captures("(inline_formula) @f", text), formulas) << text;
}

// A label's name reads whole, as TeX reads it, though it holds bytes that the grammar takes for prose, a
// formula or a script: the text around it reads without an error, its formulas still formulas. A name that
// holds a group or a command, or that does not close on its line, is left as it stands.
TEST(LatexParse, ReadsLabelNamesWhole) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"A \\label{eq_energy} $x$.", "l<eq_energy> f<$x$> "},
        {"A \\label{cor:so $x$ 1482} b $y$.", "l<cor:so $x$ 1482> f<$y$> "},
        {"By \\ref{a_b} and \\eqref{eq:$a$ (1)} $y$.", "l<a_b> l<eq:$a$ (1)> f<$y$> "},
        {"By \\cref{a,b_c} and \\Cref*{x^2}.", "l<a> l<b_c> l<x^2> "},
        // A comma parts the names of a list, but is a byte of the one name of a label or a `\ref`.
        {"\\label{a,b} by \\ref{a,b}, \\eqref{ a,b } and \\vref{c,d}.", "l<a,b> l<a,b> l<a,b> l<c> l<d> "},
        {"\\crefrange{a,b}{c} and \\namecref{x,y}", "l<a,b> l<c> l<x,y> "},
        {"From \\crefrange{a b}{c=d} on.", "l<a b> l<c=d> "},
        {"\\label{ eq:1 } and \\ref{ eq 1 }", "l<eq:1> l<eq 1> "},
        {"\\begin{align}u &= v \\label{eq:u v} \\\\ w\\end{align}", "l<eq:u v> "},
        {"\\verb|\\label{a b}| and \\label{c}", "l<c> "},
        {"% \\label{a b}\n\\label{c}", "l<c> "},
    };
    for (const auto& [text, found] : cases) {
        EXPECT_FALSE(parse(text)->root().has_error()) << text;
        EXPECT_EQ(captures("(label) @l (inline_formula) @f", text), found) << text;
    }
    for (const std::string_view text : {"\\label{a{b} c}", "\\label{a \\x b}", "\\label{a\nb c}"})
        EXPECT_TRUE(parse(text)->root().has_error()) << text;
    // Each printable byte that TeX takes as it stands in a name, in a label and in each kind of reference,
    // but the comma that parts a list of them.
    for (char byte = ' '; byte <= '~'; ++byte) {
        if (std::string_view("{}\\%#").contains(byte))
            continue;
        const std::string name = fmt::format("a{}b", byte);
        for (const std::string_view form :
             {"\\label{{{}}} $y$", "\\eqref{{{}}} $y$", "\\cref{{c,{}}} $y$", "\\crefrange{{c}}{{{}}} $y$"}) {
            if (byte == ',' && form.starts_with("\\cref{"))
                continue;
            const std::string text = fmt::format(fmt::runtime(form), name);
            EXPECT_FALSE(parse(text)->root().has_error()) << text;
            EXPECT_TRUE(
                captures("(label) @l (inline_formula) @f", text).contains(fmt::format("l<{}> f<$y$>", name)))
                << text;
        }
    }
}

// TeX passes over blanks, one line break and comments between a command and its argument: a name written
// after them reads whole as well. After a blank line the command takes no argument, and the name is left.
TEST(LatexParse, ReadsLabelNamesWholeAfterGaps) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"See \\ref {a_b}.", "l<a_b> "},
        {"See \\ref\t{a_b} $y$.", "l<a_b> f<$y$> "},
        {"See \\ref\n{a_b} $y$.", "l<a_b> f<$y$> "},
        {"See \\ref\r\n  {a_b} $y$.", "l<a_b> f<$y$> "},
        {"See \\ref% the key\n{a_b} $y$.", "l<a_b> f<$y$> "},
        {"See \\ref % one\n  % two\n\t{a_b}.", "l<a_b> "},
        {"See \\ref\n% note\n{a_b}.", "l<a_b> "},
        {"A \\label  {eq_energy} $x$.", "l<eq_energy> f<$x$> "},
        {"By \\cref* {a,b_c} and \\eqref\n{x^2}.", "l<a> l<b_c> l<x^2> "},
        {"From \\crefrange {a_b}\n{c_d} on.", "l<a_b> l<c_d> "},
    };
    for (const auto& [text, found] : cases) {
        EXPECT_FALSE(parse(text)->root().has_error()) << text;
        EXPECT_EQ(captures("(label) @l (inline_formula) @f", text), found) << text;
    }
    for (const std::string_view text :
         {"See \\ref\n\n{a_b}.", "See \\ref\n \n{a_b}.", "See \\ref\n%\n\n{a_b}.", "See \\ref% k\n\n{a_b}."})
        EXPECT_EQ(bytes_read(text).find("a_b"), text.find("a_b")) << text;
}

// A definition whose body begins an environment and does not end it, as a book's `\be` for
// `\begin{equation}`, reads as a definition, and the text after it as it reads without it; one whose body
// pairs its own beginnings and ends keeps its environment.
TEST(LatexParse, ReadsDefinitionsThatBeginOrEndEnvironmentsAsDefinitions) {
    const struct {
        std::string_view preamble;
        std::string_view begins;
    } cases[] = {
        {"\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n", ""},
        {"\\newcommand\\bea{\\begin{eqnarray}}\\renewcommand*{\\eea}{\\end{eqnarray}}\n", ""},
        {"\\def\\bi#1{\\begin{itemize} % \\end{itemize}\n}\\newcommand{\\N}{\\mathbb{N}}\n", ""},
        {"\\newenvironment{steps}[1]{\\begin{enumerate}\\renewcommand{\\l}{S}}{\\end{enumerate}}\n", ""},
        {"\\newcommand{\\m}[1]{\\begin{pmatrix}#1\\end{pmatrix}}\n", "pmatrix"},
        {"\\NewDocumentCommand{\\be}{o}{\\begin{equation}}\\RenewDocumentCommand\\ee{}{\\end{equation}}\n",
         ""},
        {"\\NewDocumentEnvironment{steps}{m}{\\begin{enumerate}}{\\end{enumerate}}\n", ""},
        {"\\DeclareRobustCommand{\\be}{\\begin{equation}}\\DeclareRobustCommand\\ee{\\end{equation}}\n", ""},
        // Pairs across two groups, which the grammar does not read as one environment.
        {"\\newcommand{\\setup}{\\def\\be{\\begin{equation}}\\def\\ee{\\end{equation}}}\n", ""},
        // A label of an argument, an environment's default argument, and a label with none.
        {"\\newcommand{\\thmlabel}[1]{\\label{thm:#1}}\\newcommand{\\bl}[1]{\\begin{lemma}\\label{#1}}\n",
         ""},
        {"\\newenvironment{x}[1][d]{\\begin{center}#1}{\\end{center}}\n", ""},
        {"\\newcommand{\\lab}{\\label}\\def\\bl{\\begin{lemma}\\label}\n", ""},
        // Defaults, bodies and labels as preambles write them: over lines, with comments between the parts,
        // a bracket in a default, in a definition made by a definition, an end that no longer pairs.
        {"\\newenvironment{x}[2][a]{\\begin{center}#1 #2}{\\end{center}}\n", ""},
        {"\\newenvironment{x}[1][d]\r\n{\\begin{center}#1}\r\n{\\end{center}}\r\n", ""},
        {"\\newcommand{\\mk}{\\newcommand{\\thm}[1]{\\label{t:##1}}}\n", ""},
        {"\\newenvironment{x}[1][{[a]}]{\\begin{center}#1}{\\end{center}}\n", ""},
        {"\\newcommand{\\thmlabel}[1]%\n{\\label{thm:#1}}\n", ""},
        {"\\newenvironment{x}[1][d]%\n{\\begin{center}}{\\end{center}}\n", ""},
        {"\\newcommand{\\bl}[1]{\\label% note\n{#1}}\n", ""},
        {"\\newcommand{\\m}[1]{\\begin{pmatrix}#1\\end{bmatrix}}\n", ""},
        {"\\newcommand{\\x}[2][d]{\\label{#2}}\n", ""},
        // A primitive's parameter text split by a comment, and its body on the next line.
        {"\\def\\bl#1%\n#2{\\begin{lemma}\\label{#1}#2}\n", ""},
        {"\\def\\be%\r\n{\\begin{equation}}\\def\\ee\n{\\end{equation}}\n", ""},
        {"\\def\\bl#1\\%{\\begin{lemma}\\label{#1}}\n", ""},
    };
    const std::string body =
        "\\begin{document}\n\\section{A}\nWords $x$ and\n\\be a = b \\ee\n\\end{document}\n";
    for (const auto& [preamble, begins] : cases) {
        const std::string text = std::string(preamble) + body;
        const auto tree = parse(text);
        ASSERT_TRUE(tree) << preamble;
        EXPECT_FALSE(tree->root().has_error()) << preamble << tree->root().to_string();
        const auto children = tree->root().children();
        ASSERT_GE(children.size(), 2u) << preamble;
        EXPECT_TRUE(children.front().kind().ends_with("_definition")) << preamble;
        EXPECT_EQ(children.back().text(text), std::string_view(body).substr(0, body.size() - 1)) << preamble;
        EXPECT_EQ(children.front().to_string().find("(begin ") != std::string::npos, !begins.empty())
            << preamble;
    }
}

// A reading alone is trusted where it holds no error, or only the brackets of items' labels that the
// grammar cannot read and that close in the item, and no `\end` read as a plain command outside a group or a
// definition, which within the document would end the document's environment.
TEST(LatexParse, TrustsAReadingAloneWhoseOnlyErrorsItsItemsLabelsClose) {
    const struct {
        std::string_view text;
        bool alone;
    } cases[] = {
        {"Words $x$.\n", true},
        {"\\begin{enumerate}\n\\item[(a)] one\n\\item[$x$] two\n\\item[Words] three\n\\end{enumerate}\n",
         true},
        {"\\begin{enumerate}\n\\item[(a) one\n\\end{enumerate}\n", false},
        {"\\begin{enumerate}\n\\item[a, b] one\n\\end{enumerate}\n", false},
        {"\\begin{enumerate}\n\\item[(a)] one\n", false},
        {"Words [(a)] $x$ {\n", false},
        {"\\section{Open\n", false},
        {"\\newenvironment{a}{\\begin{center}}{\\end{center}}\n\\newcommand{\\b}{\\end{itemize}}\n\\def\\c{"
         "\\end{x}}\n",
         true},
        {"\\begin{proof}\nWords.\n\\end{proof}\n\\endgroup \\endinput\n", true},
        {"Words \\end{proo words\nmore} words\n", false},
        {"Words \\end{x} words\n", false},
        {"Words \\emph{see \\end{x} here} and \\let\\endfoo\\relax \\verb|\\end{proo| words\n", true},
        {"% \\end{proo words\n\\begin{verbatim}\n\\end{proo words\n\\end{verbatim}\nWords.\n", true},
        {"Words\r\n\\end{proo words\r\nmore} words\r\n", false},
    };
    for (const auto& [text, alone] : cases) {
        const auto tree = parse(text);
        ASSERT_TRUE(tree) << text;
        EXPECT_EQ(reads_alone(tree->root(), text), alone) << text << tree->root().to_string();
    }
}

// Behind a preamble and the document's `\begin`, what follows a place reads as it does from a place where
// only the document's environment is open where the tree holds that place in environments of paragraphs
// alone, and no `\end` closed the document's environment before it: within a lemma, or within a proof left
// open, whose end the document's takes, or within what the grammar makes of the document in recovering from a
// display or a group left open, which leaves the document's `\begin` unpaired after the preamble, or within a
// list's item; not after an `\end` of no environment, which closes the document's, nor within a group, a
// display or a verbatim or mathematical environment.
TEST(LatexParse, TellsWhatIsOpenAtAPlaceOfABody) {
    const struct {
        std::string_view marked;
        OpenAt open;
    } cases[] = {
        {"Words $x$.\n\n\\section{A}\nWords.\n|More.\n", OpenAt::Paragraphs},
        {"\\begin{lemma}\n\\begin{proof}\nWords.\n\\end{proof}\n|More.\n\\end{lemma}\n", OpenAt::Paragraphs},
        {"\\begin{proof}\nWords.\n\n|More.\n", OpenAt::ParagraphsInError},
        {"Words \\[ a = \n\n|More.\n", OpenAt::ParagraphsInError},
        {"Words {so\n\n|More.\n", OpenAt::ParagraphsInError},
        {"Words.\n\\end{prof}\n|More.\n", OpenAt::Other},
        {"\\emph{Words\n|More.}\n", OpenAt::Other},
        {"\\[ a = b\n|c \\]\n", OpenAt::Other},
        {"\\begin{enumerate}\n\\item Words\n|More.\n\\end{enumerate}\n", OpenAt::Paragraphs},
        {"\\begin{verbatim}\nWords\n|More.\n\\end{verbatim}\n", OpenAt::Other},
        {"\\begin{align}\na &= b \\\\\n|c &= d\n\\end{align}\n", OpenAt::Other},
    };
    constexpr std::string_view frame = "\\documentclass{article}\n\\begin{document}\n";
    for (const auto& [marked, open] : cases) {
        const std::size_t at = marked.find('|') + frame.size();
        const std::string text = std::string(frame) + std::string(marked.substr(0, marked.find('|'))) +
                                 std::string(marked.substr(marked.find('|') + 1)) + "\\end{document}\n";
        const auto tree = parse(text);
        ASSERT_TRUE(tree) << marked;
        EXPECT_EQ(open_at(tree->root(), frame.find("\\begin"), at), open)
            << marked << tree->root().to_string();
    }
}

/// Every node, named or not, with its kind and bytes.
std::string shape(syntax::Node node) {
    const syntax::Span span = node.span();
    std::string shown = fmt::format("({} {}-{} {}:{}-{}:{}{}", node.kind(), node.start(), node.end(),
                                    span.start_point.row, span.start_point.column, span.end_point.row,
                                    span.end_point.column, node.is_missing() ? " missing" : "");
    for (const syntax::Node child : node.children())
        shown += " " + shape(child);
    return shown + ")";
}

/// The kind and bytes of every node of `root` that ends before `before` or starts after `after`, the latter
/// told as bytes from the text's end, in document order.
std::vector<std::string> outside(syntax::Node root, std::size_t size, std::size_t before, std::size_t after) {
    std::vector<std::string> found;
    syntax::walk(root, [&](syntax::Node node) {
        if (node.end() < before)
            found.push_back(fmt::format("{} {}-{}", node.kind(), node.start(), node.end()));
        else if (node.start() > after)
            found.push_back(fmt::format("{} end-{}-{}", node.kind(), size - node.start(), size - node.end()));
        return syntax::Visit::Descend;
    });
    return found;
}

/// The nodes that a reading read again from the last tree says it kept are that tree's, in place before the
/// edit or moved with the text after it.
void expect_kept(const std::optional<syntax::Tree>& before, std::string_view before_text,
                 const syntax::Tree& again, const Parsed& last, int step) {
    if (!before || !last.kept_before)
        return;
    const std::string_view text = last.bytes;
    const std::size_t kept = *last.kept_before;
    const std::size_t from_end = text.size() - std::min(last.kept_after, text.size());
    ASSERT_LE(from_end, before_text.size()) << step;
    EXPECT_EQ(outside(before->root(), before_text.size(), kept, before_text.size() - from_end),
              outside(again.root(), text.size(), kept, text.size() - from_end))
        << "step " << step << ":\n"
        << text;
}

/// Reads `text` again from `last`, the reading of the text before it, and checks that it gives the tree of
/// a fresh reading and its bytes, the text as the grammar reads it, and keeps the last tree's nodes where it
/// says it does. `broken` tells whether the fresh reading holds an error.
void expect_read_again_as_fresh(std::string_view text, std::optional<Parsed>& last, int step, bool& broken) {
    std::optional<syntax::Tree> before;
    if (last)
        before = last->tree.clone();
    const std::string before_text = last ? last->bytes : std::string();
    const auto again = parse(text, last);
    ASSERT_TRUE(again && last) << step;
    const auto fresh = parse(text);
    ASSERT_EQ(shape(again->root()), shape(fresh->root())) << "step " << step << ":\n" << text;
    ASSERT_EQ(last->bytes, bytes_read(text));
    expect_kept(before, before_text, *again, *last, step);
    broken = fresh->root().has_error();
}

/// Reads `after` again from the reading of `before`, and then `before` from that of `after`, each as a fresh
/// reading reads it.
void expect_edit_reads_as_fresh(std::string_view before, std::string_view after) {
    std::optional<Parsed> last;
    ASSERT_TRUE(parse(before, last)) << before;
    const auto again = parse(after, last);
    ASSERT_TRUE(again && last) << after;
    EXPECT_EQ(shape(again->root()), shape(parse(after)->root())) << before << " -> " << after;
    // The next reading starts from it.
    const auto back = parse(before, last);
    EXPECT_EQ(shape(back->root()), shape(parse(before)->root())) << after << " -> " << before;
}

TEST(LatexParse, ReadingAnEditedTextAgainGivesTheTreeOfReadingItAfresh) {
    // Each text is read again from the tree of the one before it.
    constexpr std::string_view texts[] = {
        "Some $x$ text.",
        "Some $x + y$ text.",
        "Some $x + y text.",
        "\\section{A} Some $x + y$ text.\n\\begin{align}\n  u &= v \\\\\n\\end{align}\n",
        "\\section{A} Some $x + y$ text.\n\\begin{align}\n  u &= v \\\\\n\\end{alig}\n",
        "See \\href{a}{x} and \\ref{eq:a_b}.",
        // A link whose address empties at the edit is read as an ordinary command, and back.
        "See \\href{}{x} and \\ref{eq:a_b}.",
        "See \\href{b}{x} and \\ref{eq:a_b}.",
        "See \\href{b}{x} and \\ref{eq:a_b}.",
        "a\r\nb % c\r\n\\item d",
        "",
        "\\begin{proof}\nLet $x$ be.\n\\end{proof}\n",
    };
    std::optional<Parsed> last;
    for (const std::string_view text : texts) {
        const auto again = parse(text, last);
        ASSERT_TRUE(again && last) << text;
        EXPECT_EQ(shape(again->root()), shape(parse(text)->root())) << text;
        EXPECT_EQ(shape(last->tree.root()), shape(again->root())) << text;
    }
}

TEST(LatexParse, AReadingThatNeedNotFindTheKeptNodesGivesTheSameTreesAndComparesNone) {
    // Read again without looking for the kept nodes, each text gives the tree of reading it afresh, and a
    // reading parsed again says nothing of where it kept the last tree's nodes, which a reading that looks
    // for them finds.
    constexpr std::string_view texts[] = {
        "Some $x$ text.",
        "Some $x + y$ text.",
        "Some $x + y text.",
        "\\begin{itemize}\n\\item a $x$\n\\item b\n\\end{itemize}\n",
        "\\begin{itemize}\n\\item a $x$\n\\item new\n\\item b\n\\end{itemize}\n",
    };
    std::optional<Parsed> found;
    std::optional<Parsed> unfound;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const auto looked = parse(texts[i], found);
        const auto again = parse(texts[i], unfound, {}, false);
        ASSERT_TRUE(again && unfound && looked) << texts[i];
        EXPECT_EQ(shape(again->root()), shape(parse(texts[i])->root())) << texts[i];
        EXPECT_EQ(shape(unfound->tree.root()), shape(again->root())) << texts[i];
        if (i == 1 || i == 4) {
            EXPECT_TRUE(found->kept_before) << texts[i];
            EXPECT_FALSE(unfound->kept_before) << texts[i];
        }
    }
}

// A word that a key lengthens or shortens is read as a fresh reading reads it, also where it turns into
// something else than a word: a keyword of an environment's name, an operator alone, a space beyond ASCII.
TEST(LatexParse, AWordLengthenedOrShortenedReadsAsAFreshReading) {
    const struct {
        std::string_view before;
        std::string_view after;
    } cases[] = {
        {"Let ab be.", "Let abc be."},
        {"Let abc be.", "Let ab be."},
        {"Let $xy + z$ be.", "Let $xwy + z$ be."},
        {"It is do it.\r\nNext", "It is dont it.\r\nNext"},
        {"\\begin{equatio} x \\end{equation} y", "\\begin{equation} x \\end{equation} y"},
        {"\\begin{verbati}\n\\x{\n\\end{verbatim} y", "\\begin{verbatim}\n\\x{\n\\end{verbatim} y"},
        {"\\begin{commen} a \\end{comment} y", "\\begin{comment} a \\end{comment} y"},
        {"So 'a is $f 'g$ here.", "So ' is $f 'g$ here."},
        {"So ' is $f 'g$ here.", "So 'a is $f 'g$ here."},
        {"So a: is $f |g$ here.", "So a: is $f | here."},
        {"Let ab be.", "Let a\u00a0b be."},
        {"Let ab be.", "Let a\u2009b be."},
        {"Let ab be.", "Let a\tb be."},
        {"Let ab be.", "Let a-b be."},
        {"Let $x^ab$ be.", "Let $x^abc$ be."},
        {"Let caf\u00e9 be.", "Let caf\u00e9s be."},
        {"Let caf\u00e9 be.", "Let caf\u00c3 be."},
        {"{Let ab be.", "{Let abc be."},
        // Past the errors of an item's label in parentheses, of a bullet's and of a key that the grammar
        // cannot read.
        {"\\begin{enumerate}\\item[(a)] x \\item[$\\bullet$] y\\end{enumerate} Let ab be.",
         "\\begin{enumerate}\\item[(a)] x \\item[$\\bullet$] y\\end{enumerate} Let abc be."},
        {"See \\ref{eq:a_b} and then ab.\r\nNext", "See \\ref{eq:a_b} and then abc.\r\nNext"},
        // A word before an error, or between two, whose length changes how the text recovers.
        {"hqy iacazzzqeyebxqacyyxxccqbezqzebxyaaqxabecxzqcqcxzyzxyyqqezxxyyqkl \\[ h \\item[(ae)] ] "
         "\\cite{ ab \\item cd\n",
         "hqy iacazzzqeyebxqacyyxxccqbezqzebxyaaqxabecxzqcqcxzyzxyyqqezxxyyql \\[ h \\item[(ae)] ] "
         "\\cite{ ab \\item cd\n"},
        {"h cd ebxfg h ab cd ccd # h \\[ hczbxyzabaacqxyabbqzqax cd \\item ab \\] { \\begin{equation} h h "
         "wyord h\n",
         "h cd ebxfg h ab cd ccd # h \\[ hczbxyzabaacqxyabqzqax cd \\item ab \\] { \\begin{equation} h h "
         "wyord h\n"},
    };
    for (const auto& [before, after] : cases)
        expect_edit_reads_as_fresh(before, after);
}

// TeX takes the one token after a `\text` that no brace follows for its argument; the grammar, which reads it
// only before a group, reads it as an ordinary command, and the text about it again as a fresh reading does.
TEST(LatexParse, ReadsATextCommandWithoutItsGroupAsAnOrdinaryCommand) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"A \\text\u20acbf{b}.", "B \\text\u20acbf{b}."},
        {"A \\text\ufffdbf{b}.", "AB \\text\ufffdbf{b}."},
        {"A \\text...bf{b}.", "A, \\text...bf{b}."},
        {"A \\intertext\u2014 x{b}", " \\intertext\u2014 x{b}"},
    };
    for (const auto& [before, after] : cases) {
        EXPECT_FALSE(parse(before)->root().has_error()) << before;
        std::optional<Parsed> last;
        ASSERT_TRUE(parse(before, last)) << before;
        const auto again = parse(after, last);
        ASSERT_TRUE(again) << after;
        EXPECT_EQ(shape(again->root()), shape(parse(after)->root())) << before << " -> " << after;
    }
    EXPECT_EQ(
        captures("(text_mode) @t (generic_command) @g", "$\\text {a} \\text%\n{b} \\textbf c \\text d$"),
        "t<\\text {a}> t<\\text%\n{b}> g<\\textbf> g<\\text> ");
}

// The copy that the grammar reads misspells, at the same length, the last letter of each command it would
// misread, and only those: not one escaped, nor a longer name that starts alike, nor one that is read well.
TEST(LatexParse, TheCopyReadByTheGrammarMisspellsOnlyTheCommandsItWouldMisread) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"\\href{}{x} and \\url{}", "\\hreX{}{x} and \\urX{}"},
        {"\\href{a}{x} \\url{b} \\hrefs{} \\\\url{} \\href {}", std::nullopt},
        {"$\\text x$ $\\intertext. y$ $\\shortintertext$", "$\\texX x$ $\\intertexX. y$ $\\shortintertexX$"},
        {"$\\text {a} \\text%\n{b} \\textbf c \\\\text d \\texts e$", std::nullopt},
        {"\\text\r\n{a} \\text\n\nb", "\\text\r\n{a} \\texX\n\nb"},
        {"A \\", std::nullopt},
        // A definition's body that begins an environment it does not end, and an environment's default.
        {"\\newcommand{\\be}{\\begin{equation}} \\def\\ee{\\end{equation}}",
         "\\newcommand{\\be}{\\begiX{equation}} \\def\\ee{\\enX{equation}}"},
        {"\\renewenvironment{x}[1][a]{\\begin{a}}{\\end{a}}",
         "\\renewenvironment{x}[1]   {\\begiX{a}}{\\enX{a}}"},
        {"\\NewDocumentCommand{\\bq}{m}{\\begin{quote}} \\gdef\\x{\\begin{a}\\end{a}}",
         "\\NewDocumentCommand{\\bq}{m}{\\begiX{quote}} \\gdef\\x{\\begin{a}\\end{a}}"},
        {"% \\newcommand{\\be}{\\begin{equation}}\nThe command and environment.", std::nullopt},
    };
    for (const auto& [text, copy] : cases)
        EXPECT_EQ(disguised(text), copy) << text;
}

// Blanks that a key lengthens or shortens between tokens are read as a fresh reading reads them, and so are
// those that lie in a token, or next to an error, or that vanish, where the tree must be read again.
TEST(LatexParse, BlanksLengthenedOrShortenedReadAsAFreshReading) {
    const struct {
        std::string_view before;
        std::string_view after;
    } cases[] = {
        {"Let ab be.", "Let ab  be."},
        {"Let ab  be.", "Let ab be."},
        {"Let ab  be.", "Let ab \tbe."},
        {"Let ab be.", "Letab be."},
        {"Let ab\r\nbe.", "Let ab\r\n  be."},
        {"Let ab\r\n  be.", "Let ab\r\n be."},
        {"Let $x + y$ be.", "Let $x  + y$ be."},
        {"So % a b\nc", "So % a  b\nc"},
        {"So % a  b\nc", "So % a b\nc"},
        {"So\\ \\ a", "So\\  \\ a"},
        {"\\begin{verbatim}\na b\n\\end{verbatim} c", "\\begin{verbatim}\na  b\n\\end{verbatim} c"},
        {"\\begin{lstlisting}\n  \n\\end{lstlisting} c", "\\begin{lstlisting}\n   \n\\end{lstlisting} c"},
        {"\\begin{ equation} x \\end{equation}", "\\begin{  equation} x \\end{equation}"},
        {"\\item[(a)] x y", "\\item[(a)] x  y"},
        {"hqy ab \\[ h \\item[(ae)] ] \\cite{ ab \\item cd\n",
         "hqy  ab \\[ h \\item[(ae)] ] \\cite{ ab \\item cd\n"},
        {"h { \\begin{equation} h  h wyord h\n", "h { \\begin{equation} h h wyord h\n"},
        {"Let ab be. ", "Let ab be.  "},
        // Blanks that a command reads as they stand, or that lie in code or a path.
        {"See \\verb|a b| here", "See \\verb|a  b| here"},
        {"See \\url{a b} and \\href{x y}{z} here", "See \\url{a  b} and \\href{x  y}{z} here"},
        {"\\begin{minted}{c}\na b\n\\end{minted} c", "\\begin{minted}{c}\na  b\n\\end{minted} c"},
        {"\\begin{comment}\na b\n\\end{comment} c", "\\begin{comment}\na \tb\n\\end{comment} c"},
        {"\\iffalse a b \\fi c", "\\iffalse a  b \\fi c"},
        {"\\includegraphics{a b.png} c", "\\includegraphics{a  b.png} c"},
        // Blanks that end a paragraph, stand between a command and what it may read, or begin code.
        {"a\n\nb", "a\n \nb"},
        {"a\r\n\r\nb", "a\r\n \r\nb"},
        {"a \\\\ [2pt] b", "a \\\\  [2pt] b"},
        {"\\foo bar", "\\foo  bar"},
        {"a  % c\nb", "a   % c\nb"},
        {"See \\verb*|a b| here", "See \\verb*|a  b| here"},
        {"\\begin{verbatim} x\n\\end{verbatim}", "\\begin{verbatim}  x\n\\end{verbatim}"},
    };
    for (const auto& [before, after] : cases)
        expect_edit_reads_as_fresh(before, after);
}

// Spaces and tabs typed and deleted at random among the blanks of lines of every kind, with now and then a
// letter, a formula's `$`, a brace or a line end, each read from the last reading's tree as a fresh reading
// reads it.
TEST(LatexParse, KeysAmongBlanksReadAsAFreshReading) {
    const std::string_view lines[] = {
        "\\section{Compact  operators}\\label{sec:12}  Let $u \\in V$ and \\(t > 0\\) with {braced  words}.",
        "  u &= \\sum_{k=1}^{\\infty} \\frac{a_k}{k^2} \\, \\phi_k \\\\ % a  comment \\ here",
        "\\begin{verbatim}  x  \\y{  \\end{verbatim} \\begin{lstlisting}  a  b \\end{lstlisting}",
        "\\begin{itemize} \\item[(a)]  x \\item [$\\bullet$]  y \\end{itemize} so\\ \\ on",
        "See \\cite[p.~4]{ref12, ref9} and \\ref{ eq:a } \\emph{ z }\t\tdone \\begin{ equation} a "
        "\\end{equation}",
    };
    const std::string_view inserted[] = {" ", "\t", "  ", "a", "$", "{", "}", "\n"};
    for (const std::string_view line_end : {"\n", "\r\n"}) {
        std::string text;
        for (int copy = 0; copy < 2; ++copy) {
            for (const std::string_view line : lines)
                text += std::string(line) + std::string(line_end);
        }
        std::mt19937 random(61);
        const auto below = [&](size_t bound) {
            return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
        };
        std::optional<Parsed> last;
        std::vector<std::string> undo;
        for (int step = 0; step < 1500; ++step) {
            undo.push_back(text);
            size_t at = below(text.size());
            // Mostly within or at the end of a run of blanks.
            while (at < text.size() && !ascii::is_whitespace(text[at]))
                ++at;
            while (at < text.size() && below(2) != 0 && ascii::is_whitespace(text[at]))
                ++at;
            const size_t kind = below(20);
            if (kind < 8) {
                text.insert(at, below(3) == 0 ? "\t" : " ");
            } else if (kind < 14) {
                text.erase(at, 1 + below(2));
            } else if (kind < 17) {
                text.insert(at, inserted[below(std::size(inserted))]);
            } else if (undo.size() > 1) {
                undo.pop_back();
                const size_t back = std::min(undo.size() - 1, below(4));
                text = undo[undo.size() - 1 - back];
                undo.resize(undo.size() - back);
            }
            bool broken = false;
            ASSERT_NO_FATAL_FAILURE(expect_read_again_as_fresh(text, last, step, broken));
            if (broken && below(3) == 0 && undo.size() > 1) {
                text = undo[undo.size() / 2];
                undo.resize(undo.size() / 2);
            }
        }
    }
}

// Keys typed into a long paragraph, at random and mostly within or at the end of words, with deletions,
// undos and now and then a formula, a reference, a comment, a brace or a line end, each read from the last
// reading's tree as a fresh reading reads it.
TEST(LatexParse, KeysInALongParagraphReadAsAFreshReading) {
    const std::string_view lines[] = {
        "Show only \\textit{the \\textbf{strip}} $\\nrm{u}_{9}$ kernels limit",
        "bounded $\\ip{u}{v}$ $p < 1$ follows-up $\\eps$ the $n \\geq 5$ sequence",
        "operator\\footnote{See \\eqref{eq:projection-157} for $\\operatorname{Lip}(f) \\leq 5$.}",
        "don't l'espace $f'(x) = 2x$ word12 3rd x-y a--b \\cite{src129} \\ref{lem:a-56}~here",
        "na\u00efve caf\u00e9 \u05e9\u05dc\u05d5\u05dd \u65e5\u672c a\u00a0b hence % uniform measure",
        "\\emph{depends for} all $x_{3}$ and \\(t > 0\\) with {braced words} done.",
        "\\begin{equatio} x \\end{equatio} and $a: b | c ! d$ <tag> [opt] (par) x=y",
    };
    const std::string_view typed[] = {"a", "m", "n", "w", "\u00e9", "\u05d0", "'", "2", ":", "s"};
    const std::string_view inserted[] = {" ",        "\\",        "%",         "$",      "{",     "}",
                                         "-",        "_",         "\n",        "\u00a0", "*",     "=",
                                         "\\ref{x}", "\\cite{y}", "\\emph{z}", "$q$",    "% c\n", "\\"};
    for (const std::string_view line_end : {"\n", "\r\n"}) {
        std::string text;
        for (int copy = 0; copy < 3; ++copy) {
            for (const std::string_view line : lines)
                text += std::string(line) + std::string(line_end);
        }
        std::mt19937 random(51);
        const auto below = [&](size_t bound) {
            return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
        };
        std::optional<Parsed> last;
        std::vector<std::string> undo;
        for (int step = 0; step < 1500; ++step) {
            undo.push_back(text);
            size_t at = below(text.size());
            // Mostly within or at the end of a word.
            if (below(4) != 0) {
                while (at < text.size() && !ascii::is_alpha(text[at]))
                    ++at;
                while (at < text.size() && below(3) != 0 && ascii::is_alpha(text[at]))
                    ++at;
            }
            const size_t kind = below(20);
            if (kind < 10) {
                text.insert(at, typed[below(std::size(typed))]);
            } else if (kind < 14) {
                text.erase(at, 1 + below(2));
            } else if (kind < 16) {
                text.insert(at, inserted[below(std::size(inserted))]);
            } else if (kind < 17) {
                text.erase(at, below(9));
            } else if (undo.size() > 1) {
                undo.pop_back();
                const size_t back = std::min(undo.size() - 1, below(4));
                text = undo[undo.size() - 1 - back];
                undo.resize(undo.size() - back);
            }
            bool broken = false;
            ASSERT_NO_FATAL_FAILURE(expect_read_again_as_fresh(text, last, step, broken));
            // A broken text is mended now and then, so that most keys fall in a text without errors.
            if (broken && below(3) == 0 && undo.size() > 1) {
                text = undo[undo.size() / 2];
                undo.resize(undo.size() / 2);
            }
        }
    }
}

// Keys typed just after a letter of a book's chunk, of the shapes both the benchmarks' books and the one
// tests/write-book writes hold, each read from the last reading's tree as a fresh reading reads it: letters
// and the characters that a word takes or that end one, in prose, formulas, keys, labels, options, names
// of environments, verbatim texts and comments, with undo and redo, and a chunk that loses its error.
TEST(LatexParse, KeysAfterALetterOfABooksChunkReadAsAFreshReading) {
    const std::string_view lines[] = {
        "\\section{Compact operators}\\label{sec:12} \\index{operator!compact}",
        "\\begin{lemma}[Rellich--Kondrachov]\\label{lem:rk-3} Let $u\\in V$ and $x_{3}\\in \\Omega$.",
        "\\end{lemma} \\begin{proof} By Lemma~\\ref{lem:rk-3} and \\eqref{eq:7.2}, \\cite[p.~4]{ref12,ref9}.",
        "  u &= \\sum_{k=1}^{\\infty} \\frac{a_k}{k^2} \\,\\phi_k + \\int_0^1 K(s,t)\\,ds \\label{eq:7.2} "
        "\\\\",
        "f(x) = \\begin{cases} \\exp\\bigl(-\\frac{1}{1-\\abs{x}^2}\\bigr) & \\abs{x}<1, \\\\ 0 & "
        "\\text{else} "
        "\\end{cases}",
        "\\[ \\norm{T x} \\le 3 \\norm{x} \\quad \\text{for all } x \\in \\qrx \\]  % a remark@here",
        "Η απόδειξη ακολουθεί $f'(x)$ שלום $\\alpha$ e\u0301t\u00e9 a\u2009b c\u00a0d user@host.org 3.14 x~y",
        "\\verb|a b| and \\verb+c%d+ then \\url{http://a.b/c_d} \\footnote{See \\emph{notes} $p<q$.}",
        "\\begin{enumerate} \\item first; \\item[b] second: \\end{enumerate} "
        "\\includegraphics[width=3cm,angle=90]{fig.png}",
        "\\iffalse hidden words\\fi \\begin{verbatim} raw $ words \\end{verbatim} \\makeatletter \\q@x",
        "don't l'espace ``quoted'' a--b---c x-y <tag> a!b a|b a:b \\LaTeX\\ is \\dots so.",
    };
    const std::string_view typed[] = {
        "a", "z",  "Q", "7",  "'", ".",      "@",      "~",      ":",      ";",      "|",      "!",
        "<", "\"", "-", ",",  " ", "\u0301", "\u2009", "\u00a0", "\u00e9", "\u03b1", "\u05d0", "\u65e5",
        "}", "{",  "$", "\\", "%", "=",      "_",      "^",      "\r\n",   "\n",     "*"};
    // The byte before `at` is one that a word holds: a letter, a digit, a mark or a non-ASCII byte.
    const auto after_word_byte = [](const std::string& text, size_t at) {
        if (at == 0)
            return false;
        const auto c = static_cast<unsigned char>(text[at - 1]);
        return c >= 0x80 || ascii::is_alpha(text[at - 1]) || ascii::is_digit(text[at - 1]) ||
               std::string_view("'.@~:;|!<>\"").contains(text[at - 1]);
    };
    for (const std::string_view line_end : {"\n", "\r\n"}) {
        std::string text;
        for (const std::string_view line : lines)
            text += std::string(line) + std::string(line_end);
        std::mt19937 random(5103);
        const auto below = [&](size_t bound) {
            return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
        };
        std::optional<Parsed> last;
        std::vector<std::string> undo, redo;
        for (int step = 0; step < 2000; ++step) {
            size_t at = below(text.size() + 1);
            while (below(8) != 0 && at < text.size() && !after_word_byte(text, at))
                ++at;
            const size_t kind = below(24);
            if (kind < 3 && !undo.empty()) {
                redo.push_back(std::exchange(text, undo.back()));
                undo.pop_back();
            } else if (kind < 5 && !redo.empty()) {
                undo.push_back(std::exchange(text, redo.back()));
                redo.pop_back();
            } else {
                undo.push_back(text);
                redo.clear();
                if (kind < 18)
                    text.insert(at, typed[kind < 10 ? below(6) : below(std::size(typed))]);
                else if (at > 0)
                    text.erase(at - 1 - std::min(at - 1, below(3) == 0 ? size_t{1} : size_t{0}),
                               kind < 22 ? 1 : 2);
            }
            bool broken = false;
            ASSERT_NO_FATAL_FAILURE(expect_read_again_as_fresh(text, last, step, broken));
            // A chunk left broken is mended now and then by going back to where it read without error.
            if (broken && below(4) == 0 && !undo.empty()) {
                const size_t back = undo.size() / 2;
                text = undo[back];
                undo.resize(back);
                redo.clear();
            }
        }
    }
}

// Words lengthened, by a key or a run of letters, and shortened in short chunks of the shapes that the
// grammar reads with an error, as an item's label in parentheses, a key it cannot read, a group or a
// formula left open and an environment ended that never began, each read from the last reading's tree as
// a fresh reading reads it: before the errors, among them and past them.
TEST(LatexParse, WordsResizedAmongErrorsReadAsAFreshReading) {
    const std::string_view pieces[] = {"\\item[(a)]",
                                       "\\item[$\\bullet$]",
                                       "\\ref{eq:a_b}",
                                       "\\item",
                                       "\\begin{enumerate}",
                                       "\\end{enumerate}",
                                       "\\end{x}",
                                       "\\begin{y}",
                                       "{",
                                       "}",
                                       "[",
                                       "]",
                                       "(",
                                       ")",
                                       "$",
                                       "\\[",
                                       "\\]",
                                       "\\\\[2pt]",
                                       "&",
                                       "_",
                                       "\\left(",
                                       "\\right]",
                                       "\\section{",
                                       "% c",
                                       "\\verb|q|",
                                       "\\cite{",
                                       "\\label{a b}",
                                       "\\begin{equation}",
                                       "\\end{equation}",
                                       "#"};
    const std::string_view words[] = {"ab", "cd", "efg", "h", "ijkl"};
    std::mt19937 random(5201);
    const auto below = [&](size_t bound) {
        return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
    };
    for (const std::string_view line_end : {"\n", "\r\n"}) {
        for (int chunk = 0; chunk < 120; ++chunk) {
            std::string text;
            for (size_t i = 0, count = 3 + below(38); i < count; ++i) {
                text += below(20) < 7 ? pieces[below(std::size(pieces))] : words[below(std::size(words))];
                text += below(8) == 0 ? line_end : " ";
            }
            text += line_end;
            const std::string first = text;
            std::optional<Parsed> last;
            for (int step = 0; step < 120; ++step) {
                // Just after a letter.
                size_t at = 1 + below(text.size());
                while (at < text.size() && !ascii::is_alpha(text[at - 1]))
                    ++at;
                const size_t kind = below(10);
                if (kind < 6)
                    text.insert(at, 1, "abcxyzqe"[below(8)]);
                else if (kind < 8)
                    text.insert(at, std::string(2 + below(39), "abcxyzqe"[below(8)]));
                else if (kind < 9 && at > 1)
                    text.erase(at - 1, 1);
                else
                    text = first;
                const auto again = parse(text, last);
                ASSERT_TRUE(again && last) << step;
                ASSERT_EQ(shape(again->root()), shape(parse(text)->root()))
                    << "chunk " << chunk << ", step " << step << ":\n"
                    << text;
                ASSERT_EQ(last->bytes, bytes_read(text));
            }
        }
    }
}

TEST(LatexParse, RemovesOnePairOfBraces) {
    EXPECT_EQ(braced("  { abc }  "), "abc");
    EXPECT_EQ(braced("{a}{b}"), "a}{b");
    EXPECT_EQ(braced("{"), "{");
}

TEST(EquationSide, FollowsClassAndOptions) {
    using enum labels::Side;
    const std::pair<std::string_view, labels::Side> cases[] = {
        {"", Right},
        {R"(\documentclass[a4paper, leqno, fontsize=11pt]{article})", Left},
        {R"(\documentclass[leqno,reqno]{article})", Right},
        {R"(\documentclass{amsart})", Left},
        {R"(\documentclass[reqno]{amsart})", Right},
        {R"(\documentclass{article}\usepackage[leqno]{amssymb,mathtools})", Left},
        {R"(\documentclass{article}\usepackage[leqno]{amsmathx})", Right},
        {R"(\PassOptionsToPackage{leqno}{amsmath}\documentclass{article})", Right},
        {"\\PassOptionsToPackage{% a, reqno\nleqno}{amsmath}\\usepackage{amsmath}", Left},
        {R"(\PassOptionsToPackage{reqno}{amsmath}\documentclass{amsbook})", Right},
        {R"(\begin{filecontents*}{x.tex}\documentclass{amsart}\end{filecontents*})", Right},
        {R"(\documentclass{amsart}|\documentclass[main.tex]{subfiles})", Left},
        {R"(\documentclass[leqno]{article}|\documentclass{book})", Right},
    };
    for (const auto& [preambles, expected] : cases)
        EXPECT_EQ(labels::equation_side(split(preambles, '|')), expected) << preambles;
}

// The trees of long texts are held one at a time: a second reading waits until the first lets go of its
// tree, a short text's goes on at once, and a reading cancelled while it waits gets no turn.
TEST(LongTreeTurn, HoldsOneLongTreeAtATime) {
    constexpr std::size_t long_text = LongTreeTurn::long_text;
    std::optional<LongTreeTurn> first = LongTreeTurn::take(long_text, {});
    ASSERT_TRUE(first);
    EXPECT_TRUE(LongTreeTurn::take(long_text - 1, {}));

    std::atomic<bool> second_held = false;
    std::jthread second([&] {
        const auto turn = LongTreeTurn::take(long_text, {});
        second_held = turn.has_value();
    });
    std::stop_source cancelled;
    std::atomic<bool> third_held = true;
    std::jthread waiting(
        [&] { third_held = LongTreeTurn::take(long_text, cancelled.get_token()).has_value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second_held);
    cancelled.request_stop();
    waiting.join();
    EXPECT_FALSE(third_held);
    first.reset();
    second.join();
    EXPECT_TRUE(second_held);
    // Each turn given back, the next is free.
    EXPECT_TRUE(LongTreeTurn::take(long_text, {}));
}

std::optional<LongTreeTurn>* turn_held_at_exit = nullptr;

// The exit waits for no worker, and a reading on one may give its turn back while the exit runs: the state of
// the turns must still be there then.
TEST(LongTreeTurn, IsGivenBackSafelyWhileTheProgramExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto exit_while_held = [] {
        // Registered before the turns' state is first made, so that it runs after that state's end would.
        std::atexit([] { delete turn_held_at_exit; });
        turn_held_at_exit = new std::optional<LongTreeTurn>(LongTreeTurn::take(LongTreeTurn::long_text, {}));
        std::exit(turn_held_at_exit->has_value() ? 0 : 1);
    };
    EXPECT_EXIT(exit_while_held(), testing::ExitedWithCode(0), "");
}

// Readings of one version of a long text share its tree, at once, while one of them holds it; another
// text's tree waits until the last of them lets go of it.
TEST(WholeTree, SharesTheTreeOfOneLongTextAndMakesAnothersInItsTurn) {
    std::string text = "\\documentclass{book}\n\\begin{document}\n";
    while (text.size() < LongTreeTurn::long_text)
        text += "Some wrods and $x^2$ in \\emph{a} paragraph.\n\n";
    text += "\\end{document}\n";
    const auto version = std::make_shared<const std::string>(text);
    std::optional<WholeTree> first = WholeTree::of(version, {});
    ASSERT_TRUE(first);
    const std::string read = first->root().to_string();
    EXPECT_EQ(read, parse(text)->root().to_string());

    // A stop that comes only after a while, for a reading that should not wait.
    std::stop_source late;
    std::jthread timer([&](std::stop_token stop) {
        for (int waited = 0; waited < 200 && !stop.stop_requested(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        late.request_stop();
    });
    std::optional<WholeTree> second = WholeTree::of(version, late.get_token());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->root().to_string(), read);

    std::atomic<bool> other_read = false;
    std::jthread other([&] {
        const auto tree = WholeTree::of(std::make_shared<const std::string>(text), {});
        other_read = tree && tree->root().to_string() == read;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(other_read);
    second.reset();
    other.join();
    EXPECT_TRUE(other_read);
    timer.request_stop();
}

// A long text in which two formulas stand side by side is read from the copy that writes them apart, and
// that tree is shared only with the readings that ask for it so.
TEST(WholeTree, ReadsALongTextApartWhenAsked) {
    std::string text = "\\documentclass{book}\n\\begin{document}\n";
    while (text.size() < LongTreeTurn::long_text)
        text += "Some wrods and $x$$y$ in \\emph{a} paragraph.\n\n";
    text += "\\end{document}\n";
    const auto version = std::make_shared<const std::string>(text);
    std::optional<WholeTree> apart = WholeTree::of(
        version, {}, {[](std::string_view text) { return projection::formulas_apart(text); }, ""});
    ASSERT_TRUE(apart);
    EXPECT_TRUE(apart->read_apart());
    EXPECT_FALSE(apart->root().has_error());
    const std::string read_apart = apart->root().to_string();
    EXPECT_EQ(read_apart, parse(*projection::formulas_apart(text))->root().to_string());

    const std::string read = parse(text)->root().to_string();
    ASSERT_NE(read, read_apart);
    std::atomic<bool> as_it_stands = false;
    std::jthread other([&] {
        const auto tree = WholeTree::of(version, {});
        as_it_stands = tree && !tree->read_apart() && tree->root().to_string() == read;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(as_it_stands);
    apart.reset();
    other.join();
    EXPECT_TRUE(as_it_stands);
}

// The rest of a text from a proof left open, read for a reader that keeps it, is read again at the next
// version from the tree of the last, written apart or not, and also where another reader reads the same
// versions: each tree is the one that a fresh reading of the version gives. A long rest is not kept, and
// leaves its turn free for another long tree once it is read.
TEST(WholeTree, ReadsTheRestOfEachVersionAgainFromTheRestKeptAsAFreshReadingDoes) {
    const WholeTree::Apart apart{[](std::string_view text) { return projection::formulas_apart(text); }, ""};
    // What the rest is read behind, as the document's environment begun.
    constexpr std::string_view frame = "\\begin{document}\n";
    constexpr std::string_view pieces[] = {"w", " wrod", "$x$", "$", "{", "}", "\\[ a \\]\n", "\n\n", "\r\n"};
    for (const std::size_t size : {std::size_t{20'000}, LongTreeTurn::long_text}) {
        std::string text = "\\documentclass{book}\n\\begin{document}\nSome words.\n\n\\begin{proof}\n";
        const std::size_t from = text.find("\\begin{proof}");
        while (text.size() < size)
            text += "Some wrods and $x$$y$ in \\emph{a} paragraph\nof two lines, $a \\le b$.\n\n";
        text += "\\end{document}\n";
        KeptRest spelling;
        KeptRest formulas;
        std::mt19937 random(36);
        for (int step = 0; step < (size < LongTreeTurn::long_text ? 16 : 5); ++step) {
            const std::size_t at = from + random() % (text.size() - from);
            text.insert(at, pieces[random() % std::size(pieces)]);
            const auto version = std::make_shared<const std::string>(text);
            const std::string framed = std::string(frame).append(text.substr(from));
            const auto written = projection::formulas_apart(framed);
            const std::string fresh = parse(written ? *written : framed)->root().to_string();
            const auto rest =
                WholeTree::of_rest(version, from, frame, {}, apart, step % 3 == 0 ? &formulas : &spelling);
            ASSERT_TRUE(rest);
            ASSERT_EQ(rest->root().to_string(), fresh) << size << " at step " << step;
        }
        if (size < LongTreeTurn::long_text)
            continue;
        // The stop only comes should the rest hold its turn on.
        std::stop_source late;
        std::jthread timer([&](std::stop_token stop) {
            for (int waited = 0; waited < 200 && !stop.stop_requested(); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            late.request_stop();
        });
        EXPECT_TRUE(LongTreeTurn::take(size, late.get_token()));
        timer.request_stop();
    }
}

}  // namespace
}  // namespace quorbin::latex
