#include "editor_fixture.h"

namespace quorbin::application::visual::editor {
namespace {

using namespace editor_testing;

/// A chapter of lines with inline formulas, never shown yet, whose typesetter draws every formula at once and
/// keeps what it was given.
class HiddenFormulas : public VisualEditorTest {
protected:
    virtual std::string document() const {
        std::string text = "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n";
        for (int index = 0; index < 160; ++index) {
            const std::string n = std::to_string(index);
            text += "Line " + n + " with $\\alpha_{" + n + "} \\leq \\beta$ and $x_{" + n +
                    "}$ at 9\\$ % $\\omega$\n\n";
        }
        return text + "\\end{document}\n";
    }
    void SetUp() override {
        chapter = document();
        show_in_root(
            [this](Context& context) -> Element {
                if (!editor) {
                    source = tamsi::base::input::make_editor(context, {"latex", chapter});
                    editor = make_entity<VisualEditor>(source, recorded_pictures());
                }
                return editor;
            },
            {360, 400});
    }
    Entity<Assets> recorded_pictures() {
        auto pictures = make_entity<Assets>(Path(folder.path()), 1.0f);
        pictures.update([&](Assets& assets) {
            assets.typesetter = [given = given,
                                 gate = gate](const Path&, std::string_view preamble,
                                              std::span<const math::Equation> equations, float,
                                              std::stop_token stop) -> Result<std::vector<math::Typeset>> {
                if (!gate->wait(std::move(stop)))
                    return fail("Cancelled");
                std::vector<math::Typeset> pages;
                const std::lock_guard lock(given->mutex);
                for (const auto& equation : equations) {
                    given->sources.emplace_back(preamble, equation.source);
                    pages.push_back({{std::vector<std::uint8_t>(8 * 8 * 4, 0), 8, 8}, {}, {}});
                }
                return pages;
            };
        });
        return pictures;
    }
    std::size_t line(int index) const { return chapter.find("Line " + std::to_string(index) + " "); }
    /// How often the first formula of the line was typeset under a preamble holding `preamble`.
    std::size_t times_typeset(int index, std::string_view preamble = "") const {
        const std::string formula = "\\alpha_{" + std::to_string(index) + "}";
        const std::lock_guard lock(given->mutex);
        return static_cast<std::size_t>(std::ranges::count_if(given->sources, [&](const auto& typeset) {
            return typeset.first.contains(preamble) && typeset.second.contains(formula);
        }));
    }
    bool typeset(int index, std::string_view preamble = "") const {
        return times_typeset(index, preamble) > 0;
    }
    /// Rests the source, for the projection to be made ahead, and waits for the typesetting it asks for.
    void rest() {
        advance(std::chrono::milliseconds(500));
        settle();
        ASSERT_TRUE(editor->projection.synced());
        ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
        settle();
    }

