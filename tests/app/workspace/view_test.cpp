/*
 * Drives a whole workspace through switches between the source editor and the visual editor, and
 * checks what has to survive them: the scrolled place, the caret, the text with its history, the
 * keyboard focus and the stored preferences. The visual editor draws from a projection of the
 * source text, and comparing its `synced()` with the source's text generation tells whether it is
 * up to date, while `whole_chunkings()` tells a followed edit from a full rebuild. Where a test
 * needs something to happen before a worker's result can land, it packs the steps into one update.
 */
#include "../../latex/book_shape.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/pdf_view/pdf_view.h"
#include "app/preferences/preferences_dialog.h"
#include "app/visual/completion/completion.h"
#include "app/visual/editor/actions.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/header/header_clicks.h"
#include "app/workspace/header/header_state.h"
#include "app/workspace/sidebar/file_tree.h"
#include "latex/editing/edit.h"
#include "tamsi/base/controls/tree/tree_state.h"
#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/features/protocol.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/state.h"
#include "workspace_fixture.h"

#include <cmath>

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;

class ViewTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        std::string text = "\\documentclass{article}\n";
        for (int line = 1; line < 300; ++line)
            text += fmt::format("line {}\n", line);
        folder.write("paper/main.tex", text);
        open_project();
    }

    // Offsets are negative since the content moves up: with rows 20 pixels high, row 120 is at y =
    // -2400. The editor must have been laid out before, as the height comes from its last layout.
    // A fractional row scrolls by part of a row.
    void scroll_to_row(double row) {
        workspace()->source.update([&](InputBaseState& editor) {
            const double height = editor.display().last_layout->line_height;
            update_scroll_offset_parts(editor, {0, -row * height});
            editor.notify();
        });
        settle();
    }
    // The reverse of `scroll_to_row`. It rounds, so an offset that is off by a fraction of a pixel
    // still gives the row meant: 120.001 reads as 120.
    size_t top_row() const {
        const InputBaseState& editor = *ws().source;
        return static_cast<size_t>(
            std::lround(-scroll_offset(editor).y / editor.display().last_layout->line_height));
    }
    void toggle() { run(&Workspace::toggle_visual); }
};

TEST_F(ViewTest, TheSourceEditorComesBackAtItsTopLine) {
    scroll_to_row(120);
    toggle();
    EXPECT_TRUE(ws().visual);
    ASSERT_TRUE(ws().source_top);
    // The place is remembered as an offset in the text and not as a distance in pixels, so it can
    // be found again in another layout.
    EXPECT_EQ(ws().source_top->top, ws().source->text().line_start_offset(120));
    EXPECT_FALSE(ws().source_top->caret_shown);
    // The source editor is hidden, so there is no placing to hold yet.
    EXPECT_FALSE(workspace().update(&Workspace::keep_source_top));

    // Moves the hidden editor away, so that coming back at row 120 proves the remembered place was
    // used and not the scroll it happened to have.
    scroll_to_row(3);
    toggle();
    EXPECT_FALSE(ws().visual);
    EXPECT_EQ(top_row(), 120u);
    EXPECT_EQ(ws().source_top->phase, source_top::Switched::Phase::Placed);

    // A layout that moves by less than half a pixel is no scroll by the user; a real scroll ends the placing.
    scroll_to_row(120.001);
    EXPECT_TRUE(workspace().update(&Workspace::keep_source_top));
    // Eighty rows away from the placed top, far beyond the tolerance. The false that follows also
    // means that row 40 is left alone and not pulled back to 120.
    scroll_to_row(40);
    EXPECT_FALSE(workspace().update(&Workspace::keep_source_top));
    EXPECT_EQ(top_row(), 40u);
}

TEST_F(ViewTest, AWrappedRowComesBackAsTheTopRow) {
    std::string text = "\\documentclass{article}\n";
    // 2000 words of 8 characters make a single line of 16,000, which has to wrap into many rows
    // for row 30 to exist.
    for (int word = 0; word < 2000; ++word)
        text += "wrapped ";
    folder.write("paper/long.tex", text + "\n");
    open_file("long.tex");
    settle();
    scroll_to_row(30);
    toggle();
    ASSERT_TRUE(ws().source_top);
    const size_t top = ws().source_top->top;
    EXPECT_GT(top, ws().source->text().line_start_offset(1));
    scroll_to_row(0);
    toggle();
    EXPECT_EQ(top_row(), 30u);
    // Asking for the place again from the editor as it came back gives the same offset, so
    // repeated switches do not creep up or down the wrapped line.
    EXPECT_EQ(source_top::top_place(*ws().source, top), top);
}

