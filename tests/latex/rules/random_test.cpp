/*
 * Random balanced LaTeX, a random selection and a short typed string go through the editing rules,
 * and the edits they return are applied to a copy of the text and checked for balance and valid
 * UTF-8. Each round syncs one projection, moves the selection to what the editor shows, then tries
 * replacing, typing, deleting, Enter and copying on it. No edit goes back into the projection, so
 * the checks of a round do not build on one another. A rule that may refuse passes when it returns
 * no edit.
 */
#include "latex/projection/lexer.h"
#include "latex/rules/balance.h"
#include "latex/rules/cell.h"
#include "latex/rules/edit.h"
#include "latex/rules/keys.h"
#include "latex/rules/typing.h"
#include "shown_as_source.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::latex::rules {
namespace {

using testing::shown_as_source;

/// Balanced LaTeX made of the pieces whose markup the visual editor hides.
std::string random_document(std::mt19937& random) {
    // Each piece is balanced by itself, so any sequence of them is too; a new piece must keep to
    // this. The accented one mixes characters of two and three bytes with a combining accent, so
    // that a random offset can fall inside a character.
    static constexpr std::string_view pieces[] = {
        "Plain words here. ",
        "Caf\u00e9 and cafe\u0301, don't \u2014 na\u00efve \u03bb\u1f00. ",
        "Some \\textbf{bold text} and \\emph{emphasis}. ",
        "A formula $x + y$ inline. ",
        "Code \\verb|a+b| here. ",
        "\\textit{nested \\textbf{deep} words} end. ",
        "\n\n",
        "\n\n\\section{A heading}\n\n",
        "\n\n\\begin{itemize}\n\\item first one\n\\item second \\textbf{two}\n\\end{itemize}\n\n",
        "\n\n\\begin{tabular}{cc}\na & b \\\\\nc & \\textbf{d} \\\\\n\\end{tabular}\n\n",
        "\n\n\\begin{quote}\nQuoted text.\n\\end{quote}\n\n",
    };
    std::string text;
    const int count = std::uniform_int_distribution(1, 8)(random);
    for (int i = 0; i < count; ++i)
        text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
    return text;
}

/// An accepted edit leaves balanced LaTeX balanced, and cuts no character in two.
void expect_balanced(const std::string& text, Range selection, const Edit& edit, std::string_view what) {
    const std::string changed = after(text, edit);
    // The edit's selection counts in the text after the edit, so its bound is the changed size.
    EXPECT_LE(edit.selection.end, changed.size()) << what;
    EXPECT_TRUE(utf8::is_valid(changed)) << what << " over " << selection << " of\n" << text;
    EXPECT_TRUE(projection::balanced(changed)) << what << " over " << selection << " of\n"
                                               << text << "\ngives\n"
                                               << changed;
}

/// An accepted edit replaces exactly the selection and leaves balanced LaTeX balanced.
void expect_sound(const std::string& text, Range selection, const Edit& edit, std::string_view what) {
    // Only for rules that must not reach past the selection; those that may take more or less go
    // straight to `expect_balanced`.
    EXPECT_EQ(edit.range, selection) << what << "\n" << text;
    expect_balanced(text, selection, edit, what);
}

TEST(RandomEdits, AcceptedEditsKeepTheLatexWhole) {
    // The fixed seed repeats the same rounds on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(14);
    static constexpr std::string_view typings[] = {"x", "word", "", "a b", "50", "y\nz"};
    for (int round = 0; round < 400; ++round) {
        std::string text = random_document(random);
        ASSERT_TRUE(projection::balanced(text)) << text;
        projection::Projection projection;
        // The upper bound is inclusive, so the end of the text can be drawn too. Two equal draws
        // make a caret.
        std::uniform_int_distribution<std::size_t> offset(0, text.size());
        const std::size_t a = offset(random);
        const std::size_t b = offset(random);
        projection.sync(
            1, [&] { return text; }, latex::projection::At{std::min(a, b)},
            latex::projection::At{std::max(a, b)}, false);
        // The raw offsets may lie in hidden markup or inside a character. The shown selection
        // replaces them, and the second sync, with the version unchanged, moves only the
        // selection.
        const auto [from, to] = projection.shown_selection(latex::projection::At{std::min(a, b)},
                                                           latex::projection::At{std::max(a, b)});
        projection.sync(1, [&] { return text; }, from, to, false);
        const Range selection{from.value(), std::max(from, to).value()};
        if (shown_as_source(projection, selection.start) || shown_as_source(projection, selection.end))
            continue;
        const std::string_view typing =
            typings[std::uniform_int_distribution<std::size_t>(0, std::size(typings) - 1)(random)];

        expect_sound(text, selection,
                     balance::replace_balanced(projection, selection.start, selection.end, typing),
                     "replace");
        if (const auto edit = balance::typed(projection, selection, typing))
            expect_sound(text, selection, *edit, "typing");
        if (const auto edit = typed(projection, selection, typing))
            expect_balanced(text, selection, *edit, "typing with room");
        const Edit deletion = balance::cell::char_in_cell(projection, selection.start, selection.end);
        EXPECT_LE(deletion.range.start, selection.start);
        EXPECT_EQ(deletion.range.end, selection.end);
        // An edit that starts before the selection, or that puts no text in its place, is checked
        // for its range alone.
        if (deletion.range == selection && !deletion.text.empty())
            expect_sound(text, selection, deletion, "deletion");

        // The editor's Enter takes an unbalanced selection out first.
        if (balance::unpaired(projection, selection.start, selection.end).empty())
            expect_balanced(text, selection,
                            keys::enter(projection, selection.start, selection.end, round % 2 == 0), "enter");
        // Round 3 deletes by word after a plain Enter, round 6 by word after one with `true`,
        // round 4 by character.
        for (const bool forward : {false, true})
            if (const auto edit =
                    keys::delete_at(projection, selection.start, selection.end, forward, round % 3 == 0))
                expect_balanced(text, selection, *edit, forward ? "delete" : "backspace");

        const std::string copied = balance::fragment(projection, selection.start, selection.end);
        if (!projection::balanced(text.substr(selection.start, selection.size())) &&
            balance::unpaired(projection, selection.start, selection.end).empty())
            continue;
        // No piece holds a tab, so one found here was put in by `fragment`, and such a copy is not
        // held to balance.
        if (copied.find('\t') == std::string::npos)
            EXPECT_TRUE(projection::balanced(copied)) << "copy " << selection << " of\n"
                                                      << text << "\n"
                                                      << copied;
    }
}

}  // namespace
}  // namespace quorbin::latex::rules