    struct Given {
        std::mutex mutex;
        /// The preamble and the source of each formula typeset.
        std::vector<std::pair<std::string, std::string>> sources;
    };
    std::shared_ptr<Given> given = std::make_shared<Given>();
    /// Open unless a test holds the typesetting back.
    std::shared_ptr<Gate> gate = [] {
        auto opened = std::make_shared<Gate>();
        opened->open = true;
        return opened;
    }();
    std::string chapter;
};

TEST_F(HiddenFormulas, TheFormulasAboutTheCaretAreTypesetWhileHiddenUnderTheKeysThatTheSwitchsRowsAskFor) {
    set_caret(line(40));
    rest();
    EXPECT_TRUE(typeset(40));
    EXPECT_TRUE(typeset(36));
    EXPECT_TRUE(typeset(50));
    // Not the whole text. (The rows at the top are drawn here though hidden, and ask for their own.)
    EXPECT_FALSE(typeset(75));

    // The caret moved far in the source, past the views made, and the document's preamble read anew: the
    // formulas are keyed by it, and typeset again with it.
    set_caret(line(150));
    rest();
    EXPECT_TRUE(typeset(150));
    {
        // Neither the escaped dollar nor the comment read as a formula.
        const std::lock_guard lock(given->mutex);
        EXPECT_TRUE(std::ranges::none_of(given->sources, [](const auto& typeset) {
            return typeset.second.contains("omega") || typeset.second.contains(" at ");
        }));
    }
    update([&](Context&) {
        editor.update([](VisualEditor& self) {
            self.set_preamble(math::Preamble("\\newcommand{\\later}{1}\n"), "", std::nullopt);
        });
    });
    rest();
    EXPECT_TRUE(typeset(150, "\\later"));
    EXPECT_FALSE(typeset(40, "\\later"));

    // The switch's rows ask for them under the keys they were typeset with: none is typeset again.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    for (const int index : {148, 150, 152})
        EXPECT_EQ(times_typeset(index, "\\later"), 1u) << index;
}

/// The rows built ahead about one place of the caret go once it rests far from there, as they go when shown:
/// a caret moved through a book while hidden would keep every row it passed.
TEST_F(HiddenFormulas, TheRowsBuiltAheadAboutAPlaceTheCaretLeftGo) {
    set_caret(line(20));
    rest();
    const auto& projection = editor->projection;
    const ChunkId left = projection.chunks()[projection.chunk_at(At{line(20)})].id;
    EXPECT_TRUE(editor->row_cache->find(left));
    set_caret(line(150));
    rest();
    EXPECT_TRUE(editor->row_cache->find(projection.chunks()[projection.chunk_at(At{line(150)})].id));
    EXPECT_FALSE(editor->row_cache->find(left));
}

/// While hidden, the rows kept are those about the caret, which the switch takes: those of a place rested at
/// before go even within the margin that the list keeps when shown.
TEST_F(HiddenFormulas, OnlyTheRowsAboutTheCaretAreKeptWhileHidden) {
    const auto& projection = editor->projection;
    const auto chunk = [&](int index) { return projection.chunk_at(At{line(index)}); };
    const auto kept = [&](std::size_t first, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t index = first; index < end; ++index)
            count += editor->row_cache->find(projection.chunks()[index].id) != nullptr;
        return count;
    };
    set_caret(line(20));
    rest();
    const std::size_t left = chunk(20);
    ASSERT_EQ(kept(left - 8, left + 16), 24u);
    set_caret(line(60));
    rest();
    const std::size_t at = chunk(60);
    EXPECT_EQ(kept(at - 8, at + 16), 24u);
    EXPECT_EQ(kept(left - 8, left + 16), 0u);
    EXPECT_TRUE(typeset(60));
}

/// A caret moved in the source alone has the rows about where it went built once it rests there, not in the
/// turn of each key that moves it on: a held arrow key built rows at every line it passed. An edit made
/// before it rests leaves them for the rest after the edit, which builds them of the text as it then is.
TEST_F(HiddenFormulas, TheRowsAboutACaretMovedInTheSourceAreBuiltOnceItRests) {
    set_caret(line(20));
    rest();
    const auto& projection = editor->projection;
    const auto built = [&](int index) {
        return editor->row_cache->find(projection.chunks()[projection.chunk_at(At{line(index)})].id) !=
               nullptr;
    };
    for (const int index : {100, 110, 120}) {
        set_caret(line(index));
        settle();
    }
    EXPECT_FALSE(built(100));
    EXPECT_FALSE(built(120));
    advance(std::chrono::milliseconds(200));
    settle();
    EXPECT_TRUE(built(120));
    EXPECT_FALSE(built(100));
    EXPECT_FALSE(built(110));
    ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
    EXPECT_TRUE(typeset(120));

    // Moved, then a formula there edited before the caret rested.
    set_caret(line(150));
    update([&](Context&) {
        source.update([&](InputBaseState& state) {
            const std::size_t at = chapter.find("\\alpha_{150}") + 1;
            state.change_text(tamsi::base::input::TextReplacement::ranges({{Range::sized(at, 5), "gamma"}}));
        });
    });
    advance(std::chrono::milliseconds(200));
    settle();
    EXPECT_FALSE(typeset(150));
    // Out of the formula that the edit left it in, which shows as source.
    set_caret(line(150));
    rest();
    const std::lock_guard lock(given->mutex);
    EXPECT_TRUE(std::ranges::any_of(
        given->sources, [](const auto& typeset) { return typeset.second.contains("\\gamma_{150}"); }));
}

/// The caret rested at one place after another, each near the last, while a run typeset the formulas of the
/// first: what the second asked for and the third shows is typeset ahead, though its rows, built at the
/// second, come back from the cache and ask for nothing. Dropped as asked about a place left, it came after
/// the switch.
TEST_F(HiddenFormulas, WhatAPlaceLeftAskedForThatTheRowsAboutTheNextShowIsTypesetAhead) {
    set_caret(line(20));
    rest();
    {
        const std::lock_guard lock(gate->mutex);
        gate->open = false;
    }
    for (const int index : {100, 110, 120}) {
        set_caret(line(index));
        advance(std::chrono::milliseconds(200));
        settle();
    }
    gate->let_through();
    ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
    settle();
    for (const int index : {118, 120, 125})
        EXPECT_TRUE(typeset(index)) << index;
}

/// Far from the top, past the views made with the projection at the first rest, a chunk of each shape that a
/// row shows a formula in, and some that show none.
class HiddenShapes : public HiddenFormulas {
protected:
    static constexpr std::string_view shapes[] = {
        "Parens \\(p_1\\) and dollars $p_2$.",
        "A display\n\\[ p_3 = 1 \\]\nin a paragraph.",
        "\\begin{equation}\np_4 = 2 \\label{e}\n\\end{equation}",
        "\\begin{align}\np_5 &= 3 \\\\\np_6 &= 4\n\\end{align}",
        "In \\emph{$p_7$} and \\textbf{$p_8$}, a note\\footnote{With $p_9$.}.",
        "\\begin{itemize}\n\\item[$p_{10}$] first $p_{11}$\n\\end{itemize}",
        "\\begin{theorem}[On $p_{12}$]\nThen $p_{13}$.\n\\end{theorem}",
        "\\section{On $p_{14}$}",
        "Double $$p_{15}$$ dollars.",
        "\\begin{tikzpicture}\n\\node {$p_{16}$};\n\\end{tikzpicture}",
        "Code \\verb|$q_1$| and \\url{http://x.org/$q_2$} % $q_3$",
    };
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\usepackage{amsmath}\n\\newtheorem{theorem}{Theorem}\n"
                           "\\begin{document}\n";
        for (int index = 0; index < 120; ++index)
            text += "Filler " + std::to_string(index) + ".\n\n";
        for (const std::string_view shape : shapes)
            text += std::string(shape) + "\n\n";
        return text + "\\end{document}\n";
    }
};

