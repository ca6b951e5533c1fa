#include "editor_fixture.h"

namespace quorbin::application::visual::editor {
namespace {

using namespace editor_testing;

class LongDocument : public VisualEditorTest {
protected:
    void SetUp() override {
        long_text = document();
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", long_text});
                    editor =
                        make_entity<VisualEditor>(source, make_entity<Assets>(Path(folder.path()), 1.0f));
                }
                return editor;
            },
            {600, 300});
    }
    virtual std::string document() const {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text + "\\end{document}\n";
    }
    std::string long_text;
};

TEST_F(LongDocument, APageMoveFromACaretJustAboveTheViewStaysInTheView) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t middle = long_text.find("Paragraph number 30");
    set_caret(middle);
    ASSERT_TRUE(editor->caret_bounds());
    // Scroll the caret's line just out of view at the top, then ask for a page down from it.
    const Bounds caret = *editor->caret_bounds();
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            const float above = caret.bottom() + 2 - self.viewport.top();
            self.rows.scroll_by(above);
            self.reveal = 0;
            self.notify();
        });
    });
    const Bounds viewport = editor->viewport;
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            const auto moved = self.caret_place(middle, true).value().first;
            const float delta = 0.9f * viewport.height();
            self.page_move = PageMove{
                .target = {moved.x, moved.y},
                .delta = delta,
                .scroll = -self.rows.scroll_px_offset_for_scrollbar().y,
                .top = self.rows.logical_scroll_top(),
                .steps = 0,
            };
            self.rows.scroll_by(delta);
            self.notify();
        });
    });
    EXPECT_GT(selection().start, middle);
    EXPECT_LT(selection().start, long_text.find("\\end{document}") - 2);
}

/// Short paragraphs first, from which the rows' height estimate is taken, and long ones further on.
class MixedDocument : public LongDocument {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 40; ++index)
            text += "Short " + std::to_string(index) + ".\n\n";
        for (int index = 0; index < 40; ++index) {
            text += "Long " + std::to_string(index);
            for (int word = 0; word < 50; ++word)
                text += " words";
            text += ".\n\n";
        }
        return text + "\\end{document}\n";
    }
};

TEST_F(MixedDocument, APageUpAfterAFarJumpKeepsTheCaretsPlaceOnScreen) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    // Far into the long paragraphs, none of them measured: the rows above the view are measured as the page
    // brings them near, which moves the rows' pixel offset though they did not scroll for it.
    const std::size_t far = long_text.find("Long 30");
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.rows.scroll_to({self.projection.chunk_at(At{far}), 0});
            self.notify();
        });
    });
    set_caret(far + 40);
    ASSERT_TRUE(editor->caret_bounds());
    // The caret's line in the middle of the view, so that a page move that went wrong ends elsewhere.
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.rows.scroll_by(self.caret_bounds()->center().y - self.viewport.center().y);
            self.reveal = 0;
            self.notify();
        });
    });
    ASSERT_TRUE(editor->caret_bounds());
    const float before = editor->caret_bounds()->center().y;
    ASSERT_NEAR(before, editor->viewport.center().y, 12);
    for (const bool down : {false, true, false}) {
        const std::size_t from = selection().start;
        update([&](Context&) { editor.update([&](VisualEditor& self) { self.page(down, false); }); });
        ASSERT_TRUE(editor->caret_bounds());
        EXPECT_EQ(selection().start > from, down);
        EXPECT_NEAR(editor->caret_bounds()->center().y, before, 12) << down;
    }
}

/// A reference in the first paragraph, and enough paragraphs below it for a page.
class ChipDocument : public LongDocument {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\begin{document}\nSee \\ref{d:x} here.\n\n";
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text + "\\end{document}\n";
    }
};

// Shift+Page Down from inside a reference's key, shown as its source, takes the reference whole, as Shift
// with an arrow does: the selection began inside its key, and taken away it left "\ref{d:}" behind.
TEST_F(ChipDocument, ShiftPageDownFromInsideAChipTakesItWhole) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t chip = long_text.find("\\ref{d:x}");
    set_caret(chip + std::string_view("\\ref{d:").size());
    ASSERT_TRUE(editor->caret_bounds());
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.page(true, true); }); });
    update([&](Context&) {});
    EXPECT_EQ(selection().start, chip);
    EXPECT_GT(selection().end, long_text.find("Paragraph number 5"));
}

TEST_F(LongDocument, ARevealedCaretEndsTwentyFourPixelsInsideTheView) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    set_caret(long_text.find("Paragraph number 20"));
    ASSERT_TRUE(editor->caret_bounds());
    // The caret 10 px below the view's top: the rows scroll back by 14 px.
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            self.rows.scroll_by(self.caret_bounds()->top() - self.viewport.top() - 10);
            self.reveal = 0;
            self.notify();
        });
    });
    ASSERT_NEAR(editor->caret_bounds()->top() - editor->viewport.top(), 10, 1);
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.reveal = 3;
            self.notify();
        });
    });
    EXPECT_NEAR(editor->caret_bounds()->top() - editor->viewport.top(), 24, 1);
    EXPECT_EQ(editor->reveal, 0);
}

/// A file of a book's chapter, without a preamble: its first line is the rows' first.
class LongChapter : public LongDocument {
protected:
    std::string document() const override {
        std::string text;
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text;
    }
};

