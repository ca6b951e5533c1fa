#include "../workspace_fixture.h"
#include "app/preferences/appearance.h"
#include "app/visual/assets.h"
#include "app/visual/editor/actions.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/math_preview/math_state.h"
#include "os/files.h"
#include "platform/entity/read_tracker.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/component/theme/theme.h"
#include "testing/book.h"

#include <mutex>

namespace quorbin::application::math_preview {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;

constexpr std::string_view paper = "\\documentclass[leqno]{article}\n\\usepackage{amsmath}\n"
                                   "\\newcommand{\\R}{\\mathbb{R}}\n\\begin{document}\nText.\n"
                                   "\\[ a + b \\]\nMore.\n\\begin{align}\nx &= \\R\n\\end{align}\n"
                                   "\\end{document}\n";

class MathPreviewTest : public WorkspaceFixture {
protected:
    /// The fake takes the place of TeX as soon as a workspace is made, before its first file is shown.
    MathPreviewTest()
        : faked_(observe_new<Workspace>([this](const Entity<Workspace>& made) { fake_tex(*made); })) {}

    /// Typesets every formula as a black picture 30 pixels high, and notes the preambles it was given; the
    /// visual editor's too, in `visual_preambles`, once `fake_visual` is set.
    void fake_tex(const Workspace& workspace) {
        workspace.math->assets.update(
            [&](visual::Assets& assets) { assets.typesetter = typesetter(preambles); });
        if (fake_visual) {
            workspace.visual_editor->assets.update(
                [&](visual::Assets& assets) { assets.typesetter = typesetter(visual_preambles); });
        }
    }
    using Preambles = std::shared_ptr<std::pair<std::mutex, std::vector<std::string>>>;
    visual::Typesetter typesetter(const Preambles& preambles) const {
        return [seen = preambles, undefined = undefined, wide = wide](
                   const Path&, std::string_view preamble, std::span<const math::Equation> equations, float,
                   std::stop_token) -> Result<std::vector<math::Typeset>> {
            {
                const std::lock_guard lock(seen->first);
                seen->second.emplace_back(preamble);
            }
            std::vector<math::Typeset> pages;
            pages.reserve(equations.size());
            for (const auto& equation : equations) {
                std::optional<math::PageError> error;
                if (!undefined.empty() && equation.source.contains(undefined))
                    error = math::PageError{fmt::format("Undefined control sequence: {}", undefined), 1};
                const bool is_wide = !wide.empty() && equation.source.contains(wide);
                const std::uint32_t width = is_wide ? 3000 : 10;
                const std::uint32_t height = is_wide ? 600 : 30;
                pages.push_back(
                    {{std::vector<std::uint8_t>(width * height * 4, 0), width, height}, {}, error});
            }
            return pages;
        };
    }
    /// Waits for the pause after typing and for the pictures.
    [[nodiscard]] bool shown(size_t count) {
        advance(700ms);
        return pictures(count);
    }
    /// Waits, without moving the clock, for `count` formulas to have their pictures.
    [[nodiscard]] bool pictures(size_t count) {
        return wait_until([&] {
            return std::ranges::count_if(ws().math->shown, [](const Shown& s) {
                       return s.picture.has_value();
                   }) == static_cast<ptrdiff_t>(count);
        });
    }
    std::vector<tamsi::base::input::Spacer> spacers() const {
        return ws().math->spacers->spacers({0, SIZE_MAX});
    }
    float line_height() const { return ws().source->display().last_layout->line_height; }
    static std::vector<std::string> typeset(const Preambles& preambles) {
        const std::lock_guard lock(preambles->first);
        return preambles->second;
    }
    std::vector<std::string> typeset_preambles() { return typeset(preambles); }

