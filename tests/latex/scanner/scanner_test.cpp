/*
 * Runs the LaTeX scanner and the helpers that work on its tokens or read the same source rules
 * over short texts. The token tests go through describe, which turns a token list into a compact
 * string, so that a case is just a source text beside its expected rendering. The later tests feed
 * scan's tokens to the formula pairing and the argument splitting, or hand plain text to the
 * helpers for the document body, for prefixes and for TeX's blanks. Positions are byte offsets
 * into the scanned text, ranges exclude their end, and a token can only be read together with the
 * text it came from.
 */
#include "latex/editing/lines.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/in_source.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/live_text.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace quorbin::latex {
namespace {

using Cases = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Tokens hold ranges rather than text, so the text passed here must be the one they were scanned
// from. An environment prints as a tag, a blank line as "par", a command as name(argument) and a
// heading as h, its level and its title in parentheses. Thus \section{A} prints as "h2(A) { }",
// its braces being tokens of their own.
std::string describe(std::string_view text, std::span<const Token> tokens) {
    return join(tokens, " ", [&](const Token& token) -> std::string {
        switch (token.kind) {
        case TokenKind::Begin: return fmt::format("<{}>", slice(text, token.name));
        case TokenKind::End: return fmt::format("</{}>", slice(text, token.name));
        case TokenKind::BlankLine: return "par";
        case TokenKind::Command:
            return fmt::format("{}({})", slice(text, token.name), slice(text, token.argument));
        case TokenKind::Sectioning: return fmt::format("h{}({})", token.level, slice(text, token.argument));
        // Delimiters and braces have no name to show, so they appear as written, which keeps $
        // apart from $$.
        default: return std::string(slice(text, token.span));
        }
    });
}

void expect_tokens(Cases cases) {
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describe(text, scan(text)), expected) << text;
}

// Blank lines give a token apiece, not one for a run: the second case has two after "a" and one
// after the comment's line, hence three "par". A command's braces belong to it and give no tokens,
// so \ref{a} is just ref(a). Where the name is unknown, as in \refs{e}, or the argument is not
// accepted, as in \label{a{b}}, only the braces are left to show.
TEST(Scanner, FindsDelimitersEnvironmentsAndCommands) {
    expect_tokens({
        {R"({$é$} $$ \(\) \[\] \\ \{ \% \$ \é\)", R"({ $ $ } $$ \( \) \[ \])"},
        {"a\n \t\r\n\nb % c\n\n", "par par par"},
        {R"(\begin {a*}\end{ a* }\begin{a#b}\begin{}\begin{\x})", "<a*> </a*>"},
        // A backslash at a line's end escapes no line feed, which ends a name as it ends a title's paragraph.
        {"\\begin{a\\\nb}\\end{a\\\nb}", "{ } { }"},
        {"\\begin{a\\\r\nb}\\end{a\\\r\nb}", "{ } { }"},
        {R"(\ref{a}\cref* { b}\cite[see][p.~5]{c,d}\refs{e})", "ref(a) cref( b) cite(c,d) { }"},
        {"\\input intro \\ref\n{a}\\label{a{b}}\\cite[x\n]{y}", "{ } { { } } { }"},
        // A list of files is read over lines and past comments, within its paragraph; other names stay on
        // their line.
        {"\\includeonly{%\r\n  a,\r\n  b, % c}\r\n}\\addbibresource {x%\n.bib}",
         "includeonly(%\r\n  a,\r\n  b, % c}\r\n) addbibresource(x%\n.bib)"},
        {"\\bibliography{a,\n\nb}\\bibliography{a{b}}\\cite{a,\nb}", "{ par } { { } } { }"},
    });
}

// A title is reported twice: whole, as the heading's argument, and then through the tokens inside
// it, so a \ref in a title is still found. A title left open ends with its line, as "Open title"
// does, and scanning goes on from its brace. A blank line between the command and its title, or
// within the optional argument, leaves no heading at all.
TEST(Scanner, FindsHeadingsAndThenScansTheirTitles) {
    expect_tokens({
        {R"(\section*{On \ref{a}})", R"(h2(On \ref{a}) { ref(a) })"},
        {"\\part[a [b] \\] % ]\n]\n{Long}", "h0(Long) \\] { }"},
        {"\\subparagraph{a % }\nb}", "h6(a % }\nb) { }"},
        {"\\section{Open title\nmore\n\n}", "h2(Open title) { par }"},
        {"\\section\n\n{A}\\section %\n{B}\\section[%", "par { } { }"},
        {"\\section[A\\\n\nB]{T}", "par { }"},
        {"\\section[A\\\r\n\r\nB]{T}", "par { }"},
    });
}

