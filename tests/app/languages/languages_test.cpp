/*
 * Opens LaTeX and BibTeX texts in the fixture's editor, then checks the colours and folds its
 * highlighter gives them. Edits go through the editor's state, and `advance` lets the delay before
 * a parse run out, so its place between an edit and a check matters. Folds are pairs of rows
 * counted from 0.
 */
#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

TEST_F(Languages, LatexIsHighlightedAndItsEnvironmentsFold) {
    open_editor("latex", "\\begin{a}\nx\n\\end{a}\n\\begin{b}\ny\n\\end{b} % c\n");
    EXPECT_EQ(style_at(0), style_of("keyword"));
    // The first fold ends on row 3, just after its `\end{a}`; the second stops on row 5 itself,
    // where a comment follows `\end{b}`.
    EXPECT_THAT(highlighter().fold_ranges(editor->text()), ElementsAre(FoldRange{0, 3}, FoldRange{3, 5}));

    insert(0, "%");
    advance(150ms);
    EXPECT_EQ(style_at(1), style_of("comment"));
    // With its `\begin` commented out, the first environment has only a stray `\end{a}`, which
    // must not cost the second its fold.
    EXPECT_FALSE(can_fold(0));
    EXPECT_TRUE(can_fold(3));
}

// A reference's key after a blank or on the next line takes the key's colour whole, past its underscore.
TEST_F(Languages, AKeyAfterAGapIsColouredWhole) {
    const std::string text = "See \\ref {sec_1} and \\ref\n{eq_2} and \\label {so $x$ 1} $y$.";
    open_editor("latex", text);
    for (const std::string_view key : {"sec_1", "eq_2", "so $x$ 1"}) {
        const size_t at = text.find(key);
        EXPECT_EQ(style_at(at), style_of("constant")) << key;
        // The last byte shows a colour that stopped at the underscore or at the formula inside the
        // key.
        EXPECT_EQ(style_at(at + key.size() - 1), style_of("constant")) << key;
    }
}

TEST_F(Languages, AnEditDeepInTheBodyFindsTheFoldsAroundItAndNoOthers) {
    const std::string body = repeat("Some $x$ words.\n\n", 300);
    open_editor("latex", "\\begin{document}\n\\section{One}\n" + body +
                             "\\begin{itemize}\n\\item a\n\\item b\n\\end{itemize}\n" + body +
                             "\\section{Two}\nz\n\\end{document}\n");
    // Each body is 600 rows, so the list begins on row 602 and the second section on row 1206,
    // whose fold must not be found.
    const size_t item = editor->text().offset_to_row(editor->text().to_string().find("\\item b"));
    EXPECT_THAT(highlighter().fold_ranges_for_edit(Range::sized(item, 1), editor->text()),
                ElementsAre(FoldRange{0, 1209}, FoldRange{1, 1205}, FoldRange{602, 606}));
}

TEST_F(Languages, ALongTextIsParsedOnlyOnceTypingPauses) {
    open_editor("latex", "\\begin{a}\nx\n\\end{a}\n" + repeat("%" + repeat("-", 998) + "\n", 270));
    EXPECT_EQ(style_at(0), style_of("keyword"));
    EXPECT_TRUE(can_fold(0));

    insert(0, "\n");
    EXPECT_THAT(highlighter().fold_ranges(editor->text()), ElementsAre(FoldRange{1, 4}));
    // Until the next parse, the edited lines keep the folds of the last one, moved along.
    insert(12, "y");
    EXPECT_TRUE(can_fold(1));
    EXPECT_FALSE(can_fold(2));
    advance(100ms);
    // This key restarts the wait: 149ms later, 249ms after the `y`, the old colour still shows,
    // and the parse comes at 150ms.
    insert(1, "%");
    advance(149ms);
    EXPECT_EQ(style_at(2), style_of("keyword"));
    advance(1ms);
    EXPECT_EQ(style_at(2), style_of("comment"));
    EXPECT_FALSE(can_fold(1));
}

TEST_F(Languages, AFoldMadeBeforeALongTextIsFirstParsedStays) {
    open_editor("latex", "");
    update([&](Context&) {
        editor.update([](InputBaseState& state) {
            state.change_text(TextReplacement::whole("\\begin{a}\nx\n\\end{a}\n" +
                                                     repeat("%" + repeat("-", 998) + "\n", 10)),
                              ChangeOptions::program());
            // Set in the same update as the text, so the fold is there before any parse of it.
            set_fold_candidates(state, {{0, 3}});
            set_folded(state, 0, true);
        });
    });
    EXPECT_EQ(fold_hiding(*editor, 1), (FoldRange{0, 3}));
    EXPECT_TRUE(can_fold(0));
}

TEST_F(Languages, BibtexIsHighlightedAndItsEntriesFold) {
    open_editor("bibtex", "@book{key,\n  title = {A (B},\n}\n@misc{one}\n@misc{open,\n  year = 1\n");
    EXPECT_EQ(style_at(1), style_of("keyword"));
    // An entry on one row and one left open give no fold; the closing brace typed below gives row
    // 4 its own.
    EXPECT_THAT(highlighter().fold_ranges(editor->text()), ElementsAre(FoldRange{0, 3}));

    insert(editor->text().size(), "}");
    EXPECT_TRUE(can_fold(0));
    EXPECT_TRUE(can_fold(4));
}

}  // namespace
}  // namespace quorbin::application