    Preambles preambles = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
    bool fake_visual = false;
    Preambles visual_preambles = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
    /// TeX draws something for a formula with this macro, but says that it does not know it.
    std::string undefined;
    /// TeX draws a formula with this in it 3000 pixels wide and 600 high.
    std::string wide;

private:
    Subscription faked_;
};

TEST_F(MathPreviewTest, DisplayFormulasGetRowsUnderTheirLastLineAndKeepThemWhileEdited) {
    folder.write("paper/main.tex", paper);
    open_project();
    // A file just opened shows its pictures without the pause that follows typing.
    ASSERT_TRUE(pictures(2));
    const size_t rows = spacer_rows(30, line_height());
    EXPECT_EQ(spacers(), (std::vector<tamsi::base::input::Spacer>{{.line = 5, .rows = rows},
                                                                  {.line = 9, .rows = rows}}));
    // The document numbers its equations on the left, and its preamble reaches the typesetter.
    EXPECT_FALSE(ws().math->assets->reqno);
    ASSERT_FALSE(typeset_preambles().empty());
    EXPECT_NE(typeset_preambles().back().find("\\newcommand{\\R}"), std::string::npos);
    EXPECT_NE(typeset_preambles().back().find("{leqno}{amsmath}"), std::string::npos);

    // While the edited formula is typeset again, its old picture stays, and so do its rows.
    workspace().update([](Workspace& self) {
        self.source.update([](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(
                TextReplacement::whole(std::string(paper).replace(paper.find("a + b"), 5, "a + c")),
                ChangeOptions::program());
        });
    });
    advance(700ms);
    EXPECT_TRUE(wait_until([&] {
        return ws().math->shown.size() == 2 &&
               ws().math->shown[0].equation.source.find("a + c") != std::string::npos;
    }));
    ASSERT_TRUE(ws().math->shown[0].picture);
    EXPECT_EQ(spacers().size(), 2U);
    // A file that moves keeps its rows, and its text stays where it was, while it is searched again.
    workspace().update(
        [](Workspace& self) { self.follow_rename("paper/main.tex", "paper/moved.tex", std::nullopt); });
    EXPECT_EQ(spacers().size(), 2U);
    EXPECT_TRUE(pictures(2));

    // Another theme recolours the pictures at once: the ink takes the new text colour.
    for (const auto choice : {ThemeChoice::Dark, ThemeChoice::Light}) {
        appearance::set_mode(choice);
        settle();
        const visual::Ink ink{tamsi::theme().colors.foreground.to_rgba()};
        const auto pixels = ws().math->assets.update([&](visual::Assets& assets) {
            return assets.picture(*ws().math->shown[1].picture).image->to_rgba();
        });
        EXPECT_EQ(pixels[0], ink.rgb()[0]) << tamsi::theme().is_dark();
        EXPECT_EQ(pixels[3], 255);
    }

    run(&Workspace::close_without_saving);
    EXPECT_TRUE(spacers().empty());
}

// A window moved to a screen of twice the density, or given twice the scale, shows pictures made at it: of
// twice the pixels, in the same room. Those made before kept the old scale, drawn at half the size.
TEST_F(MathPreviewTest, PicturesAreMadeAgainAtTheScaleThatTheWindowTakes) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    EXPECT_EQ(ws().math->shown[0].picture->size, (Size{10, 30}));
    resize(default_window_size, 2);
    EXPECT_TRUE(wait_until([&] {
        return std::ranges::all_of(
            ws().math->shown, [](const Shown& s) { return s.picture && s.picture->size == Size{5, 15}; });
    }));
    EXPECT_EQ(spacers().front().rows, spacer_rows(15, line_height()));
    EXPECT_EQ(ws().visual_editor->assets->scale, 2);
}

TEST_F(MathPreviewTest, RowsAndPicturesMoveWithTheLinesThatEditsAddOrTakeAwayBeforeTheFormulasAreFoundAgain) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    const size_t rows = spacer_rows(30, line_height());
    // The lines of the pictures, and the rows that the editor shows under each.
    const auto placed = [&] {
        std::vector<std::pair<size_t, size_t>> lines;
        ws().math->spacers->formulas.for_each([&](size_t line, const PictureRows& under) {
            EXPECT_TRUE(under.picture);
            lines.emplace_back(line, ws().source->display().display_map.spacer_rows_beside(line).below);
        });
        return lines;
    };
    const auto now = [&] { return ws().source->text().to_string(); };
    const auto edit = [&](Range range, std::string_view text) {
        select(range);
        type_into_source(text);
    };
    // Each is seen before typing pauses, after which the formulas are looked for again.
    const std::vector<std::tuple<const char*, std::function<void()>, std::vector<size_t>>> steps = {
        {"lines added before both", [&] { edit(Range::at(now().find("Text.")), "a\n\nb "); }, {7, 11}},
        {"a key within a line", [&] { edit(Range::at(now().find("More")), "x"); }, {7, 11}},
        {"Enter at the end of a formula",
         [&] { edit(Range::at(now().find('\n', now().find("\\["))), "\n"); },
         {7, 12}},
        {"a line taken away between them",
         [&] { edit({now().find("xMore"), now().find("\\begin{align}")}, ""); },
         {7, 11}},
        {"the pictures asked for again meanwhile, in another colour",
         [&] {
             appearance::set_mode(ThemeChoice::Dark);
             settle();
         },
         {7, 11}},
    };
    for (const auto& [what, step, lines] : steps) {
        SCOPED_TRACE(what);
        step();
        std::vector<std::pair<size_t, size_t>> wanted;
        for (const size_t line : lines)
            wanted.emplace_back(line, rows);
        EXPECT_EQ(placed(), wanted);
    }
    // Looked for again, the formulas are where their rows went.
    const auto followed = placed();
    advance(700ms);
    ASSERT_TRUE(
        wait_until([&] { return !ws().math->math_task.is_pending() && !ws().math->finding.is_pending(); }));
    EXPECT_EQ(placed(), followed);
}

TEST_F(MathPreviewTest, PicturesMovedWhileTheVisualEditorShowsDrawTheWindowAgainOnlyOnceTheSourceShows) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    const size_t rows = spacer_rows(30, line_height());
    const auto rows_at = [&](size_t line) {
        return ws().source->display().display_map.spacer_rows_beside(line).below;
    };
    int notified = 0;
    const Subscription counted = observe_all_notifications([&](EntityId entity) {
        if (entity == workspace().id())
            ++notified;
    });
    const auto enter_before_both = [&] {
        notified = 0;
        select(Range::at(ws().source->text().to_string().find("Text.")));
        type_into_source("\n");
    };
    enter_before_both();
    EXPECT_GT(notified, 0);
    EXPECT_EQ(rows_at(6), rows);

    dispatch(visual::editor::ToggleVisual{});
    settle();
    ASSERT_TRUE(ws().visual_editor->is_shown());
    enter_before_both();
    EXPECT_EQ(notified, 0);

    dispatch(visual::editor::ToggleVisual{});
    settle();
    ASSERT_FALSE(ws().visual_editor->is_shown());
    EXPECT_EQ(rows_at(7), rows);
    EXPECT_EQ(rows_at(11), rows);
}

