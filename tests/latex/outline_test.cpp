/*
 * Checks the list of headings taken from LaTeX source: which commands count, how titles are
 * cleaned, and that an outline updated after an edit equals one built anew. The last test feeds
 * the splice from rescan and the previous outline to outline_of, and compares the result with a
 * full scan of the same text.
 */
#include "book_shape.h"
#include "latex/outline.h"
#include "latex/scanner/scanner.h"

#include <gtest/gtest.h>

namespace quorbin::latex {
namespace {

TEST(Outline, ListsLiveHeadingsWithRelativeLevels) {
    // Levels count from the highest heading present, so \section is 0 and \paragraph is 3.
    // Headings in a comment or a definition are ignored, and lines count from 0 at the command.
    const auto found =
        headings("\\subsection{A}\n% \\part{No}\n\\section*{B\n  C}\n\\def\\x{\\part{No}}\\paragraph{}");
    EXPECT_EQ(found, (std::vector<Heading>{{"A", 1, 0}, {"B C", 0, 2}, {"", 3, 4}}));
    EXPECT_TRUE(headings("text").empty());
}

TEST(Outline, CleansTitles) {
    // Of \texorpdfstring and \href the second argument is kept. Math and \cite are copied as they
    // stand, and so is a command whose option never closes.
    const std::pair<std::string, std::string_view> cases[] = {
        {R"(The \emph{best} \textbf {way})", "The best way"},
        {R"($O(n^{2})$ {time} \${x})", "$O(n^{2})$ time $x"},
        {R"(\texorpdfstring{$\alpha$}{alpha} decay)", "alpha decay"},
        {R"(\href{a\}b}{Site})", "Site"},
        {R"(See \cite[{p}]{a~b} \'{e})", R"(See \cite[{p}]{a~b} \'e)"},
        {R"(A~B\\C\ 50\% \& \é)", R"(A B C 50% & \é)"},
        {R"(\foo[open)", R"(\foo[open)"},
        // A title wrapped over lines, with a comment at the end of one.
        {"Spectral estimates % wrapped\r\n  and their {limits} 100\\%",
         "Spectral estimates and their limits 100%"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(headings("\\section{" + source + "}").at(0).title, expected);
}

/// The outline after each edit of the book, from the outline before it, against that of the whole edited
/// text.
TEST(Outline, TakesOverTheHeadingsThatTheScanTookOverWithTheirLinesMoved) {
    const auto same = [](const Outline& made, const Outline& whole) {
        return made.headings == whole.headings && made.tokens == whole.tokens;
    };
    const std::string book = testing::book_shape();
    const Scan first = scan_whole(book);
    const Outline outline = outline_of(book, first.tokens);
    // Guards the test itself: with few headings there would be little to take over.
    ASSERT_GT(outline.headings.size(), 40U);
    std::string text = book;
    Scan scanned = first;
    Outline last = outline;
    for (const testing::BookEdit& edit : testing::book_edits) {
        // Each edit is first tried alone on the untouched book, always from the first scan and
        // outline.
        const auto alone = testing::edited_by(book, edit);
        ASSERT_TRUE(alone);
        const Scan rescanned = rescan(first, alone->second, alone->first, edit.inserted.size());
        EXPECT_TRUE(same(outline_of(alone->second, rescanned.tokens, outline, *rescanned.splice),
                         outline_of(alone->second, scan(alone->second))))
            << edit.anchor << " -> " << edit.inserted;
        // The same edit is then applied on top of the earlier ones, if it still can be. Scan, text
        // and outline must move on together, since a splice is relative to the scan before it.
        if (const auto next = testing::edited_by(text, edit)) {
            scanned = rescan(scanned, next->second, next->first, edit.inserted.size());
            text = next->second;
            last = outline_of(text, scanned.tokens, last, *scanned.splice);
            EXPECT_TRUE(same(last, outline_of(text, scan(text)))) << "after " << edit.anchor;
        }
    }
}

}  // namespace
}  // namespace quorbin::latex