/// The formulas typeset ahead of a switch are those that the rows about the caret ask for, of every shape
/// that a row shows one in: after the switch, no row asks for one that was not typeset, and none was typeset
/// that no row about the caret asks for.
TEST_F(HiddenShapes, EveryFormulaThatTheRowsAboutTheCaretShowIsTypesetAheadAndNoOther) {
    rest();
    const std::size_t place = chapter.find(shapes[0]);
    const auto typeset_now = [&] {
        const std::lock_guard lock(given->mutex);
        std::set<std::string> sources;
        for (const auto& [preamble, formula] : given->sources)
            sources.insert(formula);
        return sources;
    };
    const std::set<std::string> before_move = typeset_now();
    set_caret(place + 2);
    rest();
    std::set<std::string> ahead = typeset_now();
    for (const std::string& formula : before_move)
        ahead.erase(formula);

    // What the rows of the chunks about the caret ask for, each built anew.
    const auto& projection = editor->projection;
    const std::size_t at = projection.chunk_at(At{place + 2});
    std::set<std::string> asked;
    auto fresh = make_entity<Assets>(Path(folder.path()), 1.0f);
    fresh.update([&](Assets& assets) {
        const rows::Palette palette = rows::Palette::from_theme(editor->text_size);
        for (std::size_t i = at - std::min<std::size_t>(at, 8);
             i < std::min(projection.chunks().size(), at + 16); ++i)
            (void)rows::build(projection, i, assets, palette);
        for (const Request& request : assets.requests)
            asked.insert(request.equation.source);
    });
    EXPECT_EQ(ahead, asked);
    for (const std::string_view formula : {"p_1", "p_3", "p_4", "p_5", "p_7", "p_{16}"})
        EXPECT_TRUE(std::ranges::any_of(ahead, [&](const std::string& each) {
            return each.contains(formula);
        })) << formula;
    for (const std::string_view formula : {"q_1", "q_2", "q_3"})
        EXPECT_TRUE(std::ranges::none_of(ahead, [&](const std::string& each) {
            return each.contains(formula);
        })) << formula;

    // The switch's rows find them all: nothing more is typeset.
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    ASSERT_TRUE(wait_until([&] { return !editor->assets->running && editor->assets->requests.empty(); }));
    std::set<std::string> after = typeset_now();
    for (const std::string& formula : before_move)
        after.erase(formula);
    EXPECT_EQ(after, ahead);
}

