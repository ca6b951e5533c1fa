#include "app/languages/languages.h"
#include "latex/projection/lexer.h"
#include "latex/projection/parts.h"
#include "latex/syntax/queries.h"
#include "support/strings.h"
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

// A reference's key after a blank or on the next line takes the key's colour whole, past its underscore.
TEST_F(Languages, AKeyAfterAGapIsColouredWhole) {
    const std::string text = "See \\ref {sec_1} and \\ref\n{eq_2} and \\label {so $x$ 1} $y$.";
    open_editor("latex", text);
    for (const std::string_view key : {"sec_1", "eq_2", "so $x$ 1"}) {
        const size_t at = text.find(key);
        EXPECT_EQ(style_at(at), style_of("constant")) << key;
        EXPECT_EQ(style_at(at + key.size() - 1), style_of("constant")) << key;
    }
}

TEST_F(Languages, AnEditDeepInTheBodyFindsTheFoldsAroundItAndNoOthers) {
    const std::string body = repeat("Some $x$ words.\n\n", 300);
    open_editor("latex", "\\begin{document}\n\\section{One}\n" + body +
                             "\\begin{itemize}\n\\item a\n\\item b\n\\end{itemize}\n" + body +
                             "\\section{Two}\nz\n\\end{document}\n");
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

std::string named_pieces(tamsi::highlighter::SyntaxHighlighter& highlighter, Range range) {
    return named_pieces(highlighter, highlighter.text(), range);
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

/// A book's shape in little: sections, statements with labels, proofs that cite, prose with formulas and
/// their scripts on most lines, displays, lists, comments and options.
std::string book_text() {
    std::string text =
        "\\documentclass[11pt, a4paper]{book}\n\\usepackage{amsmath, amsthm}\n\\begin{document}\n";
    for (int i = 0; i < 12; ++i) {
        text += fmt::format(
            "\\section{{The {} spaces of Hölder}}\\label{{sec:s{}}}\n"
            "Let $C_{{{}}}$ be the set of $u_n^2$ and $\\norm{{u}}_{{2}}$ such that $x_{{i j}} \\leq "
            "y^{{-1}}$ holds.\n"
            "For $t > 0$ and $a:b < c$ it isn't: $\\| x \\|$, and \\foo: bar.\n"
            "\\begin{{lemma}}[Main]\\label{{lem:l{}}}\n"
            "Every \\emph{{bounded lattice}} of $\\Omega$ commutes, by Theorem~\\ref{{sec:s{}}} and "
            "\\cite{{k{}}}.\n"
            "\\end{{lemma}}\n"
            "\\begin{{proof}} % the main step_{{1}}\n"
            "\\begin{{align}}\n  f(x) &= \\sum_{{k=1}}^{{n}} a_k x^k \\\\\n  g &= h_{{12}}\n\\end{{align}}\n"
            "\\begin{{enumerate}}\n\\item Then $\\alpha_{{5}} \\leq \\beta$ on $E$.\n\\end{{enumerate}}\n"
            "\\includegraphics[width=0.5\\textwidth, height = 3 cm]{{fig {}}}\n"
            "\\end{{proof}}\n\n",
            i, i, i, i, i, i, i);
    }
    return text + "\\end{document}\n";
}

/// LaTeX as the editor highlights it, but parsed from the text's own bytes, save those of verbatim arguments
/// and formulas side by side, which it reads apart as the editor does.
void register_latex_as_it_stands() {
    static const bool registered = [] {
        auto& registry = tamsi::highlighter::LanguageRegistry::singleton();
        const syntax::Shorthand apart{
            .write = [](std::string_view text, Range range,
                        char* out) { std::ranges::copy(text.substr(range.start, range.size()), out); },
            .reach = 0,
            .apart = application::latex_read_apart,
            .apart_markers = {"$", "\\verb", "\\lstinline", "\\label", "ref"}};
        registry.register_language("latex as it stands",
                                   {.name = "latex as it stands",
                                    .grammar = syntax::Language::latex(),
                                    .shorthand = apart,
                                    .highlights = std::string(latex::highlight_query())});
        registry.register_fold_query("latex as it stands", std::string(latex::fold_query()));
        return true;
    }();
    (void)registered;
}

/// The colours and folds of `text` parsed afresh, with and without the shorthand, for `what` to fail with.
void expect_coloured_as_it_stands(const std::string& text, std::string_view what) {
    register_latex_as_it_stands();
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    tamsi::highlighter::SyntaxHighlighter as_it_stands("latex as it stands");
    highlighter.replace_text(Rope(text));
    as_it_stands.replace_text(Rope(text));
    const Range whole{0, text.size()};
    EXPECT_EQ(named_pieces(highlighter, whole), named_pieces(as_it_stands, whole)) << what;
    EXPECT_EQ(highlighter.fold_ranges(), as_it_stands.fold_ranges()) << what;
}

TEST_F(Languages, AParseOfABookStoppedWhileItAsksTheColoursShownAgainEndsThereAndFinishesLater) {
    // A parse on a worker is stopped once a later key makes it useless. An environment's begin typed into, as
    // \beg{so }in{proof}, has the book read whole, its syntax changed all over: asking the ranges shown again
    // of that tree took seconds after it was read, and the parse went on holding its tree of the book, one
    // for each such key.
    std::string text = book_text();
    const std::string body =
        text.substr(text.find("\\section"), text.rfind("\\end{document}") - text.find("\\section"));
    for (int copy = 0; copy < 24; ++copy)
        text.insert(text.rfind("\\end{document}"), body);
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(text));
    ASSERT_TRUE(highlighter.is_read_in_parts());
    for (size_t at = 0; at + 300 < text.size(); at += text.size() / 100)
        (void)named_pieces(highlighter, Range::sized(at, 300));
    const size_t begin = text.find("\\begin{proof}") + 4;
    text.insert(begin, "{so }");
    const Rope after(text);
    const syntax::Edit typed{begin,
                             begin,
                             begin + 5,
                             highlighter.text().offset_to_point(begin),
                             highlighter.text().offset_to_point(begin),
                             after.offset_to_point(begin + 5)};
    highlighter.edit_tree({&typed, 1}, after);

    // Stopped a quarter of the way through a parse that takes as long as this one: past the reading of the
    // tree, where asking the colours again takes the most of it. A parse that ended before the stop was
    // asked, as one run while the machine grew quieter can, tells nothing, and is tried again with an earlier
    // stop.
    using Clock = std::chrono::steady_clock;
    const auto reading = Clock::now();
    ASSERT_TRUE(highlighter.clone_to_parse()->parse());
    auto wait = (Clock::now() - reading) / 4;
    std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> copy;
    std::optional<bool> finished;
    for (int attempt = 0; attempt < 4; ++attempt) {
        copy = highlighter.clone_to_parse();
        std::stop_source stop;
        Clock::time_point ended;
        std::jthread parsing([&] {
            finished = copy->parse({.stop = stop.get_token()});
            ended = Clock::now();
        });
        std::this_thread::sleep_for(wait);
        const auto asked = Clock::now();
        stop.request_stop();
        parsing.join();
        if (finished != true || ended > asked)
            break;
        wait /= 2;
    }
    EXPECT_EQ(finished, false);
    ASSERT_TRUE(copy->parse());
    tamsi::highlighter::SyntaxHighlighter fresh("latex");
    fresh.replace_text(after);
    const Range top{0, 2000};
    EXPECT_EQ(named_pieces(*copy, top), named_pieces(fresh, top));
}

TEST_F(Languages, LatexColoursAreThoseOfTheTextAsItStandsThoughProseAndScriptsLexAsWords) {
    expect_coloured_as_it_stands(book_text(), "the book");
}

TEST_F(Languages, LatexColoursOfMarksScriptsAndSpacesAreThoseOfTheTextAsItStands) {
    const std::string_view lines[] = {
        "\\begin{equation} a_{ij}^2 = b \\end{equation} \\label{eq:x}",
        "Words a\\_b and \\_1 and \\\\_1 and \\^{o} and \\^o, $t>0$ and $t > 0$.",
        "\\foo bar \\foo* bar \\> b \\! x \\, y \\ z \\\\ w and $x^2y$ and $x^{}$ and "
        "$x_{abcdefghijklmnopq}$.",
        "Words % a comment_1 with words\\section{No}",
        "Words %",
        "100\\% of it, 50 \\%, a~\\ref{a b} and \\cite{k_1, k 2}.",
        "\\includegraphics[width = 3 cm, draft mode]{my fig_1.png}",
        "An open $a_{ij and words \\emph{b c}",
        "\\section {A b} \\label {sec: a}",
        "\\begin{verbatim}\n a_1 b c\n\\end{verbatim}",
        "\\verb|a b| and \\verb!x_1 y!",
    };
    for (const std::string_view line : lines) {
        for (const std::string_view end : {"\n", "\r\n"}) {
            std::string text = "\\begin{document}" + std::string(end);
            for (const std::string_view around : {"", "Some words ", " x_1"})
                text += std::string(around) + std::string(line) + std::string(around) + std::string(end);
            text += "\\end{document}" + std::string(end);
            expect_coloured_as_it_stands(text, text);
        }
    }
    // The grammar's labels take no script mark, dollar or bracket, so a label such as eq:x_1 read as it
    // stands has only its start coloured; joined or read apart, it is coloured whole, as TeX reads it.
    const std::string label = "\\begin{document}\n\\label{eq:x_1} \\ref{a^2} \\label{cor:so $x$ 1482} "
                              "\\eqref{fig:a(b)} $y$ \\crefrange{a^2}{fig:a(b)} z\n\\end{document}\n";
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(label));
    EXPECT_THAT(named_pieces(highlighter, {0, label.size()}),
                testing::HasSubstr("<keyword|\\label><constant|{eq:x_1}> <keyword|\\ref><constant|{a^2}> "
                                   "<keyword|\\label><constant|{cor:so $x$ 1482}> "
                                   "<keyword|\\eqref><constant|{fig:a(b)}> <string.special.symbol|$y$> "
                                   "<keyword|\\crefrange><constant|{a^2}><constant|{fig:a(b)}> z"));
}

TEST_F(Languages, LatexTypedIntoIsColouredAsTheTextAsItStandsAtEveryStep) {
    // Half-typed formulas, groups and commands leave the text malformed, where the parser's recovery reads
    // what follows: it must read it alike whether or not the words beside are joined.
    std::string text = book_text();
    std::mt19937 random(11);
    const std::string_view pieces[] = {" ", "x", "{", "}", "$", "\\", "%", "\n", "\r\n", ">", "."};
    for (int step = 0; step < 120; ++step) {
        size_t at = random() % text.size();
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
        text.insert(at, pieces[random() % std::size(pieces)]);
        expect_coloured_as_it_stands(text, fmt::format("step {} at {}", step, at));
        if (HasFailure())
            return;
    }
}

/// LaTeX in which words, scripts and groups have colours, so that a token read as it was before an edit
/// shows.
void register_latex_tokens() {
    tamsi::highlighter::LanguageRegistry::singleton().register_language(
        "latex tokens",
        {.name = "latex tokens",
         .grammar = syntax::Language::latex(),
         .shorthand = syntax::Shorthand::latex_highlighting(),
         .highlights = "(ERROR) @error (command_name) @function (word) @word (subscript) @script "
                       "(superscript) @script (curly_group) @group (inline_formula) @formula"});
}

/// Replaces `replaced` in the highlighter's text, and parses again.
void replace_and_parse(tamsi::highlighter::SyntaxHighlighter& highlighter, Range replaced,
                       std::string_view replacement) {
    const Rope before = highlighter.text();
    Rope after = before;
    after.replace(replaced, replacement);
    const size_t new_end = replaced.start + replacement.size();
    const syntax::Edit change{replaced.start,
                              replaced.end,
                              new_end,
                              before.offset_to_point(replaced.start),
                              before.offset_to_point(replaced.end),
                              after.offset_to_point(new_end)};
    ASSERT_TRUE(highlighter.update_edits({&change, 1}, after));
}

/// The colours of the highlighter's tree, which a clone queries afresh, beside those of its text parsed anew.
void expect_as_parsed_afresh(tamsi::highlighter::SyntaxHighlighter& highlighter, Range range,
                             std::string_view what) {
    const auto reparsed = highlighter.clone();
    tamsi::highlighter::SyntaxHighlighter fresh(highlighter.language());
    fresh.replace_text(highlighter.text());
    ASSERT_EQ(named_pieces(*reparsed, range), named_pieces(fresh, range)) << what;
}

TEST_F(Languages, LatexReparsedAfterAnEditReadsTheWordsAndScriptsBesideItAnew) {
    register_latex_tokens();
    struct Case {
        std::string_view text;
        std::string_view find;
        std::string_view replacement;
    };
    const Case cases[] = {
        {"so $x_{12 y$ and", " y", "} y"},  // a script closed after its digits
        {"so $x_{12} y$ and", "} y", " y"},
        {"so $x_1 y$ and", "1", ""},
        {"so $x_1 y$ and", "_", "\\_"},  // a mark made a command's
        {"so $x\\_1 y$ and", "\\", ""},
        {"two  words here", "  ", " "},  // a space that now lies between words
        {"two words here", " ", "  "},
        {"two words here", "s h", "s, h"},
        {"\\foo bar baz", "\\", ""},
    };
    for (const auto& [text, find, replacement] : cases) {
        const std::string whole = repeat("Some prose of a line.\n", 3) + std::string(text) + "\n" +
                                  repeat("More prose of a line.\n", 3);
        tamsi::highlighter::SyntaxHighlighter highlighter("latex tokens");
        highlighter.replace_text(Rope(whole));
        replace_and_parse(highlighter, Range::sized(whole.find(find), find.size()), replacement);
        expect_as_parsed_afresh(highlighter, {0, highlighter.text().size()}, text);
    }
}