TEST_F(MathPreviewTest, APauseInTypingThatFindsThePicturesAsTheyWereDrawsNothingAgain) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    int notified = 0;
    const Subscription counted = observe_all_notifications([&](EntityId entity) {
        if (entity == workspace().id())
            ++notified;
    });
    const auto pause_after = [&](std::string_view before, std::string_view typed) {
        select(Range::at(ws().source->text().to_string().find(before)));
        type_into_source(typed);
        notified = 0;
        advance(1s);
        EXPECT_TRUE(wait_until([&] { return ws().math->found_in == ws().source->text_generation(); }));
        settle();
        return notified;
    };
    // A letter in the prose leaves both formulas and their pictures where they were. The first edit of the
    // file changes what the workspace shows of it.
    pause_after("Text.", "x");
    EXPECT_EQ(pause_after("Text.", "y"), 0);
    EXPECT_TRUE(pictures(2));
    // One in a formula has it typeset again, and drawn again once its new picture comes.
    select(Range::at(ws().source->text().to_string().find("a + b")));
    type_into_source("2");
    notified = 0;
    advance(1s);
    EXPECT_TRUE(wait_until([&] { return notified > 0; }));
    EXPECT_NE(ws().math->shown[0].equation.source.find("2a + b"), std::string::npos);
    EXPECT_TRUE(pictures(2));
}

TEST_F(MathPreviewTest, AnIncludedChapterIsTypesetWithTheMainDocumentsPreamble) {
    folder.write("paper/main.tex", paper);
    folder.write("paper/chapter.tex", "Chapter.\n\\begin{equation}\n\\R^2\n\\end{equation}\n");
    open_project();
    open_file("chapter.tex");
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(spacers().front().line, 3U);
    EXPECT_NE(typeset_preambles().back().find("\\newcommand{\\R}"), std::string::npos);
}

// The head of the text is read once for the keys in its body, and again for a key that reaches into it.
TEST_F(MathPreviewTest, APreambleEditedAfterTypingInTheBodyIsTypesetWithTheEdit) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    const auto now = [&] { return ws().source->text().to_string(); };
    const auto edit = [&](size_t at, std::string_view text) {
        select(Range::at(at));
        type_into_source(text);
    };
    edit(now().find("a + b") + 5, " + c");
    ASSERT_TRUE(shown(2));
    edit(now().find("More."), "More text. ");
    advance(700ms);
    edit(now().find("\\begin{document}"), "\\newcommand{\\Z}{\\mathbb{Z}}\n");
    edit(now().find("a + b"), "\\Z + ");
    ASSERT_TRUE(shown(2));
    ASSERT_TRUE(wait_until([&] { return typeset_preambles().back().contains("\\newcommand{\\Z}"); }));
    EXPECT_TRUE(typeset_preambles().back().contains("\\newcommand{\\R}"));
}

// A chapter opened straight into the visual editor, before the main document's preamble and the macros that
// it inputs are read: its formulas wait for them, and are typeset only with them.
TEST_F(MathPreviewTest, AChapterOpenedIntoTheVisualEditorIsTypesetOnlyWithTheMainDocumentsPreamble) {
    folder.write("thesis/main.tex", "\\documentclass{book}\n\\input{macros}\n\\begin{document}\n"
                                    "\\include{chapters/one}\n\\end{document}\n");
    folder.write("thesis/macros.tex", "\\newcommand{\\RR}{\\mathbb{R}}\n");
    folder.write("thesis/chapters/one.tex", "\\chapter{One}\nLet $x \\in \\RR$.\n\\[ \\RR^2 \\]\n");
    Prefs::edit([&](Prefs& prefs) { prefs.recent = {{.path = folder / "thesis", .visual = true}}; });
    fake_visual = true;
    launch(folder / "thesis" / "chapters" / "one.tex");
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(ws().visual_editor->is_shown());
    const auto& pictures = *ws().visual_editor->assets;
    ASSERT_TRUE(wait_until([&] {
        return !typeset(visual_preambles).empty() && !pictures.running && pictures.requests.empty();
    }));
    for (const auto& preamble : typeset(visual_preambles))
        EXPECT_TRUE(preamble.contains("\\newcommand{\\RR}{\\mathbb{R}}")) << preamble;
}