/// A chapter in every look of text that its first rows show: headings, bold, italic, a list, a theorem.
class HiddenText : public HiddenFormulas {
protected:
    std::string document() const override {
        std::string text = "\\documentclass{article}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}\n"
                           "\\section{Quartic bounds}\n\\subsection{Wide joins}\n";
        for (int index = 0; index < 40; ++index)
            text += "Plain words " + std::to_string(index) +
                    " with \\textbf{bold Yew} and \\emph{slanted Vow}, "
                    "\\textit{\\textbf{both kinds}} and \\texttt{typed}.\n\n"
                    "\\begin{itemize}\n\\item Listed fjord\n\\end{itemize}\n"
                    "\\begin{theorem}\nEvery quaint zebra.\n\\end{theorem}\n\n";
        return text + "\\end{document}\n";
    }
    void SetUp() override {
        HiddenFormulas::SetUp();
        update([&](Context& context) {
            editor.update([&](VisualEditor& self) { self.window = context.handle(); });
        });
    }
    /// The glyphs that the editor's frame shows, in the looks that were drawn ahead: the others are those of
    /// the chrome and the inline objects, which draw themselves.
    std::set<DrawnGlyph> shown_in_looks_drawn_ahead() const {
        const Scene& scene = window().delegate.presented_scene();
        std::set<DrawnGlyph> shown;
        for (const DrawnGlyph& glyph : drawn_glyphs(scene, scene.pixel_bounds()))
            if (std::ranges::any_of(window().glyphs_drawn_ahead, [&](const DrawnGlyph& ahead) {
                    return ahead.face == glyph.face && ahead.font_size == glyph.font_size;
                }))
                shown.insert(glyph);
        return shown;
    }
};

