#pragma once

#include "app/languages/languages.h"
#include "latex/projection/lexer.h"
#include "latex/projection/parts.h"
#include "latex/syntax/queries.h"
#include "support/strings.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/display/fold_list.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/highlighter/folds.h"
#include "tamsi/component/highlighter/queries.h"
#include "tamsi/component/highlighter/syntax_highlighter.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/text/code_blocks.h"
#include "tamsi/component/theme/highlight_theme.h"
#include "tamsi/component/theme/theme.h"
#include "ui_testing/component_test.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <ranges>
#include <stop_token>
#include <thread>
#include <tuple>

// What the tests of the languages share: a window with a code editor in the language under test, the
// pieces of a text named by their captures, and long books and the readings of them to compare with.
namespace quorbin::application::languages_testing {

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

/// The pieces of `range` of `text` with the names of their captures, so that two captures of one colour
/// differ.
template <typename Highlighter>
std::string named_pieces(Highlighter& highlighter, const Rope& text, Range range) {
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
        const std::string bytes = text.slice(piece);
        pieces += style.fade_out ? fmt::format("<{}|{}>", names.seen[size_t(*style.fade_out)], bytes) : bytes;
    }
    return pieces;
}

inline std::string named_pieces(tamsi::highlighter::SyntaxHighlighter& highlighter, Range range) {
    return named_pieces(highlighter, highlighter.text(), range);
}

/// `before` with `range` replaced by `replacement`, and the edit as a tree follows it.
struct Replaced {
    Rope after;
    syntax::Edit edit;
};

inline Replaced replaced_in(const Rope& before, Range range, std::string_view replacement) {
    Rope after = before;
    after.replace(range, replacement);
    const syntax::Edit edit = replacement_input_edit(before, after, {range, replacement.size()});
    return {std::move(after), edit};
}

/// Replaces `replaced` in the highlighter's text, and parses again.
inline void replace_and_parse(tamsi::highlighter::SyntaxHighlighter& highlighter, Range replaced,
                              std::string_view replacement) {
    const auto [after, change] = replaced_in(highlighter.text(), replaced, replacement);
    ASSERT_TRUE(highlighter.update_edits({&change, 1}, after));
}

/// A bibliography as long as a book's, as the visual editor shows it: one block of source.
inline std::string long_bibliography(int items = 300) {
    std::string text = "\\begin{thebibliography}{999}\n";
    for (int item = 0; item < items; ++item)
        text +=
            fmt::format("\\bibitem{{src{}}} A.~Author and B.~Writer, \\emph{{Title {} of $L^{}$}}, J. Math. "
                        "{} (19{}), 1--{}.\n",
                        item, item, item % 7, item % 90, 50 + item % 50, 10 + item);
    return text + "\\end{thebibliography}\n";
}