TEST_F(Languages, TwoFormulasSideBySideAreColouredAsFormulasAndTheTextAfterThemAsText) {
    const std::string line = "let $f$$g$ be maps, and \\textbf{$x$$y$} in bold\n";
    const std::string after = "The next $z$ line.\n";
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(line + after));
    const auto tail = [&](std::string_view from) {
        const std::string text = highlighter.text().to_string();
        const size_t at = text.find(from);
        return named_pieces(highlighter, {at, text.find('\n', at)});
    };
    EXPECT_EQ(tail(" be maps"), " be maps, and <function|\\textbf>{<string.special.symbol|$x$$y$>} in bold");
    EXPECT_EQ(tail("The next"), "The next <string.special.symbol|$z$> line.");
    EXPECT_EQ(tail("let"), "let <string.special.symbol|$f$$g$> be maps, and <function|\\textbf>"
                           "{<string.special.symbol|$x$$y$>} in bold");

    // Keys that make and unmake such a pair, one whose second formula is longer than the shorthand reads
    // around an edit among them, leave the colours a fresh reading gives.
    const std::string longer = "then $a$$" + repeat("b + ", 12) + "c$ and $d$ hold.\n\n";
    highlighter.replace_text(Rope(longer + line + after));
    const size_t pair = longer.find("$$") + 1;
    const std::pair<Range, std::string_view> keys[] = {
        {Range::sized(pair, 1), ""},
        {Range::at(pair), "$"},
        {Range::sized(pair - 1, 1), ""},
        {Range::at(pair - 1), "$"},
        {Range::at(0), "$"},
        {Range::sized(0, 1), ""},
        {Range::at(pair + 1), "\n\n"},
        {Range::sized(pair + 1, 2), ""},
    };
    for (const auto& [replaced, replacement] : keys) {
        replace_and_parse(highlighter, replaced, replacement);
        expect_as_parsed_afresh(
            highlighter, {0, highlighter.text().size()},
            fmt::format("{}..{} became \"{}\"", replaced.start, replaced.end, replacement));
    }
    EXPECT_EQ(tail(" be maps"), " be maps, and <function|\\textbf>{<string.special.symbol|$x$$y$>} in bold");
}

TEST_F(Languages, KeysAboutFormulasSideBySideLeaveTheColoursAFreshReadingGives) {
    // The tree of a text with such a pair is read again from the last one: dollars typed or taken away, near
    // a pair or far from it, change which dollars read apart, and every reading must match a fresh one.
    std::string text = book_text();
    for (size_t at = text.find("$E$"); at != std::string::npos; at = text.find("$E$", at + 12))
        text.replace(at, 3, "$E$$F_{1}$");
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(text));
    const std::string_view pieces[] = {"$", "$", "$$", " ", "x", "\\[", "}", "\n\n"};
    std::mt19937 random(7);
    for (int step = 0; step < 80; ++step) {
        const std::string now = highlighter.text().to_string();
        // Mostly about a dollar, sometimes at a blank anywhere.
        const size_t from = random() % now.size();
        const size_t found = now.find(random() % 4 ? '$' : ' ', from);
        const size_t at = found == std::string::npos ? now.rfind('$') : found + random() % 2;
        const Range replaced{at, std::min(now.size(), at + random() % 2)};
        const std::string_view replacement = random() % 3 ? pieces[random() % std::size(pieces)] : "";
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(highlighter, replaced, replacement));
        expect_as_parsed_afresh(
            highlighter, {0, highlighter.text().size()},
            fmt::format("step {}: {}..{} became \"{}\"", step, replaced.start, replaced.end, replacement));
        if (HasFatalFailure())
            return;
    }
}

// The colours kept of rows shown between keys are those that the tree gives, though a key changes which
// dollars read apart far from it: a paragraph break typed into a text of dollars left open and side by side
// makes the grammar read otherwise about dollars whose nodes keep their places.
TEST_F(Languages, ColoursKeptBetweenKeysFollowDollarsReadApartFarFromThem) {
    const std::string text = R"(Let $a$$b}$ and $$$c

 be, so $d$$e$ with $$$ and g$ , then $h_{1}$$kx$ and $m

.
More }$n$ and p$$$q$ here, $$r$$$and $s$.

Let $$$
a$}[$b$ and $c$ be, so $\]$$ex$\]with $$$ and $\]$, then $h_{1}$$k$ and m${
More $n$ and $p$$$$q$$here, r$ and $s$.

Let a$$$

$and $$

$ be, so $d$$e$ with \[

f$ and $ $, then $h_{1}$\]$k$ and x\]m$


More 

$$n$ and $p{q$ here, $r$ and $s$.

Let $a$

b$ and $$$ be, so $$$d$$e$



 with xf

$$ and $$g$$, then $h_{1}$}k$ and \]m$.
More $n$ and $$q$ here, $}r$ and $s$.

Let $a$$b$ and $$ be, so }$$d$x$e$xwith $f$ and $g$, then $ {1} $k$ and $m$.
More  $ and \[ p$$q$ here,  $r$ and $$.

Let $ a$$b$ and $c$ be, so 

\]$e$ with 

f

$ and $g$, then $h_{1}{

$k$ and $m$.
More $n and $\]$q here, $$$$r$xand \[$

s.

)";
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(text));
    const auto whole = [&](tamsi::highlighter::SyntaxHighlighter& coloured) {
        return named_pieces(coloured, {0, coloured.text().size()});
    };
    (void)whole(highlighter);
    ASSERT_NO_FATAL_FAILURE(replace_and_parse(highlighter, Range::at(text.find("ex$\\]with ") + 10), "\n\n"));
    EXPECT_EQ(whole(highlighter), whole(*highlighter.clone()));
}

TEST_F(Languages, KeysAmongDollarsAndBracesLeaveTheTreeAFreshParseGives) {
    // A dollar taken away or typed pairs the dollars after it otherwise, so that formulas side by side read
    // apart far from the key; a brace typed above a formula left open has the parse recover otherwise.
    const std::pair<std::string_view, std::pair<Range, std::string_view>> keys[] = {
        {"$a$$a$aaaaa$a$aaaaaaaa$a$$a$aaaaa$aa$aaaaaaa$a$$", {{3, 4}, ""}},
        {"$a$aaaaa$a$aaaaaaaa$a$$a$aaaaa$aa$aaaaaaa$a$$", {{0, 1}, " "}},
        {"aaaa$a$aaaaaaa$aa{a}$$a$a$$aaaaa$a$aaaaa$a$$", {Range::at(0), "$"}},
        {"{{$a$}\\[$a$a\n\naaa$$$$$a}a}a$a", {Range::at(1), "{"}},
    };
    for (const auto& [text, key] : keys) {
        tamsi::highlighter::SyntaxHighlighter highlighter("latex");
        highlighter.replace_text(Rope(std::string(text)));
        replace_and_parse(highlighter, key.first, key.second);
        expect_as_parsed_afresh(highlighter, {0, highlighter.text().size()}, text);
    }

    // Random keys of dollars, blanks, letters, braces, displays and paragraph breaks about dollars, also
    // within an environment that holds the whole text.
    const std::string paragraphs =
        repeat("Let $a$$b$ and $c$ be, so $d$$e$ with $f$, then $h_{1}$$k$ and $m$.\n"
               "More $n$ and $p$$q$ here.\n\n",
               3);
    const std::string texts[] = {paragraphs, "\\begin{document}\n" + paragraphs + "\\end{document}\n"};
    const std::string_view pieces[] = {"$", "$", "$$", " ", "x", "\\[", "\\]", "{", "}", "\n\n"};
    for (int round = 0; round < 8; ++round) {
        const std::string& text = texts[round % 2];
        const int seed = round / 2;
        tamsi::highlighter::SyntaxHighlighter highlighter("latex");
        highlighter.replace_text(Rope(text));
        std::mt19937 random(seed);
        for (int step = 0; step < 60; ++step) {
            const std::string now = highlighter.text().to_string();
            const size_t found = now.find(random() % 4 ? '$' : ' ', random() % now.size());
            const size_t at = found == std::string::npos ? now.rfind('$') : found + random() % 2;
            const Range replaced{at, std::min(now.size(), at + random() % 2)};
            const std::string_view replacement = random() % 3 ? pieces[random() % std::size(pieces)] : "";
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(highlighter, replaced, replacement));
            expect_as_parsed_afresh(highlighter, {0, highlighter.text().size()},
                                    fmt::format("seed {} step {}: {}..{} became \"{}\" in\n{}", seed, step,
                                                replaced.start, replaced.end, replacement, now));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(Languages, ABraceTypedAboveAnErrorPagesBelowColoursTheTextBetweenAsAFreshReading) {
    // The parse recovers from the error otherwise than a fresh one unless all that lies between the key and
    // the error, here a page of prose, is read again.
    const std::string page = repeat("More prose with $u$ and {v} here.\n", 30);
    const std::tuple<std::string, Range, std::string_view> keys[] = {
        {"{${aaa\n\n$aa$}" + page + "\\[$$$$a}}$a}$\\]", {1, 2}, "{"},
        {"{{$a$}" + page + "\\[$a$a\n\naaa$$$$$a}a}a$a", Range::at(1), "{"},
        {"{{$a$}" + page + "\\[$a$\n\n$$a} and} a$a", Range::at(1), "{"},
        {"$$$$aaa$a$aa}" + page + "\\[a}$$$$$a{$}$\\]$}$}a", {2, 3}, "{"},
    };
    for (const auto& [text, replaced, replacement] : keys) {
        tamsi::highlighter::SyntaxHighlighter highlighter("latex");
        highlighter.replace_text(Rope(text));
        replace_and_parse(highlighter, replaced, replacement);
        expect_as_parsed_afresh(highlighter, {0, highlighter.text().size()}, text.substr(0, 16));
    }
}

TEST_F(Languages, AVerbatimArgumentIsColouredAsCodeAndTheTextAfterItAsText) {
    const std::string after = " then wurds, as $x$ does.\n";
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    const auto tail = [&] {
        const std::string text = highlighter.text().to_string();
        const size_t at = text.find(" then wurds");
        return named_pieces(highlighter, {at, text.find('\n', at)});
    };
    const std::string plain = " then wurds, as <string.special.symbol|$x$> does.";
    const std::string_view arguments[] = {"\\verb|$|",          "\\verb+{+",      "\\verb*|%|",
                                          "\\verb|a\\b#^_~&}|", "\\lstinline|$|", "\\lstinline{a$b}"};
    for (const std::string_view argument : arguments) {
        highlighter.replace_text(Rope("Type " + std::string(argument) + after + "Next $y$.\n"));
        EXPECT_EQ(tail(), plain) << argument;
        expect_as_parsed_afresh(highlighter, {0, highlighter.text().size()}, std::string(argument));
    }

    // Keys that open, close and take away such an argument leave the colours a fresh reading gives; one left
    // open on its line is read as the text stands.
    const std::string text = "Type \\verb|$|" + after + "Next $y$.\n";
    highlighter.replace_text(Rope(text));
    const size_t close = text.find("$|") + 1;
    const std::pair<Range, std::string_view> keys[] = {
        {Range::sized(close, 1), ""},      // \verb|$ then wurds: open to the line's end
        {Range::at(close), "|"},           // the closing delimiter typed again
        {Range::sized(close - 1, 1), ""},  // \verb||, empty
        {Range::at(close - 1), "%"},       // \verb|%|
        {Range::sized(5, 5), ""},          // the \verb taken away: |%| then ...
        {Range::at(5), "\\verb"},          // and typed back
        {Range::at(5 + 5), "*"},           // \verb*|%|
    };
    for (const auto& [replaced, replacement] : keys) {
        replace_and_parse(highlighter, replaced, replacement);
        expect_as_parsed_afresh(
            highlighter, {0, highlighter.text().size()},
            fmt::format("{}..{} became \"{}\"", replaced.start, replaced.end, replacement));
    }
    EXPECT_EQ(highlighter.text().to_string(), "Type \\verb*|%|" + after + "Next $y$.\n");
    EXPECT_EQ(tail(), plain);
}

TEST_F(Languages, TwoFormulasSideBySideInALongBookReadInPartsAreColouredAsFormulasAndTheTextAfterAsText) {
    std::string text = book_text();
    while (text.size() < 300'000)
        text.insert(text.rfind("\\end{document}"), book_text().substr(book_text().find("\\section")));
    const size_t deep = text.find("\\section", text.size() / 2);
    text.insert(deep, "Let $f$$g$ be maps.\n\n");
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(text));
    ASSERT_TRUE(highlighter.is_read_in_parts());
    const auto line_at = [&](size_t at) {
        return named_pieces(highlighter, {at, highlighter.text().to_string().find('\n', at)});
    };
    EXPECT_EQ(line_at(deep), "Let <string.special.symbol|$f$$g$> be maps.");
    EXPECT_EQ(line_at(deep + 21),
              "<keyword|\\section><title|{The 0 spaces of Hölder}><keyword|\\label><constant|{sec:s0}>");

    // Both are formulas, as they are when a space takes the pair apart.
    replace_and_parse(highlighter, Range::at(deep + 7), " ");
    EXPECT_EQ(line_at(deep), "Let <string.special.symbol|$f$> <string.special.symbol|$g$> be maps.");
    replace_and_parse(highlighter, Range::sized(deep + 7, 1), "");
    EXPECT_EQ(line_at(deep), "Let <string.special.symbol|$f$$g$> be maps.");
}

TEST_F(Languages, LatexReparsedAfterRandomEditsOfProseAndScriptsIsColouredAsIfParsedAfresh) {
    register_latex_tokens();
    tamsi::highlighter::SyntaxHighlighter highlighter("latex tokens");
    highlighter.replace_text(Rope(book_text()));
    const std::string_view pieces[] = {" ", "x", "1", "_", "^", "{", "}", "\\", ".", "é", "_{2}", "$"};
    std::mt19937 random(5);
    for (int step = 0; step < 300; ++step) {
        const Rope& text = highlighter.text();
        // An editor replaces whole characters.
        const auto on_character = [&](size_t offset) {
            while (offset < text.size() &&
                   (static_cast<unsigned char>(text.slice({offset, offset + 1})[0]) & 0xC0) == 0x80)
                ++offset;
            return offset;
        };
        const size_t at = on_character(random() % text.size());
        const Range replaced{at, on_character(std::min<size_t>(at + random() % 3, text.size()))};
        const std::string_view replacement = random() % 3 ? pieces[random() % std::size(pieces)] : "";
        const size_t line_start = text.line_start_offset(text.offset_to_point(at).row);
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(highlighter, replaced, replacement));
        expect_as_parsed_afresh(
            highlighter, {line_start, std::min(highlighter.text().size(), at + replacement.size() + 200)},
            fmt::format("step {}: {}..{} became \"{}\"", step, replaced.start, replaced.end, replacement));
        if (HasFatalFailure())
            return;
    }
}

/// A bibliography as long as a book's, as the visual editor shows it: one block of source.
std::string long_bibliography(int items = 300) {
    std::string text = "\\begin{thebibliography}{999}\n";
    for (int item = 0; item < items; ++item)
        text +=
            fmt::format("\\bibitem{{src{}}} A.~Author and B.~Writer, \\emph{{Title {} of $L^{}$}}, J. Math. "
                        "{} (19{}), 1--{}.\n",
                        item, item, item % 7, item % 90, 50 + item % 50, 10 + item);
    return text + "\\end{thebibliography}\n";
}

TEST_F(Languages, ALongCodeBlockTypedIntoIsColouredAsAFreshParseColoursIt) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto colours = tamsi::code_block_highlighter(theme);
    // The worker colours a landed parse in the theme that asked for it; another theme asks for colours of
    // its own.
    const auto plain = std::make_shared<const tamsi::HighlightTheme>("plain", tamsi::ThemeMode::Light,
                                                                     tamsi::HighlightThemeStyle{});
    const auto plain_colours = tamsi::code_block_highlighter(plain);
    std::string code = long_bibliography();
    const std::string other = "\\begin{tikzpicture}\n\\draw (0,0) -- (1,1);\n\\end{tikzpicture}\n";
    // The last ones begin a line, as a new item does.
    const std::string_view whole[] = {"x", " ", "\n", ".", "~", "\\bibitem{k} $x_1$, \\emph{a}.\n"};
    // Typed alone, they leave the text broken until they are taken back.
    const std::string_view breaking[] = {"{", "}", "$", "%", "\\"};
    std::optional<Range> broken;
    int well_formed = 0;
    int moved_along = 0;
    // Keys typed into a text left broken by an earlier one, and how many of them showed colours moved along.
    int into_broken = 0;
    int into_broken_moved_along = 0;
    // Keys whose colours moved along were those of the parse that landed, so that the block was not drawn
    // again.
    int left_as_shown = 0;
    bool was_broken = false;
    std::mt19937 random(47);
    // Between the environment's two lines, whose names must stay alike.
    const auto place = [&] {
        const size_t first = code.find('\n') + 1;
        return first + random() % (code.rfind("\\end") - first);
    };
    for (int step = 0; step < 200; ++step) {
        if (broken && random() % 2) {
            code.erase(broken->start, broken->size());
            broken.reset();
        } else if (!broken && random() % 4 == 0) {
            // Backspace over a letter or a space.
            const size_t at = code.find_first_of("abcdefghijklmnopqrstuvwxyz ", place());
            if (at < code.rfind("\\end"))
                code.erase(at, 1);
        } else {
            const bool breaks = !broken && random() % 8 == 0;
            const std::string_view piece =
                breaks ? breaking[random() % std::size(breaking)] : whole[random() % std::size(whole)];
            size_t at = place();
            if (piece.ends_with('\n') && piece.size() > 1)
                at = code.rfind('\n', at - 1) + 1;
            code.insert(at, piece);
            if (broken && broken->start >= at)
                *broken = Range::sized(broken->start + piece.size(), broken->size());
            if (breaks)
                broken = Range::sized(at, piece.size());
        }
        // Another block coloured between two keys, as a frame that shows both does.
        if (step % 17 == 0)
            (void)(*colours)(tamsi::base::text::CodeBlock(other, "latex"));
        const tamsi::base::text::CodeBlock block(code, "latex");
        const auto shown = (*colours)(block);
        const std::uint64_t landed_before = tamsi::base::text::code_block_colours_generation();
        moved_along += shown.provisional;
        into_broken += was_broken;
        into_broken_moved_along += was_broken && shown.provisional;
        settle();
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        fresh.replace_text(Rope(code));
        well_formed += !fresh.has_syntax_errors();
        was_broken = fresh.has_syntax_errors();
        // A parse that lands without a word to the blocks leaves them showing what it found.
        if (shown.provisional && tamsi::base::text::code_block_colours_generation() == landed_before) {
            ++left_as_shown;
            ASSERT_EQ(shown.highlights, fresh.styles({0, code.size()}, *theme)) << "step " << step;
        }
        if (step % 5 == 0) {
            const auto in_plain = (*plain_colours)(block);
            ASSERT_FALSE(in_plain.provisional) << "step " << step;
            ASSERT_EQ(in_plain.highlights, fresh.styles({0, code.size()}, *plain)) << "step " << step;
        }
        const auto coloured = (*colours)(block);
        ASSERT_FALSE(coloured.provisional) << "step " << step;
        ASSERT_EQ(coloured.highlights, fresh.styles({0, code.size()}, *theme)) << "step " << step;
        // Asked again, as a second view of the block is, they are the same.
        if (step % 7 == 0)
            ASSERT_EQ((*colours)(block).highlights, coloured.highlights) << "step " << step;
    }
    // Most keys leave the text whole, where the block shows its last colours moved along until its tree,
    // brought up to the edit on a worker, lands.
    EXPECT_GT(well_formed, 100);
    EXPECT_GT(moved_along, 100);
    // A key into a broken text is parsed afresh on the worker too, rather than at the key.
    EXPECT_GT(into_broken, 5);
    EXPECT_EQ(into_broken_moved_along, into_broken);
    EXPECT_GT(left_as_shown, 50);
}

