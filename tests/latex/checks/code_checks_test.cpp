#include "../book_shape.h"
#include "../random_edits.h"
#include "latex/checks/code_checks.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "latex/scanner/stations.h"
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

/// What a check found, with the names of the open file that its overlay knew.
struct Checked {
    Kept kept;
    std::shared_ptr<const TextNames> names;
};

/// Checks the open file against an index that defines a label and a key in another file, from an earlier
/// check, with the open file's names found from that check's, as at a pause in typing.
struct Checker {
    Checker() { EXPECT_TRUE(index.redefine("b.tex", "\\bibitem{key1} x \\label{far}")); }

    std::vector<Finding> operator()(std::string_view text, const Scan& scan, const Checked* before,
                                    Checked& found) const {
        auto read = std::make_shared<SitesKept>(
            SitesKept{.path = "a.tex", .sites = extract_sites(text, scan.tokens, "a.tex")});
        found.names = std::make_shared<const TextNames>(
            TextNames::of(std::move(read), before ? before->names.get() : nullptr));
        const Overlay overlay = index.overlay_names("a.tex", found.names);
        return check(text, scan.tokens, &overlay, before ? &before->kept : nullptr, scan.splice, found.kept);
    }

    Index index;
};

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
    EXPECT_EQ(report(R"(\label{a}\cref{a, b ,far}\ref{#1}\cite{k})", &index),
              "b? Reference `b` is not defined in this project");
    // TeX takes a comma for a byte of the one name of a reference that takes no list, as of a label.
    EXPECT_EQ(
        report(R"(\label{a,b}\ref{a,b}\eqref{ a,b }\pageref{a}\vref{a,b})", &index),
        "a? Reference `a` is not defined in this project | a? Reference `a` is not defined in this project"
        " | b? Reference `b` is not defined in this project");
    EXPECT_EQ(report(R"(\bibitem{k}\cite{\key}\nocite{*}\cite{k,,K})", &index),
              "K? Citation `K` is not in any .bib file of this project");
    // A comment in a list names nothing.
    EXPECT_EQ(report("\\label{a}\\bibitem{k}\\cite{k, % see K\n k}\\cref{a,%b,\nfar}", &index), "");
}

/// After another file's labels changed, the references are judged again though the open file's names stand.
TEST(CodeChecks, JudgeTheReferencesAgainWhenAnotherFileDefinesOtherLabels) {
    Checker checked;
    // The edit is far from the reference, which the scan takes over.
    const std::string text = "\\label{own} \\cref{own,far,near}\n\n" + std::string(2000, 'x') + "\n\ntext";
    const Scan first = scan_whole(text);
    Checked before;
    EXPECT_EQ(join(checked(text, first, nullptr, before), "|", &Finding::message),
              "Reference `near` is not defined in this project");
    ASSERT_TRUE(checked.index.redefine("b.tex", "\\bibitem{key1} x \\label{far} \\label{near}"));
    const std::string edited = text + "s";
    Checked after;
    EXPECT_EQ(checked(edited, rescan(first, edited, Range::sized(text.size(), 0), 1), &before, after),
              std::vector<Finding>());
    EXPECT_EQ(after.names->label_order(), before.names->label_order());
}

/// A check of the book after each edit, from the check before it, against a check of the whole edited text.
TEST(CodeChecks, TakeOverWhatTheCheckBeforeFoundOfTheCommandsThatTheScanTookOver) {
    const Checker checked;
    // Long enough for the walk for pairs to leave stations on both sides of an edit in its middle.
    const std::string book = testing::book_shape(96);
    const Scan first = scan_whole(book);
    Checked unknowns;
    (void)checked(book, first, nullptr, unknowns);
    ASSERT_GT(unknowns.kept.citations.size(), 4U);
    ASSERT_GT(unknowns.kept.stations.size(), 4U);
    {
        // What the check before found far from an edit in prose is taken over, not found again: here the
        // citations, a reference to no label, an environment ended near the start and a formula left open
        // near the end.
        std::string marked_book = book;
        marked_book.insert(marked_book.rfind("A paragraph after"), "$");
        marked_book.insert(marked_book.find("We study"), "\\end{nothing} \\ref{nowhere} ");
        const Scan marked_scan = scan_whole(marked_book);
        Checked marked;
        (void)checked(marked_book, marked_scan, nullptr, marked);
        ASSERT_EQ(marked.kept.unpaired.size(), 2U);

        marked.kept.citations.front().second.message = "far before";
        marked.kept.citations.back().second.message = "far after";
        for (auto& [index, reference] : marked.kept.references) {
            if (reference.message.contains("`nowhere`"))
                reference.message = "reference before";
        }
        marked.kept.unpaired.front().second.message = "unpaired before";
        marked.kept.unpaired.back().second.message = "unpaired after";
        const auto [replaced, edited] = *testing::edited_by(marked_book, {"the claim follows", 0, "x"});
        const Scan rescanned = rescan(marked_scan, edited, replaced, 1);
        Checked found;
        const auto messages = join(checked(edited, rescanned, &marked, found), "|", &Finding::message);
        for (const std::string_view kept :
             {"far before", "far after", "reference before", "unpaired before", "unpaired after"})
            EXPECT_TRUE(messages.contains(kept)) << kept << " in " << messages;
    }
    // Each edit alone, and all of them one after the other.
    std::string text = book;
    Scan scanned = first;
    Checked last = unknowns;
    for (const testing::BookEdit& edit : testing::book_edits) {
        const auto alone = testing::edited_by(book, edit);
        ASSERT_TRUE(alone);
        Checked found;
        const Scan rescanned = rescan(first, alone->second, alone->first, edit.inserted.size());
        Checked whole;
        EXPECT_EQ(checked(alone->second, rescanned, &unknowns, found),
                  checked(alone->second, scan_whole(alone->second), nullptr, whole))
            << edit.anchor << " -> " << edit.inserted;
        if (const auto next = testing::edited_by(text, edit)) {
            scanned = rescan(scanned, next->second, next->first, edit.inserted.size());
            text = next->second;
            Checked kept;
            EXPECT_EQ(checked(text, scanned, &last, kept), checked(text, scan_whole(text), nullptr, whole))
                << "after " << edit.anchor << " -> " << edit.inserted;
            last = std::move(kept);
        }
    }
}