TEST_F(MathPreviewTest, ThePreambleReadsTheProjectFilesThatItInputsAndFollowsTheirChanges) {
    folder.write("book/main.tex", "\\documentclass{book}\n\\newcommand{\\Op}{A}\n\\input{macros}\n"
                                  "\\usepackage{amsmath,notation}\n"
                                  "\\begin{document}\n\\[ \\UU_i \\to \\NN \\]\n\\input{chapters/one}\n"
                                  "\\end{document}\n");
    folder.write("book/macros.tex",
                 "\\newcommand{\\UU}{\\mathcal{U}}\n\\newtheorem{thm}{Theorem}\n\\renewcommand{\\Op}{B}\n");
    folder.write("book/notation.sty", "\\newcommand{\\NN}{\\mathbb{N}}\n");
    folder.write("book/chapters/one.tex", "\\begin{thm}\nTrue.\n\\end{thm}\n\\[ \\UU \\]\n");
    const auto last_preamble = [&] {
        const auto all = typeset_preambles();
        return all.empty() ? std::string() : all.back();
    };
    const auto theorem = [&] { return ws().visual_editor->projection.declared().theorem("thm") != nullptr; };
    open_project("book");
    ASSERT_TRUE(pictures(1));
    EXPECT_TRUE(last_preamble().contains("\\newcommand{\\UU}{\\mathcal{U}}")) << last_preamble();
    EXPECT_TRUE(last_preamble().contains("\\makeatletter\n\\newcommand{\\NN}")) << last_preamble();
    EXPECT_TRUE(last_preamble().contains("\\usepackage{amsmath}\n")) << last_preamble();
    // The visual editor knows the theorems declared there.
    run(&Workspace::toggle_visual);
    EXPECT_TRUE(theorem());
    // In the order TeX reads them: the main document's own preamble is not read again after its files.
    ASSERT_TRUE(ws().visual_editor->projection.declared().macro("Op"));
    EXPECT_EQ(ws().visual_editor->projection.declared().macro("Op")->text, "B");

    // A file that the preamble reads is read again when it changes on disk.
    folder.write("book/macros.tex", "\\newcommand{\\UU}{\\mathcal{V}}\n");
    EXPECT_TRUE(watcher_settles([&] { return !theorem(); }));
    run(&Workspace::toggle_visual);
    EXPECT_TRUE(wait_until([&] { return last_preamble().contains("\\mathcal{V}"); })) << last_preamble();

    // A chapter has the same preamble, and the open file's own text wins over what its disk holds.
    open_file("chapters/one.tex");
    ASSERT_TRUE(shown(1));
    EXPECT_TRUE(last_preamble().contains("\\mathcal{V}")) << last_preamble();
    open_file("macros.tex");
    workspace().update([](Workspace& self) {
        self.source.update([](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(
                TextReplacement::whole("\\newcommand{\\UU}{\\mathcal{W}}\n\\newtheorem{thm}{Theorem}\n"),
                ChangeOptions::program());
        });
        refresh_math(self);
    });
    ASSERT_TRUE(wait_until([&] { return !ws().math->preamble_task.is_pending(); }));
    EXPECT_TRUE(ws().math->preamble.text().contains("\\mathcal{W}")) << ws().math->preamble.text();
    EXPECT_EQ(folder.read("book/macros.tex"), "\\newcommand{\\UU}{\\mathcal{V}}\n");
    // Back in the chapter, in the visual editor, the edit made there holds.
    run(&Workspace::toggle_visual);
    open_file("chapters/one.tex");
    EXPECT_TRUE(wait_until([&] { return theorem(); }));
    EXPECT_TRUE(ws().math->preamble.text().contains("\\mathcal{W}")) << ws().math->preamble.text();
}

// The source editor colours a theorem that the macros declare as prose after a formula left open before it,
// as TeX reads it, and as a formula again once the macros declare it no longer.
TEST_F(MathPreviewTest, TheSourceEditorColoursWithTheTheoremsThatTheMacrosDeclare) {
    folder.write("book/main.tex", "\\documentclass{book}\n\\input{macros}\n\\begin{document}\n"
                                  "\\input{chapters/one}\n\\end{document}\n");
    folder.write("book/macros.tex", "\\newtheorem{conjecture}{Conjecture}\n");
    const std::string chapter = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n";
    folder.write("book/chapters/one.tex", chapter);
    // Whether the words of the theorem are coloured as a formula.
    const auto in_formula = [&] {
        struct Formulas final : tamsi::base::input::HighlightStyleResolver {
            std::optional<HighlightStyle> style(std::string_view name) const override {
                return name == "string.special.symbol" ? std::optional(HighlightStyle{.fade_out = 1.0F})
                                                       : std::nullopt;
            }
        } formulas;
        auto* highlighter = ws().source->layout_mode.highlighter();
        return highlighter &&
               highlighter->styles(Range::sized(chapter.find("Then"), 1), formulas).front().style.fade_out;
    };
    open_project("book");
    open_file("chapters/one.tex");
    ASSERT_TRUE(wait_until([&] { return !ws().math->theorems.empty() && !in_formula(); }));

    folder.write("book/macros.tex", "\\newcommand{\\RR}{\\mathbb{R}}\n");
    EXPECT_TRUE(watcher_settles([&] { return in_formula(); }));
}

TEST_F(MathPreviewTest, AFormulaThatTeXCouldNotDrawShowsTheErrorInItsRow) {
    folder.write("paper/main.tex", paper);
    // TeX draws something for an undefined macro, but says so: that picture is not the formula.
    undefined = "\\R";
    open_project();
    ASSERT_TRUE(pictures(1));
    ASSERT_TRUE(wait_until([&] { return ws().math->shown.size() == 2 && ws().math->shown[1].failure; }));
    EXPECT_EQ(*ws().math->shown[1].failure, "Undefined control sequence: \\R");
    EXPECT_FALSE(ws().math->shown[1].picture);
    EXPECT_EQ(spacers().back(), (tamsi::base::input::Spacer{.line = 9, .rows = 1}));
}

