/*
 * Checks the way from a caret in LaTeX source to the thing it points at. target_at finds a Hit
 * under the caret, resolve looks it up in the project index, an overlay of the open file's names
 * and the image folders, and card writes the result as Markdown. The Resolving fixture runs these
 * steps in that order on a small made-up project. Environment pairs, file links and the change
 * from line and character to byte offset are tested apart.
 */
#include "latex/figures/figure_files.h"
#include "latex/index/index.h"
#include "latex/navigate/navigate.h"
#include "latex/scanner/scanner.h"

#include <gtest/gtest.h>

namespace quorbin::latex::navigate {
namespace {

using Kind = Hit::Kind;

/// The caret goes where the text holds `|`.
std::pair<std::string, std::size_t> with_caret(std::string_view marked) {
    std::string text(marked);
    // The text must contain the mark, since erase throws when find returns npos.
    const auto caret = text.find('|');
    text.erase(caret, 1);
    return {text, caret};
}

TEST(TargetAt, FindsKeysPathsAndEnvironments) {
    // Ranges are byte offsets with the end excluded, yet a caret right at the end still counts, as
    // at 14 in the second case. \ref takes "a,b" as one name while \cref and \cite split it, and a
    // caret on the blank before an item hits nothing. An environment's range covers the whole
    // command, and its last field is true for \begin.
    const std::pair<std::string_view, std::optional<Hit>> cases[] = {
        {"see \\ref{|sec:a}", Hit{Kind::Label, "sec:a", {9, 14}}},
        {"see \\ref{sec:a|}", Hit{Kind::Label, "sec:a", {9, 14}}},
        {"see \\r|ef{sec:a}", std::nullopt},
        {"\\ref{a,|b}", Hit{Kind::Label, "a,b", {5, 8}}},
        {"\\cref{a,|b}", Hit{Kind::Label, "b", {8, 9}}},
        {"\\cite{a, |b}", Hit{Kind::Citation, "b", {9, 10}}},
        {"\\cite{a,| b}", std::nullopt},
        {"\\input{ chapters/intro| }", Hit{Kind::File, "chapters/intro", {8, 22}}},
        {"\\includegraphics[width=1cm]{|plot}", Hit{Kind::Image, "plot", {28, 32}}},
        {"\\begin{itemize|}", Hit{Kind::Environment, "itemize", {0, 15}, true}},
        {"x \\end{a}|", Hit{Kind::Environment, "a", {2, 9}, false}},
        {"% \\ref{|hidden}", std::nullopt},
    };
    for (const auto& [marked, hit] : cases) {
        const auto [text, caret] = with_caret(marked);
        EXPECT_EQ(target_at(text, caret), hit) << marked;
    }
}

TEST(Look, StaysOnLinesWithABackslash) {
    // The caret is inside the argument of \cite, but its own line has no backslash, so look gives
    // up there.
    const auto [text, caret] = with_caret("\\cite{a,\n  |b}");
    EXPECT_EQ(look(text, caret), std::nullopt);
    // An argument left open later on the line does not hide the complete \ref before it.
    const auto [opened, at] = with_caret("\\ref{|a} \\cite{b,\n  c}");
    EXPECT_EQ(look(opened, at), (Hit{Kind::Label, "a", {5, 6}}));
    const auto [plain, there] = with_caret("\\ref{a} and |text");
    EXPECT_EQ(look(plain, there), std::nullopt);
}

TEST(EnvironmentPartner, PairsNestedEnvironmentsBothWays) {
    // The commands start at 0, 9, 18, 25 and 34. The inner a pair is skipped when the outer one is
    // matched, and the unclosed \begin{b} does not stand in the way but has no partner itself.
    // Offset 3 lies inside a command and gives nothing.
    const std::string text = "\\begin{a}\\begin{a}\\end{a}\\begin{b}\\end{a}";
    EXPECT_EQ(environment_partner(text, 0), (Range{34, 41}));
    EXPECT_EQ(environment_partner(text, 34), (Range{0, 9}));
    EXPECT_EQ(environment_partner(text, 9), (Range{18, 25}));
    EXPECT_EQ(environment_partner(text, 25), std::nullopt);
    EXPECT_EQ(environment_partner(text, 3), std::nullopt);
}

// Holds a project in memory, with main.tex as the open file. Tests may change the index and
// folders before they resolve anything.
class Resolving : public testing::Test {
protected:
    Resolving() {
        index.folder = "";
        // "old/plot" has no extension on purpose, to show that an exact path is found as it
        // stands.
        index.files = {"main.tex", "chapters/intro.tex", "figures/plot.png", "old/plot"};
        index.file_labels["other.tex"] = FileLabels::of(
            {{"sec:far", {{"other.tex", 4, 2}, "\\section{Far}\\label{sec:far}", "Far_away", {}}}});
        // This is the saved state of main.tex. The text passed to resolved takes its place, so
        // this label counts only as long as the open text still has it.
        index.file_labels["main.tex"] = FileLabels::of({{"sec:here", {{"main.tex", 0, 0}, "saved", {}, {}}}});
        index.entries["knuth"] = {{"refs.bib", 7, 0}, "The *TeX*book", "Knuth", "1984"};
        index.entries["anon"] = {{"refs.bib", 9, 0}, "", "", ""};
    }

    // Treats the marked text as the current content of main.tex and resolves what is under the
    // caret. Text, tokens and hit are kept in members, so they outlive the call, and the next call
    // overwrites them.
    Resolved resolved(std::string_view marked) {
        const auto [text, caret] = with_caret(marked);
        held = text;
        tokens = scan(held);
        const Overlay overlay = index.overlay_names("main.tex", held, tokens);
        const auto hit = target_at(held, caret);
        EXPECT_TRUE(hit) << marked;
        last = *hit;
        return resolve(*hit, held, overlay, folders);
    }

