#include "../book_shape.h"
#include "../random_edits.h"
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
    index.file_labels["b.tex"] = FileLabels::of({{"far", {}}});
    EXPECT_EQ(report(R"(\label{a}\ref{a, b ,far}\ref{#1}\cite{k})", &index),
              "b? Reference `b` is not defined in this project");
    EXPECT_EQ(report(R"(\bibitem{k}\cite{\key}\nocite{*}\cite{k,,K})", &index),
              "K? Citation `K` is not in any .bib file of this project");
}

/// A check of the book after each edit, from the check before it, against a check of the whole edited text.
TEST(CodeChecks, TakeOverWhatTheCheckBeforeFoundOfTheCommandsThatTheScanTookOver) {
    Index index;
    ASSERT_TRUE(index.redefine("b.tex", "\\bibitem{key1} x \\label{far}"));
    const auto checked = [&](std::string_view text, const Scan& scan, const Kept* before, Kept& found) {
        const Overlay overlay = index.overlay_names("a.tex", text, scan.tokens);
        return check(text, scan.tokens, &overlay, before, scan.splice, found);
    };
    // Long enough for the walk for pairs to leave stations on both sides of an edit in its middle.
    const std::string book = testing::book_shape(96);
    const Scan first = scan_whole(book);
    Kept unknowns;
    (void)checked(book, first, nullptr, unknowns);
    ASSERT_GT(unknowns.citations.size(), 4U);
    ASSERT_GT(unknowns.stations.size(), 4U);
    {
        // What the check before found far from an edit in prose is taken over, not found again: here the
        // citations, an environment ended near the start and a formula left open near the end.
        std::string marked_book = book;
        marked_book.insert(marked_book.rfind("A paragraph after"), "$");
        marked_book.insert(marked_book.find("We study"), "\\end{nothing} ");
        const Scan marked_scan = scan_whole(marked_book);
        Kept marked;
        (void)checked(marked_book, marked_scan, nullptr, marked);
        ASSERT_EQ(marked.unpaired.size(), 2U);
        marked.citations.front().second.message = "far before";
        marked.citations.back().second.message = "far after";
        marked.unpaired.front().second.message = "unpaired before";
        marked.unpaired.back().second.message = "unpaired after";
        const auto [replaced, edited] = *testing::edited_by(marked_book, {"the claim follows", 0, "x"});
        const Scan rescanned = rescan(marked_scan, edited, replaced, 1);
        Kept found;
        const auto messages = join(checked(edited, rescanned, &marked, found), "|", &Finding::message);
        for (const std::string_view kept : {"far before", "far after", "unpaired before", "unpaired after"})
            EXPECT_TRUE(messages.contains(kept)) << kept << " in " << messages;
    }
    // Each edit alone, and all of them one after the other.
    std::string text = book;
    Scan scanned = first;
    Kept last = unknowns;
    for (const testing::BookEdit& edit : testing::book_edits) {
        const auto alone = testing::edited_by(book, edit);
        ASSERT_TRUE(alone);
        Kept found;
        const Scan rescanned = rescan(first, alone->second, alone->first, edit.inserted.size());
        Kept whole;
        EXPECT_EQ(checked(alone->second, rescanned, &unknowns, found),
                  checked(alone->second, scan_whole(alone->second), nullptr, whole))
            << edit.anchor << " -> " << edit.inserted;
        if (const auto next = testing::edited_by(text, edit)) {
            scanned = rescan(scanned, next->second, next->first, edit.inserted.size());
            text = next->second;
            Kept kept;
            EXPECT_EQ(checked(text, scanned, &last, kept), checked(text, scan_whole(text), nullptr, whole))
                << "after " << edit.anchor << " -> " << edit.inserted;
            last = std::move(kept);
        }
    }
}

/// Edits at random places of what opens and closes braces, environments, math and paragraphs, one after the
/// other, each checked from the check before it and from scratch.
TEST(CodeChecks, TakeOverAsMuchAsAWholeCheckFindsAfterRandomEdits) {
    Index index;
    ASSERT_TRUE(index.redefine("b.tex", "\\bibitem{key1} x \\label{far}"));
    const auto checked = [&](std::string_view text, const Scan& scan, const Kept* before, Kept& found) {
        const Overlay overlay = index.overlay_names("a.tex", text, scan.tokens);
        return check(text, scan.tokens, &overlay, before, scan.splice, found);
    };
    const std::vector<std::string_view> pieces = split(
        "{ } $ $$ \\[ \\] \\) \n\n % \r\n x \\begin{proof} \\end{proof} \\iffalse \\fi \\ref{ \\label{x} "
        "\\begin{align} \\end{align} \\verb| \\end{document} \\begin{document} \\begin{verbatim} "
        "\\end{verbatim} \\bibitem{q}",
        ' ');
    std::string text = testing::book_shape(96);
    Scan scanned = scan_whole(text);
    Kept last;
    (void)checked(text, scanned, nullptr, last);
    testing::chain_random_edits(text, scanned, 36, pieces, 8, 400, [&](const testing::ChainedEdit& edit) {
        Kept kept;
        Kept whole;
        ASSERT_EQ(checked(edit.text, edit.after, &last, kept),
                  checked(edit.text, scan_whole(edit.text), nullptr, whole))
            << edit.told();
        last = std::move(kept);
    });
}

}  // namespace
}  // namespace quorbin::latex::codecheck