// A matrix of twenty columns is wider than the column of text: it is drawn whole, narrowed to the text's
// width, where its right part was cut off.
TEST_F(MathPreviewTest, AFormulaWiderThanTheTextIsNarrowedToIt) {
    wide = "pmatrix";
    folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\nText.\n"
                                   "\\[ \\begin{pmatrix} 1 & 2 \\end{pmatrix} \\]\n\\[ a \\]\nMore.\n"
                                   "\\end{document}\n");
    open_project();
    ASSERT_TRUE(pictures(2));
    redraw();
    // What is drawn in the rows under a line, down to the next line.
    const auto inked_under = [&](size_t line) {
        const Bounds text = ws().source->display().input_bounds;
        const auto row = tamsi::base::input::row_bounds(*ws().source, line);
        const auto next = tamsi::base::input::row_bounds(*ws().source, line + 1);
        EXPECT_TRUE(row && next);
        const Bounds under{{text.left(), row->bottom()}, {text.size.width, next->top() - row->bottom()}};
        return inked_bounds(under, color_at({text.right() - 2, row->bottom() + 1}));
    };
    // Whatever the editor's width, the matrix is narrowed to the text, and the rows under it are those of the
    // picture as drawn, not as wide as TeX drew it: no blank row is left between it and the next line.
    for (const Size window : {default_window_size, Size{1400, 600}, Size{500, 600}}) {
        SCOPED_TRACE(window.width);
        resize(window);
        advance(100ms);
        redraw();
        const Bounds text = ws().source->display().input_bounds;
        const auto matrix = inked_under(3);
        ASSERT_TRUE(matrix);
        EXPECT_LE(matrix->right(), text.right() + 0.5f);
        EXPECT_GT(matrix->size.width, text.size.width * 0.8f);
        // In proportion: as much narrower as it is lower.
        EXPECT_NEAR(matrix->size.height, matrix->size.width / 5, 2);
        const auto next = tamsi::base::input::row_bounds(*ws().source, 4);
        ASSERT_TRUE(next);
        EXPECT_GE(next->top() - matrix->bottom(), 5.5f);
        EXPECT_LT(next->top() - matrix->bottom(), line_height() + 6.5f);
        // One that fits keeps its size.
        const auto small = inked_under(4);
        ASSERT_TRUE(small);
        EXPECT_NEAR(small->size.width, 10, 1);
        EXPECT_NEAR(small->size.height, 30, 1);
    }
}

// A paragraph kept on one line can hold several displays: their pictures stand one under the other in the
// order of their formulas, in rows counted for them together, where they were drawn over each other above
// a blank band as high as the second.
TEST_F(MathPreviewTest, TheDisplaysOfOneLineStandOneUnderTheOther) {
    wide = "pmatrix";
    folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\nText.\n"
                                   "\\[ \\begin{pmatrix} 1 & 2 \\end{pmatrix} \\] and \\[ a \\] too.\n"
                                   "More.\n\\end{document}\n");
    open_project();
    ASSERT_TRUE(pictures(2));
    redraw();
    const Bounds text = ws().source->display().input_bounds;
    const float matrix_height = (text.size.width - ws().source->display().last_layout->text_x) / 5;
    size_t rows = 0;
    for (const auto& spacer : spacers())
        rows += spacer.line == 3 ? spacer.rows : 0;
    EXPECT_EQ(rows, static_cast<size_t>(std::ceil((matrix_height + 30 + 24) / line_height())));

    const auto row = tamsi::base::input::row_bounds(*ws().source, 3);
    const auto next = tamsi::base::input::row_bounds(*ws().source, 4);
    ASSERT_TRUE(row && next);
    const auto background = color_at({text.right() - 2, row->bottom() + 1});
    const auto inked = [&](float top, float bottom) {
        return inked_bounds({{text.left(), top}, {text.size.width, bottom - top}}, background);
    };
    // The matrix first, narrowed to the text, then the small one under it, and no blank band after them.
    const auto matrix = inked(row->bottom(), row->bottom() + matrix_height + 6);
    ASSERT_TRUE(matrix);
    EXPECT_GT(matrix->size.width, text.size.width * 0.8f);
    EXPECT_NEAR(matrix->size.height, matrix_height, 2);
    const auto small = inked(matrix->bottom() + 1, next->top());
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->size.width, 10, 1);
    EXPECT_NEAR(small->size.height, 30, 1);
    EXPECT_NEAR(small->top() - matrix->bottom(), 12, 1.5f);
    EXPECT_GE(next->top() - small->bottom(), 5.5f);
    EXPECT_LT(next->top() - small->bottom(), line_height() + 6.5f);
}

TEST_F(MathPreviewTest, OnlyThePicturesOnScreenAreTinted) {
    constexpr size_t formulas = 120;
    std::string text = "\\documentclass{article}\n\\begin{document}\n";
    for (size_t i = 0; i < formulas; ++i)
        text += fmt::format("Text {0}.\n\\[ x_{{{0}}} \\]\n", i);
    folder.write("paper/main.tex", text + "\\end{document}\n");
    open_project();
    ASSERT_TRUE(pictures(formulas));
    redraw();
    const size_t drawn = ws().math->assets->tinted.size();
    EXPECT_GT(drawn, 0U);
    EXPECT_LT(drawn, formulas / 2);
}