TEST_F(ViewTest, ACaretOnScreenStaysOnScreen) {
    workspace()->source.update([](InputBaseState& editor) {
        set_selected_range_with_direction(editor, Range::at(editor.text().line_start_offset(10)));
    });
    scroll_to_row(0);
    toggle();
    ASSERT_TRUE(ws().source_top && ws().source_top->caret_shown);
    // Both the scroll and the caret change while the source editor is hidden. The old top line no
    // longer shows the caret, so on the way back the caret decides the place.
    scroll_to_row(200);
    workspace()->source.update([](InputBaseState& editor) {
        set_selected_range_with_direction(editor, Range::at(editor.text().line_start_offset(250)));
    });
    toggle();
    const size_t shown = *page_rows(*ws().source);
    // The caret's row becomes the last one that fits. With 30 rows shown, the top is 250 + 1 - 30
    // = 221, and rows 221 to 250 are on screen.
    EXPECT_EQ(top_row(), 250 + 1 - shown);
}

TEST_F(ViewTest, ACaretMovedInTheVisualEditorJustBeforeASwitchShowsInTheSource) {
    folder.write("paper/book.tex", latex::testing::book_shape(12));
    open_file("book.tex");
    toggle();
    settle();
    ASSERT_TRUE(ws().visual);
    // Ctrl+End and the switch in one go, before a frame scrolled the visual editor to the caret.
    const size_t line = ws().source->text().size();
    update([&](Context& window) {
        workspace()->visual_editor.update([&](visual::editor::VisualEditor& editor) {
            editor.select(line, line, visual::editor::CaretIntent::reset());
        });
        workspace().update(&Workspace::toggle_visual, window);
    });
    ASSERT_TRUE(ws().source_top);
    // No frame was drawn between the selection and the switch, so this has to follow from the
    // caret having just been moved, not from where it was last drawn.
    EXPECT_TRUE(ws().source_top->caret_shown);
    settle();
    EXPECT_TRUE(source_top::caret_on_screen(*ws().source)) << top_row();
}

TEST_F(ViewTest, TheTopLineHoldsOverARevealAskedForWhileTheEditorWasHidden) {
    scroll_to_row(0);
    // The visual editor moves the caret far down while the source editor is hidden.
    workspace()->source.update([](InputBaseState& editor) {
        set_selected_range_with_direction(editor, Range::at(editor.text().line_start_offset(250)));
    });
    source_top::Switched place{.top = ws().source->text().line_start_offset(120)};
    workspace()->source.update([&](InputBaseState& editor) { place.place(editor); });
    settle();
    EXPECT_EQ(top_row(), 120u);
    // Still holding after the layout means that the pending reveal was not taken for a scroll by
    // the user.
    EXPECT_TRUE(workspace()->source.update([&](InputBaseState& editor) { return place.keep(editor); }));
}

TEST_F(ViewTest, TheVisualEditorOpensAtTheSourcesTopLineAndEditsTheSameText) {
    std::string text = "\\documentclass{article}\n\\begin{document}\n";
    for (int paragraph = 1; paragraph < 120; ++paragraph)
        text += fmt::format("Paragraph {}.\n\n", paragraph);
    text += "\\end{document}\n";
    folder.write("paper/doc.tex", text);
    open_file("doc.tex");
    settle();
    scroll_to_row(100);
    toggle();
    ASSERT_FALSE(ws().source_shown());
    advance(std::chrono::milliseconds(20));
    settle();
    EXPECT_FALSE(find("source-editor"));
    EXPECT_TRUE(find("visual-editor"));
    const auto& visual = *ws().visual_editor;
    const auto& projection = visual.projection;
    const auto top = visual.top_source(std::nullopt);
    ASSERT_TRUE(top);
    // The two editors lay the text out differently, so their tops are compared by the chunk they
    // fall in, not by exact offset.
    EXPECT_EQ(projection.chunk_at(latex::projection::At{*top}),
              projection.chunk_at(latex::projection::At{ws().source->text().line_start_offset(100)}));

    // One text and one history: an edit made here is in the source, and the source editor takes it back.
    const size_t at = text.find("Paragraph 60.");
    // The offset is found in the text before the edit. "First " has 6 bytes, so the caret goes to
    // `at + 6`, and the 19 bytes read back are those 6 and the 13 of "Paragraph 60.".
    update([&](Context& window) {
        workspace()->visual_editor.update([&](visual::editor::VisualEditor& editor) {
            editor.apply({.text = "First ", .range = Range::at(at), .selection = Range::at(at + 6)}, window);
        });
    });
    EXPECT_EQ(ws().source->value().substr(at, 19), "First Paragraph 60.");
    toggle();
    EXPECT_TRUE(ws().source_shown());
    // Undone through the source editor although the edit was made in the visual one, which works
    // only if both write to one history.
    workspace()->source.update([](InputBaseState& editor) { editor.replay_history(HistoryDirection::Undo); });
    settle();
    EXPECT_EQ(ws().source->value(), text);
}

