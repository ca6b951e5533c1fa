#include "editor_fixture.h"
#include "latex/rules/keys.h"
#include "support/ascii.h"
#include "tamsi/base/input/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// Keys pressed at random places of a chapter shaped as real ones are: long paragraphs over many lines of the
// source, theorems and proofs, display formulas, CR LF line ends. Each key changes the source only around
// the caret, and keeps its line ends.

namespace quorbin::application::visual {
namespace {

namespace input = tamsi::base::input;

/// A chapter of `sections` sections, its lines ended by CR LF.
std::string chapter(int sections) {
    const std::string sentence =
        "Let $X$ be a \\emph{compact} space, as in \\cite{key}, and take a neighbourhood";
    std::string text;
    const auto line = [&](std::string_view content) {
        text += content;
        text += "\r\n";
    };
    for (int section = 0; section < sections; ++section) {
        line("\\section{Part " + std::to_string(section) + "}\\label{sec:" + std::to_string(section) + "}");
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            for (int row = 0; row < 6; ++row)
                line(sentence + " " + std::to_string(row) + " of category theory.");
            line("");
        }
        // A paragraph and a list whose lines are indented, as editors that wrap and indent leave them.
        for (int row = 0; row < 4; ++row)
            line("  " + sentence + " " + std::to_string(row) + " in indented lines.");
        line("");
        line("\\begin{itemize}");
        line("  \\item The first " + sentence);
        line("    that goes on, and ends.");
        line("  \\item The second item.");
        line("\\end{itemize}");
        line("");
        line("\\begin{theorem}[Main]\\label{thm:" + std::to_string(section) + "}");
        line("  Every \\textbf{open cover of the space}");
        line("  has a finite subcover, so that");
        line("$$");
        line("V_\\alpha = \\bigcup_{i} U_i");
        line("$$");
        line("  Note that the union is finite.");
        line("\\end{theorem}");
        line("\\begin{proof}");
        line("In classical terms, take");
        line("\\[");
        line("  x_n \\to x.");
        line("\\]");
        line("Then it follows.");
        line("\\end{proof}");
        line("");
    }
    return text;
}

std::string paper() {
    return "\\documentclass{article}\r\n\\usepackage{amsthm}\r\n"
           "\\newtheorem{theorem}{Theorem}\r\n\\begin{document}\r\n" +
           chapter(3) + "\\end{document}\r\n";
}

using VisualRandomEdits = testing::EditorFixture;

TEST_F(VisualRandomEdits, EveryKeyChangesOnlyThePlaceItIsPressedIn) {
    open_paper(paper());
    std::mt19937 random(37);
    const std::string_view typed[] = {"x", "Q", " ", "%", "{", "}", "_", "\"", "'"};
    for (int round = 0; round < 300; ++round) {
        const std::string before = value();
        const std::size_t body = before.find("\\section");
        const std::size_t end = before.rfind("\\end{document}");
        const std::size_t at = std::uniform_int_distribution<std::size_t>(body, end)(random);
        select(at, at);
        const std::size_t caret = selection().start;
        const auto& projection = editor->projection;
        const std::size_t chunk = projection.chunk_at(latex::projection::At{caret});
        const auto chunks = projection.chunks();
        const std::size_t from = chunks[chunk > 0 ? chunk - 1 : 0].start().value();
        const std::size_t to = chunks[std::min(chunk + 1, chunks.size() - 1)].end().value();

        const int key = std::uniform_int_distribution(0, 6)(random);
        std::string what;
        if (key == 6) {
            // The caret's source line selected whole and taken away, which takes a line break with it.
            const std::size_t line = before.rfind('\n', caret - 1) + 1;
            select(line, before.find('\r', caret));
            dispatch(input::Backspace{});
            what = "Backspace over the line";
        } else if (key == 0) {
            dispatch(input::Enter{});
            what = "Enter";
        } else if (key == 1) {
            dispatch(input::Backspace{});
            what = "Backspace";
        } else if (key == 2) {
            dispatch(input::Delete{});
            what = "Delete";
        } else {
            what = typed[std::uniform_int_distribution<std::size_t>(0, std::size(typed) - 1)(random)];
            type(what);
        }

        const std::string after = value();
        std::size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        const std::string context = what + " at " + std::to_string(caret) + " in\n" +
                                    before.substr(from, std::min(to, before.size()) - from);
        if (prefix == before.size() && prefix == after.size())
            continue;
        EXPECT_GE(prefix, from) << context;
        EXPECT_LE(before.size() - suffix, to) << context;
        for (std::size_t feed = after.find('\n'); feed != std::string::npos;
             feed = after.find('\n', feed + 1))
            ASSERT_TRUE(feed > 0 && after[feed - 1] == '\r' && (feed < 2 || after[feed - 2] != '\r'))
                << context << "\ngave\n"
                << after;
    }
}

// Enter in the text of a paragraph or a list item, then Backspace where the caret is then drawn, gives back
// the bytes that were there, in indented lines and in the middle of a word too.
TEST_F(VisualRandomEdits, BackspaceAfterEnterGivesBackTheText) {
    open_paper(paper());
    std::mt19937 random(43);
    int tried = 0;
    for (int round = 0; round < 400 && tried < 120; ++round) {
        const std::string before = value();
        const std::size_t body = before.find("\\section");
        const std::size_t end = before.rfind("\\end{document}");
        const std::size_t at = std::uniform_int_distribution<std::size_t>(body, end)(random);
        select(at, at);
        const std::size_t caret = selection().start;
        const auto here = latex::rules::keys::context(editor->projection, caret);
        using namespace latex::projection::leaf_role;
        if (!here || here->blank || !(here->is<Paragraph>() || here->is<Item>()))
            continue;
        if (caret == 0)
            continue;
        const auto& constructs = editor->projection.view(here->chunk)->constructs;
        const auto local = editor->projection.local(here->chunk, latex::projection::At{caret});
        // Inside a construct Enter breaks after it or splits its markup: not a split that Backspace joins.
        if (std::ranges::any_of(constructs, [&](const auto& entry) {
                return entry.construct && entry.start < local && local < entry.end;
            }))
            continue;
        dispatch(input::Enter{});
        if (value() == before)
            continue;
        ++tried;
        dispatch(input::Backspace{});
        const std::size_t from = caret > 120 ? caret - 120 : 0;
        ASSERT_EQ(value().substr(from, 240), before.substr(from, 240))
            << "Enter and Backspace at " << caret << ": " << before.substr(from, 120) << "|"
            << before.substr(caret, 120);
        ASSERT_EQ(value(), before);

        // Without what Enter wrote, as once the text has changed, the join of the two paragraphs gives the
        // bytes back too, but where Enter split a word: that the join cannot tell from two paragraphs.
        const auto white = [&](std::size_t i) {
            return i < before.size() && ascii::is_whitespace(before[i]);
        };
        const bool punctuation =
            caret < before.size() && std::string_view(",.;:!?)]").contains(before[caret]);
        if (!white(caret - 1) && !white(caret) && !punctuation)
            continue;
        select(caret, caret);
        dispatch(input::Enter{});
        act([](editor::VisualEditor& self, Context&) { self.entered.clear(); });
        dispatch(input::Backspace{});
        ASSERT_EQ(value(), before) << "joined at " << caret << ": " << before.substr(from, 120) << "|"
                                   << before.substr(caret, 120);
    }
    EXPECT_GE(tried, 60);
}

// One to three Enters, then as many Backspaces, at the start or the end of a paragraph, a list item or a
// heading give back the file byte for byte, in LF and in CR LF lines: Enters that write nothing, or only
// step out of a heading, are counted as well as those that write.
TEST_F(VisualRandomEdits, AsManyBackspacesAsEntersGiveBackTheText) {
    for (const bool cr_lf : {true, false}) {
        std::string text = paper();
        if (!cr_lf)
            std::erase(text, '\r');
        editor = {};
        open_paper(text);
        std::mt19937 random(57);
        int tried = 0;
        for (int round = 0; round < 600 && tried < 90; ++round) {
            const std::size_t body = text.find("\\section");
            const std::size_t last = text.rfind("\\end{document}");
            const std::size_t at = std::uniform_int_distribution<std::size_t>(body, last)(random);
            select(at, at);
            const auto here = latex::rules::keys::context(editor->projection, selection().start);
            using namespace latex::projection::leaf_role;
            if (!here || here->blank || !(here->is<Paragraph>() || here->is<Item>() || here->is<Heading>()))
                continue;
            const auto& projection = editor->projection;
            const auto leaf = projection.to_leaf(latex::projection::At{selection().start}, true);
            const auto* laid = leaf ? projection.leaf(leaf->leaf) : nullptr;
            if (!laid)
                continue;
            const auto edge_at = [&](bool end) {
                return projection
                    .to_source(leaf->leaf, latex::projection::Shown{end ? laid->text.size() : 0}, !end)
                    ->value();
            };
            const std::size_t edge = edge_at(random() % 2 != 0);
            select(edge, edge);
            const int enters = std::uniform_int_distribution<int>(1, 3)(random);
            for (int i = 0; i < enters; ++i)
                dispatch(input::Enter{});
            for (int i = 0; i < enters; ++i)
                dispatch(input::Backspace{});
            ++tried;
            const std::size_t near = edge > 80 ? edge - 80 : 0;
            ASSERT_TRUE(value() == text)
                << enters << " Enters and Backspaces at " << text.substr(near, edge - near) << "|"
                << text.substr(edge, 80) << "\ngave " << value().substr(near, 160);
        }
        EXPECT_GE(tried, 60);
    }
}

}  // namespace
}  // namespace quorbin::application::visual