// What is skipped must end exactly where TeX would end it, or live text after it is lost. \end
// {verbatim} with a blank does not close the environment, and neither \fiddle nor \fi@ ends
// \iffalse. An unclosed definition body is skipped only up to the next blank line, so the \label
// after it counts again.
TEST(Scanner, PassesOverWhatIsNotLive) {
    expect_tokens({
        {"% \\section{X}\n$", "$"},
        {R"(\begin{ verbatim }{$\end {verbatim}\end{verbatim}$)", "<verbatim> </verbatim> $"},
        {R"(\begin{lstlisting} $ \end{verbatim})", "<lstlisting>"},
        {R"(\verb|a%b|\url{a%b}\lstinline!x{!\verb*é{é$)", "$"},
        {"\\verb |$| \\verb|{\n}", "$ }"},
        {R"(\iffalse \section{X} \fiddle { \fi@ { \fi $)", "$"},
        {"\\newcommand*{\\a}[1]\n [x]{\\label{b}}\\renewcommand\\c{$}$", "$"},
        {"\\def\\a#1.#2{\\section{X}}\\gdef\\{\n{$}$", "$"},
        {"\\def\\a\ntext {}", "{ }"},
        {"\\def\\a#1%\n#2%\r\n{\\section{X}}$", "$"},
        {"\\def\\a#1\\{#2\\}{\\section{X}}$", "$"},
        {R"(\newenvironment{a}[1]{\begin{b}}{\end{b}}{})", "{ }"},
        {"\\newcommand{\\a}{open\n\n\\label{b}", "par label(b)"},
    });
}

TEST(Scanner, SpansCoverTheCommands) {
    // A heading's span stops before its title's brace, while a citation's span takes in its
    // argument. The spans here therefore never overlap, and the title's braces can be tokens too.
    const std::string_view text = R"(x \section[s] {T} \cite[a]{b} \begin{comment}.\end{comment} y)";
    EXPECT_EQ(join(scan(text), "|", [&](const Token& token) { return slice(text, token.span); }),
              R"(\section[s] |{|}|\cite[a]{b}|\begin{comment}|\end{comment})");
}

TEST(Scanner, ScansAPieceOnlyIfItSwallowsNothing) {
    for (const auto piece :
         {R"(\url{x)", R"(\begin{verbatim})", R"(\iffalse)", R"(\def\a{{{)", R"(\newcommand{\a})"})
        EXPECT_FALSE(scan_piece(piece)) << piece;
    for (const auto& [piece, expected] :
         Cases{{"a $b$ {", "$ $ {"}, {R"(\verb|x)", ""}, {"% c", ""}, {"", ""}})
        EXPECT_EQ(describe(piece, scan_piece(piece).value()), expected);
}

TEST(Scanner, APiecesTokensLieInsideIt) {
    // An open title would otherwise run on into the braces that close the piece for the probe.
    for (const std::string_view piece :
         {"\\section{T {a}", "\\section{T {a}\n", "\\section", "\\chapter[s]{T"}) {
        const auto tokens = scan_piece(piece);
        ASSERT_TRUE(tokens) << piece;
        for (const Token& token : *tokens) {
            for (const Range range : {token.span, token.name, token.argument})
                EXPECT_TRUE(range.start <= range.end && range.end <= piece.size()) << piece;
        }
    }
    // The inner group is balanced and the outer one is not, so the title runs to the end of the
    // piece and no further.
    EXPECT_EQ(slice("\\section{T {a}", scan_piece("\\section{T {a}")->front().argument), "T {a}");
}

// Inside a formula only its own closing delimiter counts: \(\]\) is one formula from 7 to 13. In
// "$a$$b$" the dollar at 2 closes and the one at 3 opens, giving 0-3 and 3-6. A blank line ends an
// open formula, which is reported by its opening delimiter alone, hence "unclosed:0-1". Delimiters
// inside the equation environment give nothing, so the last case shows only the empty display at
// 44-48.
TEST(MathOf, PairsDelimitersWithinParagraphs) {
    const Cases cases = {
        {"$a$$b$", "0-3 3-6"},
        {"$a$$$b$$ $c$", "0-3 3-8 9-12"},
        {"$a$$b$$c$", "0-3 3-6 6-9"},
        {"$a$$", "0-3 unclosed:3-4"},
        {R"($$a$b$$\(\]\)\[$\])", "0-7 7-13 13-18"},
        {"$x\n\n\\[y", "unclosed:0-1 unclosed:4-6"},
        {R"(a\))", "unmatched:1-3"},
        {R"(\begin{equation}$\)\end{equation}\end{align}$$$$)", "44-48"},
    };
    for (const auto& [text, expected] : cases) {
        const auto show = [](const Math& math) {
            // Indexed by the number of the state, so the order must follow the enumeration's, with
            // the paired state first and without a prefix.
            constexpr std::string_view states[] = {"", "unclosed:", "unmatched:"};
            return fmt::format("{}{}-{}", states[static_cast<int>(math.state)], math.range.start,
                               math.range.end);
        };
        EXPECT_EQ(join(math_of(text, scan(text)), " ", show), expected) << text;
    }
}