TEST_F(Languages, ALongCodeBlockLeftBrokenForSeveralKeysSettlesAsAFreshParseColoursIt) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto colours = tamsi::code_block_highlighter(theme);
    std::string code = long_bibliography();
    (void)(*colours)(tamsi::base::text::CodeBlock(code, "latex"));
    settle();
    // At the end of the last item, an \emph{ left open and a word typed after it.
    size_t at = code.rfind(".\n\\end");
    for (const std::string_view key : {" \\emph{", "n", "e", "w", "}", "x"}) {
        code.insert(at, key);
        at += key.size();
        const tamsi::base::text::CodeBlock block(code, "latex");
        EXPECT_TRUE((*colours)(block).provisional) << key;
        settle();
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        fresh.replace_text(Rope(code));
        EXPECT_EQ(fresh.has_syntax_errors(), key != "}" && key != "x") << key;
        const auto coloured = (*colours)(block);
        ASSERT_FALSE(coloured.provisional) << key;
        ASSERT_EQ(coloured.highlights, fresh.styles({0, code.size()}, *theme)) << key;
    }
}

TEST_F(Languages, TwoLongCodeBlocksTypedIntoInTurnAndOneCutShortSettleAsFreshParsesColourThem) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto colours = tamsi::code_block_highlighter(theme);
    const auto fresh_colours = [&](const std::string& code) {
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        fresh.replace_text(Rope(code));
        return fresh.styles({0, code.size()}, *theme);
    };
    std::string first = long_bibliography();
    std::string second = "% second\n" + long_bibliography(200) + "% second\n";
    const auto settled_as_fresh = [&](const std::string& code) {
        const auto coloured = (*colours)(tamsi::base::text::CodeBlock(code, "latex"));
        EXPECT_FALSE(coloured.provisional);
        EXPECT_EQ(coloured.highlights, fresh_colours(code));
    };
    for (const std::string* code : {&first, &second})
        (void)(*colours)(tamsi::base::text::CodeBlock(*code, "latex"));
    settle();
    // A key in each before the other's parse lands.
    first.insert(first.find("Title 7 "), "new ");
    EXPECT_TRUE((*colours)(tamsi::base::text::CodeBlock(first, "latex")).provisional);
    second.insert(second.rfind(".\n\\end"), " More");
    EXPECT_TRUE((*colours)(tamsi::base::text::CodeBlock(second, "latex")).provisional);
    settle();
    settled_as_fresh(first);
    settled_as_fresh(second);
    // The first cut below the size parsed on a worker while its last parse runs: that parse, of the text
    // before, lands for nothing.
    first.insert(first.find("Title 9 "), "old ");
    EXPECT_TRUE((*colours)(tamsi::base::text::CodeBlock(first, "latex")).provisional);
    const size_t cut_from = first.find("\\bibitem{src40}");
    first.erase(cut_from, first.rfind("\\end") - cut_from);
    ASSERT_LT(first.size(), 8U * 1024);
    settled_as_fresh(first);
    settle();
    settled_as_fresh(first);
    settled_as_fresh(second);
}

TEST_F(Languages, CodeBlocksKeepTheirTreesWhileTheirTextsAreShortAndNotOnceTheyAreLong) {
    const auto colours = tamsi::code_block_highlighter(tamsi::theme().highlight_theme);
    // Colours each in turn, then the first again: how many trees that took.
    const auto parses_of_first_again = [&](const std::vector<std::string>& codes) {
        for (const std::string& code : codes)
            (void)(*colours)(tamsi::base::text::CodeBlock(code, "latex"));
        const size_t before = tamsi::highlighter::syntax_trees_parsed();
        (void)(*colours)(tamsi::base::text::CodeBlock(codes.front(), "latex"));
        return tamsi::highlighter::syntax_trees_parsed() - before;
    };
    const auto blocks = [](int items) {
        // Each starts and ends otherwise, so that none is taken for an edit of another.
        std::vector<std::string> codes;
        for (const std::string_view mark : {"% a\n", "% b\n", "% c\n"})
            codes.push_back(std::string(mark) + long_bibliography(items) + std::string(mark));
        return codes;
    };
    EXPECT_EQ(parses_of_first_again(blocks(20)), 0U);
    // Three bibliographies of 1,600 items: the oldest tree is let go, and its text is parsed afresh.
    EXPECT_EQ(parses_of_first_again(blocks(1600)), 1U);
}

