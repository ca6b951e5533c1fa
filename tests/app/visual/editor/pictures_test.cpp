#include "editor_fixture.h"

namespace quorbin::application::visual::editor {
namespace {

using namespace editor_testing;

/// Pictures of `width` by `height` pixels for every formula, typeset only once `gate` is opened.
Entity<Assets> gated_pictures(const Path& folder, std::shared_ptr<Gate> gate, std::uint32_t width,
                              std::uint32_t height) {
    auto pictures = make_entity<Assets>(folder, 1.0f);
    pictures.update([&](Assets& assets) {
        assets.typesetter = [gate, width,
                             height](const Path&, std::string_view, std::span<const math::Equation> equations,
                                     float, std::stop_token stop) -> Result<std::vector<math::Typeset>> {
            if (!gate->wait(std::move(stop)))
                return fail("Cancelled");
            std::vector<math::Typeset> pages;
            for (std::size_t i = 0; i < equations.size(); ++i)
                pages.push_back(
                    {{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height}, {}, {}});
            return pages;
        };
    });
    return pictures;
}

/// A chapter of paragraphs between display formulas, whose pictures, 160 pixels high, come only once the gate
/// is opened.
class FormulaChapter : public VisualEditorTest {
protected:
    void SetUp() override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 40; ++index)
            text += "Paragraph number " + std::to_string(index) + ".\n\n\\[ x_{" + std::to_string(index) +
                    "} = y \\]\n\n";
        text += "\\end{document}\n";
        chapter = text;
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", chapter});
                    editor =
                        make_entity<VisualEditor>(source, gated_pictures(Path(folder.path()), gate, 10, 160));
                }
                return editor;
            },
            {600, 700});
    }
    void TearDown() override { gate->let_through(); }

    /// Places the caret in the paragraph `index` and settles with it near the view's bottom, before any
    /// picture came.
    void caret_in_paragraph(int index) {
        open_fresh();
        update([&](Context& window) { window.focus(editor->focus); });
        set_caret(chapter.find("Paragraph number " + std::to_string(index) + "."));
        settle();
        // Revealed at the view's top; with the caret lower, the formulas above it are in view.
        update([&](Context&) {
            editor.update([](VisualEditor& self) {
                self.rows.scroll_by(self.caret_bounds()->top() - self.viewport.bottom() + 100);
                self.notify();
            });
        });
        settle();
        ASSERT_TRUE(editor->caret_bounds());
        ASSERT_TRUE(editor->viewport.contains(*editor->caret_bounds()));
    }
    float caret_y() const { return editor->caret_bounds()->top() - editor->viewport.top(); }
    float content_height() const { return editor->rows.max_offset_for_scrollbar().height; }
    /// Opens the gate and waits for the pictures to have made the rows taller.
    void pictures_come() {
        const float before = content_height();
        gate->let_through();
        advance(std::chrono::milliseconds(700));
        ASSERT_TRUE(wait_until([&] { return content_height() > before + 400; }));
        settle();
        redraw();
    }

    std::string chapter;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(FormulaChapter, PicturesComingAboveACaretInViewLeaveItsLineWhereItIsOnScreen) {
    caret_in_paragraph(20);
    const auto top = editor->rows.logical_scroll_top();
    const float y = caret_y();
    // Formulas stand in the view above the caret, whose pictures make them taller.
    ASSERT_GT(editor->projection.chunk_at(latex::projection::At{editor->head()}), top.item + 2);
    pictures_come();
    ASSERT_TRUE(editor->caret_bounds());
    EXPECT_NEAR(caret_y(), y, 1);
    EXPECT_NE(editor->rows.logical_scroll_top(), top);
}

TEST_F(FormulaChapter, OnceTheCaretIsScrolledOutOfViewTheRowsKeepTheirTop) {
    caret_in_paragraph(20);
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.rows.scroll_by(-self.viewport.height());
            self.notify();
        });
    });
    ASSERT_FALSE(editor->caret_bounds() && editor->viewport.intersects(*editor->caret_bounds()));
    const auto top = editor->rows.logical_scroll_top();
    pictures_come();
    EXPECT_EQ(editor->rows.logical_scroll_top(), top);
}

