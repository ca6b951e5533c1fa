#include "../../../latex/book_shape.h"
#include "../workspace_fixture.h"
#include "app/pdf_view/pdf_view.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/math_preview/math_state.h"
#include "os/process.h"
#include "support/rope.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/protocol.h"
#include "testing/book.h"
#include "testing/gate.h"

#include <functional>

// A jump from the PDF into a chapter of a book that is not open yet, and a switch from the visual editor to
// the source of a book: the formulas get their pictures only after the source editor is shown, and the rows
// that they take above the caret's line must not push that line off the screen.

namespace quorbin::application::math_preview {
namespace {

using quorbin::test::Gate;

class BookJumpTest : public WorkspaceFixture {
protected:
    BookJumpTest()
        : faked_(observe_new<Workspace>([this](const Entity<Workspace>& made) { fake_tex(*made); })) {}

    ~BookJumpTest() override { gate->let_through(); }

    /// Typesets every formula as a picture 40 pixels high, once the gate is open.
    void fake_tex(const Workspace& workspace) {
        workspace.math->assets.update([&](visual::Assets& assets) {
            assets.typesetter = [gate = gate](const Path&, std::string_view,
                                              std::span<const math::Equation> equations, float,
                                              std::stop_token stop) -> Result<std::vector<math::Typeset>> {
                if (!gate->wait(std::move(stop)))
                    return fail(os::cancelled());
                std::vector<math::Typeset> pages;
                pages.reserve(equations.size());
                for (size_t i = 0; i < equations.size(); ++i)
                    pages.push_back({{std::vector<std::uint8_t>(10 * 40 * 4, 0), 10, 40}, {}, std::nullopt});
                return pages;
            };
        });
    }

    /// Whether the source editor's last frame drew the caret inside the editor, on the line `line` (from 1).
    bool caret_line_on_screen(size_t line) const {
        const auto& editor = *ws().source;
        const auto& display = editor.display();
        const size_t caret_line = editor.text().offset_to_point(editor.cursor()).row + 1;
        const auto& caret = display.last_layout->active_caret_bounds;
        return caret_line == line && caret && display.input_bounds.contains(*caret);
    }

    /// The rows that the pictures take above `line` (from 1).
    size_t picture_rows_above(size_t line) const {
        size_t rows = 0;
        for (const auto& spacer : ws().math->spacers->spacers({0, line - 1}))
            rows += spacer.rows;
        return rows;
    }

    /// The line (from 1) of the first row that the source editor shows.
    size_t first_line_shown() const {
        const auto& editor = *ws().source;
        return editor.text().offset_to_point(source_top::top_place(editor, std::nullopt).value()).row + 1;
    }

    /// A book opened in the visual editor, Ctrl+End there and the switch back to the source, before any
    /// picture is typeset. Returns the caret's line (from 1).
    size_t switch_from_the_end_of_a_book() {
        folder.write("book/main.tex", latex::testing::book_shape(24));
        open_project("book");
        run(&Workspace::toggle_visual);
        settle();
        EXPECT_FALSE(ws().source_shown());
        const size_t end = ws().source->text().size();
        update([&](Context&) {
            workspace()->visual_editor.update([&](visual::editor::VisualEditor& editor) {
                editor.select(end, end, visual::editor::CaretIntent::reset());
            });
        });
        settle();
        run(&Workspace::toggle_visual);
        settle();
        EXPECT_TRUE(ws().source_shown());
        redraw();
        return ws().source->text().offset_to_point(end).row + 1;
    }

    /// Lets the pictures come, enough of them above `line` to push it out of view.
    void let_pictures_push_out(size_t line) {
        gate->let_through();
        const auto pushed_out = [&] {
            const auto& display = ws().source->display();
            return double(picture_rows_above(line)) * display.last_layout->line_height >
                   display.input_bounds.size.height;
        };
        advance(std::chrono::milliseconds(700));
        ASSERT_TRUE(wait_until(pushed_out)) << picture_rows_above(line) << " rows above";
        redraw();
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

private:
    Subscription faked_;
};

TEST_F(BookJumpTest, AnUnopenedChapterShowsTheLineJumpedToAfterItsPicturesCome) {
    const test::Book book = test::write_book(folder / "book", {.size = 0.5});
    open_project("book");
    const test::BookKey& theorem = book.label("thm:preliminaries-9");
    const auto line = static_cast<size_t>(theorem.place.line);

    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) {
            compile::pdf_event(
                workspace,
                pdf_view::OpenSource{folder / "book" / theorem.place.file, static_cast<std::uint32_t>(line)},
                window);
        });
    });
    ASSERT_TRUE(loaded());
    ASSERT_EQ(open_path(), theorem.place.file.string());
    redraw();
    EXPECT_TRUE(caret_line_on_screen(line));

    gate->let_through();
    // Enough to push it out of view.
    const auto pushed_out = [&] {
        const auto& display = ws().source->display();
        return double(picture_rows_above(line)) * display.last_layout->line_height >
               display.input_bounds.size.height;
    };
    advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(wait_until(pushed_out))
        << ws().math->shown.size() << " formulas, " << picture_rows_above(line) << " rows above";
    redraw();
    EXPECT_TRUE(caret_line_on_screen(line));
}

