/*
 * Checks completion from the text left of the caret to the finished list. `classify` turns that
 * text into the kind of name wanted, the offset where it starts and the part already typed;
 * `matching` and the offer functions turn such a part into suggestions. The `Offers` fixture holds
 * an index, an unsaved text and its tokens, and `overlay()` lays that text over the index. A test
 * that changes `text` or `index` has to do so before it calls `overlay()`.
 */
#include "latex/bibtex/cite_index.h"
#include "latex/completion/completion.h"
#include "latex/index/index.h"
#include "latex/labels/labels.h"
#include "latex/labels/numbers.h"
#include "latex/scanner/scanner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorbin::latex::completion {
namespace {

std::vector<std::string> labels_of(const std::vector<Suggestion>& suggestions) {
    std::vector<std::string> labels;
    labels.reserve(suggestions.size());
    for (const Suggestion& suggestion : suggestions)
        labels.push_back(suggestion.label);
    return labels;
}

// The number in a `Wanted` is the byte offset where the typed name starts. In `\cite{a, b` the
// command and its brace take bytes 0 to 5 and `a, ` takes 6 to 8, so the key starts at 9. Commas
// separate keys for `\cref` and `\cite` but not for `\ref`, where `a,b` is one key.
TEST(Classify, FindsWhatTheCaretIsTyping) {
    const std::pair<std::string_view, std::optional<Wanted>> cases[] = {
        {"text \\sec", Wanted{Want::Command, 6, "sec"}},
        {"\\", Wanted{Want::Command, 1, ""}},
        // The second backslash of a line break starts no name; a third one does.
        {"\\\\", std::nullopt},
        {"  u &= v \\\\", std::nullopt},
        {"a \\\\sec", std::nullopt},
        {"\\\\ more", std::nullopt},
        {"\\\\\\sec", Wanted{Want::Command, 3, "sec"}},
        {"\\\\\\\\", std::nullopt},
        {"\\section*", Wanted{Want::Command, 1, "section*"}},
        {"\\section*{", std::nullopt},
        {"\\begin{equ", Wanted{Want::Environment, 7, "equ"}},
        {"\\end{", Wanted{Want::Environment, 5, ""}},
        {"\\ref{sec:", Wanted{Want::Label, 5, "sec:"}},
        {"\\ref{sec:a}", std::nullopt},
        {"\\ref{a,b", Wanted{Want::Label, 5, "a,b"}},
        {"\\cref{a, b", Wanted{Want::Label, 9, "b"}},
        {"\\cite{a, b", Wanted{Want::Citation, 9, "b"}},
        {"\\cite{a,", Wanted{Want::Citation, 8, ""}},
        {"\\cite[p.~4]{ke", Wanted{Want::Citation, 12, "ke"}},
        {"\\cite[see][p.~4]{ke", std::nullopt},
        {"\\cite[see", std::nullopt},
        {"\\cite {ke", std::nullopt},
        {"\\citep*{ke", Wanted{Want::Citation, 8, "ke"}},
        {"\\input{chap", Wanted{Want::File, 7, "chap"}},
        {"\\includegraphics[width=3cm]{fig", Wanted{Want::Image, 28, "fig"}},
        {"\\emph{wor", std::nullopt},
        {"no command", std::nullopt},
    };
    for (const auto& [line, wanted] : cases)
        EXPECT_EQ(classify(line), wanted) << line;
}

// One character outside the accepted set refuses the whole text, as the dot in `a.` does, and an
// empty text triggers nothing.
TEST(Classify, TriggersOnNameCharactersOnly) {
    EXPECT_TRUE(is_trigger("\\"));
    EXPECT_TRUE(is_trigger("é9 ,-/:_{"));
    EXPECT_FALSE(is_trigger(""));
    EXPECT_FALSE(is_trigger("}"));
    EXPECT_FALSE(is_trigger("a."));
}

// Matching goes by prefix and ignores case, also for accented letters, but the accent itself
// counts: `ÉL` finds `Élan` and `élan`, not `else`. The repeated `élan` comes once. A name spelled
// exactly as typed is left out, so `equation` yields just `equation*`.
TEST(Matching, KeepsTheListOrderWithoutTheTypedKey) {
    // These are exact sizes, so adding or removing a built-in command or environment means
    // changing them here too.
    EXPECT_EQ(commands().size(), 104u);
    EXPECT_EQ(environments().size(), 33u);
    EXPECT_EQ(matching(commands(), "", ItemKind::Function).size(), 104u);
    EXPECT_EQ(labels_of(matching(commands(), "Cr", ItemKind::Function)),
              (std::vector<std::string>{"cref", "Cref"}));
    EXPECT_EQ(labels_of(matching(commands(), "cite", ItemKind::Function)),
              (std::vector<std::string>{"citep", "citet"}));
    EXPECT_EQ(labels_of(matching(environments(), "equation", ItemKind::Module)),
              (std::vector<std::string>{"equation*"}));
    const std::vector<std::string> names{"Élan", "élan", "élan", "else"};
    EXPECT_EQ(labels_of(matching(names, "ÉL", ItemKind::Reference)),
              (std::vector<std::string>{"Élan", "élan"}));
}

// A long title is cut after 40 characters and gets an ellipsis; authors shrink to their last
// names, with `et al.` kept. An empty part takes its separator with it, and an entry with nothing
// to show gives no detail rather than an empty string.
TEST(CiteDetail, ShortensTitleAndAuthors) {
    EXPECT_EQ(cite_detail({{}, "A title that runs on for rather more than forty characters", "", ""}),
              "A title that runs on for rather more tha…");
    EXPECT_EQ(cite_detail({{}, "", "Donald E. Knuth, Leslie Lamport et al.", "1984"}),
              "Knuth, Lamport et al. · 1984");
    EXPECT_EQ(cite_detail({{}, "T", "Plato", ""}), "T · Plato");
    EXPECT_EQ(cite_detail({}), std::nullopt);
}

class Offers : public testing::Test {
protected:
    Offers() {
        index.file_labels["other.tex"] =
            FileLabels::of({{"sec:old", {{"other.tex", 3, 0}, "\\label{sec:old}", {}, {}}}});
        // The index still has `sec:gone` for `main.tex`, but `text` does not. The overlay replaces
        // what was indexed for the open file, so this label must not be offered.
        index.file_labels["main.tex"] =
            FileLabels::of({{"sec:gone", {{"main.tex", 1, 0}, "\\label{sec:gone}", {}, {}}}});
        index.entries["knuth84"] = {{"refs.bib", 0, 0}, "The TeXbook", "Donald Knuth", "1984"};
        index.entries["knuth86"] = {{"refs.bib", 9, 0}, "", "", "1986"};
    }