TEST_F(ViewTest, AJumpToADefinitionLandsNearTheTopOfTheVisualEditorAndASearchHitMovesTheLeast) {
    std::string text = "\\documentclass{article}\n\\begin{document}\n";
    for (int paragraph = 1; paragraph < 160; ++paragraph)
        text += fmt::format("Paragraph {}.\n\n", paragraph);
    text += "\\end{document}\n";
    folder.write("paper/doc.tex", text);
    open_file("doc.tex");
    toggle();
    settle();
    ASSERT_TRUE(ws().visual);
    // The caret's distance below the top edge of the view. A caret without bounds gives -1, which
    // fails the checks below instead of passing as a caret at the very top.
    const auto caret_from_top = [&] {
        const auto& visual = *ws().visual_editor;
        const auto caret = visual.caret_bounds();
        return caret ? caret->top() - visual.viewport.top() : -1.0f;
    };
    // Counted from 0, with two lines ahead of the first paragraph: paragraph 120 is at 2 + 2 * 119
    // = 240.
    const auto line_of = [&](int paragraph) { return std::uint32_t(2 + 2 * (paragraph - 1)); };
    const auto go_to_definition = [&](int paragraph) {
        const std::uint32_t line = line_of(paragraph);
        // A definition is given as a line and characters, as the language server protocol does.
        // Characters 0 to 9 cover the word "Paragraph".
        tamsi::base::input::lsp::ShowDocumentParams request{.uri = "file://localhost/doc.tex",
                                                            .selection = {{line, 0}, {line, 9}}};
        run(&Workspace::show_location, request);
        settle();
    };
    // A hit is given as offsets into the text, and goes through `open_at` instead of
    // `show_location`. The two ways of jumping are expected to scroll differently to the same
    // paragraph.
    const auto go_to_hit = [&](int paragraph) {
        const size_t hit = text.find(fmt::format("Paragraph {}.", paragraph));
        run([&](Workspace& open, Context& window) {
            open.open_at(SharedString("doc.tex"), JumpTarget(Range{hit, hit + 9}), false, window);
        });
        settle();
    };
    // Far below the view, far above it, and on its last rows.
    for (const int paragraph : {120, 40, 60}) {
        SCOPED_TRACE(paragraph);
        go_to_definition(paragraph);
        const float top = caret_from_top();
        EXPECT_GE(top, 0);
        EXPECT_LT(top, 60);
    }
    // A search hit on the last rows stays where it is.
    go_to_definition(40);
    go_to_hit(60);
    // Still in the lowest quarter of the view: the hit was visible already, so the jump did not
    // bring it up as a definition would be.
    EXPECT_GT(caret_from_top(), ws().visual_editor->viewport.height() * 3 / 4);
}

TEST_F(ViewTest, LeavingTheVisualEditorClosesItsCompletionList) {
    const std::string text = "\\documentclass{article}\n\\begin{document}\nSee \\sec\n\\end{document}\n";
    folder.write("paper/doc.tex", text);
    open_file("doc.tex");
    toggle();
    ASSERT_FALSE(ws().source_shown());
    // Just after the four bytes of "\sec", so that there is a half-written command to complete.
    const size_t caret = text.find("\\sec") + 4;
    update([&](Context&) {
        workspace()->source.update([&](InputBaseState& editor) {
            set_selected_range_with_direction(editor, Range::at(caret), false);
            show_completions(editor);
        });
    });
    // The list may come some time after it is asked for. It has to be seen open here, or the last
    // check would pass with a list that was never there.
    ASSERT_TRUE(wait_until([&] { return visual::completion::shown(*ws().source).has_value(); }));

    toggle();
    settle();
    EXPECT_TRUE(ws().source_shown());
    EXPECT_FALSE(visual::completion::shown(*ws().source));
}

TEST_F(ViewTest, TheHeaderSwitchAndTheStatusBarChangeTheEditorMode) {
    settle();
    ASSERT_TRUE(find("editor-mode"));
    click(center_of("mode-visual"));
    EXPECT_TRUE(ws().visual);
    // The mode already shown is no switch.
    click(center_of("mode-visual"));
    EXPECT_TRUE(ws().visual);
    settle();
    EXPECT_TRUE(shows("Visual"));
    // This one button changes to the other mode, whereas each half of the header's switch names
    // the mode it leads to. So a click on "mode-source" afterwards changes nothing.
    click(center_of("status-mode"));
    EXPECT_FALSE(ws().visual);
    click(center_of("mode-source"));
    EXPECT_FALSE(ws().visual);

    // Only a TeX document has a visual editor: no switch, and the mode is no button.
    folder.write("paper/notes.txt", "notes\n");
    open_file("notes.txt");
    settle();
    EXPECT_FALSE(find("editor-mode"));
    click(center_of("status-mode"));
    EXPECT_FALSE(ws().visual);
}