/// A book long enough to be read in parts, in the shapes of the long books that people write: chapters,
/// sections and subsections, statements with labels and proofs that cite, two to six formulas on most lines,
/// displays, lists and comments, with no blank-line discipline. The rich one adds starred headings,
/// paragraphs, `$$` displays, footnotes, `\verb`, drafts in `\iffalse` and a bibliography. Labelled, some of
/// its lists have items labelled in parentheses, which the grammar reads with an error.
std::string long_book(bool rich, bool crlf, bool labelled = false) {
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
void register_latex_read_whole() {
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
std::string fold_lines(const tamsi::highlighter::SyntaxHighlighter& highlighter) {
    std::string lines;
    for (const FoldRange fold : highlighter.fold_ranges())
        lines += fmt::format("{}-{} ", fold.start_line, fold.end_line);
    return lines;
}

/// Of the folds of `highlighter`'s text, as first and last lines, those that end before `first_row`, and
/// those that begin after `last_row` with their lines moved by `moved`: those that a change within the rows
/// cannot reach. Of a heading, only its first line: one before the rows runs on to the next heading, which
/// may lie within them, and the last ones to the document's end, which an edit may move. An environment that
/// holds the rows may end otherwise.
std::pair<std::string, std::string> folds_around(const tamsi::highlighter::SyntaxHighlighter& highlighter,
                                                 size_t first_row, size_t last_row, ptrdiff_t moved) {
    const Rope& text = highlighter.text();
    std::pair<std::string, std::string> around;
    for (const FoldRange fold : highlighter.fold_ranges()) {
        const std::string line =
            text.slice({text.line_start_offset(fold.start_line), text.line_end_offset(fold.start_line)});
        const bool heading = line.starts_with("\\chapter") || line.starts_with("\\section") ||
                             line.starts_with("\\subsection") || line.starts_with("\\paragraph");
        if (fold.start_line < first_row && heading)
            around.first += fmt::format("{} ", fold.start_line);
        else if (fold.end_line < first_row)
            around.first += fmt::format("{}-{} ", fold.start_line, fold.end_line);
        else if (fold.start_line > last_row && heading)
            around.second += fmt::format("{} ", ptrdiff_t(fold.start_line) + moved);
        else if (fold.start_line > last_row)
            around.second +=
                fmt::format("{}-{} ", ptrdiff_t(fold.start_line) + moved, ptrdiff_t(fold.end_line) + moved);
    }
    return around;
}

/// Checks a highlighter reading a long text in parts, after `replaced` of `earlier`'s text became `inserted`
/// bytes, against one reading it whole. Where the whole reads without an error, or `as_whole` says, the two
/// colour the text around the edit, and now and then all of it, and fold it alike. While the edit leaves an
/// error, which a whole reading may carry to the text's end, the edited line is coloured up to the word of
/// the edit as the whole reading colours it or as it was, and outside the part or the parts read together
/// that held it before and hold it after, the text is coloured and folded as in `earlier`, its copy from
/// before the edit.
void expect_read_as_whole(tamsi::highlighter::SyntaxHighlighter& parts,
                          tamsi::highlighter::SyntaxHighlighter& whole,
                          tamsi::highlighter::SyntaxHighlighter& earlier, Range replaced, size_t inserted,
                          bool as_whole, bool all) {
    const Rope& text = parts.text();
    const size_t size = text.size();
    const size_t at = replaced.start;
    if (as_whole || !whole.has_syntax_errors()) {
        const Range near{saturating_sub(at, size_t{3000}), std::min(size, at + 3000)};
        ASSERT_EQ(named_pieces(parts, near), named_pieces(whole, near));
        ASSERT_EQ(fold_lines(parts), fold_lines(whole));
        ASSERT_EQ(parts.has_syntax_errors(), whole.has_syntax_errors());
        if (all)
            ASSERT_EQ(named_pieces(parts, {0, size}), named_pieces(whole, {0, size}));
        return;
    }
    ASSERT_TRUE(parts.has_syntax_errors());
    // Up to the word the edit is in, which reads otherwise with what follows it. The grammar may recover
    // from the error otherwise with the rest of the text after it, and leave the line as it was.
    const size_t line = text.line_start_offset(text.offset_to_row(at));
    const Range typed{line, line + text.slice({line, at}).find_last_of(" \t") + 1};
    const std::string typed_after = named_pieces(parts, typed);
    if (typed_after != named_pieces(earlier, typed))
        ASSERT_EQ(typed_after, named_pieces(whole, typed));
    // The parts that hold the edit before and after it, the cut having moved with it.
    const ptrdiff_t moved = ptrdiff_t(inserted) - ptrdiff_t(replaced.size());
    Range part = parts.part_at(at).value_or(Range{0, size});
    // What was written may begin the part after, as an environment begun that never ends begins the rest.
    if (const auto written = parts.part_at(at + inserted))
        part = part.hull(*written);
    if (const auto was = earlier.part_at(at))
        part = part.hull(
            {std::min(was->start, at), std::max(at + inserted, size_t(ptrdiff_t(was->end) + moved))});
    const Range before{saturating_sub(part.start, size_t{3000}), part.start};
    const Range after{part.end, std::min(size, part.end + 3000)};
    ASSERT_EQ(named_pieces(parts, before), named_pieces(earlier, before)) << "before " << part;
    ASSERT_EQ(named_pieces(parts, after), named_pieces(earlier, {size_t(ptrdiff_t(after.start) - moved),
                                                                 size_t(ptrdiff_t(after.end) - moved)}))
        << "after " << part;
    const ptrdiff_t rows_moved = ptrdiff_t(text.lines_len()) - ptrdiff_t(earlier.text().lines_len());
    const size_t first_row = text.offset_to_row(part.start);
    const size_t last_row = text.offset_to_row(part.end);
    // Or as the whole reading folds them, on a side where the edit changes the structure.
    const auto folds = folds_around(parts, first_row, last_row, 0);
    const auto wholly = folds_around(whole, first_row, last_row, 0);
    const auto as_before =
        folds_around(earlier, first_row, size_t(ptrdiff_t(last_row) - rows_moved), rows_moved);
    if (folds.first != wholly.first)
        ASSERT_EQ(folds.first, as_before.first) << part;
    if (folds.second != wholly.second)
        ASSERT_EQ(folds.second, as_before.second) << part;
}

/// A long book's shape, as `long_book` writes it.
struct BookShape {
    bool rich;
    bool crlf;
    bool labelled;
};

void PrintTo(const BookShape& shape, std::ostream* out) {
    *out << fmt::format("rich {}, CR LF {}, labelled {}", shape.rich, shape.crlf, shape.labelled);
}

class ALongBookReadInParts : public Languages, public testing::WithParamInterface<BookShape> {};

// The labelled books' lists read with an error that stays within their parts, where a whole reading carries
// it on: they read in parts all the same.
TEST_P(ALongBookReadInParts, IsColouredAndFoldedAsReadWholeThroughEdits) {
    register_latex_read_whole();
    const std::string_view typed[] = {"$",
                                      "{",
                                      "}",
                                      "\\begin{proof}",
                                      "\\end{proof}",
                                      "%",
                                      "\n",
                                      "x",
                                      "\\section{Typed}\n",
                                      "\\subsection{Typed}",
                                      "\\",
                                      "\\chapter{New}\n",
                                      "\\end{document}"};
    const auto [rich, crlf, labelled] = GetParam();
    const std::string book = long_book(rich, crlf, labelled);
    ASSERT_GT(book.size(), 200'000U);
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    auto whole = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex read whole");
    parts.replace_text(Rope(book));
    whole->replace_text(Rope(book));
    const std::string what = fmt::format("{} book{}, {}", rich ? "rich" : "plain",
                                         labelled ? " with labelled items" : "", crlf ? "CR LF" : "LF");
    const Range all{0, book.size()};
    ASSERT_EQ(named_pieces(parts, all), named_pieces(*whole, all)) << what;
    ASSERT_EQ(fold_lines(parts), fold_lines(*whole)) << what;
    ASSERT_EQ(parts.has_syntax_errors(), labelled) << what;
    ASSERT_EQ(whole->has_syntax_errors(), labelled) << what;
    FreshReading fresh;
    ASSERT_TRUE(parts.is_read_in_parts()) << what;
    std::mt19937 random(crlf + 2 * rich + 4 * labelled);
    for (int step = 0; step < 60; ++step) {
        const Rope& text = parts.text();
        // At a line's start, or anywhere on a line; a heading typed there, or one deleted with its line.
        size_t at = text.line_start_offset(random() % text.lines_len());
        if (random() % 2)
            at = std::min(text.line_end_offset(text.offset_to_row(at)), at + random() % 40);
        Range replaced = Range::sized(at, std::min<size_t>(random() % 3, text.size() - at));
        std::string replacement(random() % 4 ? typed[random() % std::size(typed)] : "");
        if (crlf)
            replacement = replace_all(replacement, "\n", "\r\n");
        if (random() % 6 == 0) {
            const std::string flat = text.to_string();
            const size_t heading = flat.find("\\section", at);
            if (heading != std::string::npos)
                replaced = {heading, flat.find('\n', heading) + 1}, replacement.clear();
        }
        const std::string edit = fmt::format("{}, step {}: {}..{} became {:?}", what, step, replaced.start,
                                             replaced.end, replacement);
        // An edit undone leaves the text coloured and folded as before it, or as a fresh reading of it
        // does: parts read together for an error keep being read together while it lasts, where a fresh
        // reading may read them alone, and an edit that begins an environment never ended reads those
        // after it afresh as its rest.
        std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> before_edit;
        // Once the edit is undone, the whole reading of the text before it stands for the text again.
        std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> whole_before_edit;
        const auto expect_same = [&](Range changed, std::string_view what) {
            auto earlier = parts.clone();
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, changed, replacement)) << what;
            if (before_edit) {
                whole = std::move(whole_before_edit);
            } else {
                whole_before_edit = whole->clone();
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(*whole, changed, replacement)) << what;
            }
            if (before_edit) {
                const size_t size = parts.text().size();
                const Range near{saturating_sub(changed.start, size_t{3000}),
                                 std::min(size, changed.start + 3000)};
                if (named_pieces(parts, near) != named_pieces(*before_edit, near) ||
                    fold_lines(parts) != fold_lines(*before_edit)) {
                    ASSERT_EQ(named_pieces(parts, near), named_pieces(fresh.of(parts.text()), near)) << what;
                    ASSERT_EQ(fold_lines(parts), fold_lines(fresh.of(parts.text()))) << what;
                }
                ASSERT_EQ(parts.has_syntax_errors(), before_edit->has_syntax_errors()) << what;
            }
            // Back to the book as it was, it reads as it did.
            const bool back = parts.text() == book;
            if (!before_edit || back)
                ASSERT_NO_FATAL_FAILURE(expect_read_as_whole(parts, *whole, *earlier, changed,
                                                             replacement.size(), back, step % 15 == 14))
                    << what;
            before_edit = std::move(earlier);
        };
        const std::string removed = text.slice(replaced);
        ASSERT_NO_FATAL_FAILURE(expect_same(replaced, edit));
        // Mostly deleted again, as what is typed while writing: the text then reads in parts once more.
        // Of the edits kept, none leaves the text to be read whole from then on, nor an environment begun
        // and not ended, whose rest is read as one piece (tested on its own).
        const Rope& now = parts.text();
        const bool rest = now.slice(Range::sized(parts.part_at(now.size() - 1)->start, 6)) == "\\begin";
        if (random() % 4 == 0 && parts.is_read_in_parts() && !rest)
            continue;
        replaced = Range::sized(replaced.start, replacement.size());
        replacement = removed;
        ASSERT_NO_FATAL_FAILURE(expect_same(replaced, edit + ", then undone"));
        if (parts.text().to_string() == book) {
            EXPECT_TRUE(parts.is_read_in_parts()) << edit;
            // It keeps the trees of the parts edited and shown last.
            EXPECT_GE(parts.part_trees_kept(), 1U) << edit;
            EXPECT_LE(parts.part_trees_kept(), 6U) << edit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Books, ALongBookReadInParts,
                         testing::Values(BookShape{false, false, false}, BookShape{false, true, false},
                                         BookShape{true, false, false}, BookShape{true, true, false},
                                         BookShape{false, false, true}, BookShape{true, true, true}),
                         [](const testing::TestParamInfo<BookShape>& shape) {
                             return fmt::format("{}{}{}", shape.param.rich ? "Rich" : "Plain",
                                                shape.param.labelled ? "Labelled" : "",
                                                shape.param.crlf ? "CrLf" : "Lf");
                         });

TEST_F(Languages, ThePartsOfABookFollowAReplaceAllAtOnceAsTheyFollowItsEditsOneByOne) {
    // The edits go from the book's end to its start, as a Replace All makes them: many within one part, at
    // the parts' edges, some that break a line; and now and then out of order. A copy shares the parts'
    // syntax, which the edits at once must leave as it was for the one that follows them one by one.
    using tamsi::highlighter::SyntaxParts;
    auto& registry = tamsi::highlighter::LanguageRegistry::singleton();
    const auto config = registry.language("latex");
    const auto queries = registry.language_queries("latex").value();
    syntax::Parser parser(queries->grammar, config->shorthand);
    const auto cutter = config->cutter();
    const SyntaxParts::Reading reading{.parser = parser,
                                       .highlight = queries->highlight,
                                       .folds = queries->folds ? &*queries->folds : nullptr,
                                       .reach = config->shorthand ? config->shorthand->reach : 0,
                                       .grammar = queries->grammar};
    const auto captures = [&](SyntaxParts& parts, const Rope& text) {
        std::vector<std::tuple<size_t, size_t, std::string_view>> found;
        std::vector<tamsi::highlighter::FoundCapture> out;
        parts.captures_in(text, {0, text.size()}, queries->highlight, out);
        for (const auto& capture : out)
            found.emplace_back(capture.range.start, capture.range.end, capture.name);
        return found;
    };
    std::mt19937 random(3);
    for (int round = 0; round < 6; ++round) {
        const bool crlf = round % 2;
        std::string written_book = long_book(true, crlf);
        // An environment begun and never ended leaves the rest of the book one part.
        if (round == 4)
            written_book.insert(written_book.find("\\section", written_book.size() * 3 / 4),
                                "\\begin{proof}\nopen\n");
        const Rope book(written_book);
        SyntaxParts one_by_one;
        ASSERT_TRUE(one_by_one.parse(book, *cutter, reading, {}, {}));
        // Now and then read on its own, with a syntax of its own that the edits change in place.
        SyntaxParts at_once = one_by_one.clone();
        if (round % 3 == 1) {
            at_once = {};
            ASSERT_TRUE(at_once.parse(book, *cutter, reading, {}, {}));
        }
        const auto as_read = captures(one_by_one, book);
        ASSERT_EQ(captures(at_once, book), as_read);
        if (round == 4)
            ASSERT_EQ(book.slice(Range::sized(one_by_one.part_at(book.size() - 1)->start, 6)), "\\begin");

        const std::string_view words[] = {"lemma", "$", "\\end{proof}", "Let", "\n"};
        const std::string_view word = words[round % std::size(words)];
        Rope text = book;
        std::vector<syntax::Edit> edits;
        for (size_t at = book.to_string().rfind(word); at != std::string::npos && at > 0;
             at = book.to_string().rfind(word, at - 1)) {
            if (random() % 3 == 0)
                continue;
            const size_t start = round == 5 && random() % 4 == 0 ? random() % book.size() : at;
            const Range replaced = Range::sized(start, word.size()).clamped_to({0, text.size()});
            const std::string written = random() % 6 == 0 ? "x\ny" : std::string(random() % 4, 'z');
            const Rope before = text;
            text.replace(replaced, written);
            edits.push_back({replaced.start, replaced.end, replaced.start + written.size(),
                             before.offset_to_point(replaced.start), before.offset_to_point(replaced.end),
                             text.offset_to_point(replaced.start + written.size())});
        }
        if (round == 5) {
            text.replace(Range::at(0), "%\n");
            edits.push_back({0, 0, 2, {}, {}, text.offset_to_point(2)});
        }
        ASSERT_GT(edits.size(), 50u);
        at_once.edit(edits);
        ASSERT_EQ(captures(one_by_one, book), as_read);
        for (const syntax::Edit& edit : edits)
            one_by_one.edit(edit, nullptr);

        const std::string what = fmt::format("round {}, {:?}", round, word);
        for (size_t at = 0; at < text.size(); at += 97)
            ASSERT_EQ(at_once.part_at(at), one_by_one.part_at(at)) << what << " at " << at;
        ASSERT_EQ(captures(at_once, text), captures(one_by_one, text)) << what;
        ASSERT_EQ(at_once.fold_ranges(text, 0, text.lines_len(), reading.folds),
                  one_by_one.fold_ranges(text, 0, text.lines_len(), reading.folds))
            << what;
        std::vector<Range> edited;
        tamsi::highlighter::note_edited_ranges(edited, edits);
        const auto read_at_once = at_once.parse(text, *cutter, reading, edited, {});
        ASSERT_EQ(read_at_once, one_by_one.parse(text, *cutter, reading, edited, {})) << what;
        ASSERT_EQ(captures(at_once, text), captures(one_by_one, text)) << what;
    }
}

/// How a long text is typed into: with LF or CR LF line ends, or pasted into from short of the length
/// read in parts.
struct TypedInto {
    bool crlf;
    bool short_of_parts;
};

void PrintTo(const TypedInto& text, std::ostream* out) {
    *out << (text.crlf ? "CR LF" : text.short_of_parts ? "pasted past the length" : "LF");
}

class KeysTypedIntoALongTextReadInParts : public Languages, public testing::WithParamInterface<TypedInto> {};

TEST_P(KeysTypedIntoALongTextReadInParts, ColourAndFoldItAsAFreshReadingDoes) {
    // Typed a key at a time, a part is read again from its tree and asked again only about what the key
    // changed: after each key, and after each undo and redo, the text is coloured and folded as a fresh
    // reading of it colours and folds it. At the parts' edges and within them, with CR LF, with an
    // environment begun and not ended, and in a text pasted past the length where it begins to be read in
    // parts.
    const std::string_view typed[] = {
        "x y",  " $a^{2}$",         "{",       "}.", "\\emph{b}", "\\begin{proof}", "\\end{proof}", "% c",
        "\n\n", "\\section{New}\n", "\\ref{x}"};
    const auto [crlf, short_of_parts] = GetParam();
    std::string book = long_book(true, crlf);
    std::string pasted;
    if (short_of_parts) {
        // Read as one tree until a passage pasted takes it past that length.
        const size_t end = book.find("\\section", 124'000);
        const size_t from = book.find("\\section", 20'000);
        pasted = book.substr(from, book.find("\\section", from + 8'000) - from);
        book = book.substr(0, end) + "\\end{document}\n";
    }
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(book));
    const std::string what = crlf ? "CR LF" : short_of_parts ? "pasted past the length" : "LF";
    // What a fresh reading gives about each place of each text checked, as the text's hash and length and
    // the place: a key taken back leaves a text checked at that place before.
    struct Read {
        std::string pieces;
        std::string folds;
        bool errors;
    };
    std::map<std::tuple<size_t, size_t, size_t>, Read> read;
    FreshReading fresh;
    const auto check = [&](std::string_view step, size_t at) {
        const Rope& text = parts.text();
        const size_t size = text.size();
        const Range near{saturating_sub(at, size_t{4000}), std::min(size, at + 4000)};
        auto [known, added] = read.try_emplace({std::hash<std::string>{}(text.to_string()), size, at});
        if (added) {
            auto& reading = fresh.of(text);
            known->second = {named_pieces(reading, near), fold_lines(reading), reading.has_syntax_errors()};
        }
        ASSERT_EQ(named_pieces(parts, near), known->second.pieces) << what << ", " << step;
        ASSERT_EQ(fold_lines(parts), known->second.folds) << what << ", " << step;
        ASSERT_EQ(parts.has_syntax_errors(), known->second.errors) << what << ", " << step;
    };
    if (short_of_parts) {
        ASSERT_FALSE(parts.is_read_in_parts());
        const size_t at = book.find("\\section", book.size() / 2);
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), pasted));
        ASSERT_TRUE(parts.is_read_in_parts());
        ASSERT_NO_FATAL_FAILURE(check("pasted", at));
        book = parts.text().to_string();
    }
    ASSERT_TRUE(parts.is_read_in_parts()) << what;
    std::mt19937 random(7 + crlf + 2 * short_of_parts);
    for (int round = 0; round < 10; ++round) {
        const Rope& text = parts.text();
        size_t at = text.line_start_offset(random() % text.lines_len());
        at = std::min(text.line_end_offset(text.offset_to_row(at)), at + random() % 30);
        // Half the time where a part begins or ends.
        if (const auto part = parts.part_at(at); part && random() % 2)
            at = random() % 2 ? part->start : part->end;
        if (at > 0 && text.byte_at(at - 1) == '\r')
            --at;
        std::string word(typed[random() % std::size(typed)]);
        if (crlf)
            word = replace_all(word, "\n", "\r\n");
        const std::string step = fmt::format("{:?} typed at {}", word, at);
        // A line end is one key, CR LF too.
        std::vector<std::string> keys;
        for (size_t i = 0; i < word.size(); ++i)
            keys.push_back(word.substr(i, word[i] == '\r' ? 2 : 1)), i += word[i] == '\r';
        size_t caret = at;
        for (const std::string& key : keys) {
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(caret), key)) << step;
            caret += key.size();
            ASSERT_NO_FATAL_FAILURE(check(step, caret));
        }
        if (random() % 2) {
            // Undone, redone and undone again, each at once.
            for (const bool redo : {false, true, false}) {
                if (redo)
                    ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), word)) << step;
                else
                    ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::sized(at, word.size()), ""))
                        << step;
                ASSERT_NO_FATAL_FAILURE(check(fmt::format("{}, {}", step, redo ? "redone" : "undone"), at));
            }
        } else {
            // Taken back a key at a time.
            for (const std::string& key : std::views::reverse(keys)) {
                caret -= key.size();
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::sized(caret, key.size()), ""));
                ASSERT_NO_FATAL_FAILURE(check(step + ", taken back", caret));
            }
        }
        ASSERT_EQ(parts.text().to_string(), book) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, KeysTypedIntoALongTextReadInParts,
                         testing::Values(TypedInto{false, false}, TypedInto{true, false},
                                         TypedInto{false, true}),
                         [](const testing::TestParamInfo<TypedInto>& text) {
                             return text.param.crlf             ? "CrLf"
                                    : text.param.short_of_parts ? "PastedPastTheLength"
                                                                : "Lf";
                         });