TEST_F(MathPreviewTest, APictureScrolledUnderTheFindPanelLeavesThePanelAsItWas) {
    std::string text = "\\documentclass{article}\n\\begin{document}\n\\[ a + b \\]\n";
    for (int line = 0; line < 80; ++line)
        text += fmt::format("Line {}.\n", line);
    folder.write("paper/main.tex", text + "\\end{document}\n");
    open_project();
    ASSERT_TRUE(pictures(1));
    update([&](Context&) {
        ws().source.update([](tamsi::base::input::InputBaseState& editor) {
            tamsi::base::input::open_search(editor, tamsi::base::input::SearchMode::Find);
            tamsi::base::input::set_search_query(editor, "Line", false);
        });
    });
    settle();
    const Bounds text_area = ws().source->display().input_bounds;
    const Bounds panel = bounds_of("search-panel");
    ASSERT_LE(panel.bottom(), text_area.top());
    const auto untouched = colors_in(panel);

    // Step by step, the formula's line and then its picture pass under the panel.
    for (int step = 0; step < 16; ++step) {
        scroll(text_area.center(), ScrollDelta::pixels(0, -8));
        settle();
        EXPECT_TRUE(colors_in(panel) == untouched) << "scrolled " << (step + 1) * 8;
    }
    EXPECT_LT(ws().source->display().last_scroll_offset.y, -100);
}

TEST_F(MathPreviewTest,
       AFirstSearchThatTheTextWasTypedIntoMeanwhileIsFollowedAtOnceByOneOfTheTextAsItStands) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    // A search of the text starts, and text is typed before it ends.
    const auto typed_during_search = [&](std::string_view before, std::string_view typed) {
        workspace().update([](Workspace& self) { refresh_math(self); });
        select(Range::at(text().find(before)));
        type_into_source(typed);
    };
    // As a book is in its first seconds, whose first search outlasts the first keys: a formula is typed while
    // the search runs, in a text whose formulas were never found.
    workspace().update([](Workspace& self) { clear_math(self); });
    typed_during_search("More.", "\\[ typed \\]\n");
    // Its pictures come without the pause that follows typing, the clock standing still, under the lines of
    // the text as it stands.
    ASSERT_TRUE(pictures(3));
    EXPECT_NE(ws().math->shown[1].equation.source.find("typed"), std::string::npos);
    const size_t rows = spacer_rows(30, line_height());
    EXPECT_EQ(spacers(),
              (std::vector<tamsi::base::input::Spacer>{
                  {.line = 5, .rows = rows}, {.line = 6, .rows = rows}, {.line = 10, .rows = rows}}));

    // Once pictures are shown, they move with the typing instead, until it pauses.
    typed_during_search("Text.", "\\[ again \\]\n");
    EXPECT_EQ(ws().math->shown.size(), 3U);
    EXPECT_EQ(spacers().front().line, 6U);
    EXPECT_TRUE(shown(4));
}