TEST_F(ViewTest, OnlyALatexFileIsProjectedWhileTheVisualEditorIsHidden) {
    // Moves the test's clock on by half a second and lets the work it brings finish, so that a
    // projection made ahead of a switch has its time to come, or to be seen missing.
    const auto rest = [&] {
        advance(std::chrono::milliseconds(500));
        settle();
    };
    // Held by reference, so the checks below see the one projection as it is filled, emptied and
    // filled again.
    const auto& projection = ws().visual_editor->projection;
    rest();
    ASSERT_TRUE(projection.synced()) << "the paper is projected ahead of a switch";

    // What was made of the paper is let go, and nothing is made of the bibliography, nor after a key in it.
    folder.write("paper/refs.bib", "@book{knuth,\n  title = {Digital Typography},\n}\n");
    open_file("refs.bib");
    rest();
    EXPECT_FALSE(projection.synced());
    EXPECT_TRUE(projection.chunks().empty());
    type_into_source("@misc{x}\n");
    rest();
    EXPECT_FALSE(projection.synced());
    // The rows must go with the chunks, since a list that still counted the paper's rows would ask
    // for chunks that are gone.
    EXPECT_EQ(ws().visual_editor->rows.item_count(), 0u);

    // The paper again: projected ahead once more.
    open_file("main.tex");
    rest();
    // Equal generations mean that the projection belongs to exactly this version of the text.
    // Being synced with some earlier version would not be enough.
    EXPECT_EQ(projection.synced(), ws().source->text_generation());
    EXPECT_EQ(projection.source(), ws().source->value());
    EXPECT_EQ(ws().visual_editor->rows.item_count(), projection.chunks().size());
}

TEST_F(ViewTest, AnEarlySwitchInALargeFileWaitsForItsProjectionWithTheSourceEditorTakingKeys) {
    std::string book = "\\documentclass{book}\n\\newtheorem{lemma}{Lemma}[section]\n\\begin{document}\n";
    // A section takes about 125 bytes, so 600 of them come to some 74,500, above the 65,536 asked
    // for below.
    for (int index = 0; index < 600; ++index) {
        const std::string n = std::to_string(index);
        book += "\\section{Stage " + n + "}\n\\begin{lemma}\\label{l:" + n + "} Claim $x_{" + n +
                "}$.\n\\end{lemma}\n\\begin{proof}By \\ref{l:" + n + "} and $y$.\\end{proof}\n\n";
    }
    book += "\\end{document}\n";
    // The whole test rests on this size: a small file is projected within the switch itself, as
    // the end of the test shows, and then there would be no waiting to observe.
    ASSERT_GT(book.size(), 64u * 1024);
    folder.write("paper/book.tex", book);
    open_file("book.tex");
    const auto& editor = *ws().visual_editor;

    // Pressed with a key typed while it waits: the switch's frame makes nothing, and the switch comes with
    // the projection made on a worker and follows the key.
    const auto waits = [&](Context& window) {
        const auto before = editor.projection.synced();
        workspace().update(&Workspace::toggle_visual, window);
        EXPECT_FALSE(ws().visual);
        EXPECT_FALSE(editor.is_shown());
        EXPECT_EQ(editor.projection.synced(), before);
        EXPECT_NE(editor.projection.synced(), ws().source->text_generation());
    };
    update([&](Context& window) {
        waits(window);
        // The key goes into the source while the switch waits, so the text moves on from the
        // version the switch was asked for.
        select(Range::at(book.find("Claim $x_{300}")));
        workspace()->source.update([](InputBaseState& state) {
            state.change_text(TextReplacement::selections("New "), ChangeOptions::program());
        });
    });
    ASSERT_TRUE(wait_until([&] { return ws().visual; }));
    EXPECT_TRUE(editor.is_shown());
    EXPECT_TRUE(wait_until([&] { return find("visual-editor").has_value(); }));
    EXPECT_EQ(editor.projection.whole_chunkings(), 1u) << "made once, on the worker";
    // The generation after the key, not the one at the switch: the worker's result must be brought
    // up to the text as it is now before it is shown.
    EXPECT_EQ(editor.projection.synced(), ws().source->text_generation());
    EXPECT_EQ(editor.projection.source(), ws().source->value());
    EXPECT_NE(editor.projection.source().find("New Claim $x_{300}"), std::string::npos);
    EXPECT_EQ(editor.rows.item_count(), editor.projection.chunks().size());

    // Loaded afresh and pressed twice before the projection is made: no switch.
    toggle();
    open_file("main.tex");
    open_file("book.tex");
    update([&](Context& window) {
        waits(window);
        // The second press takes back the switch that is still waiting. Settling then lets the
        // worker's result land, and it must not bring the visual editor with it.
        workspace().update(&Workspace::toggle_visual, window);
    });
    settle();
    EXPECT_FALSE(ws().visual);
    EXPECT_FALSE(editor.is_shown());

    // The paper is small enough for its switch to project it at once.
    open_file("main.tex");
    toggle();
    EXPECT_TRUE(ws().visual);
    EXPECT_TRUE(editor.is_shown());
}