TEST_F(Languages, AFormulaLeftOpenInALongBookReadsThePartsAroundItAndNotTheWhole) {
    register_latex_read_whole();
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(true, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        parts.replace_text(Rope(book));
        whole.replace_text(Rope(book));
        // In prose near the start, the middle and the end, as a writer types a formula one key at a time.
        for (const size_t near : {book.size() / 10, book.size() / 2, book.size() - 20000}) {
            ASSERT_NE(book.find(" commutes.", near), std::string::npos);
            for (const std::string_view typed : {" so $", "x", "$"}) {
                const size_t end = parts.text().to_string().find(" commutes.", near);
                const std::string what = fmt::format("{}, at {}: {:?}", crlf ? "CR LF" : "LF", near, typed);
                const auto earlier = parts.clone();
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::sized(end, 0), typed)) << what;
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, Range::sized(end, 0), typed)) << what;
                // Once the formula closes, all the book as a whole reading colours it.
                ASSERT_NO_FATAL_FAILURE(expect_read_as_whole(parts, whole, *earlier, Range::sized(end, 0),
                                                             typed.size(), false, typed == "$"))
                    << what;
                if (typed == "$")
                    ASSERT_FALSE(parts.has_syntax_errors()) << what;
                EXPECT_TRUE(parts.is_read_in_parts()) << what;
            }
        }
    }
}

TEST_F(Languages, TextWrittenOverTheStartOfAPartIsReadWhereItStands) {
    register_latex_read_whole();
    const std::string book = long_book(false, false);
    latex::projection::TextParts cutter;
    const std::vector<latex::projection::Cut> cuts = cutter.cut(std::make_shared<const std::string>(book));
    const std::vector<latex::projection::ChunkSpan> spans = cutter.chunked().spans;
    // A copy of the chunk that ends a part, written over the chunk that begins the next, of another length:
    // the text is then cut before the copy and after it, and the next part keeps its end.
    struct Over {
        Range replaced;
        std::string copy;
        /// Of the rest of the next part, in the text as edited.
        Range rest;
    };
    std::vector<Over> overs;
    for (size_t index = 1; index + 2 < cuts.size() && overs.size() < 6; ++index) {
        const size_t cut = cuts[index].end;
        const auto after = std::ranges::find(spans, cut, [](const auto& span) { return span.start.value(); });
        if (after == spans.begin() || after == spans.end())
            continue;
        const std::string copy(std::prev(after)->text(book));
        const Range replaced{cut, after->end.value()};
        if (copy.size() == replaced.size())
            continue;
        std::string edited = book;
        edited.replace(replaced.start, replaced.size(), copy);
        const Range rest{cut + copy.size(), cuts[index + 1].end + copy.size() - replaced.size()};
        latex::projection::TextParts fresh;
        const auto edited_cuts = fresh.cut(std::make_shared<const std::string>(edited));
        const auto cut_at = [&](size_t at) {
            return std::ranges::find(edited_cuts, at, &latex::projection::Cut::end) != edited_cuts.end();
        };
        if (cut_at(cut) && cut_at(rest.start) && cut_at(rest.end))
            overs.push_back({replaced, copy, rest});
    }
    ASSERT_EQ(overs.size(), 6U);
    for (const auto& [replaced, copy, rest] : overs) {
        const std::string what =
            fmt::format("{}..{} became {} bytes", replaced.start, replaced.end, copy.size());
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        for (auto* highlighter : {&parts, &whole}) {
            highlighter->replace_text(Rope(book));
            // A key typed in the part and taken back, so that the part keeps its tree.
            const size_t within = replaced.end + 10;
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(*highlighter, Range::at(within), "x"));
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(*highlighter, Range::sized(within, 1), ""));
            Rope after = highlighter->text();
            after.replace(replaced, copy);
            const syntax::Edit edit{replaced.start,
                                    replaced.end,
                                    replaced.start + copy.size(),
                                    highlighter->text().offset_to_point(replaced.start),
                                    highlighter->text().offset_to_point(replaced.end),
                                    after.offset_to_point(replaced.start + copy.size())};
            highlighter->edit_tree({&edit, 1}, after);
        }
        // Until the parse, the colours of the rest of the part move along with the edit, as a tree's do.
        const Range moved{rest.start + 200, rest.end - 200};
        EXPECT_EQ(named_pieces(parts, moved), named_pieces(whole, moved)) << what;
        ASSERT_TRUE(parts.parse());
        ASSERT_TRUE(whole.parse());
        ASSERT_TRUE(parts.is_read_in_parts()) << what;
        const Range all{0, parts.text().size()};
        EXPECT_EQ(named_pieces(parts, all), named_pieces(whole, all)) << what;
        EXPECT_EQ(fold_lines(parts), fold_lines(whole)) << what;
    }
}

TEST_F(Languages, AFormulaLeftOpenBeforeTheDocumentsEndLeavesTheDocumentClosed) {
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(false, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        parts.replace_text(Rope(book));
        const size_t end = book.rfind("\\end{document}");
        const Range ending{end, book.size()};
        const std::string closed = named_pieces(parts, ending);
        const std::string folds = fold_lines(parts);
        const std::string document_fold = folds.substr(0, folds.find(' '));
        // In the last lines of the body, read with the part of the document's end once the formula is open.
        const size_t at = book.rfind(" commutes.");
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, Range::at(at), " so $"));
        const std::string what = crlf ? "CR LF" : "LF";
        EXPECT_TRUE(parts.is_read_in_parts()) << what;
        EXPECT_EQ(named_pieces(parts, ending.shifted(5)), closed) << what;
        EXPECT_TRUE(fold_lines(parts).starts_with(document_fold + " ")) << what << ": " << document_fold;
    }
}

size_t book_rows(std::string_view book) {
    return size_t(std::ranges::count(book, '\n'));
}