/// A brace or environment left open in a paragraph in the middle of the book while it is typed, and closed
/// again: what the whole check finds, from a walk of the tokens near the edit and of those far on that
/// close what it left open.
TEST(CodeChecks, WalkNoFurtherThanWhatAnOpenBraceOrEnvironmentChanges) {
    struct Case {
        std::string_view typed;
        /// Put three quarters into the book.
        std::string far;
        /// A math environment left open changes how every dollar after it reads.
        bool walks_near = true;
    };
    // Long enough that the walk leaves stations inside it.
    std::string theorem = "\\begin{theorem}";
    for (int word = 0; word < 1500; ++word)
        theorem += " word";
    theorem += "\\end{theorem} ";
    const Case cases[] = {
        {"\\emph{", ""},
        {"\\begin{lemma}", ""},
        {"{\\begin{lemma}", ""},
        {"{", "} "},
        {"{", "\\end{proof}\\end{proof} }"},
        {"{", theorem},
        {"\\begin{theorem}", theorem},
        {"\\begin{lemma}", "\\end{lemma} "},
        {"\\begin{lemma}", "\\end{nothing} "},
        {"\\begin{align}x", "$ ", false},
    };
    for (const auto& [typed, far, walks_near] : cases) {
        std::string book = testing::book_shape(400);
        book.insert(book.find("\n\n", book.size() * 3 / 4), far);
        const std::size_t at = book.find(' ', book.find("\n\n", book.size() / 2)) + 1;
        Scan scanned = scan_whole(book);
        Kept last;
        (void)check(book, scanned.tokens, nullptr, nullptr, std::nullopt, last);
        ASSERT_GT(last.stations.size(), 40U);
        // Typed, then a letter inside it, then taken out again.
        const std::pair<Range, std::string> steps[] = {
            {Range::sized(at, 0), std::string(typed)},
            {Range::sized(at + typed.size(), 0), "x"},
            {Range::sized(at, typed.size() + 1), ""},
        };
        std::string text = book;
        for (const auto& [replaced, inserted] : steps) {
            text.replace(replaced.start, replaced.size(), inserted);
            scanned = rescan(scanned, text, replaced, inserted.size());
            Kept kept;
            Kept whole;
            EXPECT_EQ(check(text, scanned.tokens, nullptr, &last, scanned.splice, kept),
                      check(text, scan_whole(text).tokens, nullptr, nullptr, std::nullopt, whole))
                << typed << " with " << far << ", then " << inserted;
            if (walks_near)
                EXPECT_LT(kept.walked, 6 * station_spacing)
                    << typed << " with " << far << ", then " << inserted;
            last = std::move(kept);
        }
    }
}

/// Edits at random places of what opens and closes braces, environments, math and paragraphs, one after the
/// other, each checked from the check before it and from scratch.
TEST(CodeChecks, TakeOverAsMuchAsAWholeCheckFindsAfterRandomEdits) {
    const Checker checked;
    const std::vector<std::string_view> pieces = split(
        "{ } $ $$ \\[ \\] \\) \n\n % \r\n x \\begin{proof} \\end{proof} \\iffalse \\fi \\ref{ \\label{x} "
        "\\begin{align} \\end{align} \\verb| \\end{document} \\begin{document} \\begin{verbatim} "
        "\\end{verbatim} \\bibitem{q}",
        ' ');
    std::string text = testing::book_shape(96);
    Scan scanned = scan_whole(text);
    Checked last;
    (void)checked(text, scanned, nullptr, last);
    testing::chain_random_edits(text, scanned, 36, pieces, 8, 400, [&](const testing::ChainedEdit& edit) {
        Checked kept;
        Checked whole;
        ASSERT_EQ(checked(edit.text, edit.after, &last, kept),
                  checked(edit.text, scan_whole(edit.text), nullptr, whole))
            << edit.told();
        last = std::move(kept);
    });
}

}  // namespace
}  // namespace quorbin::latex::codecheck