/// Pictures made at an earlier visit take their rows as the chapter opens, before its first frame: a line
/// from the PDF, and a label that Go to Definition selects, whose start is revealed again as the visual
/// editor takes the file.
TEST_F(BookJumpTest, AChapterOpenedAgainShowsThePlaceJumpedToWhollyAmongItsPictures) {
    const test::Book book = test::write_book(folder / "book", {.size = 0.5});
    open_project("book");
    const test::BookKey& theorem = book.label("thm:preliminaries-9");
    const auto line = static_cast<size_t>(theorem.place.line);
    const auto from_pdf = [&] {
        update([&](Context& window) {
            workspace().update([&](Workspace& workspace) {
                compile::pdf_event(workspace,
                                   pdf_view::OpenSource{folder / "book" / theorem.place.file,
                                                        static_cast<std::uint32_t>(line)},
                                   window);
            });
        });
    };
    const auto to_definition = [&] {
        const std::string text = folder.read(std::filesystem::path("book") / theorem.place.file);
        const size_t label = text.find("\\label{" + theorem.key + "}");
        ASSERT_NE(label, std::string::npos);
        const size_t start = label + std::string_view("\\label{").size();
        const auto column = static_cast<std::uint32_t>(start - text.rfind('\n', start) - 1);
        const auto row = static_cast<std::uint32_t>(line - 1);
        const tamsi::base::input::lsp::ShowDocumentParams request{
            .uri = "file://localhost/" + theorem.place.file.generic_string(),
            .selection = {{row, column}, {row, column + static_cast<std::uint32_t>(theorem.key.size())}}};
        run(&Workspace::show_location, request);
    };
    from_pdf();
    ASSERT_TRUE(loaded());
    redraw();
    let_pictures_push_out(line);
    ASSERT_TRUE(caret_line_on_screen(line));

    for (const auto& [what, jump] : {std::pair{"from the PDF", std::function<void()>(from_pdf)},
                                     std::pair{"to the definition", std::function<void()>(to_definition)}}) {
        SCOPED_TRACE(what);
        open_file("main.tex");
        ASSERT_TRUE(loaded());
        redraw();
        jump();
        ASSERT_TRUE(loaded());
        redraw();
        advance(std::chrono::milliseconds(700));
        redraw();
        ASSERT_EQ(open_path(), theorem.place.file.string());
        const auto& display = ws().source->display();
        const double height = display.last_layout->line_height;
        const double top = display.input_bounds.top() + display.scroll.offset().y +
                           double(display.display_map.offset_to_display_row(ws().source->cursor())) * height;
        EXPECT_TRUE(caret_line_on_screen(line));
        EXPECT_GE(top, display.input_bounds.top());
        EXPECT_LE(top + height, display.input_bounds.bottom());
    }
}

TEST_F(BookJumpTest, TheCaretsLineStaysOnScreenAfterASwitchFromTheVisualEditorWhenThePicturesCome) {
    const size_t last_line = switch_from_the_end_of_a_book();
    ASSERT_TRUE(caret_line_on_screen(last_line));

    let_pictures_push_out(last_line);
    EXPECT_TRUE(caret_line_on_screen(last_line));
}

/// The user who scrolls right after the switch, before the pictures come, keeps the lines they scrolled to.
TEST_F(BookJumpTest, AScrollRightAfterTheSwitchKeepsItsLinesWhenThePicturesCome) {
    const size_t last_line = switch_from_the_end_of_a_book();
    const Point middle = ws().source->display().input_bounds.center();
    scroll(middle, ScrollDelta::lines(0, 60));
    redraw();
    const size_t first_line = first_line_shown();
    ASSERT_FALSE(caret_line_on_screen(last_line));
    ASSERT_LT(first_line + 40, last_line);

    let_pictures_push_out(last_line);
    EXPECT_EQ(first_line_shown(), first_line);
    // Rows that go away keep it too, as when the pictures are typeset again.
    update([&](Context&) { workspace().update([](Workspace& workspace) { clear_math(workspace); }); });
    redraw();
    EXPECT_EQ(first_line_shown(), first_line);
}

}  // namespace
}  // namespace quorbin::application::math_preview
