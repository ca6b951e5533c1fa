#include "keys_fixture.h"

namespace quorbin::latex::rules::keys {
namespace {

using namespace keys_testing;

// The blanks after an environment's end on its line open it as its source, as its end does: the caret
// typed there stays there, in a theorem or proof as in the text around them, where it went to the start of
// the next line and what came after joined the word there.
TEST(CaretStops, StayAfterTheEndOfAnEnvironmentOnItsLine) {
    for (const char* marked : {
             "A.\n\\begin{align}\nx &= 1\n\\end{align} |\nSince B.\n",
             "\\begin{proof}\nA.\n\\begin{align}\nx &= 1\n\\end{align} |\nSince B.\n\\end{proof}\n",
             "\\begin{proof}\r\nA.\r\n\\[\r\nx = 1\r\n\\]  |\r\nSince B.\r\n\\end{proof}\r\n",
             "\\begin{lemma}\nA.\n\\begin{enumerate}\n\\item x\n\\end{enumerate}\t|\nB.\n\\end{lemma}\n",
             "\\begin{lemma}\nA.\n\\begin{equation}\nx\n\\end{equation} | \nB.\n\\end{lemma}\n",
         })
        EXPECT_EQ(shown_caret(marked), marked);
}

TEST(TabKey, CellsListsAndCaptions) {
    const auto tabbed = [](std::string_view marked, bool backwards) {
        Marked m(marked);
        return outcome(m.text, tab(m.projection, m.selection.start, m.selection.end, backwards));
    };
    EXPECT_EQ(tabbed("A.\n\n\\begin{tabular}{cc}\na|a & b \\\\\n\\end{tabular}\n", false),
              "A.\n\n\\begin{tabular}{cc}\naa & «b» \\\\\n\\end{tabular}\n");
    EXPECT_EQ(tabbed("\\begin{itemize}\n\\item o«ne\n\\item tw»o\n\\end{itemize}\n", false), "nothing");
    EXPECT_EQ(
        tabbed("\\begin{figure}\n\\includegraphics{a.png}\n\\caption{A ca|ption}\n\\end{figure}\n", false),
        "\\begin{figure}\n\\includegraphics{a.png}\n\\caption{A ca  |ption}\n\\end{figure}\n");
}

TEST(TabKey, MovesItemsAsTheWholeTextsListsDo) {
    // The item moves read the chunks that hold the lists around the selection: its own, or all those that a
    // list runs across. Each text ends in a paragraph that no list reaches, which is read alone.
    const std::string_view texts[] = {
        // Nested lists, one in a lemma, in CR LF.
        "Words.\r\n\r\n\\begin{enumerate}\r\n\\item a\r\n  \\begin{enumerate}\r\n  \\item b\r\n  \\item c\r\n"
        "  \\end{enumerate}\r\n\\item d \u00e9\r\n\\item e\r\n\\end{enumerate}\r\n\r\nMore words.\r\n\r\n"
        "\\begin{lemma}\r\n\\begin{itemize}\r\n\\item x\r\n\\item y\r\n\\end{itemize}\r\n\\end{lemma}\r\n\r\n"
        "End.\r\n",
        // An environment left open around a list.
        "Words.\n\n\\begin{itemize}\n\\item one\n\\item two\n\\begin{itemize}\n\\item three\n"
        "\\end{itemize}\n\\item four\n\\end{itemize}\n\n\\begin{center}\n\\begin{itemize}\n"
        "\\item five\n\\item six\n\\end{itemize}\n\nEnd.\n",
        // A list left open, holding a closed one, and a closed one after it.
        "Words.\n\n\\begin{itemize}\n\\item one\n\\item two\n\n\\begin{enumerate}\n\\item three\n"
        "\\item four\n\\end{enumerate}\n\nMore.\n\n\\begin{itemize}\n\\item five\n\\item six\n"
        "\\end{itemize}\n\nEnd.\n",
        // A list begun in a theorem and ended after it, so that it runs from the theorem's chunk into the
        // next; in CR LF, with a nested list in its last item.
        "\\begin{theorem}\r\nSo:\r\n\\begin{itemize}\r\n\\item A\r\n\\end{theorem}\r\n\\item B\r\n"
        "\\item C\r\n\\begin{enumerate}\r\n\\item D\r\n\\item E\r\n\\end{enumerate}\r\n\\end{itemize}\r\n"
        "\r\nAfter.\r\n\r\n\\begin{enumerate}\r\n\\item F\r\n\\item G\r\n\\end{enumerate}\r\n\r\nEnd.\r\n",
        // A list whose lines the chunks take for verbatim text at its ends, with its items in a paragraph
        // between them, inside a list left open.
        "Intro.\n\n\\begin{itemize}\n\\item z\n\n\\begin{verbatim}\n\\begin{enumerate}\n\\end{verbatim}\n\n"
        "\\item x\n\\item y\n\n\\begin{verbatim}\n\\end{enumerate}\n\\end{verbatim}\n\nEnd.\n",
        // A list begun in the preamble and ended in the body, with empty items.
        "\\documentclass{article}\n\\begin{itemize}\n\\item\n\\begin{document}\n\\item \n\\item q\n"
        "\\end{itemize}\n\nEnd.\n\\end{document}\n",
        // A list in a theorem left open, its first item empty, and a list left open in it.
        "\\begin{theorem}\r\nLet:\r\n\\begin{enumerate}\r\n\\item\r\n\\item b\r\n\\begin{itemize}\r\n"
        "\\item c\r\n\\end{enumerate}\r\n\r\nEnd.\r\n",
    };
    std::size_t lists_left = 0;
    for (const std::string_view text : texts) {
        const std::size_t last = text.rfind("End.");
        for (std::size_t at = 0; at <= text.size(); ++at) {
            if (!utf8::is_boundary(text, at))
                continue;
            // A caret, and a selection to the end of the line after it.
            const std::size_t next = text.find('\n', text.find('\n', at) + 1);
            for (const Range selection : {Range::at(at), Range{at, std::min(next, text.size())}}) {
                projection::Projection projection;
                projection.sync(
                    1, [&] { return std::string(text); }, projection::At{selection.start},
                    projection::At{selection.end}, false);
                EXPECT_EQ(projection.lists_around(projection::At{last}, projection::At{last}).base(), last)
                    << text;
                for (const auto move : {editing::ItemMove::Indent, editing::ItemMove::Outdent}) {
                    EXPECT_EQ(item::indent(projection, selection, move),
                              editing::indent_item(text, selection, move))
                        << (move == editing::ItemMove::Indent ? "indent" : "outdent") << " at "
                        << selection.start << "-" << selection.end << ": "
                        << text.substr(at > 12 ? at - 12 : 0, 12) << "|" << text.substr(at, 12);
                }
                // Backspace at the start of an item's text, which takes the list out or lifts the item.
                const auto here = context(projection, at);
                if (selection.empty() && here && here->is<projection::leaf_role::Item>())
                    if (const auto left = editing::leave_list(text, at)) {
                        EXPECT_EQ(delete_at(projection, at, at, false, false), left)
                            << "backspace at " << at << ": " << text.substr(at > 12 ? at - 12 : 0, 12) << "|"
                            << text.substr(at, 12);
                        ++lists_left;
                    }
            }
        }
    }
    EXPECT_GT(lists_left, 5U);
}

TEST(KeyHelpers, LinesAndJoins) {
    EXPECT_EQ(indent_before("  \tx = 1", 5), "  \t");
    EXPECT_EQ(outcome("a\nb\n", into_body("a\nb\n", 0, false)), "a\n|\n\nb\n");
    EXPECT_EQ(outcome("a\n\\end{x}\n", into_body("a\n\\end{x}\n", 0, false)), "a\n|\n\\end{x}\n");
    EXPECT_EQ(outcome("a\n\\b\n", below("a\n\\b\n", 0)), "a\n|\n\\b\n");
    EXPECT_EQ(outcome("a\nb", below("a\nb", 0)), "a\n|b");
    EXPECT_EQ(outcome("a \\item b", join("a \\item b", 1, 8, false)), "a |b");
    // Between items on lines of their own only the marker goes, so that the words stay apart.
    EXPECT_EQ(outcome("a\n  \\item b", join("a\n  \\item b", 1, 10, false)), "a\n  |b");
    EXPECT_EQ(outcome("a\r\n  \\item  b", join("a\r\n  \\item  b", 1, 12, false)), "a |b");
    EXPECT_TRUE(ends_comment("x % c\ny", insert(5, 6, "")));
    EXPECT_FALSE(ends_comment("x \\% c\ny", insert(6, 7, "")));
}

TEST(KeyRules, ReadTheSameFarFromTheTextsEndsAsNearThem) {
    // The rules read the chunks around the caret, from an offset that is 0 near the start of a short text
    // and far from 0 inside a long one: a rule that mixes offsets in those chunks with the text's own gives
    // another edit in one of the two, also at the edges of chunks, lines, CR LFs and characters.
    const std::string core =
        "Start words.\r\n\r\n"
        "\\section{One}\r\n"
        "Text with \\emph{two words} and $x^2$ caf\u00e9 \\foo[a,\r\n"
        "b]{} end.\r\n"
        "% a comment with \\emph{x} \u00e9\r\n"
        "\r\n"
        "\\[\r\n  a + b\r\n\\]\r\n\r\n"
        "\\bar[c\r\n\r\nd]\r\n\r\n"
        "\\begin{itemize}\r\n  \\item first\r\n  \\item sec\u00f6nd \u2014 "
        "na\u00efve\r\n\\end{itemize}\r\n\r\n"
        "\\begin{align}\r\n  u &= v \\label{eq:a}\r\n\\end{align}\r\n"
        "Lemma~\\ref{lem:a}.\r\n\r\n"
        "\\begin{tabular}{lc}\r\n  a\\& & $b_1$ \\\\\r\n  \\textbf{c} & d\\\\ \\hline\r\n"
        "  e & f\\\\\r\n\\end{tabular}\r\n\r\n"
        "See \\verb|a b| and \\verb+c|d+ here.\r\n\r\n\r\n\r\n"
        "\\begin{lemma}[Kept]\\label{lem:b}\r\nStatement.\r\n\\end{lemma}\r\n\r\n\r\n\r\n"
        "\\begin{figure}\r\n\\caption{A}\\label{fig:a}\r\n\\end{figure}\r\n"
        "End words.\r\n";
    std::string filler;
    for (int i = 0; i < 40; ++i)
        filler += "Filler words.\r\n\r\n";
    const std::string far = filler + core + "\r\n" + filler;
    const std::size_t shift = filler.size();

    using Found = std::optional<Edit>;
    struct Rule {
        const char* name;
        std::function<Found(const projection::Projection&, std::size_t)> run;
    };
    const auto as_edit = [](bool found, std::size_t at) {
        return found ? Found(insert(at, at, "")) : std::nullopt;
    };
    std::vector<Rule> rules = {
        {"enter", [](const auto& p, std::size_t at) { return Found(enter(p, at, at, false)); }},
        {"shift-enter", [](const auto& p, std::size_t at) { return Found(enter(p, at, at, true)); }},
        {"backspace", [](const auto& p, std::size_t at) { return delete_at(p, at, at, false, false); }},
        {"delete", [](const auto& p, std::size_t at) { return delete_at(p, at, at, true, false); }},
        {"ctrl-backspace", [](const auto& p, std::size_t at) { return delete_at(p, at, at, false, true); }},
        {"ctrl-delete", [](const auto& p, std::size_t at) { return delete_at(p, at, at, true, true); }},
        {"a selection taken away",
         [](const auto& p, std::size_t at) { return Found(taken_away(p, at, std::min(at + 9, p.size()))); }},
        {"a letter", [](const auto& p, std::size_t at) { return rules::typed(p, Range::at(at), "x"); }},
        {"typed over a selection",
         [](const auto& p, std::size_t at) {
             return rules::typed(p, {at, std::min(at + 5, p.size())}, "x");
         }},
        {"{", [&](const auto& p,
                  std::size_t at) { return as_edit(brace::pairs_brace(p, Range::at(at), "{"), at); }},
        {"}", [&](const auto& p,
                  std::size_t at) { return as_edit(brace::pairs_brace(p, Range::at(at), "}"), at); }},
        {"an empty argument", [](const auto& p, std::size_t at) { return brace::empty_argument(p, at); }},
        {"a quote",
         [](const auto& p, std::size_t at) {
             const auto text = quotes::curly(p, Range::at(at), "\"");
             return text ? Found(insert(at, at, *text)) : std::nullopt;
         }},
        {"typed over a cell's text",
         [](const auto& p, std::size_t at) {
             return rules::typed(p, {at, std::min(at + 2, p.size())}, "\\");
         }},
        {"tab", [](const auto& p, std::size_t at) { return tab(p, at, at, false); }},
        {"shift-tab", [](const auto& p, std::size_t at) { return tab(p, at, at, true); }},
        {"a room", [](const auto& p, std::size_t at) { return gap::room(p, Range::at(at)); }},
        {"a room under labels", [](const auto& p, std::size_t at) { return header::room(p, Range::at(at)); }},
        {"# and _",
         [](const auto& p, std::size_t at) {
             const auto text = special::in_prose(p, Range::at(at), "#_");
             return text ? Found(insert(at, at, *text)) : std::nullopt;
         }},
    };
    // Each character that a cell, a `\verb` or a formula's delimiters may write otherwise than typed.
    for (const char* c : {"$", "(", ")", "]", "}", "|", "&", "\\"})
        rules.push_back(
            {c, [c](const auto& p, std::size_t at) { return rules::typed(p, Range::at(at), c); }});
    const auto synced = [](const std::string& text, std::size_t at) {
        auto made = std::make_unique<projection::Projection>();
        made->sync(1, [&] { return text; }, projection::At{at}, projection::At{at}, false);
        return made;
    };
    // From the heading to the last paragraph, whose neighbours differ in the two texts.
    for (std::size_t at = core.find("\\section"); at < core.find("End words."); ++at) {
        if (!utf8::is_boundary(core, at))
            continue;
        const auto near = synced(core, at);
        const auto inside = synced(far, shift + at);
        for (const Rule& rule : rules) {
            const Found expected = rule.run(*near, at);
            const Found found = rule.run(*inside, shift + at);
            EXPECT_EQ(found, expected ? Found(expected->from(shift)) : std::nullopt)
                << rule.name << " at " << at << ": " << core.substr(at > 12 ? at - 12 : 0, 12) << "|"
                << core.substr(at, 12);
        }
    }
}

TEST(KeyRules, EnterInAChipAndBackspaceAcrossLinesReadTheChunksAroundThem) {
    // A key typed far above keeps the text from it on apart: a rule that reads the whole text puts it back
    // in place, which moves every byte after it. Each edit is the one that a projection of the text alone
    // gives: between two paragraphs or items, at a heading's start, and where what goes leaves its line
    // blank in a paragraph, a proof or an item, which takes a line break with it.
    struct Case {
        const char* marked;
        bool enter;
    } cases[] = {
        {"See \\cite{kn«ut»h, lamport} here.\n", true},
        {"By Lemma~\\ref{lem«:a»} and more.\r\n", true},
        {"First paragraph.\n\n|Second paragraph.\n", false},
        {"First line\r\n\r\n|Second.\r\n", false},
        {"\\begin{itemize}\n  \\item one\n  \\item |two\n\\end{itemize}\n", false},
        {"Before.\n\\begin{enumerate}\n\\item |only\n\\end{enumerate}\nAfter.\n", false},
        {"\\begin{itemize}\n\\item |first\n\\item second\n\\end{itemize}\n\n", false},
        {"Text.\n\n\\section{|Title}\nMore text.\n", false},
        {"Text.\r\n\r\n\\section{|A title % wrapped\r\nover lines}\r\nMore text.\r\n", false},
        {"First line\n«a whole line»\nand the last.\n", false},
        {"First line\r\n«a whole line»\r\nand the last.\r\n", false},
        {"«A first line»\r\nand the rest.\r\n", false},
        {"A first line\nx|\n\nNext.\n", false},
        {"\\begin{proof}\nBy the lemma % noted\n«it follows»\nat once.\n\\end{proof}\n", false},
        {"\\begin{enumerate}\r\n\\item One\r\n«goes on»\r\n\\item Two\r\n\\end{enumerate}\r\n", false},
    };
    for (const auto& [marked, enters] : cases) {
        const test::MarkedText core = test::unmark(marked);
        const std::string eol = core.text.contains('\r') ? "\r\n" : "\n";
        std::string filler;
        for (int n = 0; n < 3000; ++n)
            filler += "Filler paragraph " + std::to_string(n) + " with words." + eol + eol;
        std::string text = filler + core.text + eol + filler;
        // The key above moves the selection by its letter.
        const Range selection{filler.size() + 1 + core.selection.start,
                              filler.size() + 1 + core.selection.end};
        projection::Projection projection;
        projection.sync(1, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        const std::size_t above = text.find("Filler paragraph 100 ") + 3;
        projection.sync(
            2, [&] { return projection::SourceEdit(projection::At{above}, projection::At{above}, "k"); },
            projection::At{selection.start}, projection::At{selection.end}, false);
        text.insert(above, "k");

        const auto run = [&](const projection::Projection& on) {
            return enters ? std::optional(enter(on, selection.start, selection.end, false))
                          : delete_at(on, selection.start, selection.end, false, false);
        };
        const std::size_t moved = projection.moved_bytes();
        const auto edit = run(projection);
        EXPECT_LE(projection.moved_bytes() - moved, 4096u) << marked;
        Marked whole(test::mark(text, selection));
        EXPECT_EQ(edit, run(whole.projection)) << marked;
        ASSERT_TRUE(edit) << marked;
        EXPECT_FALSE(edit->range.empty()) << marked;
    }
}

}  // namespace
}  // namespace quorbin::latex::rules::keys