TEST_F(LongChapter, AKeyWhereTheRowsCanGoNoFurtherTowardTheCaretDrawsOneFrame) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    // The last first, so that its key leaves the first paragraph's offset as it is.
    const std::vector<std::pair<std::string_view, std::size_t>> places{
        {"the last line, with the rows at the document's end", long_text.find("Paragraph number 59") + 4},
        {"the first line, with the rows at the top", long_text.find("Paragraph number 0") + 4},
    };
    for (const auto& [name, offset] : places) {
        SCOPED_TRACE(name);
        set_caret(offset);
        settle();
        ASSERT_TRUE(editor->caret_bounds());
        const std::size_t before = window().frames_presented;
        type("w");
        advance(std::chrono::milliseconds(100));
        EXPECT_EQ(window().frames_presented - before, 1U) << "no frame scrolls rows that cannot move";
        EXPECT_EQ(editor->reveal, 0);
        EXPECT_FALSE(is_animating());
        const auto caret = editor->caret_bounds();
        ASSERT_TRUE(caret);
        EXPECT_GE(caret->top(), editor->viewport.top());
        EXPECT_LE(caret->bottom(), editor->viewport.bottom());
    }
}

// The rows that a taller window brings into view are decorated in the frame that first shows them, so that it
// is the only frame after the new size.
TEST_F(LongChapter, AWindowMadeTallerShowsItsNewRowsInOneFrame) {
    resize({520, 300});
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    settle();
    for (const float height : {700.0F, 1800.0F, 1000.0F}) {
        SCOPED_TRACE(height);
        const Range before = editor->visible_rows;
        const std::size_t frames = window().frames_presented;
        resize({520, height});
        advance(std::chrono::milliseconds(100));
        EXPECT_NE(editor->visible_rows.end, before.end);
        EXPECT_EQ(window().frames_presented - frames, 1U);
        EXPECT_FALSE(is_animating());
    }
}

/// A paragraph much taller than the view at a narrow width, with short ones after it.
class TallParagraph : public LongDocument {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 200; ++index)
            text += "Sentence number " + std::to_string(index) + " of the tall paragraph. ";
        text += "\n\n";
        for (int index = 0; index < 60; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n";
        return text + "\\end{document}\n";
    }
};

// Widened, the tall paragraph becomes shorter than the distance from its top to the view's: the caret near
// its end stays where it was on screen, and is not left above a view of the paragraphs after it.
TEST_F(TallParagraph, AWiderWindowKeepsTheCaretDeepInATallRowWhereItWas) {
    resize({360, 400});
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    set_caret(long_text.find("Sentence number 190"));
    settle();
    const auto before = editor->caret_bounds();
    ASSERT_TRUE(before);
    for (const float width : {600.0F, 1000.0F}) {
        SCOPED_TRACE(width);
        resize({width, 400});
        settle();
        const auto caret = editor->caret_bounds();
        ASSERT_TRUE(caret);
        EXPECT_NEAR(caret->top() - editor->viewport.top(), before->top() - editor->viewport.top(), 1);
    }
}

TEST_F(LongDocument, TheTopLineIsTheHintWhileItHoldsTheTopAndAFarPendingTopIsDropped) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    const std::size_t line = long_text.find("Paragraph number 10");
    set_caret(line);
    update([&](Context&) {
        editor.update([&](VisualEditor& self) {
            const auto place = self.caret_place(line, true).value().first;
            self.rows.scroll_by(place.y - self.viewport.top() + 2);
            self.reveal = 0;
            self.notify();
        });
    });
    EXPECT_EQ(editor->top_source(line), line);
    EXPECT_NE(editor->top_source(line + 200), line + 200);

    // A switch's line far below the rows laid out is gone to, its row first.
    const std::size_t far = long_text.find("Paragraph number 45");
    update(
        [&](Context&) { editor.update([&](VisualEditor& self) { self.place_after_switch(far, false); }); });
    settle();
    const auto place = editor->caret_place(far, true);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->first.y, editor->viewport.top(), 1);
    EXPECT_EQ(editor->top_source(std::nullopt), far);
}

/// A preamble of forty lines, which shows as one row of source while the caret is in it, before a short body.
class LongPreamble : public VisualEditorTest {
protected:
    void SetUp() override {
        long_text = "\\documentclass{article}\n";
        for (int index = 0; index < 40; ++index)
            long_text += "\\usepackage{package" + std::to_string(index) + "}\n";
        long_text += "\\begin{document}\nHello.\n\\end{document}\n";
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", long_text});
                    editor = make_entity<VisualEditor>(source, untypeset_pictures());
                }
                return editor;
            },
            {600, 300});
    }
    std::string long_text;
};

TEST_F(LongPreamble, TheLineThatTheSourceEditorHadAtItsTopIsAtTheTopInTheSwitchsFirstFrame) {
    open_fresh();
    update([&](Context& window) { window.focus(editor->focus); });
    set_caret(long_text.find("package30"));
    const std::size_t top = long_text.find("\\usepackage{package20}");
    ASSERT_EQ(editor->projection.chunk_at(At{top}), 0U);
    const std::uint64_t before = context().frame_number();
    update(
        [&](Context&) { editor.update([&](VisualEditor& self) { self.place_after_switch(top, false); }); });
    EXPECT_EQ(context().frame_number() - before, 1U);
    const auto place = editor->caret_place(top, true);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->first.y, editor->viewport.top(), 1);
}

}  // namespace
}  // namespace quorbin::application::visual::editor