// True while a display opened by $$ is still open at the end of the text. In "$a$$$b" the first of
// the three dollars closes the formula and the other two open a display. In "$a$$b" one closes and
// one opens an ordinary formula, so the answer is no.
TEST(MathOf, DoubleDollarsAfterAFormulaOpenADisplayOnlyWithTheNextDollar) {
    for (const std::string_view text : {"$$a", "$a$$$b", "$a$ $$b", "$$a$$ $b$$$c"})
        EXPECT_TRUE(ends_in_double_dollars(text)) << text;
    for (const std::string_view text : {"$a$$b$", "$a$$$b$$", "$a$$b", "$$a$$", "$a$$b$$c$"})
        EXPECT_FALSE(ends_in_double_dollars(text)) << text;
}

// Neither the commented \begin nor the \end that comes before the live \begin may count as an
// edge.
TEST(Environments, FindsTheDocumentBody) {
    const std::string_view text = "%\\begin{document}\n\\end{document}\\begin{document}body\\end{document}";
    EXPECT_EQ(slice(text, document(text)->body()), "body");
    EXPECT_EQ(begin_document(text), document(text)->begin);
    // With no \end the document reaches the end of the text: 16 bytes of \begin{document} and two
    // of body make 18.
    EXPECT_EQ(document("\\begin{document}ab")->end, 18u);
    EXPECT_FALSE(document("\\begin{abstract}"));
}

TEST(Environments, FindsTheDocumentEdgesAsWrittenAndInEveryCutOfTheText) {
    // Where each text's document begins, and what its body holds.
    const Cases cases = {
        {"\\begin {document}body\\end {document}", "body"},
        {"\\begin{ document }body\\end{\tdocument }", "body"},
        {"%\\begin{document}\r\n\\begin{document}\r\nbody\r\n\\end{document}\r\n", "\r\nbody\r\n"},
        {"\\begin{documents}\\begin{document}body", "body"},
    };
    for (const auto& [text, body] : cases) {
        const auto whole = document(text);
        ASSERT_TRUE(whole) << text;
        EXPECT_EQ(slice(text, whole->body()), body) << text;
        // A text cut anywhere, as a window about an edit is, holds the same begin once the cut is past it and
        // none before.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::string_view part = text.substr(0, cut);
            const auto begin = begin_document(part);
            // The begin is known from the cut that takes in its closing brace. In the first text
            // it spans 0-17, so a cut at 16 finds nothing and one at 17 finds it.
            EXPECT_EQ(begin, cut >= whole->begin.end ? std::optional(whole->begin) : std::nullopt) << part;
            // The document's end is where \end starts, but \end is recognised only once its
            // closing brace is there. In the first text the body ends at 21 and \end {document} at
            // 36, so cuts from 21 to 35 still count the partial command as body and end at the
            // cut.
            const std::size_t past_end =
                whole->end == text.size() ? text.size() : text.find('}', whole->end) + 1;
            if (const auto span = document(part)) {
                EXPECT_EQ(span->begin, whole->begin) << part;
                EXPECT_EQ(span->end, cut >= past_end ? whole->end : cut) << part;
            }
        }
    }
    // One that a definition holds is not where the document begins.
    EXPECT_EQ(begin_document("\\newcommand{\\bd}{\\begin{document}}\n\\begin{document}")->start, 35u);
}

// The inner "a" is closed, not the outer one, and what was opened after it comes back as left
// open. The failed close of "d" must leave the stack alone, or "b" and "c" would be missing from
// the second answer.
TEST(Environments, ClosesTheInnermostOfAName) {
    std::vector<OpenEnvironment<int>> stack = {{"a", 1}, {"a", 2}, {"b", 3}, {"c", 4}};
    EXPECT_FALSE(close_environment(stack, "d"));
    const auto closed = close_environment(stack, "a").value();
    EXPECT_EQ(closed.value, 2);
    EXPECT_EQ(join(closed.left_open, "", &OpenEnvironment<int>::name), "bc");
    EXPECT_EQ(stack.size(), 1u);
}