/// A chapter of lines with several inline formulas each, as a mathematical text has them: shown as their
/// source until their pictures come, the lines are longer and wrap onto more rows than with the pictures,
/// which are small.
class InlineFormulaChapter : public VisualEditorTest {
protected:
    void SetUp() override {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int index = 0; index < 60; ++index) {
            const std::string n = std::to_string(index);
            text += "Line " + n + " with $\\alpha_{" + n + "} \\leq \\beta_{" + n + "} + \\gamma$ and $x_{" +
                    n + "} = y_{" + n + "}$ and $\\mu(E_{" + n + "})$.\n\n";
        }
        text += "\\end{document}\n";
        chapter = text;
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", chapter});
                    editor =
                        make_entity<VisualEditor>(source, gated_pictures(Path(folder.path()), gate, 8, 8));
                }
                return editor;
            },
            {360, 400});
    }
    void TearDown() override { gate->let_through(); }

    std::size_t line(int index) const { return chapter.find("Line " + std::to_string(index) + " "); }
    /// Opens the chapter before any picture came, and switches to it as from a source editor that had line
    /// `top` at its top and the caret, in view, at the start of line `caret`.
    void switch_to(int top, int caret) {
        open_fresh();
        update([&](Context& window) { window.focus(editor->focus); });
        set_caret(line(caret));
        settle();
        update([&](Context&) {
            editor.update([&](VisualEditor& self) { self.place_after_switch(line(top), true); });
        });
        settle();
    }
    /// How far below the view's top the line starts; none when it is not laid out.
    std::optional<float> below_top(int index) const {
        const auto place = editor->caret_place(line(index), true);
        return place ? std::optional(place->first.y - editor->viewport.top()) : std::nullopt;
    }
    float caret_y() const { return editor->caret_bounds()->top() - editor->viewport.top(); }
    bool caret_in_view() const {
        const auto caret = editor->caret_bounds();
        return caret && caret->top() >= editor->viewport.top() &&
               caret->bottom() <= editor->viewport.bottom();
    }
    float content_height() const { return editor->rows.max_offset_for_scrollbar().height; }
    bool pictures_done() const {
        return !editor->assets->running && editor->assets->requests.empty() && !editor->assets->figures_busy;
    }
    /// Opens the gate and waits for the pictures to have made the rows shorter: they come in runs, those in
    /// view first, and each run can bring rows into view whose pictures are asked for then.
    void pictures_come() {
        const float before = content_height();
        gate->let_through();
        advance(std::chrono::milliseconds(700));
        ASSERT_TRUE(wait_until([&] { return content_height() < before - 200; }));
        for (int runs = 0;; ++runs) {
            // A run is typeset by a program of its own: wait for it in real time.
            ASSERT_TRUE(wait_until([&] { return !editor->assets->running; }));
            settle();
            redraw();
            settle();
            if (pictures_done())
                break;
            ASSERT_LT(runs, 50);
            advance(std::chrono::milliseconds(700));
        }
    }

    void act_then_pictures_come(const std::function<void()>& act);

    std::string chapter;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(InlineFormulaChapter, ASwitchsTopLineIsFoundAgainWhenThePicturesOfTheRowsInViewCome) {
    // Line 10 at the top and the caret eight lines below: as source, the lines between fill more than the
    // view, and the caret is kept at its bottom; with the pictures both fit.
    switch_to(10, 18);
    ASSERT_TRUE(caret_in_view());
    ASSERT_FALSE(below_top(10) && *below_top(10) > -1);
    pictures_come();
    ASSERT_TRUE(below_top(10));
    EXPECT_NEAR(*below_top(10), 0, 1);
    EXPECT_TRUE(caret_in_view());
    // Settled: a later run changes nothing that a scroll of the user's would then meet.
    EXPECT_FALSE(editor->switched);
}

TEST_F(InlineFormulaChapter, ACaretWhoseRowTheEditorNeverShowedIsInViewInTheSwitchsFirstFrame) {
    // The caret moved in the source editor while this one was hidden, so the rows around it were never
    // measured here; the switch's first frame is the only one drawn.
    open_fresh();
    update([&](Context& window) {
        window.focus(editor->focus);
        editor.update([&](VisualEditor& self) { self.activate(false, SyncReason::Outside); });
    });
    set_caret(line(18) + 30);
    // What the switch's first frame showed, read just before the next one is drawn, if one is.
    std::optional<bool> first_frame_shows_caret;
    std::optional<float> first_frame_caret_y;
    update([&](Context& window) {
        editor.update([&](VisualEditor& self) {
            self.activate(true, SyncReason::Outside);
            self.place_after_switch(line(14), true);
        });
        window.on_next_frame([&](Context& first) {
            first.on_next_frame([&](Context&) {
                first_frame_shows_caret = caret_in_view();
                if (first_frame_shows_caret.value())
                    first_frame_caret_y = caret_y();
            });
        });
    });
    EXPECT_TRUE(first_frame_shows_caret.value_or(caret_in_view()));
    // The frames after it, before any picture comes, keep the rows where the first one showed them.
    settle();
    ASSERT_TRUE(caret_in_view());
    EXPECT_NEAR(first_frame_caret_y.value_or(caret_y()), caret_y(), 1);
    // With the caret's row in view, the switch's line is as near the top as that allows.
    pictures_come();
    ASSERT_TRUE(below_top(14));
    EXPECT_NEAR(*below_top(14), 0, 1);
    EXPECT_TRUE(caret_in_view());
}

/// After a switch, `act` does what the user does before the pictures come; then they come, and the switch's
/// line is not brought back to the top, but the caret stays where it is on screen while the rows above it
/// become shorter, the one at the top too.
void InlineFormulaChapter::act_then_pictures_come(const std::function<void()>& act) {
    switch_to(10, 18);
    act();
    settle();
    ASSERT_TRUE(caret_in_view());
    const float y = caret_y();
    pictures_come();
    EXPECT_FALSE(below_top(10) && std::abs(*below_top(10)) < 1);
    ASSERT_TRUE(caret_in_view());
    EXPECT_NEAR(caret_y(), y, 1);
}

TEST_F(InlineFormulaChapter, TheUsersScrollLetsTheSwitchsPlaceGo) {
    act_then_pictures_come([&] { scroll(editor->viewport.center(), ScrollDelta::pixels(0, -30)); });
}

TEST_F(InlineFormulaChapter, TheUsersClickLetsTheSwitchsPlaceGo) {
    act_then_pictures_come([&] {
        const auto place = editor->caret_place(line(17), true);
        ASSERT_TRUE(place);
        click(place->first + Point{20, 5});
    });
}

}  // namespace
}  // namespace quorbin::application::visual::editor
