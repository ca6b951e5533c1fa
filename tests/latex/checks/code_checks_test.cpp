#include "latex/checks/code_checks.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex::codecheck {
namespace {

/// Each finding as "marked text: message".
std::string report(std::string_view text, const Index* index = nullptr) {
    const auto tokens = scan(text);
    const auto overlay = index ? std::optional(index->overlay_names("a.tex", text, tokens)) : std::nullopt;
    return join(check(text, tokens, overlay ? &*overlay : nullptr), " | ", [&](const Finding& finding) {
        return std::string(slice(text, finding.range)) + (finding.severity == Severity::Error ? ": " : "? ") +
               finding.message;
    });
}

TEST(CodeChecks, MarkWhatDoesNotPairUp) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a } {b", "}: Unmatched } | {: Unclosed { has no matching }"},
        {R"(\{ \section{A {b}} \ref{x} \verb|{| % {)", ""},
        {R"(\begin{a}\begin{b}\end{a})", R"(\begin{b}: \begin{b} is closed by \end{a}, not by its own \end)"},
        {R"(\begin{a}\end{b})",
         R"(\begin{a}: \begin{a} has no matching \end{a} | \end{b}: \end{b} does not match \begin{a})"},
        {R"(\end{b})", R"(\end{b}: \end{b} without \begin{b})"},
        {R"(\begin{document})", R"(\begin{document}: Missing \end{document})"},
        {R"(\begin{document}\end{document} } \end{a} $)", ""},
        {"$x\n\n$y$ \\)", R"($: $ math is not closed in this paragraph | \): Unmatched \))"},
        {R"(\[ {)", R"(\[: \[ math is not closed in this paragraph | {: Unclosed { has no matching })"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(report(text), expected) << text;
}

TEST(CodeChecks, WarnOfNamesThatTheProjectLacks) {
    Index index;
    index.labels["far"].emplace_back();
    EXPECT_EQ(report(R"(\label{a}\ref{a, b ,far}\ref{#1}\cite{k})", &index),
              "b? Reference `b` is not defined in this project");
    EXPECT_EQ(report(R"(\bibitem{k}\cite{\key}\nocite{*}\cite{k,,K})", &index),
              "K? Citation `K` is not in any .bib file of this project");
}

}  // namespace
}  // namespace quorbin::latex::codecheck