/// A book of the shape of real ones, with CRLF chapters, verbatim and hidden parts, and a list left open in
/// its middle, whose items run on through the chunks after it.
std::string opened_book() {
    std::string book = latex::testing::book_shape(12);
    // The list is never closed, so the chapters from 6 on lie inside it. The heading has to be in
    // the book: `insert` throws `std::out_of_range` when `find` finds nothing.
    book.insert(book.find("\\chapter{Chapter 6}"), "\\begin{itemize}\n\\item left open\n\n");
    return book;
}

/// Whether `kept` shows what a projection made afresh of its text shows: the same chunks, the same leaves in
/// each as it rests, and the same theorem numbers.
void expect_as_fresh(const latex::projection::Projection& kept) {
    // The reference for edits followed step by step: it starts from a copy that is not synced, so
    // the sync below has to build every chunk from the full text.
    latex::projection::Projection fresh = kept.unsynced_copy();
    using latex::projection::At;
    const auto whole = [&] { return latex::projection::SourceEdit(kept.source()); };
    fresh.sync(1, whole, At{0}, At{0}, false);
    // The loops use one index for both sides, so unequal counts must end here. A fatal check
    // returns from this helper alone, and the calling test runs on.
    ASSERT_EQ(kept.chunks().size(), fresh.chunks().size());
    for (std::size_t i = 0; i < fresh.chunks().size(); ++i) {
        ASSERT_EQ(kept.chunks()[i].span, fresh.chunks()[i].span) << "chunk " << i;
        const auto shown = kept.resting_view(i);
        const auto afresh = fresh.resting_view(i);
        ASSERT_EQ(shown->leaves.size(), afresh->leaves.size()) << "chunk " << i;
        for (std::size_t leaf = 0; leaf < afresh->leaves.size(); ++leaf) {
            // Text, segments and role are compared without stopping, so a single run lists all the
            // leaves of a chunk that differ.
            EXPECT_EQ(shown->leaves[leaf].text, afresh->leaves[leaf].text) << "chunk " << i;
            EXPECT_EQ(shown->leaves[leaf].segments, afresh->leaves[leaf].segments) << "chunk " << i;
            EXPECT_EQ(shown->leaves[leaf].role, afresh->leaves[leaf].role) << "chunk " << i;
        }
    }
    EXPECT_EQ(kept.theorem_numbers(), fresh.theorem_numbers());
}

TEST_F(ViewTest, AFileOpenedInTheVisualEditorComesWithItsProjectionMadeAsItWasRead) {
    const std::string book = opened_book();
    folder.write("paper/book.tex", book);
    // Switched before the file is opened, so the book is loaded with the visual editor showing,
    // and its projection can be made along with the read.
    toggle();
    ASSERT_FALSE(ws().source_shown());
    open_file("book.tex");
    const auto& editor = *ws().visual_editor;

    // The load's frame shows it whole, from the top of its body, and chunks none of it.
    EXPECT_TRUE(editor.is_shown());
    EXPECT_EQ(editor.projection.whole_chunkings(), 1u) << "made once, on the worker";
    EXPECT_EQ(editor.projection.synced(), ws().source->text_generation());
    EXPECT_EQ(editor.projection.source(), book);
    EXPECT_EQ(editor.rows.item_count(), editor.projection.chunks().size());
    // The caret starts in the body. At offset 0 it would be in the preamble, above everything the
    // visual editor opens on.
    EXPECT_GE(ws().source->selections().active().start, book.find("\\tableofcontents"));
    EXPECT_TRUE(wait_until([&] { return find("visual-editor").has_value(); }));
    expect_as_fresh(editor.projection);

    // Keys are followed from there, chunk by chunk, in a CRLF chapter and inside the list left open.
    for (const std::string_view at : {"Limits {of} maps 4", "Limits {of} maps 8"}) {
        select(Range::at(book.find(at)));
        type_into_source("New ");
        settle();
        EXPECT_EQ(editor.projection.synced(), ws().source->text_generation());
        EXPECT_EQ(editor.projection.source(), ws().source->value());
        EXPECT_NE(editor.projection.source().find(fmt::format("New {}", at)), std::string::npos);
    }
    // Still the one from the load: the keys typed above changed the chunks around them and caused
    // no rebuild of the whole book.
    EXPECT_EQ(editor.projection.whole_chunkings(), 1u);
    EXPECT_EQ(editor.rows.item_count(), editor.projection.chunks().size());
    expect_as_fresh(editor.projection);
}

