#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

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
        const auto [after, change] = replaced_in(before, replaced, replacement);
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
            .apart_markers = {"$", "\\verb", "\\lstinline", "\\label", "ref", "Verbatim}", "verbatim*}",
                              "filecontents"}};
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

// The code of a verbatim environment that the grammar does not know holds no group of its own: a brace left
// open in a Verbatim inside a theorem leaves the text after it coloured as text, and the theorem's end as an
// end.
TEST_F(Languages, TheCodeOfAVerbatimEnvironmentOpensNothingAfterIt) {
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    const auto tail = [&](std::string_view code) {
        highlighter.replace_text(Rope("\\begin{theorem}\nSee:\n\\begin{" + std::string(code) +
                                      "\nThen wurds \\emph{b}.\n\\end{theorem}\nNext.\n"));
        const std::string text = highlighter.text().to_string();
        return named_pieces(highlighter, {text.find("Then"), text.size()});
    };
    const std::string balanced = tail("Verbatim}\nint f() {}\n\\end{Verbatim}");
    for (const std::string_view code :
         {"Verbatim}[frame=single]\nint f() {\n\\end{Verbatim}", "BVerbatim}\n} $ % [\n\\end{BVerbatim}",
          "verbatim*}\n{\n\\end{verbatim*}", "verbatim}\n\\begin{Verbatim}[numbers=left]\n\\end{verbatim}"}) {
        EXPECT_EQ(tail(code), balanced) << code;
        expect_as_parsed_afresh(highlighter, {0, highlighter.text().size()}, std::string(code));
    }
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

}  // namespace
}  // namespace quorbin::application