// A book that must be read whole, as one with text before \end{document} on its line, costs as much at each
// search: one that keys outdated is followed after the pause in typing, not at once, else each key typed
// during a search would have the whole text read again.
TEST_F(MathPreviewTest, AFirstSearchOfABookReadWholeThatTheTextWasTypedIntoMeanwhileWaitsForThePause) {
    std::string book = "\\documentclass{book}\n\\begin{document}\nText.\n\\[ a + b \\]\nMore.\n\n";
    while (book.size() < 300'000)
        book += "A paragraph of plain words that holds no formula at all, one of many in a long book.\n\n";
    book += "The last words.\\end{document}\n";
    folder.write("paper/main.tex", book);
    open_project();
    ASSERT_TRUE(pictures(1));
    ASSERT_TRUE(ws().math->finder->last_read_whole());
    workspace().update([](Workspace& self) {
        clear_math(self);
        refresh_math(self);
    });
    select(Range::at(text().find("More.")));
    type_into_source("\\[ typed \\]\n");
    ASSERT_TRUE(wait_until([&] { return !ws().math->finding.is_pending(); }));
    EXPECT_EQ(ws().math->shown.size(), 0U);
    // After the pause, the text as it stands is looked for.
    EXPECT_TRUE(shown(2));
    EXPECT_NE(ws().math->shown[1].equation.source.find("typed"), std::string::npos);
}

TEST_F(MathPreviewTest, AFileOpenedAgainShowsItsPicturesWhereTheyStoodBeforeItsFormulasAreFound) {
    folder.write("paper/main.tex", paper);
    folder.write("paper/other.tex", "Other.\n");
    open_project();
    ASSERT_TRUE(pictures(2));
    const auto placed = spacers();
    const Path cache = ws().math->assets->folder;
    ASSERT_TRUE(wait_in_real_time([&] {
        return std::ranges::any_of(
            os::list_folder(cache).value_or(std::vector<os::FolderEntry>()),
            [](const os::FolderEntry& entry) { return entry.path.extension() == ".placed"; });
    }));

    // What the first frame of each open draws: the rows and pictures as they are when the file is shown.
    std::vector<tamsi::base::input::Spacer> at_open;
    size_t pictured_at_open = 0;
    const auto seen = subscribe<Opened>(workspace(), [&](const Opened&) {
        at_open = spacers();
        pictured_at_open = static_cast<size_t>(
            std::ranges::count_if(ws().math->shown, [](const Shown& s) { return s.picture.has_value(); }));
    });
    open_file("other.tex");
    EXPECT_TRUE(at_open.empty());
    open_file("main.tex");
    EXPECT_EQ(at_open, placed);
    EXPECT_EQ(pictured_at_open, 2U);
    // The search that follows finds them there: nothing moves.
    ASSERT_TRUE(pictures(2));
    EXPECT_EQ(spacers(), placed);

    // At another font size their rows would be counted at a line height that the editor no longer has: the
    // pictures would lie over the lines under them, or leave gaps, until the search.
    open_file("other.tex");
    auto larger = ws().view();
    larger.font_size += 6;
    run(&Workspace::set_view, larger);
    open_file("main.tex");
    EXPECT_TRUE(at_open.empty());
    ASSERT_TRUE(pictures(2));

    // A text changed since is not the one they stood in: a line added above moves its formulas down a line,
    // and no row stands where they were.
    open_file("other.tex");
    folder.write("paper/main.tex", "% A note.\n" + std::string(paper));
    open_file("main.tex");
    EXPECT_TRUE(at_open.empty());
    ASSERT_TRUE(pictures(2));
    ASSERT_EQ(spacers().size(), 2U);
    EXPECT_EQ(spacers()[0].line, placed[0].line + 1);
}

TEST_F(MathPreviewTest, PlacesAreKeptOnlyForTheTextTheirFormulasWereFoundIn) {
    folder.write("paper/main.tex", paper);
    open_project();
    ASSERT_TRUE(pictures(2));
    ASSERT_TRUE(ws().math->kept_places);

    // A formula typed into keeps the picture of what it was until the pause after the typing; a redraw
    // meanwhile (here another theme's) must not keep that picture for the text as it now stands, which a
    // quit before the search would leave for the next open to show.
    workspace().update([](Workspace& self) {
        self.source.update([](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(
                TextReplacement::whole(std::string(paper).replace(paper.find("a + b"), 5, "a + c")),
                ChangeOptions::program());
        });
    });
    appearance::set_mode(ThemeChoice::Dark);
    settle();
    ASSERT_EQ(ws().math->shown.size(), 2U);
    EXPECT_NE(ws().math->kept_places->first, ws().source->text_generation());

    // Once its formulas are found in it and drawn, they are kept for it.
    advance(700ms);
    EXPECT_TRUE(wait_until([&] {
        return ws().math->kept_places && ws().math->kept_places->first == ws().source->text_generation();
    }));
    appearance::set_mode(ThemeChoice::Light);
    settle();
}

// A thesis whose preamble reads `macros.tex` and a package of its own: a chapter opened again in a new
// window, while that preamble is gathered again, shows its kept pictures only if every file that the preamble
// read holds what it held, and none that it looked for has been made since.
TEST_F(MathPreviewTest, AChapterOpenedAgainShowsItsKeptPicturesOnlyWhileThePreamblesFilesAreAsTheyWere) {
    test::write_book(folder / "thesis",
                     {.size = 0.1, .local_package = true, .crlf_chapter = "preliminaries"});
    constexpr std::string_view chapter = "chapters/preliminaries.tex";
    const Path record = [&] {
        open_project("thesis");
        open_file(chapter);
        // Looked for once the main document's preamble is read, after the pause.
        advance(700ms);
        EXPECT_TRUE(wait_until([&] { return ws().math->kept_places.has_value(); }));
        return ws().math->assets->folder;
    }();
    const auto kept = [&] {
        std::string bytes;
        for (const auto& entry : os::list_folder(record).value_or(std::vector<os::FolderEntry>()))
            if (entry.path.extension() == ".placed")
                bytes += os::read_file(entry.path).value_or("");
        return bytes;
    };
    ASSERT_TRUE(wait_in_real_time([&] { return !kept().empty(); }));
    // Those of the chapter's first lines, which its first screen shows.
    std::vector<tamsi::base::input::Spacer> placed;
    std::ranges::copy_if(spacers(), std::back_inserter(placed),
                         [](const auto& rows) { return rows.line < 200; });
    ASSERT_FALSE(placed.empty());
    ASSERT_LT(placed.size(), spacers().size());

    // Leaves the chapter in this window, which would otherwise keep its places for the files as they change,
    // makes `change` if any, and opens the chapter in a new window of the project, which reads the preamble's
    // files anew; gives the rows that the chapter had when it was shown, once the record is written for what
    // it finds.
    const auto reopen = [&](const std::function<void()>& change) {
        open_file("macros.tex");
        if (change) {
            change();
            EXPECT_TRUE(watcher_settles_in_a_batch_delay());
        }
        const std::string before = kept();
        launch(folder / "thesis");
        struct Open {
            std::vector<tamsi::base::input::Spacer> rows;
            bool gathering = false;
        } open;
        const auto seen = subscribe<Opened>(workspace(), [&](const Opened&) {
            if (open_path() == chapter)
                open = {spacers(), ws().math->preamble_task.is_pending()};
        });
        open_file(chapter);
        EXPECT_TRUE(open.gathering);
        // The preamble gathered again is the one it had: the formulas are looked for after the pause.
        advance(700ms);
        EXPECT_TRUE(wait_until([&] { return ws().math->kept_places.has_value(); }));
        // A record that was not used is written again for what the search found.
        EXPECT_TRUE(wait_in_real_time([&] { return !open.rows.empty() || kept() != before; }));
        return open.rows;
    };
    EXPECT_EQ(reopen({}), placed);

    const std::string macros = folder.read("thesis/macros.tex");
    const auto replaced = [](std::string text, std::string_view of, std::string_view by) {
        return text.replace(text.find(of), of.size(), by);
    };
    const std::pair<std::string_view, std::function<void()>> changes[] = {
        {"a macro changed in the file that the preamble inputs",
         [&] { folder.write("thesis/macros.tex", replaced(macros, "\\lVert", "\\|")); }},
        {"the package of its own taken away",
         [&] { os::remove_file(folder / "thesis/notation.sty").value(); }},
        {"a package that was TeX's own made in the project",
         [&] { folder.write("thesis/amsthm.sty", "\\newcommand{\\Cst}{K}\n"); }},
        {"the package of its own back, changed",
         [&] { folder.write("thesis/notation.sty", "\\newcommand{\\Lp}[1]{\\ell^{#1}}\n"); }},
    };
    for (const auto& [change, make] : changes)
        EXPECT_TRUE(reopen(make).empty()) << change;
    // The record written since stands for the files as they are now.
    EXPECT_EQ(reopen({}), placed);
}

TEST(KeptPlaces, ReadBackAsWrittenAndNothingElse) {
    const KeptPlaces kept{.text = 0x1234,
                          .preamble = 0xfeed,
                          .main = "main.tex",
                          .sources =
                              std::vector<KeptPlaces::Source>{{"macros.tex", 0x77}, {"my notes.sty", {}}},
                          .line_height = 21.5f,
                          .font_size = 13,
                          .formulas = {{.line = 5, .key = 0xabc}, {.line = 9, .key = 0xdef0}}};
    EXPECT_EQ(KeptPlaces::parse(kept.serialised()), kept);
    auto unknown = kept;
    unknown.sources.reset();
    EXPECT_EQ(KeptPlaces::parse(unknown.serialised()), unknown);
    auto none = kept;
    none.sources.emplace();
    none.main.clear();
    EXPECT_EQ(KeptPlaces::parse(none.serialised()), none);

    const std::string written = kept.serialised();
    const auto in_place = [&](std::string_view of, std::string_view by) {
        return std::string(written).replace(written.find(of), of.size(), by);
    };
    for (const std::string& damaged :
         {std::string(), written.substr(0, written.find('\n')),
          "quorbin placed pictures 2" + written.substr(written.find('\n')), written + "12\n",
          written + "3 ff\n", in_place(" 21.5 13 ", " 0 13 "), in_place(" 13 2 2\n", " 0 2 2\n"),
          in_place(" 13 2 2\n", " 13 2\n"), in_place(" 13 2 2\n", " 13 3 2\n"),
          in_place("0000000000000077 macros", "0000000000000077macros"), in_place("- my notes", "-my notes"),
          // Cut short at the end of a line, or within one, where what is left of a key reads as another.
          written.substr(0, written.rfind('\n', written.size() - 2) + 1),
          written.substr(0, written.find("- my notes")), written.substr(0, written.size() - 2),
          in_place(" 13 2 2\n", " 13 2 3\n")})
        EXPECT_EQ(KeptPlaces::parse(damaged), std::nullopt) << damaged;
}

TEST(EarlierPictures, KeepThoseOfUnchangedFormulasAndOfTheOneBeingEdited) {
    const auto picture = [](float height) { return visual::InkedFormula{.size = {1, height}}; };
    const auto old_list = [&](std::vector<std::string> sources) {
        std::vector<Shown> old;
        old.reserve(sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
            old.push_back({{sources[i], i, std::nullopt}, picture(static_cast<float>(i + 1))});
        return old;
    };
    const auto heights = [&](const std::vector<std::string>& before, const std::vector<std::string>& after) {
        std::vector<math::Equation> equations;
        equations.reserve(after.size());
        for (const auto& source : after)
            equations.push_back({source, 0, std::nullopt});
        std::vector<float> out;
        for (const auto& kept : earlier_pictures(old_list(before), equations))
            out.push_back(kept ? kept->size.height : 0);
        return out;
    };
    EXPECT_EQ(heights({"a", "b", "c"}, {"a", "B", "c"}), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(heights({"a", "c"}, {"a", "new", "c"}), (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(heights({"a", "b", "c"}, {"a", "c"}), (std::vector<float>{1, 3}));
    EXPECT_EQ(heights({"a", "b"}, {"x", "y"}), (std::vector<float>{0, 0}));
    EXPECT_EQ(heights({}, {"x"}), (std::vector<float>{0}));
    EXPECT_EQ(spacer_rows(30, 18), 3U);
}

}  // namespace
}  // namespace quorbin::application::math_preview