// The ranges are offsets into the whole text, not into the argument. The argument starts at 14
// with a blank, so "a" is 15-16. The empty key between the commas is dropped, and the no-break
// space takes two bytes, 18 and 19, and is trimmed, so "b" is 20-21.
TEST(Arguments, SplitsTheKeysOfChosenCommands) {
    const std::string_view text = "\\ref{x}\\citep{ a,,\u00a0b }";
    const auto found = command_args(scan(text), text, is_cite);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].command, "citep");
    EXPECT_EQ(split_args(text, found[0].argument), (std::vector<Range>{{15, 16}, {20, 21}}));
}

// The question is about the point right after the prefix. The same command can answer both ways:
// the first argument of \href is an address and its second is prose, and \hyperref has its key in
// the brackets and prose in the braces. A percent sign inside an address must not count as a
// comment, or the prose after it would be taken for one.
TEST(InSource, TellsKeysPathsAndCommentsFromProse) {
    for (const auto prefix : {R"(\ref{ab)", R"(\href{x)", R"(\cite[p)", "\\cite[p] %\n{a", R"(\hyperref[a)",
                              "a % b", R"(\verb|a)", R"(\newcommand{\a}[1]{\textbf{x)", R"(\usepackage{a)"})
        EXPECT_TRUE(in_source(prefix)) << prefix;
    for (const auto prefix :
         {R"(\href{x%y}{Te)", R"(\textbf{ab)", R"(\hyperref[a]{b)", R"(\ref{a}[b)", R"(\url{%} a)",
          R"(\verb*|%| a)", R"(a \% b)", R"(\ref x{a)", R"(\section{a)", "}]"})
        EXPECT_FALSE(in_source(prefix)) << prefix;
}

// This is a different question from in_source: inside \ref{ab the text is a key, yet a percent
// sign there still starts a comment. Within an address, \verb or a verbatim environment it is an
// ordinary character, and after a comment has begun it starts no new one.
TEST(InSource, TellsWhereAPercentSignStartsAComment) {
    for (const auto prefix :
         {"a", R"($x)", R"(\ref{ab)", R"(\verb|%| a)", "\\begin{verbatim}\n%\n\\end{verbatim} a"})
        EXPECT_TRUE(reads_comment_after(prefix)) << prefix;
    for (const auto prefix :
         {"a % b", R"(\url{a)", R"(\href{x)", R"(\verb|a)", "\\begin{verbatim}\na", "\\begin{lstlisting}\na"})
        EXPECT_FALSE(reads_comment_after(prefix)) << prefix;
    for (const auto text : {"a % b", "x\n\\b % c", R"(\href{a}{50% b)"})
        EXPECT_TRUE(ends_in_comment(text)) << text;
    for (const auto text : {"a % b\nc", R"(\url{a%b})", R"(\href{a%20b}{c})", R"(\verb|50%|)", R"(50\%)"})
        EXPECT_FALSE(ends_in_comment(text)) << text;
}

// Blanks after a control word are skipped with one line break among them, as in the first case:
// two, the break and two more make 5. The break stays when a comment or another break follows it,
// hence 2 and 0. A group's end lies one past its closing brace: the brace at 12 gives 13.
TEST(Lexical, FollowsTeXsSmallRules) {
    EXPECT_EQ(skipped_after_control_word("  \n  x"), 5u);
    EXPECT_EQ(skipped_after_control_word(" \r\nx"), 3u);
    EXPECT_EQ(skipped_after_control_word("  \n%"), 2u);
    EXPECT_EQ(skipped_after_control_word("\n\n"), 0u);
    EXPECT_TRUE(is_comment_line(" \t% a") && !is_comment_line(" ") && !is_comment_line("a %"));
    EXPECT_EQ(escape(R"(50% & $x_1^2$ {\~})"),
              R"(50\% \& \$x\_1\textasciicircum{}2\$ \{\textbackslash{}\textasciitilde{}\})");
    // A group's end: escaped braces and those in comments don't count, and one left open has none.
    EXPECT_EQ(group_end("a{b\\}{c}% }\n}d", 1), 13u);
    EXPECT_EQ(group_end("{x % }", 0), std::nullopt);
    EXPECT_EQ(group_end("{x", 0), std::nullopt);
}

TEST(LiveText, ReadsPastCommentsAndEscapes) {
    EXPECT_EQ(editing::uncommented(R"(50\% done \\% note)"), R"(50\% done \\)");
    // The first \title has a blank before its brace and is passed over, the second is in a
    // comment, so the third is the one found.
    const std::string_view text = "\\title {no} %\\title{no}\n\\title{a{b}\\}%}\n}";
    EXPECT_EQ(slice(text, argument_range(text, "title").value()), "a{b}\\}%}\n");
    EXPECT_FALSE(argument_range("\\title{open", "title"));
}

}  // namespace
}  // namespace quorbin::latex
