/*
 * Checks that an editor of a large book keeps its projection in step with the source while it is
 * hidden. The fixture makes the source and the editor but does not activate it; each test moves
 * the clock past a pause in typing, lets pending work settle, and compares the projection's
 * generation, chunks and row count with the source. Edits go to the source, not to the editor, so
 * the projection has to learn of them by itself. Only at the end of a test is the editor switched
 * to, and the result is then compared with a projection built from nothing.
 */
#include "editor_fixture.h"

namespace quorbin::application::visual::editor {
namespace {

using namespace editor_testing;

/// A book-shaped body, never shown yet: two hundred sections, each with a lemma, its label and a proof that
/// cites it.
class HiddenBook : public VisualEditorTest {
protected:
    void SetUp() override {
        // The book has to be complete before show_in_root, because the callback reads it when it
        // makes the source. That callback makes both entities only while there is no editor, so
        // that calling it again keeps the state under test.
        book = "\\documentclass{book}\n\\newtheorem{lemma}{Lemma}[section]\n\\begin{document}\n";
        for (int index = 0; index < 200; ++index) {
            const std::string n = std::to_string(index);
            book += "\\section{Stage " + n + "}\n\\begin{lemma}\\label{l:" + n + "} Claim $x_{" + n +
                    "}$.\n\\end{lemma}\n\\begin{proof}By \\ref{l:" + n + "} and $y$.\\end{proof}\n\n";
        }
        book += "\\end{document}\n";
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", book});
                    editor = make_entity<VisualEditor>(source, untypeset_pictures());
                }
                return editor;
            },
            {600, 300});
    }
    // Puts text in at an empty range, so nothing is replaced. The tests look up offsets in the
    // book as first built, and such an offset holds only while no earlier edit lies before it.
    void type_in_source(std::size_t at, std::string_view text) {
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                state.change_text(
                    tamsi::base::input::TextReplacement::ranges({{Range::at(at), std::string(text)}}));
            });
        });
    }
    void show() {
        update([&](Context&) {
            editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
        });
    }
    /// What the projection would hold, made afresh of the source's text.
    void expect_as_made_afresh() {
        // The fresh projection has a generation of its own, 1, so generations are not compared.
        // Chunks are matched by span and not by id, since ids differ between two projections of
        // one text. The sizes are asserted first because the loop indexes both lists.
        latex::projection::Projection fresh;
        fresh.sync(1, [&] { return latex::projection::SourceEdit(source->value()); }, At{0}, At{0}, false);
        const auto& projection = editor->projection;
        EXPECT_EQ(projection.source(), source->value());
        ASSERT_EQ(projection.chunks().size(), fresh.chunks().size());
        for (std::size_t i = 0; i < fresh.chunks().size(); ++i)
            EXPECT_TRUE(projection.chunks()[i].span.same_as(fresh.chunks()[i].span)) << i;
        EXPECT_EQ(projection.theorem_numbers(), fresh.theorem_numbers());
        EXPECT_EQ(editor->rows.item_count(), projection.chunks().size());
    }
    std::string book;
};

TEST_F(HiddenBook, ItIsProjectedOnAWorkerOnceTheSourceRestsAndTheSwitchChunksOnlyWhatChangedSince) {
    set_caret(book.find("Stage 150"));
    // 100 ms must be too short for a rest, and the 500 ms added later must complete it.
    advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_FALSE(editor->projection.synced()) << "before the source rests";
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_EQ(editor->projection.synced(), source->text_generation());
    EXPECT_EQ(editor->rows.item_count(), editor->projection.chunks().size());
    // Typed after it was made, and switched to before the source rests again.
    type_in_source(book.find("Claim $x_{150}"), "New ");
    // Read after the typing and just before the switch: the count is a running total, so an equal
    // value afterwards means that the switch itself chunked nothing whole.
    const std::size_t chunkings = editor->projection.whole_chunkings();
    show();
    EXPECT_EQ(editor->projection.whole_chunkings(), chunkings);
    expect_as_made_afresh();
    // The offset from the unedited book still holds, as the inserted word comes after the heading
    // of Stage 150.
    const auto place = editor->caret_place(book.find("Stage 150"), true);
    EXPECT_TRUE(place);
}