    std::optional<std::string> card_of(std::string_view marked) {
        // This call must come first, because it sets the hit that card reads from last.
        const Resolved found = resolved(marked);
        return card(last, found);
    }

    Index index;
    figures::ImageFolders folders{.given = {}, .graphics_path = {"figures/"}};
    std::string held;
    std::vector<Token> tokens;
    Hit last{Kind::Label, "", {}};
};

TEST_F(Resolving, PrefersTheOpenFilesCurrentLabels) {
    const auto here = std::get<LabelSite>(resolved("\\label{sec:here}\n\\ref{|sec:here}"));
    // Column 7 is the key after "\label{" in the open text; the saved entry would give column 0.
    EXPECT_EQ(here.site, (Site{"main.tex", 0, 7}));
    EXPECT_EQ(std::get<LabelSite>(resolved("\\ref{|sec:far}")).site.file, "other.tex");
    // The index still has sec:here for main.tex, but the open text no longer defines it, so it is
    // missing.
    EXPECT_EQ(std::get<Missing>(resolved("\\ref{|sec:here}")), (Missing{Kind::Label, "sec:here"}));
}

TEST_F(Resolving, FindsFilesAmongTheCandidates) {
    // The .tex ending is added for \input, and an image is tried in the figures/ folder with its
    // extension. A path that climbs out of the project is missing.
    EXPECT_EQ(std::get<FoundFile>(resolved("\\input{|chapters/intro}")).path, "chapters/intro.tex");
    EXPECT_EQ(std::get<FoundFile>(resolved("\\includegraphics{|plot}")).path, "figures/plot.png");
    EXPECT_EQ(std::get<FoundFile>(resolved("\\includegraphics{|old/plot}")).path, "old/plot");
    EXPECT_EQ(std::get<Missing>(resolved("\\input{|../outside}")), (Missing{Kind::File, "../outside"}));
}

TEST_F(Resolving, LooksForImagesInTheChaptersFoldersFirstAndTheGraphicsPathFromTheMainFolder) {
    index.folder = "paper";
    index.files = {"paper/main.tex", "paper/plot.png", "paper/ch/plot.png", "art/logo.pdf"};
    // plot.png exists in both paper and paper/ch, and the given folder wins. The graphics path
    // counts from the main folder, so "../art/" seen from paper is art/.
    folders = {.given = {"paper/ch"}, .graphics_path = {"../art/"}};
    EXPECT_EQ(std::get<FoundFile>(resolved("\\includegraphics{|plot}")).path, "paper/ch/plot.png");
    EXPECT_EQ(std::get<FoundFile>(resolved("\\includegraphics{|logo}")).path, "art/logo.pdf");
    // Without the graphics path, art/logo.pdf is still in the index but no longer a candidate.
    folders = {};
    EXPECT_EQ(std::get<Missing>(resolved("\\includegraphics{|logo}")), (Missing{Kind::File, "logo"}));
}

TEST_F(Resolving, WritesCards) {
    EXPECT_EQ(card_of("\\ref{|sec:far}"),
              "`\\section{Far}\\label{sec:far}`\n\nSection **Far\\_away** (other.tex:5)");
    EXPECT_EQ(card_of("\\label{x}\n\\ref{|x}"), "`\\label{x}`\n\nmain.tex:1");
    EXPECT_EQ(card_of("\\cite{|knuth}"), "**The \\*TeX\\*book**\n\nKnuth, 1984");
    // An empty title gets a placeholder, while an empty author and year leave the second paragraph
    // blank.
    EXPECT_EQ(card_of("\\cite{|anon}"), "**(no title)**\n\n");
    EXPECT_EQ(card_of("\\input{|chapters/intro}"), "`chapters/intro.tex`");
    EXPECT_EQ(card_of("\\ref{|nope}"), "No `\\label{nope}` in the project");
    EXPECT_EQ(card_of("\\cite{|nope}"), "No entry `nope` in the bibliography");
    EXPECT_EQ(card_of("\\input{|nope}"), "No file `nope` in the project");
    EXPECT_EQ(card_of("\\begin{|proof}"), "No `\\end{proof}` for this `\\begin`");
    EXPECT_EQ(card_of("\\end{|proof}"), "No `\\begin{proof}` for this `\\end`");
    // A paired environment needs no card; only a missing partner is worth a message.
    EXPECT_EQ(card_of("\\begin{|a}\\end{a}"), std::nullopt);
}

TEST(Links, TravelAsFileUrlsOfProjectPaths) {
    // The project path follows the slash directly, with blanks percent-encoded, and uri_path
    // undoes both. An empty host and localhost mean the same; another host or scheme gives
    // nothing.
    EXPECT_EQ(path_uri("chapters/a b.tex"), "file:///chapters/a%20b.tex");
    EXPECT_EQ(uri_path(path_uri("chapters/a b.tex")), "chapters/a b.tex");
    EXPECT_EQ(uri_path("file://localhost/x.tex"), "x.tex");
    EXPECT_EQ(uri_path("file://elsewhere/x.tex"), std::nullopt);
    EXPECT_EQ(uri_path("https://example.org/x.tex"), std::nullopt);
}

TEST(OffsetOf, CountsCharactersWithinTheLine) {
    const std::string_view text = "ab\néx\n";
    EXPECT_EQ(offset_of(text, 1, 1), 5u);
    EXPECT_EQ(offset_of(text, 1, 9), 6u);
    EXPECT_EQ(offset_of(text, 7, 0), text.size());
    // A backtick becomes an apostrophe instead of being escaped.
    EXPECT_EQ(markdown_escape("a_b*c`d"), "a\\_b\\*c'd");
}

}  // namespace
}  // namespace quorbin::latex::navigate