/// A book long enough to be read in parts, in the shapes of the long books that people write: chapters,
/// sections and subsections, statements with labels and proofs that cite, two to six formulas on most lines,
/// displays, lists and comments, with no blank-line discipline. The rich one adds starred headings,
/// paragraphs, `$$` displays, footnotes, `\verb`, drafts in `\iffalse` and a bibliography. Labelled, some of
/// its lists have items labelled in parentheses, which the grammar reads with an error.
inline std::string long_book(bool rich, bool crlf, bool labelled = false) {
    std::string text = "\\documentclass[11pt]{book}\n\\usepackage{amsmath, amsthm}\n"
                       "\\newtheorem{lemma}{Lemma}\n% macros\n\\newcommand{\\norm}[1]{\\|#1\\|}\n"
                       "\\begin{document}\n";
    for (int i = 0; i < 480; ++i) {
        if (i % 80 == 0)
            text += fmt::format("\\chapter{}{{Part {}}}\n", rich && i % 160 ? "*" : "", i);
        if (i % 3 == 0)
            text += fmt::format("\\section{{Spaces {}}}\\label{{sec:{}}}\n", i, i);
        else
            text += fmt::format("\\subsection{{Maps {}}} % on {}\n", i, i);
        text += fmt::format(
            "Let $C_{{{0}}}$ be the set of $u_n^2$ with $\\norm{{u}}_2 \\leq 1$, and $x_{{ij}}$ as in "
            "\\cite{{k{0}}}.\n"
            "\\begin{{lemma}}[Main]\\label{{lem:{0}}}\nEvery \\emph{{bounded}} $\\Omega$ commutes.\n"
            "\\end{{lemma}}\n"
            "\\begin{{proof}} % by Lemma~\\ref{{lem:{0}}}\n"
            "By \\ref{{sec:{0}}} and $a < b$ we have\n\\begin{{align}}\n  f(x) &= \\sum_{{k=1}}^{{n}} a_k "
            "x^k "
            "\\\\\n  g &= h_{{12}}\n\\end{{align}}\n"
            "\\begin{{enumerate}}\n\\item Then $\\alpha_{{5}} \\leq \\beta$ on $E$.\n\\item And $F$.\n"
            "\\end{{enumerate}}\n\\end{{proof}}\n",
            i);
        if (rich && i % 5 == 0)
            text += fmt::format(
                "\\paragraph{{Note {0}}} See $$ \\int_0^1 f = {0} $$ and\\footnote{{As in $x^{0}$ "
                "\\cite{{k{0}}}.}} \\verb|a b| too.\n",
                i);
        if (labelled && i % 9 == 4)
            text += fmt::format(
                "\\begin{{enumerate}}\n\\item[(a)] Then $x_{0}$.\n\\item[(b)] Else.\n\\end{{enumerate}}\n",
                i);
        // A draft with an environment never ended.
        if (rich && i == 300)
            text += "\\iffalse\n\\begin{lemma} A draft, never ended.\n\\fi\n";
        if (i % 7 == 0)
            text += "\n";
    }
    if (rich) {
        text += "\\begin{thebibliography}{99}\n";
        for (int item = 0; item < 60; ++item)
            text += fmt::format("\\bibitem{{k{0}}} A.~Author, \\emph{{Title of $L^{0}$}}, 19{0}.\n", item);
        text += "\\end{thebibliography}\n";
    }
    text += "\\end{document}\n";
    return crlf ? replace_all(text, "\n", "\r\n") : text;
}

/// LaTeX as the editor highlights it, read whole however long.
inline void register_latex_read_whole() {
    static const bool registered = [] {
        auto& registry = tamsi::highlighter::LanguageRegistry::singleton();
        // With the formulas, and the verbatim arguments, read apart as the editor reads them.
        syntax::Shorthand shorthand = syntax::Shorthand::latex_highlighting();
        shorthand.apart = application::latex_read_apart;
        shorthand.apart_markers = {"$", "\\verb", "\\lstinline"};
        registry.register_language("latex read whole", {.name = "latex read whole",
                                                        .grammar = syntax::Language::latex(),
                                                        .shorthand = shorthand,
                                                        .highlights = std::string(latex::highlight_query())});
        registry.register_fold_query("latex read whole", std::string(latex::fold_query()));
        return true;
    }();
    (void)registered;
}

/// Fresh readings of LaTeX in parts, of the two texts last asked for: a text is read again only when it is
/// neither, so that the checks of one text, or of a text undone and redone, read it once.
class FreshReading {
public:
    tamsi::highlighter::SyntaxHighlighter& of(const Rope& text) {
        if (!last_ || !(last_->text() == text)) {
            if (!other_ || !(other_->text() == text)) {
                other_ = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex");
                other_->replace_text(text);
            }
            std::swap(last_, other_);
        }
        return *last_;
    }

private:
    std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> last_;
    std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> other_;
};

/// The folds of the highlighter's text, as first and last lines.
inline std::string fold_lines(const tamsi::highlighter::SyntaxHighlighter& highlighter) {
    std::string lines;
    for (const FoldRange fold : highlighter.fold_ranges())
        lines += fmt::format("{}-{} ", fold.start_line, fold.end_line);
    return lines;
}

}  // namespace quorbin::application::languages_testing