TEST_F(ViewTest, WhatIsDoneWhileAFileIsReadForTheVisualEditorKeepsItsPlace) {
    const std::string book = opened_book();
    folder.write("paper/book.tex", book);
    toggle();
    const auto& editor = *ws().visual_editor;
    // Starts the read and returns before it ends, which `opening` confirms. What a caller does
    // next in the same update therefore happens while the book is still on its way.
    const auto opening = [&](Context& window) {
        workspace().update(
            [&](Workspace& open) { open.open_at(SharedString("book.tex"), std::nullopt, false, window); });
        ASSERT_TRUE(ws().opening);
    };

    // Typed in the open file before the book comes: saved with it as the book replaces it.
    update([&](Context& window) {
        opening(window);
        select(Range::at(0));
        workspace()->source.update([](InputBaseState& state) {
            state.change_text(TextReplacement::selections("% typed\n"), ChangeOptions::program());
        });
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(open_path(), "book.tex");
    EXPECT_TRUE(on_disk("main.tex").starts_with("% typed\n\\documentclass{article}"));
    // The typed line went to the file that was open at the time, and the book that replaced it is
    // unchanged.
    EXPECT_EQ(editor.projection.source(), book);
    EXPECT_EQ(editor.projection.synced(), ws().source->text_generation());
    expect_as_fresh(editor.projection);

    // Switched to the source before it comes: the book's projection is kept hidden, and the switch back
    // shows it at once.
    open_file("main.tex");
    update([&](Context& window) {
        opening(window);
        workspace().update(&Workspace::toggle_visual, window);
        // With no waiting and no book yet, the mode changes at once. The read that is under way
        // began for the visual editor and now ends in the source editor.
        EXPECT_FALSE(ws().visual);
    });
    ASSERT_TRUE(loaded());
    settle();
    EXPECT_EQ(open_path(), "book.tex");
    EXPECT_FALSE(editor.is_shown());
    EXPECT_EQ(editor.projection.synced(), ws().source->text_generation());
    // Taken before the switch back and compared after it, so the test does not depend on how many
    // times the book was chunked earlier.
    const std::size_t chunkings = editor.projection.whole_chunkings();
    toggle();
    EXPECT_TRUE(ws().visual);
    EXPECT_TRUE(editor.is_shown());
    EXPECT_EQ(editor.projection.whole_chunkings(), chunkings);
    expect_as_fresh(editor.projection);

    // Closed before it comes: nothing is shown.
    open_file("main.tex");
    update([&](Context& window) {
        // The close comes after the request to open, so the read that finishes later has to be
        // dropped and not shown in the emptied workspace.
        opening(window);
        workspace().update(&Workspace::close_without_saving, window);
    });
    settle();
    EXPECT_EQ(open_path(), std::nullopt);
    EXPECT_EQ(text(), "");
}

/// The program started with a file: the project's main document, another of its files or one that is no
/// text, in the mode the project was left in.
class StartTest : public WorkspaceFixture,
                  public ::testing::WithParamInterface<std::tuple<std::string_view, bool>> {};

TEST_P(StartTest, TheFileNamedShowsInTheModeItsProjectWasLeftIn) {
    const auto [file, visual] = GetParam();
    folder.write("paper/main.tex", opened_book());
    folder.write("paper/chapters/one.tex", "\\section{Alone}\nSome $x$ and Lemma~\\ref{lem:1}.\n");
    // The length is given since a zero byte would otherwise end the string after "a". That byte is
    // what makes the file no text.
    folder.write("paper/binary.tex", std::string("a\0b", 3));
    // Written before the launch, as the mode is taken from the project's entry among the recent
    // ones when it opens.
    Prefs::edit([&](Prefs& prefs) { prefs.recent = {{.path = folder / "paper", .visual = visual}}; });
    launch(folder / "paper" / std::string(file));
    ASSERT_TRUE(workspace());
    ASSERT_TRUE(loaded());
    const auto& editor = *ws().visual_editor;
    // Refused in both modes: even a project left in the visual mode shows no visual editor when no
    // file could be opened.
    if (file == "binary.tex") {
        finish_animations();
        EXPECT_TRUE(shows("Can't open binary.tex: it is not a text file"));
        EXPECT_EQ(open_path(), std::nullopt);
        EXPECT_FALSE(editor.is_shown());
        return;
    }
    EXPECT_EQ(open_path(), file);
    // A file opened at the start has its text unchanged in the editor, whichever mode shows it.
    EXPECT_EQ(text(), on_disk(file));
    EXPECT_EQ(ws().visual, visual);
    EXPECT_EQ(editor.is_shown(), visual);
    if (!visual)
        return;
    settle();
    EXPECT_EQ(editor.projection.whole_chunkings(), 1u) << "made once, on the worker";
    EXPECT_EQ(editor.projection.synced(), ws().source->text_generation());
    EXPECT_EQ(editor.rows.item_count(), editor.projection.chunks().size());
    expect_as_fresh(editor.projection);
}

// Three files in two modes make six tests.
INSTANTIATE_TEST_SUITE_P(Files, StartTest,
                         ::testing::Combine(::testing::Values("main.tex", "chapters/one.tex", "binary.tex"),
                                            ::testing::Bool()));

TEST_F(ViewTest, ASwitchThatWaitsFollowsItsFileThroughARenameAndEndsWithIt) {
    std::string book = "\\documentclass{book}\n\\begin{document}\n";
    // Close to 50 bytes a section, so 1500 sections come to about 74,000, enough for the switch to
    // have to wait.
    for (int index = 0; index < 1500; ++index)
        book += "\\section{Stage " + std::to_string(index) + "}\nClaim $x$ and $y_{1}$ hold.\n\n";
    book += "\\end{document}\n";
    ASSERT_GT(book.size(), 64u * 1024);
    folder.write("paper/book.tex", book);
    open_file("book.tex");

    // Renamed, or its folder renamed, in the same turn as the switch, before any projection can land.
    update([&](Context& window) {
        workspace().update(&Workspace::toggle_visual, window);
        ASSERT_FALSE(ws().visual) << "waits for the projection";
        // Only the workspace is told of these renames; the file on disk stays where it is. The
        // path goes from book.tex to parts/book.tex, and the second call names the folder, so its
        // prefix changes and leaves chapters/book.tex.
        workspace().update(&Workspace::follow_rename, "book.tex", "parts/book.tex", std::nullopt);
        workspace().update(&Workspace::follow_rename, "parts", "chapters", std::nullopt);
        // `visual_mode` is the mode asked for and `visual` the one shown, and they differ while a
        // switch waits. Renaming must keep the first, or the switch would be lost.
        EXPECT_TRUE(ws().visual_mode());
    });
    ASSERT_TRUE(wait_until([&] { return ws().visual; }));
    EXPECT_EQ(path_of(ws().document()), SharedString("chapters/book.tex"));
    EXPECT_TRUE(ws().visual_editor->is_shown());
    EXPECT_EQ(ws().visual_editor->projection.source(), ws().source->value());

    // The file closed while its switch waits, after a change too wide to follow, takes the switch with it.
    toggle();
    std::string other = book;
    // Both words have five letters, so the length stays and `at` stays valid after each
    // replacement. The search starts again at the same place and moves on, since "Phase" does not
    // contain "Stage".
    for (std::size_t at = 0; (at = other.find("Stage", at)) != std::string::npos;)
        other.replace(at, 5, "Phase");
    update([&](Context& window) {
        // The projection was up to date from the switch before. This change leaves it behind
        // again, so that the next switch has something to wait for.
        workspace()->source.update([&](InputBaseState& state) {
            state.change_text(TextReplacement::whole(other), ChangeOptions::program());
        });
        workspace().update(&Workspace::toggle_visual, window);
        ASSERT_FALSE(ws().visual) << "waits for the projection";
        ASSERT_TRUE(ws().visual_mode());
        workspace().update(&Workspace::close_without_saving, window);
        EXPECT_FALSE(ws().visual_mode());
    });
    settle();
    EXPECT_FALSE(ws().visual);
}

TEST_F(ViewTest, TheModeShowsVisualAsSoonAsASwitchIsAskedAndAClickOnItWhileItWaitsKeepsIt) {
    std::string book = "\\documentclass{book}\n\\begin{document}\n";
    for (int index = 0; index < 1500; ++index)
        book += "\\section{Stage " + std::to_string(index) + "}\nClaim $x$ and $y_{1}$ hold.\n\n";
    book += "\\end{document}\n";
    ASSERT_GT(book.size(), 64u * 1024);
    folder.write("paper/book.tex", book);
    // Calls the header's click handler directly inside an update, so two clicks can follow each
    // other with no frame, and no worker's result, between them.
    const auto click_mode = [&](bool shows_visual, Context& window) {
        header::editor_mode(workspace().weak(), shows_visual)(ClickEvent{}, window);
    };
    // Opening the paper in between makes the book load anew, without a projection at hand.
    const auto fresh = [&] {
        open_file("main.tex");
        open_file("book.tex");
    };

    // The header's "Visual" clicked, and clicked again since nothing seems to happen: the mode reads
    // "Visual" at once, the second click is no switch back, and the switch comes.
    fresh();
    update([&](Context& window) {
        click_mode(true, window);
        ASSERT_FALSE(ws().visual) << "waits for the projection";
        EXPECT_TRUE(ws().visual_mode());
        // The header reads the mode asked for, so its button answers the click before the visual
        // editor is there.
        EXPECT_TRUE(header::HeaderState::of(ws()).visual);
        click_mode(true, window);
        EXPECT_TRUE(ws().visual_mode());
    });
    ASSERT_TRUE(wait_until([&] { return ws().visual; }));
    EXPECT_TRUE(ws().visual_editor->is_shown());
    settle();
    EXPECT_TRUE(shows("Visual"));

    // "Source" clicked while the switch waits takes it back, and the mode reads "Source" again.
    toggle();
    fresh();
    update([&](Context& window) {
        click_mode(true, window);
        ASSERT_TRUE(ws().visual_mode());
        click_mode(false, window);
        EXPECT_FALSE(ws().visual_mode());
    });
    // Gives a projection already begun the time to arrive. The switch it was meant for is
    // withdrawn, so it must change nothing on screen.
    settle();
    EXPECT_FALSE(ws().visual);
    EXPECT_FALSE(ws().visual_mode());
    EXPECT_FALSE(ws().visual_editor->is_shown());
}

TEST_F(ViewTest, TheLayoutMovesTheKeyboardAndIsRemembered) {
    ViewPrefs pdf_only = ws().view();
    pdf_only.layout = ViewLayout::Pdf;
    run(&Workspace::set_view, pdf_only);
    // With the PDF alone the source editor is not there to take keys, so the workspace's own
    // handle holds them and shortcuts still have somewhere to go.
    EXPECT_TRUE(ws().focus.is_focused(context()));
    EXPECT_EQ(Prefs::current().view.layout, ViewLayout::Pdf);

    ViewPrefs both = pdf_only;
    both.layout = ViewLayout::SideBySide;
    run(&Workspace::set_view, both);
    // The layout has an editor again, and the keys go back to it without a click.
    EXPECT_TRUE(ws().source->focus_handle().is_focused(context()));
    EXPECT_TRUE(Prefs::current().find_recent(folder / "paper"));
    toggle();
    EXPECT_TRUE(Prefs::current().find_recent(folder / "paper")->visual);
}

TEST_F(ViewTest, APaneHiddenWhileItHasTheKeysGivesThemToTheEditor) {
    std::string typed;
    // Collects what was typed, so the text must start with "a", then "ab", then "abc". Each call
    // checks that its key arrived and that it landed right after the ones before.
    const auto typed_reaches_the_editor = [&](std::string_view more) {
        type(more);
        typed += more;
        return text().starts_with(typed);
    };
    update([&](Context& window) { window.focus(ws().pdf->focus_handle()); });
    press("ctrl-2");
    EXPECT_TRUE(typed_reaches_the_editor("a"));

    press("ctrl-1");
    // The PDF pane gets the keys through its search this time, not through its own handle as
    // above. Hiding the pane has to give them back in this case too.
    dispatch(pdf_view::FindInPdf{});
    press("ctrl-2");
    EXPECT_TRUE(typed_reaches_the_editor("b"));

    update([&](Context& window) { window.focus(ws().tree->state->focus_handle()); });
    press("ctrl-alt-b");
    EXPECT_FALSE(ws().view().file_tree);
    EXPECT_TRUE(typed_reaches_the_editor("c"));
}

TEST_F(ViewTest, TheEditorModeAndTheLayoutChangedInTheHistoryLeaveTheKeysThere) {
    run(&Workspace::set_main_view, MainView::History);
    settle();
    // The editors are not drawn in the history: focused, they would swallow every key, Escape too.
    const std::vector<AnyAction> actions{visual::editor::ToggleVisual{}, visual::editor::ToggleVisual{},
                                         PdfOnly{}, SideBySide{}};
    for (const AnyAction& action : actions) {
        dispatch(action);
        settle();
        EXPECT_FALSE(ws().source->focus_handle().is_focused(context())) << action.action_name();
    }
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);
    EXPECT_TRUE(ws().source->focus_handle().is_focused(context()));

    // Beside the PDF alone neither the history nor the editor shows: coming back, the keys stay.
    press("ctrl-3");
    run(&Workspace::set_main_view, MainView::History);
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);
    // The workspace holds the keys, since with the PDF alone the editor is still hidden after the
    // history is closed.
    EXPECT_TRUE(ws().focus.is_focused(context()));
}

