#include "latex/labels/side.h"
#include "latex/syntax/parse.h"
#include "latex/syntax/queries.h"
#include "support/strings.h"
#include "syntax/query.h"
#include "testing/results.h"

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

}  // namespace
}  // namespace quorbin::latex