TEST_F(HiddenBook, WhatItTypedWhileHiddenIsFollowedAtARestAndAFileLoadedAfreshIsProjectedAnewOnAWorker) {
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_TRUE(editor->projection.synced());
    // Typed near the start and near the end: followed once the source rests, chunk by chunk.
    type_in_source(book.find("Claim $x_{190}"), "Late ");
    // The later place was typed at first because both offsets come from the unedited book. Were
    // these six bytes put in first, the place in lemma 190 would lie six bytes further on than the
    // book says.
    type_in_source(book.find("Claim $x_{3}"), "Early ");
    advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_EQ(editor->projection.synced(), source->text_generation());
    // A matching generation tells only which edit was reached; the text is compared too, since a
    // wrongly followed edit could leave the right number on the wrong text.
    EXPECT_EQ(editor->projection.source(), source->value());
    // Another text, loaded afresh: the source cannot tell what changed.
    std::string other = book;
    // The search can go on from the same place, as the new word does not contain the old one. Each
    // of the 200 headings grows by two bytes, so the text differs from its first section to its
    // last.
    for (std::size_t at = other.find("Stage "); at != std::string::npos; at = other.find("Stage ", at))
        other.replace(at, 6, "Chapter ");
    update([&](Context&) {
        source.update([&](InputBaseState& state) {
            state.change_text(tamsi::base::input::TextReplacement::whole(other),
                              tamsi::base::input::ChangeOptions::start_over());
        });
    });
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_EQ(editor->projection.synced(), source->text_generation());
    const std::size_t moved = editor->projection.moved_bytes();
    const std::size_t chunkings = editor->projection.whole_chunkings();
    show();
    // The limit is on what the switch adds to the total. Moving the whole text even once would
    // exceed a quarter of it.
    EXPECT_LT(editor->projection.moved_bytes() - moved, other.size() / 4);
    EXPECT_EQ(editor->projection.whole_chunkings(), chunkings);
    expect_as_made_afresh();
}

TEST_F(HiddenBook, ACompilesNumbersThatComeWhileHiddenAreCountedInAProjectionMadeAgain) {
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_TRUE(editor->projection.synced());
    // New numbers leave the text and its generation as they are, so neither can show that the
    // projection was replaced. The id of a chunk can, and is kept for that.
    const auto before = editor->projection.chunks()[1].id;
    // Each section holds one lemma, so counting in the text gives numbers that end in 1. The 1.4
    // given here for lemma 7 is thus distinct from a counted one.
    const auto labels = std::make_shared<const latex::labels::Labels>(
        latex::labels::Labels::parse("\\newlabel{l:7}{{1.4}{3}}\n"));
    const latex::labels::Numbers numbers{labels, nullptr, false};
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.set_numbers(numbers); }); });
    advance(std::chrono::milliseconds(500));
    settle();
    // Made again: its chunks have ids of their own.
    EXPECT_NE(editor->projection.chunks()[1].id, before);
    EXPECT_EQ(editor->rows.item_count(), editor->projection.chunks().size());
    latex::projection::Projection fresh;
    fresh.sync(1, [&] { return latex::projection::SourceEdit(book); }, At{0}, At{0}, false);
    // Both sides are given the same numbers, so a difference can come only from the projections.
    EXPECT_EQ(editor->projection.theorem_numbers(&numbers), fresh.theorem_numbers(&numbers));
    show();
    expect_as_made_afresh();
}

TEST_F(HiddenBook, WhatHappensWhileAProjectionIsMadeAgainIsFollowedOnceItIsTaken) {
    advance(std::chrono::milliseconds(500));
    settle();
    ASSERT_TRUE(editor->projection.synced());
    const auto before = editor->projection.chunks()[1].id;
    const auto labels = std::make_shared<const latex::labels::Labels>(
        latex::labels::Labels::parse("\\newlabel{l:7}{{1.4}{3}}\n"));
    const latex::labels::Numbers numbers{labels, nullptr, false};
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.set_numbers(numbers); }); });
    settle();
    // The caret moves just as the rest ends and the worker starts on the compile's numbers.
    const Task<> move = after(std::chrono::milliseconds(400), [&] {
        source.update([&](InputBaseState& state) {
            tamsi::base::input::set_selected_range_with_direction(state, Range::at(book.find("Stage 120")));
        });
    });
    advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_NE(editor->projection.chunks()[1].id, before) << "made again with the numbers";
    // Later keys are still followed at a rest while hidden.
    type_in_source(book.find("Claim $x_{150}"), "New ");
    advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_EQ(editor->projection.synced(), source->text_generation());
    latex::projection::Projection fresh;
    // Made from the source's present text and not from the book, which lacks the word typed above.
    fresh.sync(1, [&] { return latex::projection::SourceEdit(source->value()); }, At{0}, At{0}, false);
    EXPECT_EQ(editor->projection.theorem_numbers(&numbers), fresh.theorem_numbers(&numbers));
    show();
    expect_as_made_afresh();
}

}  // namespace
}  // namespace quorbin::application::visual::editor