TEST_F(ViewTest, GoingToALineFromTheHistoryMovesTheCaretAndLeavesTheKeysThere) {
    run(&Workspace::set_main_view, MainView::History);
    press("ctrl-l");
    finish_animations();
    type("3");
    press("enter");
    finish_animations();
    EXPECT_FALSE(shows("Go to line"));
    // Closing the dialog must not put the focus in the hidden editor, or the Escape below would
    // not reach the history.
    EXPECT_FALSE(ws().source->focus_handle().is_focused(context()));
    press("escape");
    EXPECT_EQ(ws().main_view(), MainView::Editor);
    EXPECT_TRUE(ws().source->focus_handle().is_focused(context()));
    EXPECT_EQ(offset_to_position(ws().source->text(), ws().source->selections().active().start).line, 2u);
}

TEST_F(ViewTest, TheSettingsDialogSizesTheOpenProjectsEditor) {
    dispatch(preferences::OpenPreferences{});
    finish_animations();
    click(center_of("font-bigger"));
    // Read from the open project and then from the stored preferences: the change has to reach
    // both without the project being opened again.
    EXPECT_EQ(ws().view().font_size, 14);
    EXPECT_EQ(Prefs::current().view.font_size, 14);
}

}  // namespace
}  // namespace quorbin::application