/// While hidden, the glyphs of the text of the rows about the caret are drawn ahead in the looks that the
/// switch's frame draws them in, at each subpixel step: the frame finds every glyph of its text drawn, in
/// every look the text takes.
TEST_F(HiddenText, TheGlyphsOfTheSwitchsFirstFrameAreDrawnAhead) {
    rest();
    ASSERT_FALSE(window().glyphs_drawn_ahead.empty());
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    const std::set<DrawnGlyph> shown = shown_in_looks_drawn_ahead();
    // Body, bold, italic, both, the section's and the subsection's heading, typed text at least.
    std::set<std::pair<const FontFace*, float>> shown_looks;
    for (const DrawnGlyph& glyph : shown)
        shown_looks.emplace(glyph.face, glyph.font_size);
    EXPECT_GE(shown_looks.size(), 7u);
    std::vector<DrawnGlyph> missed;
    std::ranges::set_difference(shown, window().glyphs_drawn_ahead, std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << shown.size();
}

/// A text size changed while hidden, with the caret where it was, builds the rows about it again and draws
/// their glyphs ahead in the new size, which the switch's frame draws them in: those of the old size are of
/// no use to it.
TEST_F(HiddenText, ANewTextSizeHasTheGlyphsDrawnAheadAgainInIt) {
    rest();
    const float was = editor->text_size;
    window().glyphs_drawn_ahead.clear();
    update([&](Context&) { editor.update([&](VisualEditor& self) { self.set_text_size(was + 3); }); });
    rest();
    ASSERT_FALSE(window().glyphs_drawn_ahead.empty());
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    const std::set<DrawnGlyph> shown = shown_in_looks_drawn_ahead();
    ASSERT_FALSE(shown.empty());
    std::vector<DrawnGlyph> missed;
    std::ranges::set_difference(shown, window().glyphs_drawn_ahead, std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << shown.size();
}

/// A rest after an edit draws ahead what the edited row shows anew, though the rows about the caret were all
/// drawn at the rest before: the switch's frame finds the new word's glyphs drawn too.
TEST_F(HiddenText, ARestAfterAnEditDrawsTheNewWordsOfTheEditedRowAhead) {
    const std::size_t place = chapter.find("Plain words 3 ");
    set_caret(place);
    rest();
    ASSERT_FALSE(window().glyphs_drawn_ahead.empty());
    // Capitals that the chapter shows nowhere.
    update([&](Context&) {
        source.update([&](InputBaseState& state) {
            state.change_text(tamsi::base::input::TextReplacement::ranges({{Range::at(place), "ZUKHGM "}}));
        });
    });
    rest();
    update([&](Context&) {
        editor.update([](VisualEditor& self) { self.activate(true, SyncReason::Outside); });
    });
    settle();
    ASSERT_TRUE(editor->caret_bounds());
    const std::set<DrawnGlyph> shown = shown_in_looks_drawn_ahead();
    std::vector<DrawnGlyph> missed;
    std::ranges::set_difference(shown, window().glyphs_drawn_ahead, std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << shown.size();
}

/// Nothing is drawn ahead while the source is being typed into: only once it has rested, with its rows built.
TEST_F(HiddenText, NothingIsDrawnAheadWhileTyping) {
    rest();
    const std::size_t place = chapter.find("Plain words 3 ");
    set_caret(place);
    rest();
    for (int key = 0; key < 12; ++key) {
        window().glyphs_drawn_ahead.clear();
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                state.change_text(tamsi::base::input::TextReplacement::ranges({{Range::at(place), "q"}}));
            });
        });
        advance(std::chrono::milliseconds(120));
        settle();
        EXPECT_TRUE(window().glyphs_drawn_ahead.empty()) << key;
    }
    rest();
    EXPECT_FALSE(window().glyphs_drawn_ahead.empty());
}

/// A chapter whose one paragraph holds a list nested in another's item, as a book's notes and proofs do.
class HiddenNestedList : public HiddenFormulas {
protected:
    std::string document() const override {
        return "\\documentclass{article}\n\\begin{document}\n\nFirst $\\alpha_{1}$ line.\n\\begin{itemize}\n"
               "\\item One $\\alpha_{2}$.\n\\item Two\n\\begin{enumerate}\n\\item Deep $\\alpha_{3}$ here.\n"
               "\\end{enumerate}\n\\end{itemize}\n\n\\end{document}\n";
    }
};

TEST_F(HiddenNestedList, ACaretThatLeavesAListInTheSameChunkHasItsFormulasTypesetAhead) {
    // In the list, which its row shows as source for the caret, then on the paragraph's first line, with no
    // edit: the switch would show the list's formulas as pictures.
    set_caret(chapter.find("\\begin{enumerate}") + 3);
    rest();
    set_caret(chapter.find("First") + 2);
    rest();
    EXPECT_TRUE(typeset(1));
    EXPECT_TRUE(typeset(3));
    EXPECT_EQ(times_typeset(3), 1u);
}

}  // namespace
}  // namespace quorbin::application::visual::editor