    // Scans on each call, so the tokens fit whatever `text` a test has set. They are stored in the
    // fixture, not in a local, and so last as long as the text and the index they go with.
    Overlay overlay() {
        tokens = scan(text);
        return index.overlay_names("main.tex", text, tokens);
    }

    Index index;
    std::string text = "\\label{sec:new}\\bibitem{knuth-own}";
    std::vector<Token> tokens;
};

TEST_F(Offers, LabelsComeFromTheIndexAndTheUnsavedText) {
    const auto offer = label_offer(overlay(), "sec", nullptr);
    EXPECT_EQ(labels_of(offer.suggestions), (std::vector<std::string>{"sec:new", "sec:old"}));
    EXPECT_FALSE(offer.exact);
    // A key typed in full sets `exact` and is not suggested itself, which leaves the list empty.
    EXPECT_TRUE(label_offer(overlay(), "sec:old", nullptr).exact);
    EXPECT_TRUE(label_offer(overlay(), "sec:old", nullptr).suggestions.empty());
}

// Digits compare by value, so `ch:1.9` precedes `ch:1.10` and `ch:2` precedes `ch:10`. For equal
// values the spelling without a leading zero goes first, and numbers go before letters, which puts
// `ch:intro` last. Keys of the other file are sorted in among those of the text, not appended.
TEST_F(Offers, LabelsComeWithTheNumbersInThemInOrder) {
    text = "\\label{ch:10}\\label{ch:2}\\label{ch:1}\\label{ch:1.10}\\label{ch:1.9}\\label{ch:02}"
           "\\label{ch:1a}\\label{ch:intro}\\label{ch:100}\\label{ch:11}";
    index.file_labels["other.tex"] =
        FileLabels::of({{"ch:3", {{"other.tex", 3, 0}, "\\label{ch:3}", {}, {}}},
                        {"ch:20", {{"other.tex", 4, 0}, "\\label{ch:20}", {}, {}}}});
    EXPECT_EQ(labels_of(label_offer(overlay(), "ch", nullptr).suggestions),
              (std::vector<std::string>{"ch:1", "ch:1.9", "ch:1.10", "ch:1a", "ch:2", "ch:02", "ch:3",
                                        "ch:10", "ch:11", "ch:20", "ch:100", "ch:intro"}));
    EXPECT_EQ(labels_of(label_offer(overlay(), "ch:1", nullptr).suggestions),
              (std::vector<std::string>{"ch:1.9", "ch:1.10", "ch:1a", "ch:10", "ch:11", "ch:100"}));
    EXPECT_TRUE(label_offer(overlay(), "ch:20", nullptr).exact);
}

TEST_F(Offers, LabelsAreDescribedByTheLastCompile) {
    auto labels = std::make_shared<labels::Labels>(
        labels::Labels::parse("\\newlabel{sec:old}{{2}{3}{Old}{section.2}{}}\n"));
    labels::Numbers numbers{labels, nullptr, false};
    const auto current = label_offer(overlay(), "sec", &numbers);
    ASSERT_EQ(current.suggestions.size(), 2u);
    // `sec:new` has no `\newlabel` line, so it is still offered, but without a detail.
    EXPECT_EQ(current.suggestions[0].detail, std::nullopt);
    ASSERT_TRUE(current.suggestions[1].detail);
    numbers.stale = true;
    const auto stale = label_offer(overlay(), "sec", &numbers);
    EXPECT_EQ(stale.suggestions[1].detail, *current.suggestions[1].detail + ", last compile");
}

// Both theorem labels have anchors starting with `thm`, which cannot tell a definition from a
// lemma. The name has to come from the environment around the `\label`: from `text` for the open
// file, from what `redefine` indexed for the other. Inside the nested list, `item` wins over
// `defn`.
TEST_F(Offers, ALabelInATheoremIsNamedByItsEnvironmentInTheOpenFileAndElsewhere) {
    ASSERT_TRUE(index.redefine("chapters/far.tex", "\\begin{lem}\n\\label{lem:far} Text.\n\\end{lem}\n"));
    text = "\\begin{defn}[Compact]\\label{def:near}\\begin{enumerate}\\item\\label{it:one}"
           "\\end{enumerate}\\end{defn}\\label{sec:new}";
    auto labels = std::make_shared<labels::Labels>(labels::Labels::parse(
        "\\newlabel{def:near}{{7.1.1}{3}{}{thm.7.1.1}{}}\n\\newlabel{lem:far}{{A.1}{9}{}{thm.A.1}{}}\n"
        "\\newlabel{it:one}{{1}{3}{}{Item.1}{}}\n\\newlabel{sec:new}{{7.1}{3}{}{thm.7.1.1}{}}\n"));
    labels::Numbers numbers{labels, nullptr, false};
    // `ElementsAre` also checks how many details come back, so each key must single out one label.
    // That is why `sec:n` is asked for below: `sec` would bring in the fixture's `sec:old` as
    // well.
    const auto details = [&](std::string_view key) {
        std::vector<std::optional<std::string>> shown;
        for (const auto& suggestion : label_offer(overlay(), key, &numbers).suggestions)
            shown.push_back(suggestion.detail);
        return shown;
    };
    EXPECT_THAT(details("def"), testing::ElementsAre("defn 7.1.1"));
    EXPECT_THAT(details("lem"), testing::ElementsAre("lem A.1"));
    EXPECT_THAT(details("it"), testing::ElementsAre("item 1"));
    // After the environment has ended, the counter names the label again.
    EXPECT_THAT(details("sec:n"), testing::ElementsAre("thm 7.1"));
}

TEST_F(Offers, CitationsPutTheOpenFilesKeysFirst) {
    // Built from the indexed entries alone; `knuth-own` is a `\bibitem` of the unsaved text and
    // reaches the offer through the overlay. `exact` has to consider both sources.
    const auto cites = bibtex::CiteIndex::build(index.entries);
    const auto offer = citation_offer(overlay(), cites, "knuth");
    EXPECT_EQ(labels_of(offer.suggestions), (std::vector<std::string>{"knuth-own", "knuth84", "knuth86"}));
    EXPECT_EQ(offer.suggestions[1].detail, "The TeXbook · Knuth · 1984");
    EXPECT_EQ(offer.suggestions[1].kind, ItemKind::Value);
    EXPECT_FALSE(offer.exact);
    const auto exact = citation_offer(overlay(), cites, "knuth84");
    EXPECT_TRUE(exact.exact);
    const auto offered = labels_of(exact.suggestions);
    EXPECT_TRUE(std::ranges::find(offered, "knuth84") == offered.end());
    EXPECT_TRUE(citation_offer(overlay(), cites, "knuth-own").exact);
}

// `chapters/intro` stays ahead of `chapters/end`: files keep the order of the given list and are
// not sorted.
TEST(FileOffer, MatchesTheWrittenNames) {
    const std::vector<std::string> names{"chapters/intro", "chapters/end", "appendix"};
    const auto offer = file_offer(names, "chap");
    EXPECT_EQ(labels_of(offer.suggestions), (std::vector<std::string>{"chapters/intro", "chapters/end"}));
    EXPECT_TRUE(file_offer(names, "appendix").exact);
}

}  // namespace
}  // namespace quorbin::latex::completion