/// Types `typed` at `at` one key at a time, each an edit of the highlighter's tree, as keys come between two
/// parses; or takes them back, one key at a time, from the last.
void type_keys(tamsi::highlighter::SyntaxHighlighter& highlighter, size_t at, std::string_view typed,
               bool back = false) {
    for (size_t i = 0; i < typed.size(); ++i) {
        const Rope before = highlighter.text();
        Rope after = before;
        const size_t key = back ? at + typed.size() - 1 - i : at + i;
        after.replace(back ? Range::sized(key, 1) : Range::at(key), back ? "" : typed.substr(i, 1));
        const size_t old_end = back ? key + 1 : key;
        const size_t new_end = back ? key : key + 1;
        const syntax::Edit change{key,
                                  old_end,
                                  new_end,
                                  before.offset_to_point(key),
                                  before.offset_to_point(old_end),
                                  after.offset_to_point(new_end)};
        highlighter.edit_tree({&change, 1}, after);
    }
}

TEST_F(Languages, TheRowsShownOfALongBookAreColouredAsReadWholeAfterEachPauseInTyping) {
    register_latex_read_whole();
    std::string book = long_book(false, false);
    // For reading a real book: QB_PROBE_BOOK=PATH.
    if (const char* path = std::getenv("QB_PROBE_BOOK")) {
        std::ifstream file(path, std::ios::binary);
        book.assign(std::istreambuf_iterator<char>(file), {});
    }
    auto parts = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    parts->replace_text(Rope(book));
    whole.replace_text(Rope(book));
    // An environment begun and left open reads the text whole until its end is typed; the keys after it are
    // parsed in that state, and then everything is taken back, key by key.
    const std::string_view typed[] = {"\\begin{proof}", " $x$", " {", " %", " \\end{proof}"};
    for (const size_t row : {size_t{30}, book_rows(book) / 2, book_rows(book) - 40}) {
        const Rope& text = parts->text();
        // The rows of a screen around the caret, as the editor asks for their colours.
        const Range screen{text.line_start_offset(row - 25), text.line_start_offset(row + 25)};
        size_t at = text.line_end_offset(row);
        std::vector<std::pair<size_t, std::string_view>> done;
        const auto pause = [&](std::string_view what) {
            // Parsed on a copy, as on a worker, which then takes the highlighter's place.
            std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> parsed = parts->clone_to_parse();
            ASSERT_TRUE(parsed->parse());
            ASSERT_TRUE(whole.parse());
            parts = std::move(parsed);
            const Range shown{screen.start, parts->text().line_start_offset(row + 25)};
            ASSERT_EQ(named_pieces(*parts, shown), named_pieces(whole, shown))
                << "row " << row << ": " << what;
        };
        for (const std::string_view keys : typed) {
            (void)named_pieces(*parts, screen);
            type_keys(*parts, at, keys);
            type_keys(whole, at, keys);
            done.emplace_back(at, keys);
            at += keys.size();
            ASSERT_NO_FATAL_FAILURE(pause(fmt::format("{:?} typed", keys)));
        }
        for (const auto& [from, keys] : std::views::reverse(done)) {
            type_keys(*parts, from, keys, true);
            type_keys(whole, from, keys, true);
            ASSERT_NO_FATAL_FAILURE(pause(fmt::format("{:?} taken back", keys)));
        }
        ASSERT_EQ(parts->text().to_string(), book);
    }
}

/// Replaces each of `ranges`, in the order of the text, by `replacement`, as one batch of edits that a
/// replace-all or its undo makes: each edit in the text that the ones before it left.
void replace_all_and_parse(tamsi::highlighter::SyntaxHighlighter& highlighter, std::span<const Range> ranges,
                           std::span<const std::string> replacements) {
    Rope text = highlighter.text();
    std::vector<syntax::Edit> edits;
    ptrdiff_t moved = 0;
    for (size_t index = 0; index < ranges.size(); ++index) {
        const Range range = ranges[index].shifted(moved);
        const std::string& replacement = replacements[index];
        const Rope before = text;
        text.replace(range, replacement);
        const size_t new_end = range.start + replacement.size();
        edits.push_back({range.start, range.end, new_end, before.offset_to_point(range.start),
                         before.offset_to_point(range.end), text.offset_to_point(new_end)});
        moved += ptrdiff_t(replacement.size()) - ptrdiff_t(range.size());
    }
    ASSERT_TRUE(highlighter.update_edits(edits, text));
}

TEST_F(Languages, ALongBookIsColouredAndFoldedAsReadWholeThroughLargeEditsAndTheirUndoing) {
    register_latex_read_whole();
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(true, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        parts.replace_text(Rope(book));
        whole.replace_text(Rope(book));
        const std::string line_end = crlf ? "\r\n" : "\n";
        // 600 lines of the book, pasted in the middle of a line and then taken away again.
        const size_t from = book.find(line_end, book.size() / 5) + line_end.size();
        size_t to = from;
        for (int line = 0; line < 600; ++line)
            to = book.find(line_end, to) + line_end.size();
        const std::string pasted = book.substr(from, to - from);
        const size_t at = book.find(" commutes", book.size() / 2);
        // Every "commutes" replaced at once, and the replacement undone at once.
        std::vector<Range> found;
        for (size_t next = book.find("commutes"); next != std::string::npos;
             next = book.find("commutes", next + 1))
            found.push_back(Range::sized(next, 8));
        std::vector<Range> replaced;
        for (size_t index = 0; index < found.size(); ++index)
            replaced.push_back(Range::sized(found[index].start + index * (5 - 8), 5));
        const std::vector<std::string> holds(found.size(), "holds");
        const std::vector<std::string> commutes(found.size(), "commutes");
        const struct {
            std::string_view what;
            std::function<void(tamsi::highlighter::SyntaxHighlighter&)> edit;
        } steps[] = {
            {"600 lines pasted", [&](auto& h) { replace_and_parse(h, Range::at(at), pasted); }},
            {"the paste undone", [&](auto& h) { replace_and_parse(h, Range::sized(at, pasted.size()), ""); }},
            {"a replace-all", [&](auto& h) { replace_all_and_parse(h, found, holds); }},
            {"its undoing", [&](auto& h) { replace_all_and_parse(h, replaced, commutes); }},
            {"all selected and deleted", [&](auto& h) { replace_and_parse(h, {0, book.size()}, ""); }},
            {"that undone", [&](auto& h) { replace_and_parse(h, {}, book); }},
        };
        for (const auto& [what, edit] : steps) {
            const std::string where = fmt::format("{}, {}", crlf ? "CR LF" : "LF", what);
            ASSERT_NO_FATAL_FAILURE(edit(parts)) << where;
            ASSERT_NO_FATAL_FAILURE(edit(whole)) << where;
            const Range all{0, parts.text().size()};
            ASSERT_EQ(named_pieces(parts, all), named_pieces(whole, all)) << where;
            ASSERT_EQ(fold_lines(parts), fold_lines(whole)) << where;
            ASSERT_EQ(parts.has_syntax_errors(), whole.has_syntax_errors()) << where;
        }
        EXPECT_EQ(parts.text().to_string(), book);
        EXPECT_TRUE(parts.is_read_in_parts());
    }
}

