#include "app/languages/languages.h"
#include "support/strings.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/highlighter/syntax_highlighter.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/highlight_theme.h"
#include "tamsi/component/theme/theme.h"
#include "ui_testing/component_test.h"

#include <array>
#include <random>

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using namespace tamsi::base::input;
using testing::ElementsAre;

class Languages : public test::ComponentTest {
protected:
    // Registering again would throw away the compiled queries that every test shares.
    static void SetUpTestSuite() { register_languages(); }

    void open_editor(std::string language, std::string text) {
        show_in_root([=, this](Context& context) -> Element {
            if (!editor)
                editor = make_editor(context, {language, text});
            return tamsi::Input(editor).size_full();
        });
        update([&](Context&) { editor.update(&InputBaseState::focus); });
    }

    void insert(size_t offset, std::string text) {
        update([&](Context&) {
            editor.update([&](InputBaseState& state) {
                state.change_text(TextReplacement::ranges({{Range::at(offset), text}}));
            });
        });
    }

    InputHighlighter& highlighter() { return *editor->layout_mode.highlighter(); }
    HighlightStyle style_at(size_t offset) {
        return highlighter().styles(Range::sized(offset, 1), *tamsi::theme().highlight_theme).front().style;
    }
    static HighlightStyle style_of(std::string_view name) {
        return tamsi::theme().highlight_theme->style(name).value();
    }
    bool can_fold(size_t line) const { return editor->display().display_map.folds().is_fold_candidate(line); }

    Entity<InputBaseState> editor;
};

TEST_F(Languages, LatexIsHighlightedAndItsEnvironmentsFold) {
    open_editor("latex", "\\begin{a}\nx\n\\end{a}\n\\begin{b}\ny\n\\end{b} % c\n");
    EXPECT_EQ(style_at(0), style_of("keyword"));
    EXPECT_THAT(highlighter().fold_ranges(editor->text()), ElementsAre(FoldRange{0, 3}, FoldRange{3, 5}));

    insert(0, "%");
    advance(150ms);
    EXPECT_EQ(style_at(1), style_of("comment"));
    EXPECT_FALSE(can_fold(0));
    EXPECT_TRUE(can_fold(3));
}

TEST_F(Languages, AnEditDeepInTheBodyFindsTheFoldsAroundItAndNoOthers) {
    const std::string body = repeat("Some $x$ words.\n\n", 300);
    open_editor("latex", "\\begin{document}\n\\section{One}\n" + body +
                             "\\begin{itemize}\n\\item a\n\\item b\n\\end{itemize}\n" + body +
                             "\\section{Two}\nz\n\\end{document}\n");
    const size_t item = editor->text().to_string().find("\\item b");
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
    EXPECT_THAT(highlighter().fold_ranges(editor->text()), ElementsAre(FoldRange{0, 3}));

    insert(editor->text().size(), "}");
    EXPECT_TRUE(can_fold(0));
    EXPECT_TRUE(can_fold(4));
}

/// The pieces of `range` with the names of their captures, so that two captures of one colour differ.
std::string named_pieces(tamsi::highlighter::SyntaxHighlighter& highlighter, Range range) {
    struct Names final : HighlightStyleResolver {
        std::optional<HighlightStyle> style(std::string_view name) const override {
            const auto index = static_cast<float>(std::ranges::find(seen, name) - seen.begin());
            if (index == static_cast<float>(seen.size()))
                seen.emplace_back(name);
            return HighlightStyle{.fade_out = index};
        }
        mutable std::vector<std::string> seen;
    } names;
    std::string pieces;
    for (const auto& [piece, style] : highlighter.styles(range, names)) {
        const std::string text = highlighter.text().slice(piece);
        pieces += style.fade_out ? fmt::format("<{}|{}>", names.seen[size_t(*style.fade_out)], text) : text;
    }
    return pieces;
}

TEST_F(Languages, LatexColoursKeptThroughParsesAreThoseOfAFreshQuery) {
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(repeat("\\section{Intro} See \\ref{sec:a} and \\cite{k}.\n"
                                         "\\begin{itemize}\\item $x^2$ % note\n\\end{itemize}\n"
                                         "\\author{A} \\includegraphics[width=2cm]{fig}\n",
                                         40)));
    // A frame's two groups of lines, apart around a fold, as the editor asks for them.
    const auto groups = [&] {
        const Rope& text = highlighter.text();
        const size_t lines = text.lines_len();
        return std::array{
            Range{text.line_start_offset(lines / 8), text.line_start_offset(lines / 3)},
            Range{text.line_start_offset(lines / 3 + 2), text.line_start_offset(lines * 3 / 4)}};
    };
    const std::string_view pieces[] = {"\\",       "{", "}",          "$",        "%",          "\n",
                                       "[",        "]", "\\begin{a}", "\\end{a}", "\\label{x}", "\\section",
                                       "\\author", "x", "=",          " "};
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step) {
        for (const Range group : groups())
            (void)named_pieces(highlighter, group);
        const Rope before = highlighter.text();
        const size_t at = before.line_start_offset(before.lines_len() / 4) + random() % (before.size() / 2);
        const Range replaced = Range::sized(at, std::min<size_t>(random() % 4, before.size() - at));
        const std::string_view replacement = random() % 3 ? pieces[random() % std::size(pieces)] : "";
        Rope after = before;
        after.replace(replaced, replacement);
        const size_t new_end = replaced.start + replacement.size();
        const syntax::Edit change{replaced.start,
                                  replaced.end,
                                  new_end,
                                  before.offset_to_point(replaced.start),
                                  before.offset_to_point(replaced.end),
                                  after.offset_to_point(new_end)};
        highlighter.edit_tree({&change, 1}, after);
        for (const Range group : groups())
            (void)named_pieces(highlighter, group);
        const auto fresh = highlighter.clone();
        ASSERT_TRUE(highlighter.parse());
        ASSERT_TRUE(fresh->parse());
        for (const Range group : groups())
            ASSERT_EQ(named_pieces(highlighter, group), named_pieces(*fresh, group))
                << "step " << step << ": " << replaced << " became \"" << replacement << "\"";
    }
}

TEST_F(Languages, AHeadingKeepsItsColoursAboveAnUnclosedFormula) {
    const std::string text =
        "\\documentclass{book}\n\\begin{document}\n\\chapter{Spaces}\n\\section[Short]{Intro}\nOne line.\n"
        "Two lines.\nThree lines.\nA stray $ in text.\nMore text.\n\\section{Next}\nx\n\\end{document}\n";
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(text));
    const auto line = [&](std::string_view start) {
        const size_t at = text.find(start);
        return named_pieces(highlighter, {at, text.find('\n', at)});
    };
    EXPECT_EQ(line("\\chapter"), "<keyword|\\chapter><title|{Spaces}>");
    EXPECT_EQ(line("\\section[Short]"), "<keyword|\\section>[Short]<title|{Intro}>");
    EXPECT_EQ(line("\\section{Next}"), "<keyword|\\section><title|{Next}>");
    EXPECT_EQ(line("\\begin"), "<keyword|\\begin>{<type|document>}");
}

}  // namespace
}  // namespace quorbin::application
