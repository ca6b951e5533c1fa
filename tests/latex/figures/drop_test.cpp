#include "latex/figures/drop.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex::figures {
namespace {

/// The text with `|` taken out, and where it stood.
std::pair<std::string, size_t> marked(std::string_view text) {
    const size_t at = text.find('|');
    return {replace_first(text, "|", ""), at};
}

/// The text with `|` where a float dropped at `^` goes.
std::string dropped(std::string_view text) {
    const size_t at = text.find('^');
    auto plain = replace_first(text, "^", "");
    return plain.insert(drop_at(plain, at), "|");
}

TEST(DropPlaces, SnapToTheEdgesOfBlocks) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        // A paragraph: its nearer edge, the start on a tie.
        {"a\n\nfirst li^ne\nsecond line\n\nb", "a\n\n|first line\nsecond line\n\nb"},
        {"a\n\nfirst line\nsecond ^line\n\nb", "a\n\nfirst line\nsecond line\n|\nb"},
        {"ab^ab", "|abab"},
        {"a\n^\nb", "a\n|\nb"},
        {"\\section{A}^ x\nb", "\\section{A} x\n|b"},
        {"\\section{A}\n\\label{s}^\nb", "\\section{A}\n\\label{s}\n|b"},
        {"a\n  \\begin{itemize}^\n", "a\n|  \\begin{itemize}\n"},
        // Text on the line of a `\begin` is the environment's first paragraph, which may end below that line;
        // a `\label` or an option after the `\begin` is no text.
        {"\\begin{proof} Body te^xt.\r\nMore.\r\n\\end{proof}\r\n",
         "\\begin{proof} Body text.\r\nMore.\r\n|\\end{proof}\r\n"},
        {"a\n\\begin{proof}[Of it]^\nBody.\n\\end{proof}\n",
         "a\n|\\begin{proof}[Of it]\nBody.\n\\end{proof}\n"},
        {"a\n\\begin{theorem}\\label{t}^\nBody.\n\\end{theorem}\n",
         "a\n|\\begin{theorem}\\label{t}\nBody.\n\\end{theorem}\n"},
        {"a\n\\begin{theorem}[A] % note^\nBody.\n\\end{theorem}\n",
         "a\n|\\begin{theorem}[A] % note\nBody.\n\\end{theorem}\n"},
        {"\\begin{document}\nx\n\\end{document}^", "\\begin{document}\nx\n|\\end{document}"},
        // One-line inline math is no span; one that spans lines is, and so is display math.
        {"a $x^$ b\n", "|a $x$ b\n"},
        {"\\[\nxyz^\n\\]\nafter", "\\[\nxyz\n\\]\n|after"},
        {"a\n$$x\ny^$$\n\nb", "a\n$$x\ny$$\n|\nb"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(dropped(text), expected) << text;
}

TEST(DropPlaces, KeepFloatsOutOfWhatCannotHoldThem) {
    const std::string text = "\\documentclass{article}\n\\begin{document}\n"
                             "$$a$$ \\[b\\] $c\nd$ \\section{T}\n"
                             "\\begin{equation}x\\end{equation}\\begin{minipage}y\\end{minipage}\n"
                             "\\begin{itemize}\\item z\\end{itemize}\n\\end{document}\n";
    const Places places(text);
    const auto legal = [&](std::string_view before) {
        const size_t at = text.find(before) + before.size();
        return places.takes(Range::at(at));
    };
    EXPECT_FALSE(legal("\\documentclass"));
    for (auto inside : {"$$a", "\\[b", "$c", "\\section{", "x", "y"})
        EXPECT_FALSE(legal(inside)) << inside;
    for (auto edge : {"$$a$$", "$c\nd$", "\\end{equation}", "\\item"})
        EXPECT_TRUE(legal(edge)) << edge;

    const size_t items = text.find("\\begin{itemize}");
    EXPECT_FALSE(places.takes({items, items + 20}));
    EXPECT_TRUE(places.takes({items, text.find("\n\\end{document}")}));
    EXPECT_TRUE(Places("no body $x$").takes(Range::at(3)));
}

TEST(DropPlaces, OfferTheBestSpotsFirst) {
    auto [text, caret] = marked("\\begin{document}\n\\maketitle\nintro\n\n\\begin{align}\na |= "
                                "b\n\\end{align}\nafter\n\\end{document}");
    const Places places(text);
    const size_t align = text.find("\\begin{align}");
    const size_t body = text.find("intro");
    EXPECT_EQ(places.spots(caret, caret, false), (std::vector<Spot>{{Range::at(align)}, {Range::at(body)}}));
    EXPECT_EQ(places.spot(body, body + 5, true), (Spot{{body, body + 5}}));
    EXPECT_EQ(figure_fallback_at(text), body);
    EXPECT_EQ(figure_fallback_at("no body"), 0u);

    const std::string columns =
        "\\begin{document}\n\\begin{multicols}{2}\na\n\n\\end{multicols}\nb\n\\end{document}";
    const size_t inside = columns.find("a\n");
    const size_t after = columns.find("b\n");
    EXPECT_TRUE(Places(columns).spot(inside, inside, false).multicols);
    EXPECT_FALSE(Places(columns).spot(after, after, false).multicols);
}

TEST(DropPlaces, OfferTheSpotBelowAnEnvironmentAndTellTheEndOfAnItem) {
    // At the end of a proof the spot before its `\end` comes first, then the one below it.
    auto [proof, in_proof] =
        marked("\\begin{document}\nA.\n\n\\begin{proof}\nThe claim |follows.\n\\end{proof}\n"
               "\\section{Next}\nMore.\n\\end{document}");
    const auto at = [](const std::string& text, std::string_view what) { return Range::at(text.find(what)); };
    EXPECT_EQ(Places(proof).spots(in_proof, in_proof, false),
              (std::vector<Spot>{{at(proof, "\\end{proof}")},
                                 {at(proof, "\\section"), false, Edge::EnvironmentEnd},
                                 {at(proof, "A.")}}));
    // The same for a proof whose text starts on the line of its `\begin`, not above the proof.
    auto [inline_proof, at_end] =
        marked("\\begin{document}\r\n\\begin{theorem}\r\nT.\r\n\\end{theorem}\r\n\r\n"
               "\\begin{proof} Proof body text.|\r\n\\end{proof}\r\n\\section{Next}\r\n"
               "\\end{document}\r\n");
    EXPECT_EQ(Places(inline_proof).spots(at_end, at_end, false),
              (std::vector<Spot>{{at(inline_proof, "\\end{proof}")},
                                 {at(inline_proof, "\\section"), false, Edge::EnvironmentEnd},
                                 {at(inline_proof, "\\begin{theorem}")}}));
    // Below a proof that ends the document, before the document's `\end`; none below the document itself.
    auto [last, in_last] = marked("\\begin{document}\nA.\n\\begin{proof}\r\nIt holds|.\r\n\\end{proof}\r\n"
                                  "\\end{document}\n");
    EXPECT_EQ(Places(last).spots(in_last, in_last, false)[1],
              (Spot{at(last, "\\end{document}"), false, Edge::EnvironmentEnd}));
    auto [text, in_text] = marked("\\begin{document}\nA b|.\n\\end{document}");
    EXPECT_EQ(Places(text).spots(in_text, in_text, false),
              (std::vector<Spot>{{at(text, "\\end{document}")}, {at(text, "A b")}}));

    // At the end of an item that is not the last, before the next `\item`, not before an `\itemsep`.
    auto [list, in_item] = marked("\\begin{document}\n\\begin{enumerate}\n\\item One |two.\n  \\item Three.\n"
                                  "\\end{enumerate}\n\\end{document}");
    EXPECT_EQ(Places(list).spots(in_item, in_item, false),
              (std::vector<Spot>{{Range::at(list.find("  \\item Three")), false, Edge::ItemEnd},
                                 {at(list, "\\begin{enumerate}")}}));
    EXPECT_EQ(Places("\\itemsep 2pt\n").spots(0, 0, false), (std::vector<Spot>{{Range::at(0)}}));
}

}  // namespace
}  // namespace quorbin::latex::figures