// A chapter that a paste takes past the length read in parts, or a cut takes back, keeps its colours while a
// parse on a budget gives up on reading it afresh, and is read afresh only once: its paste undone, it is
// still read in parts, until it is much shorter.
TEST_F(Languages, AChapterPastedPastTheLengthReadInPartsKeepsItsColoursAndItsReadingBack) {
    register_latex_read_whole();
    const std::string book = long_book(false, false);
    // Just short of the length, its last chapter cut short at a section.
    const size_t end = book.rfind("\\section{", 126'000);
    const std::string chapter = book.substr(0, end) + "\\end{document}\n";
    // Whole sections, so that the text stays one that reads alone in parts.
    const size_t copied = book.find("\\section{", 8'000);
    const std::string pasted = book.substr(copied, book.find("\\section{", copied + 8'000) - copied);
    const size_t at = chapter.find("\\section{", chapter.size() / 2);
    const Range cut{at, chapter.find("\\section{", at + 24'000)};
    ASSERT_LT(chapter.size(), 131'072U);
    ASSERT_GT(chapter.size() + pasted.size(), 131'072U);
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    parts.replace_text(Rope(chapter));
    whole.replace_text(Rope(chapter));
    ASSERT_FALSE(parts.is_read_in_parts());
    const auto edit_on_no_budget = [&](Range replaced, std::string_view replacement) {
        const Rope before = parts.text();
        Rope after = before;
        after.replace(replaced, replacement);
        const size_t new_end = replaced.start + replacement.size();
        const syntax::Edit edit{replaced.start,
                                replaced.end,
                                new_end,
                                before.offset_to_point(replaced.start),
                                before.offset_to_point(replaced.end),
                                after.offset_to_point(new_end)};
        return parts.update_edits({&edit, 1}, after, syntax::Budget::within(std::chrono::nanoseconds(0)));
    };
    const struct {
        std::string_view what;
        Range replaced;
        std::string replacement;
        bool in_parts;
    } steps[] = {
        {"pasted past the length", Range::at(at), pasted, true},
        {"the paste undone", Range::sized(at, pasted.size()), "", true},
        {"much of it cut", cut, "", false},
    };
    for (const auto& [what, replaced, replacement, in_parts] : steps) {
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, replaced, replacement)) << what;
        // On the main thread's budget, the reading afresh gives up; the colours far from the edit stay.
        const bool afresh = in_parts != parts.is_read_in_parts();
        const bool done = edit_on_no_budget(replaced, replacement);
        if (afresh)
            ASSERT_FALSE(done) << what;
        for (const Range far : {Range::sized(1'000, 3'000), Range::sized(parts.text().size() - 4'000, 3'000)})
            ASSERT_EQ(named_pieces(parts, far), named_pieces(whole, far)) << what;
        ASSERT_TRUE(parts.parse()) << what;
        EXPECT_EQ(parts.is_read_in_parts(), in_parts) << what;
        const Range all{0, parts.text().size()};
        ASSERT_EQ(named_pieces(parts, all), named_pieces(whole, all)) << what;
        ASSERT_EQ(fold_lines(parts), fold_lines(whole)) << what;
    }
}

// A parse on a worker starts from the reading of the text it was given: the edits made meanwhile, which take
// the text across the length read in parts, are caught up with once it is back, as the editor does, and the
// colours and folds are then those of a whole reading, whichever way the text crossed.
TEST_F(Languages, AParseOnAWorkerCatchesUpWithEditsThatTookTheTextAcrossTheLengthReadInParts) {
    register_latex_read_whole();
    const std::string book = long_book(false, false);
    const std::string chapter = book.substr(0, book.rfind("\\section{", 126'000)) + "\\end{document}\n";
    const size_t copied = book.find("\\section{", 8'000);
    const std::string pasted = book.substr(copied, book.find("\\section{", copied + 8'000) - copied);
    const size_t at = chapter.find("\\section{", chapter.size() / 2);
    ASSERT_GT(chapter.size() + pasted.size(), 131'072U);
    auto editor = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    editor->replace_text(Rope(chapter));
    whole.replace_text(Rope(chapter));
    const auto edit_of = [](const Rope& before, Range replaced, std::string_view replacement) {
        Rope after = before;
        after.replace(replaced, replacement);
        const size_t new_end = replaced.start + replacement.size();
        return std::pair(syntax::Edit{replaced.start, replaced.end, new_end,
                                      before.offset_to_point(replaced.start),
                                      before.offset_to_point(replaced.end), after.offset_to_point(new_end)},
                         after);
    };
    const struct {
        std::string_view what;
        Range replaced;
        std::string replacement;
        bool in_parts;
    } steps[] = {
        {"pasted past the length", Range::at(at), pasted, true},
        {"the paste undone and much cut", Range::sized(at, pasted.size() + 24'000), "", false},
    };
    for (const auto& [what, replaced, replacement, in_parts] : steps) {
        std::unique_ptr<tamsi::highlighter::SyntaxHighlighter> worker = editor->clone_to_parse();
        const auto [edit, after] = edit_of(editor->text(), replaced, replacement);
        ASSERT_FALSE(
            editor->update_edits({&edit, 1}, after, syntax::Budget::within(std::chrono::nanoseconds(0))))
            << what;
        ASSERT_TRUE(worker->parse()) << what;
        editor = std::move(worker);
        editor->edit_tree({&edit, 1}, after);
        ASSERT_TRUE(editor->parse()) << what;
        ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, replaced, replacement)) << what;
        EXPECT_EQ(editor->is_read_in_parts(), in_parts) << what;
        const Range all{0, editor->text().size()};
        ASSERT_EQ(named_pieces(*editor, all), named_pieces(whole, all)) << what;
        ASSERT_EQ(fold_lines(*editor), fold_lines(whole)) << what;
    }
}

// The folds of a book read in parts are put together once and mended where a parse read parts again: those
// a screen asks for, and those the editor keeps, moved along with the edits and refreshed after each parse,
// are the whole reading's, through edits that add and take away headings, environments and lines.
TEST_F(Languages, ALongBooksFoldsAskedForByRowsAndRefreshedAfterEditsAreThoseOfTheWhole) {
    register_latex_read_whole();
    const std::string_view typed[] = {"x",
                                      "\n",
                                      "\n\n",
                                      "\\section{Typed}\n",
                                      "\\subsection{Typed}\n",
                                      "\\chapter{New}\n",
                                      "\\paragraph{New}\n",
                                      "\\begin{proof}\nx\n\\end{proof}\n"};
    for (const bool crlf : {false, true}) {
        const std::string book = long_book(true, crlf);
        tamsi::highlighter::SyntaxHighlighter parts("latex");
        tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
        parts.replace_text(Rope(book));
        whole.replace_text(Rope(book));
        tamsi::base::input::FoldList kept(parts.fold_ranges());
        std::vector<Range> edited;
        std::mt19937 random(77 + crlf);
        for (int step = 0; step < 50; ++step) {
            const Rope text = parts.text();
            const size_t at = text.line_start_offset(1 + random() % (text.lines_len() - 2));
            Range replaced = Range::at(at);
            std::string replacement(typed[random() % std::size(typed)]);
            // Now and then a line taken away, a heading's among them.
            if (random() % 4 == 0)
                replaced = text.line_range(text.offset_to_row(at)), replaced.end += 1, replacement.clear();
            if (crlf)
                replacement = replace_all(replacement, "\n", "\r\n");
            const std::string what = fmt::format("{}, step {}: {}..{} became {:?}", crlf ? "CR LF" : "LF",
                                                 step, replaced.start, replaced.end, replacement);
            const std::string removed = text.slice(replaced);
            Rope after = text;
            after.replace(replaced, replacement);
            const syntax::Edit change{replaced.start,
                                      replaced.end,
                                      replaced.start + replacement.size(),
                                      text.offset_to_point(replaced.start),
                                      text.offset_to_point(replaced.end),
                                      after.offset_to_point(replaced.start + replacement.size())};
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, replaced, replacement)) << what;
            ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, replaced, replacement)) << what;
            if (whole.has_syntax_errors() || !parts.is_read_in_parts()) {
                // A line taken away that broke the book is put back, as a writer does.
                ASSERT_FALSE(removed.empty()) << what;
                const Range back = Range::sized(replaced.start, replacement.size());
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(parts, back, removed)) << what;
                ASSERT_NO_FATAL_FAILURE(replace_and_parse(whole, back, removed)) << what;
                kept = tamsi::base::input::FoldList(parts.fold_ranges());
                edited.clear();
                continue;
            }
            const std::vector<FoldRange> all = parts.fold_ranges();
            ASSERT_EQ(fold_lines(parts), fold_lines(whole)) << what;
            // The rows of a screen about the edit, and of one far from it.
            const size_t row = after.offset_to_row(replaced.start);
            for (const size_t first :
                 {saturating_sub(row, size_t{20}), size_t(random() % after.lines_len())}) {
                const size_t last = first + 40;
                std::vector<FoldRange> expected;
                std::ranges::copy_if(all, std::back_inserter(expected), [&](FoldRange fold) {
                    return fold.start_line <= last && fold.end_line + 1 >= first;
                });
                const auto lines_of = [](const std::vector<FoldRange>& folds) {
                    std::string lines;
                    for (const FoldRange fold : folds)
                        lines += fmt::format("{}-{} ", fold.start_line, fold.end_line);
                    return lines;
                };
                EXPECT_EQ(lines_of(parts.fold_ranges(first, last)), lines_of(expected))
                    << what << ", rows " << first << " to " << last;
            }
            tamsi::highlighter::shift_fold_ranges(kept, change);
            tamsi::highlighter::note_edited_range(edited, change);
            kept = tamsi::base::input::FoldList(parts.refresh_fold_ranges(kept.to_vector(), edited));
            edited.clear();
            ASSERT_EQ(kept.to_vector(), all) << what;
        }
    }
}

// While a book reads whole, as when an environment is begun and not yet ended, a key costs what it touched,
// as in one tree of the text: the folds are searched again only where its syntax changed, and the colours and
// folds are the whole reading's.
TEST_F(Languages, KeysInALongBookThatReadsWholeSearchForFoldsOnlyWhereTheSyntaxChanged) {
    register_latex_read_whole();
    std::string book = long_book(false, false);
    // An end that closes nothing: the book is read whole.
    book.insert(book.find('\n', book.find("\\section")) + 1, "\\end{remark}\n");
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    tamsi::highlighter::SyntaxHighlighter whole("latex read whole");
    parts.replace_text(Rope(book));
    whole.replace_text(Rope(book));
    ASSERT_TRUE(parts.has_tree());
    ASSERT_FALSE(parts.is_read_in_parts());
    std::array kept{tamsi::base::input::FoldList(parts.fold_ranges()),
                    tamsi::base::input::FoldList(whole.fold_ranges())};
    const size_t row = parts.text().lines_len() / 2;
    for (const std::string_view keys : {"x", " $y$", " {", "}", "\\section{Typed}\n", " %"}) {
        const Rope text = parts.text();
        const size_t at = text.line_end_offset(row);
        Rope after = text;
        after.replace(Range::at(at), keys);
        const syntax::Edit change{at,
                                  at,
                                  at + keys.size(),
                                  text.offset_to_point(at),
                                  text.offset_to_point(at),
                                  after.offset_to_point(at + keys.size())};
        // Each parsed as the editor parses a long text once typing pauses, its folds refreshed about the
        // edit.
        std::array<size_t, 2> searched{};
        for (size_t index = 0; index < 2; ++index) {
            tamsi::highlighter::SyntaxHighlighter& highlighter = index == 0 ? parts : whole;
            highlighter.edit_tree({&change, 1}, after);
            tamsi::highlighter::shift_fold_ranges(kept[index], change);
            std::vector<Range> edited;
            tamsi::highlighter::note_edited_range(edited, change);
            const size_t before = tamsi::highlighter::fold_rows_searched();
            ASSERT_TRUE(highlighter.parse());
            kept[index] = tamsi::base::input::FoldList(
                highlighter.refresh_fold_ranges(kept[index].to_vector(), edited));
            searched[index] = tamsi::highlighter::fold_rows_searched() - before;
        }
        EXPECT_LE(searched[0], searched[1] + 4) << keys;
        EXPECT_EQ(kept[0].to_vector(), whole.fold_ranges()) << keys;
        const Range screen{after.line_start_offset(row - 25), after.line_start_offset(row + 25)};
        EXPECT_EQ(named_pieces(parts, screen), named_pieces(whole, screen)) << keys;
        EXPECT_EQ(parts.has_syntax_errors(), whole.has_syntax_errors()) << keys;
    }
    EXPECT_FALSE(parts.is_read_in_parts());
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

// A dollar left open reads as TeX reads it, ended with its paragraph: the formulas after that are coloured
// as formulas and the prose as prose, where the grammar would read on to the next dollar and colour them
// inside out, and the dollar itself is no formula.
TEST_F(Languages, AFormulaLeftOpenEndsWithItsParagraph) {
    for (const std::string_view end : {"\n", "\r\n"}) {
        for (const std::string_view close :
             {"\n\n", "\\par ", "\n\\item ", "\n\\end{itemize}\n", "\n\\section{Next}\n"}) {
            const std::string text = replace_all(
                fmt::format(
                    "\\begin{{itemize}}\n\\item Let $a$ and $b be{}Then $c$ holds.\n\\end{{itemize}}\n",
                    close),
                "\n", end);
            tamsi::highlighter::SyntaxHighlighter highlighter("latex");
            highlighter.replace_text(Rope(text));
            const auto line = [&](std::string_view start) {
                const size_t at = text.find(start);
                return named_pieces(highlighter, {at, text.find_first_of("\r\n", at)});
            };
            EXPECT_EQ(line("Then"), "Then <string.special.symbol|$c$> holds.") << text;
            EXPECT_THAT(line("Let"), testing::StartsWith("Let <string.special.symbol|$a$> and $b be"))
                << text;
        }
    }
}

// A theorem that the document declares ends a formula left open before it as one that LaTeX knows by name
// does, once the highlighter reads with the document's theorems; read without them again, the formula runs
// on. A book read in parts reads every part again.
TEST_F(Languages, AFormulaLeftOpenEndsAtATheoremTheDocumentDeclares) {
    const std::string paragraph = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n\n";
    for (const std::string& text : {paragraph, repeat("Some $a$ words.\n\n", 12'000) + paragraph +
                                                   repeat("More $b$ words.\n\n", 100)}) {
        tamsi::highlighter::SyntaxHighlighter highlighter("latex");
        highlighter.replace_text(Rope(text));
        const size_t then = text.find("Then");
        const auto line = [&] { return named_pieces(highlighter, {then, text.find('\n', then)}); };
        const std::string as_formula = line();
        EXPECT_NE(as_formula,
                  "Then here. <keyword|\\end>{<type|conjecture>} So <string.special.symbol|$y$>.");

        highlighter.read_as(latex_reading(latex::projection::TheoremNames({"conjecture"})));
        ASSERT_TRUE(highlighter.parse());
        EXPECT_EQ(line(), "Then here. <keyword|\\end>{<type|conjecture>} So <string.special.symbol|$y$>.")
            << text.size();
        highlighter.read_as({});
        ASSERT_TRUE(highlighter.parse());
        EXPECT_EQ(line(), as_formula);
    }
}

// The editor's highlighter reads with the theorems given to it, in the background for a long text, and so do
// the highlighters made after it for a new text.
TEST_F(Languages, TheSourceEditorColoursWithTheDocumentsTheorems) {
    const std::string_view paragraph = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n";
    const auto line = [&](std::string_view start) {
        const std::string text = editor->text().to_string();
        const size_t at = text.rfind(start);
        return named_pieces(highlighter(), editor->text(), {at, text.find('\n', at)});
    };
    const std::string as_prose =
        "Then here. <keyword|\\end>{<type|conjecture>} So <string.special.symbol|$y$>.";
    open_editor("latex", std::string(paragraph));
    EXPECT_NE(line("Then"), as_prose);
    update([&](Context&) {
        editor.update([](InputBaseState& state) {
            state.set_highlighter_reading(latex_reading(latex::projection::TheoremNames({"conjecture"})));
        });
    });
    ASSERT_TRUE(wait_until([&] { return line("Then") == as_prose; })) << line("Then");

    const std::string book = repeat("Some $a$ words.\n\n", 12'000) + std::string(paragraph);
    update([&](Context&) {
        editor.update([&](InputBaseState& state) { state.change_text(TextReplacement::whole(book)); });
    });
    ASSERT_TRUE(wait_until([&] { return line("Let").starts_with("Let $x <keyword|"); })) << line("Let");
    EXPECT_EQ(line("Then"), as_prose);
}

// The visual editor's rows shown as source read with the document's theorems too, short or long, as the
// source editor does: typed into, and once their parse on a worker lands. Another view's blocks, read as
// LaTeX alone, keep their own colours.
TEST_F(Languages, CodeBlocksReadAsTheirDocumentReadsThem) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto reading = std::make_shared<const tamsi::CodeReading>(
        tamsi::CodeReading{"latex", latex_reading(latex::projection::TheoremNames({"conjecture"}))});
    const auto read = tamsi::code_block_highlighter(theme, reading);
    const auto alone = tamsi::code_block_highlighter(theme);
    ASSERT_NE(read, alone);
    EXPECT_EQ(tamsi::code_block_highlighter(theme, reading), read);
    const auto fresh_colours = [&](const std::string& code, bool with_theorems) {
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        if (with_theorems)
            fresh.read_as(reading->apart);
        fresh.replace_text(Rope(code));
        EXPECT_TRUE(fresh.parse());
        return fresh.styles({0, code.size()}, *theme);
    };
    const std::string paragraph = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n";
    for (const std::string& start : {std::string(), long_bibliography()}) {
        std::string code = start + paragraph;
        ASSERT_NE(fresh_colours(code, true), fresh_colours(code, false));
        for (const std::string_view key : {"", "Now ", "x"}) {
            code.insert(code.rfind("Then"), key);
            for (const auto& [colours, with_theorems] : {std::pair{read, true}, std::pair{alone, false}}) {
                (void)(*colours)(tamsi::base::text::CodeBlock(code, "latex"));
                settle();
                const auto coloured = (*colours)(tamsi::base::text::CodeBlock(code, "latex"));
                EXPECT_FALSE(coloured.provisional);
                EXPECT_EQ(coloured.highlights, fresh_colours(code, with_theorems))
                    << code.size() << " '" << key << "' " << with_theorems;
            }
        }
        // A block of another language reads as its own.
        const std::string entry = "@article{k, title = {$x \\begin{conjecture}}}\n";
        tamsi::highlighter::SyntaxHighlighter bibtex("bibtex");
        bibtex.replace_text(Rope(entry));
        EXPECT_EQ((*read)(tamsi::base::text::CodeBlock(entry, "bibtex")).highlights,
                  bibtex.styles({0, entry.size()}, *theme));
    }
}

/// An environment begun in a long book and not ended.
struct OpenEnvironment {
    std::string_view what;
    std::string_view begun;
    std::string_view end;
    bool crlf;
    /// Begun where a part begins rather than inside one.
    bool at_edge;
    /// The line it is begun before: in a proof, or before a heading.
    std::string_view before;
};

void PrintTo(const OpenEnvironment& environment, std::ostream* out) {
    *out << environment.what;
}

class ABookWithAnEnvironmentBegunAndNotEnded : public Languages,
                                               public testing::WithParamInterface<OpenEnvironment> {};

// The book is read as its parts before the environment and one tree of the rest from there on. Keys typed
// before it, just inside it, far after it and at the parts' edges, the environment's end typed and taken
// back, each undone and redone, colour and fold the book as a reading of it whole does.
TEST_P(ABookWithAnEnvironmentBegunAndNotEnded, IsColouredAndFoldedAsReadWholeThroughKeys) {
    register_latex_read_whole();
    const std::string_view typed[] = {"x y",  " $a^{2}$",         "{",        "}.", "\\emph{b}", "% c",
                                      "\n\n", "\\section{New}\n", "\\ref{x}", ""};
    // The headings that the environment runs through, open where the rest begins, fold to the text's end, as
    // they do in a whole reading of an unended proof; a whole reading of some other environments, as an
    // align, folds them not at all.
    const auto folds_but_those_run_through = [](const tamsi::highlighter::SyntaxHighlighter& highlighter,
                                                size_t rest_start) {
        const Rope& text = highlighter.text();
        const size_t first_row = text.offset_to_row(rest_start);
        std::string lines;
        for (const FoldRange fold : highlighter.fold_ranges()) {
            if (fold.start_line >= first_row || fold.end_line + 1 < text.lines_len())
                lines += fmt::format("{}-{} ", fold.start_line, fold.end_line);
        }
        return lines;
    };
    const OpenEnvironment& test = GetParam();
    const auto lines = [&](std::string_view text) {
        return test.crlf ? replace_all(std::string(text), "\n", "\r\n") : std::string(text);
    };
    std::string book = long_book(true, test.crlf);
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(book));
    // A line's start above the middle, or the start of the part that holds it.
    size_t open =
        book.find(lines("\n") + std::string(test.before), book.size() * 2 / 5) + (test.crlf ? 2 : 1);
    if (test.at_edge)
        open = parts.part_at(open)->start;
    const std::string begun = lines(test.begun);
    replace_and_parse(parts, Range::at(open), begun);
    book.insert(open, begun);
    auto whole = std::make_unique<tamsi::highlighter::SyntaxHighlighter>("latex read whole");
    whole->replace_text(Rope(book));
    const Range all{0, book.size()};
    ASSERT_EQ(named_pieces(parts, all), named_pieces(*whole, all)) << test.what;
    ASSERT_TRUE(parts.has_syntax_errors()) << test.what;
    // Not read whole: the rest is one piece from the environment that is never ended, the one begun or
    // the one that its end now ends, to the book's end.
    ASSERT_TRUE(parts.is_read_in_parts()) << test.what;
    const Range rest = parts.part_at(open + begun.size()).value();
    ASSERT_LE(rest.start, open) << test.what;
    ASSERT_EQ(rest.end, book.size()) << test.what;
    ASSERT_TRUE(book.substr(rest.start).starts_with("\\begin{")) << test.what;
    ASSERT_EQ(folds_but_those_run_through(parts, rest.start), folds_but_those_run_through(*whole, rest.start))
        << test.what;

    // In the rest, colours as the whole reading's, which colours headings in an error as well; where only
    // the environment is left open, folds too. Elsewhere as a fresh reading's in parts: an error that a
    // key leaves in a part before the environment stays within that part, where the whole reading may
    // carry it on, and one left in the rest, as an end half typed, may end the headings where the whole
    // reading's recovery does not. After a key, the fresh reading is asked where the parts colour the
    // text about it otherwise than the whole reading does, and at every third key whatever they do;
    // after a word, and after one redone, of all the text.
    FreshReading fresh;
    size_t keys = 0;
    const auto check = [&](std::string_view step, size_t at, bool afresh) {
        const Rope& text = parts.text();
        const size_t size = text.size();
        const Range near{saturating_sub(at, size_t{4000}), std::min(size, at + 4000)};
        const bool as_book = text == book;
        const size_t rest_start = as_book ? rest.start : parts.part_at(size - 1)->start;
        const std::string coloured = named_pieces(parts, near);
        const std::string coloured_whole = named_pieces(*whole, near);
        if (as_book || at >= rest_start)
            ASSERT_EQ(coloured, coloured_whole) << test.what << ", " << step;
        if (as_book)
            ASSERT_EQ(folds_but_those_run_through(parts, rest_start),
                      folds_but_those_run_through(*whole, rest_start))
                << test.what << ", " << step;
        ASSERT_EQ(parts.has_syntax_errors(), whole->has_syntax_errors()) << test.what << ", " << step;
        if (!afresh && (as_book || (++keys % 3 != 0 && coloured == coloured_whole)))
            return;
        // A word's last key, the check after it and the word redone read one text.
        const Range all{0, size};
        ASSERT_EQ(afresh ? named_pieces(parts, all) : coloured,
                  named_pieces(fresh.of(text), afresh ? all : near))
            << test.what << ", " << step;
        ASSERT_EQ(fold_lines(parts), fold_lines(fresh.of(text))) << test.what << ", " << step;
    };
    const auto type = [&](Range replaced, std::string_view replacement) {
        replace_and_parse(parts, replaced, replacement);
        replace_and_parse(*whole, replaced, replacement);
    };
    std::mt19937 random(11 + test.crlf + 2 * test.at_edge + test.what.size());
    for (int round = 0; round < 6; ++round) {
        const Rope& text = parts.text();
        const size_t rest_start = parts.part_at(text.size() - 1)->start;
        const size_t rows = text.lines_len();
        const size_t open_row = text.offset_to_row(open);
        size_t at = 0;
        switch (round % 4) {
        case 0: at = text.line_start_offset(random() % open_row); break;
        case 1: at = open + begun.size(); break;
        case 2: at = text.line_start_offset(rows - 1 - random() % (rows / 4)); break;
        case 3: {
            // Where the rest or a part before it begins or ends.
            const Range part = random() % 2
                                   ? Range{rest_start, rest_start}
                                   : parts.part_at(text.line_start_offset(random() % open_row)).value();
            at = random() % 2 ? part.start : part.end;
            break;
        }
        }
        std::string word = lines(round == 5 ? test.end : typed[random() % std::size(typed)]);
        if (word.empty())
            word = lines("\n");
        const std::string step = fmt::format("round {}: {:?} typed at {}", round, word, at);
        std::vector<std::string> keys;
        for (size_t i = 0; i < word.size(); ++i)
            keys.push_back(word.substr(i, word[i] == '\r' ? 2 : 1)), i += word[i] == '\r';
        size_t caret = at;
        const auto whole_book = whole->clone();
        for (const std::string& key : keys) {
            ASSERT_NO_FATAL_FAILURE(type(Range::at(caret), key)) << step;
            caret += key.size();
            ASSERT_NO_FATAL_FAILURE(check(step, caret, false));
        }
        ASSERT_NO_FATAL_FAILURE(check(step, caret, true));
        // Undone, redone and undone again, each at once; the whole reading of each text is the one it
        // had.
        const auto whole_typed = whole->clone();
        for (const bool redo : {false, true, false}) {
            ASSERT_NO_FATAL_FAILURE(redo ? replace_and_parse(parts, Range::at(at), word)
                                         : replace_and_parse(parts, Range::sized(at, word.size()), ""))
                << step;
            whole = (redo ? whole_typed : whole_book)->clone();
            ASSERT_NO_FATAL_FAILURE(check(fmt::format("{}, {}", step, redo ? "redone" : "undone"), at, redo));
        }
        ASSERT_EQ(parts.text().to_string(), book) << step;
        // Where the proof is not yet ended, the rest keeps its one tree, the parts before it a few.
        ASSERT_TRUE(parts.is_read_in_parts()) << step;
        ASSERT_LE(parts.part_trees_kept(), 7U) << step;
    }
    // Lines written at once before the rest and in it, as by one replacement of several, move the rest's
    // tree along with both.
    const Rope before_both = parts.text();
    const size_t in_rest = parts.part_at(book.size() - 1)->start + 200;
    const std::string written = lines("\n\n"), in_it = lines("x\ny \\emph{z}\n");
    Rope after_first = before_both;
    after_first.replace(Range::at(in_rest), in_it);
    Rope after_both = after_first;
    after_both.replace(Range::at(100), written);
    const syntax::Edit both[] = {
        {in_rest, in_rest, in_rest + in_it.size(), before_both.offset_to_point(in_rest),
         before_both.offset_to_point(in_rest), after_first.offset_to_point(in_rest + in_it.size())},
        {100, 100, 100 + written.size(), after_first.offset_to_point(100), after_first.offset_to_point(100),
         after_both.offset_to_point(100 + written.size())}};
    ASSERT_TRUE(parts.update_edits(both, after_both)) << test.what;
    whole->replace_text(after_both);
    const Range both_all{0, after_both.size()};
    EXPECT_EQ(named_pieces(parts, both_all), named_pieces(*whole, both_all)) << test.what;
    EXPECT_EQ(folds_but_those_run_through(parts, parts.part_at(after_both.size() - 1)->start),
              folds_but_those_run_through(*whole, parts.part_at(after_both.size() - 1)->start))
        << test.what;
}

INSTANTIATE_TEST_SUITE_P(Environments, ABookWithAnEnvironmentBegunAndNotEnded,
                         testing::Values(OpenEnvironment{"a proof in a proof", "\\begin{proof}\nBy $x$.\n",
                                                         "\\end{proof}\n", false, false, "By \\ref"},
                                         OpenEnvironment{"a proof, CR LF", "\\begin{proof}\nBy $x$.\n",
                                                         "\\end{proof}\n", true, false, "\\subsection"},
                                         OpenEnvironment{"a proof at a part's edge", "\\begin{proof}\n",
                                                         "\\end{proof}\n", false, true, "\\subsection"},
                                         OpenEnvironment{"an itemize", "\\begin{itemize}\n\\item Open\n",
                                                         "\\end{itemize}\n", false, false, "\\subsection"},
                                         OpenEnvironment{"an align, CR LF", "\\begin{align}\n  x &= y \\\\\n",
                                                         "\\end{align}\n", true, true, "\\section"}),
                         [](const testing::TestParamInfo<OpenEnvironment>& environment) {
                             // As "AProofAtAPartsEdge".
                             std::string name;
                             bool word_start = true;
                             for (const char c : environment.param.what) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     word_start = word_start || c == ' ';
                                     continue;
                                 }
                                 name += word_start ? char(std::toupper(static_cast<unsigned char>(c))) : c;
                                 word_start = false;
                             }
                             return name;
                         });

TEST_F(Languages, APartReadAgainAfterEditsWhileTheTextWasReadWholeColoursAsAFreshReading) {
    // Taking away the end of an align leaves the book uncuttable; its first line is written and put back
    // while it is read whole, and the end put back makes it read in parts again, its first part from the tree
    // it had.
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(long_book(true, false)));
    const std::string end_of_align = "&= h_{12}\n\\end{align}\n\\begin{enumerate}\n\\item Then";
    const size_t at = parts.text().to_string().find(end_of_align);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(parts.is_read_in_parts());
    replace_and_parse(parts, Range::sized(at, end_of_align.size()), "");
    ASSERT_FALSE(parts.is_read_in_parts());
    replace_and_parse(parts, {0, 3}, "$");
    replace_and_parse(parts, {0, 1}, "\\do");
    replace_and_parse(parts, Range::at(at), end_of_align);
    ASSERT_TRUE(parts.is_read_in_parts());

    tamsi::highlighter::SyntaxHighlighter fresh("latex");
    fresh.replace_text(parts.text());
    const Range all{0, parts.text().size()};
    EXPECT_EQ(named_pieces(parts, all), named_pieces(fresh, all));
    EXPECT_EQ(fold_lines(parts), fold_lines(fresh));
}

TEST_F(Languages, PartsReadTogetherForAnErrorReadAloneOnceItIsGoneThoughALaterPartHasOne) {
    // An equation begun and not ended reads on into the parts after it, which are read together with its
    // part; the next has a list whose labelled items read with an error of their own, which stays within it.
    // Once the equation's \begin is taken away, its part reads alone again, as a fresh reading reads it, and
    // is not kept read together with the others for the error that is left.
    const std::string book = long_book(false, false);
    const std::string_view labelled = "\\begin{enumerate}\\item[(a)] x\\end{enumerate}";
    const std::string_view begun = "\\begin{equation}";
    tamsi::highlighter::SyntaxHighlighter parts("latex");
    parts.replace_text(Rope(book));
    ASSERT_TRUE(parts.parse());
    const Range first = parts.part_at(book.size() / 4).value();
    const size_t list = first.end;
    const size_t equation = book.rfind("Every", first.end);
    ASSERT_LT(first.start, equation);
    replace_and_parse(parts, Range::at(list), labelled);
    replace_and_parse(parts, Range::at(equation), begun);
    ASSERT_GT(parts.part_at(equation)->end, list);
    replace_and_parse(parts, Range::sized(equation, begun.size()), "");

    tamsi::highlighter::SyntaxHighlighter fresh("latex");
    fresh.replace_text(parts.text());
    ASSERT_TRUE(fresh.parse());
    const Range all{0, parts.text().size()};
    EXPECT_EQ(parts.part_at(equation), first);
    EXPECT_EQ(parts.part_at(list + 1), fresh.part_at(list + 1));
    EXPECT_TRUE(parts.has_syntax_errors());
    EXPECT_EQ(named_pieces(parts, all), named_pieces(fresh, all));
    EXPECT_EQ(fold_lines(parts), fold_lines(fresh));
}

}  // namespace
}  // namespace quorbin::application
