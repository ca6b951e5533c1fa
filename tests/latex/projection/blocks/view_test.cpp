#include "latex/projection/chunk.h"
#include "latex/projection/declared.h"
#include "latex/projection/project/project.h"
#include "latex/projection/project/tabular.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

// What the view builder makes of ordinary LaTeX, parsed with the grammar that the program ships: a mismatch
// with the grammar would show everything as source without an error, so these name what must be rendered.

namespace quorbin::latex::projection::project {
namespace {

const Declared& nothing_declared() {
    static const Declared declared;
    return declared;
}

/// The view of chunk `index` of `document`, for a caret at `caret` (an offset into the whole document).
ChunkView view(std::string_view document, std::optional<std::size_t> caret = std::nullopt,
               std::size_t index = 0, const Declared& declared = nothing_declared()) {
    const auto chunks = Chunked::of(document);
    const auto& span = chunks.spans.at(index);
    const ChunkInput input{
        span.text(document), &declared, span.content_len, span.kind, span.end == At{document.size()}, false};
    Caret at;
    if (caret && At{*caret} >= span.start && At{*caret} <= span.end) {
        at = Caret::at(Local{(At{*caret} - span.start).value()});
    }
    return project(input, at, false);
}

std::string kinds(const std::vector<Block>& blocks) {
    static constexpr std::string_view names[] = {"Callout", "Heading", "Paragraph",  "Caption", "List",
                                                 "Quote",   "Float",   "Subfloat",   "Table",   "Picture",
                                                 "Title",   "Source",  "Unsupported"};
    std::string out;
    for (const auto& block : blocks) {
        out += out.empty() ? "" : " ";
        out += names[block.value.index()];
    }
    return out;
}

std::string kinds(const ChunkView& view) {
    return kinds(view.blocks);
}

/// The flags of the segment that shows `piece` in the first leaf that shows it.
std::uint16_t flags_of(const ChunkView& view, std::string_view piece) {
    for (const auto& leaf : view.leaves) {
        const auto at = leaf.text.find(piece);
        if (at == std::string::npos) {
            continue;
        }
        for (const auto& segment : leaf.segments) {
            if (segment.shown.contains(Shown{at})) {
                return segment.style.flags;
            }
        }
    }
    return 0xffff;
}

std::string shown(const ChunkView& view) {
    std::string out;
    for (const auto& leaf : view.leaves) {
        out += out.empty() ? "" : "|";
        out += leaf.text;
    }
    return out;
}

TEST(View, RendersOrdinaryConstructs) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a \\textbf{word} b", "a word b"},
        {"\\emph{x} and \\texttt{y}", "x and y"},
        {"a -- b --- c", "a \u2013 b \u2014 c"},
        {"\\texttt{a -- b}", "a -- b"},
        {"a ``$x$-type'' b", "a \u201C\uFFFC-type\u201D b"},
        // An opening quote before a formula opens wherever it stands.
        {"``$x$'' a\r\n``$y$'' (``$z$'') \\emph{``$w$''} \\ref{k}``$v$''",
         "\u201C\uFFFC\u201D a \u201C\uFFFC\u201D (\u201C\uFFFC\u201D) \u201C\uFFFC\u201D "
         "\uFFFC\u201C\uFFFC\u201D"},
        {"``q'' it's `s'", "\u201Cq\u201D it\u2019s \u2018s\u2019"},
        {"a~b", "a\u00A0b"},
        {"\\% and \\LaTeX{} is", "% and LaTeX is"},
        {"\\LaTeX is", "LaTeXis"},
        {"see \\cite{k} and \\ref{r}.", "see \uFFFC and \uFFFC."},
        {"$x$ y", "\uFFFC y"},
        {"\\href{u}{site} \\url{addr}", "site addr"},
        {"\\textcolor{red}{hot}", "hot"},
        {"\\foo{bar}", "\\foo{bar}"},
        {"\\verb|a b| c", "a b c"},
        // A verbatim argument may hold a brace: it is the argument's, and the group around it keeps its own.
        {"{\\verb|}|}", "{}}"},
        {"line\n  next", "line next"},
        {"a \\\\[4pt] b", "a \u21B5[4pt] b"},
        {"\\keywords{graphs}", "Keywords: graphs"},
        {"\\footnote{See \\cite{x}.} end", "\uFFFC end"},
        {"text % note\nmore", "text % note\nmore"},
        {"\\begingroup\\ttfamily 'a'\\endgroup 'b'", "\\begingroup\\ttfamily 'a'\\endgroup \u2019b\u2019"},
        {"{\\ttfamily 'a'} 'b'", "{\\ttfamily 'a'} \u2019b\u2019"},
        {"one\r\ntwo", "one two"},
        // TeX skips the blanks that start a paragraph, and those that indent its lines.
        {"  one\r\n  two", "one two"},
        // A style declaration restyles the rest of its group, and TeX swallows the blanks after it.
        {"a {\\it b} c", "a b c"},
        {"{\\em\n  b c} d", "b c d"},
        {"{\\it a {\\bf b}}", "a b"},
        {"{\\em}", "{\\em}"},
        {"\\it{x} y", "\\it{x} y"},
        {"{x \\bf y}", "{x \\bf y}"},
        // A control space is a space.
        {"i.e.\\ a", "i.e. a"},
        // Conditions that fail leave the command to the generic step: its name as source, the rest as text.
        {"\\textbf\n{x}", "\\textbf {x}"},
        {"$x", "$x"},
        {"\\href{target}", "\\href{target}"},
        {"\\verb||", "\\verb||"},
        {"\\textcolor{red}{}", "{}"},
        {"\\color{red} x", "\\color{red} x"},
        {"\\Co{} and \\texttt{\\Co}", "Company and \\Co"},
        // Braces that group one character, as a German decimal comma is written, show it alone; a command's
        // argument and other groups keep theirs.
        {"0{,}31 \\emph{1{,}5} {-}", "0,31 1,5 -"},
        {"\\foo{,} {ab} {~} {} { }", "\\foo{,} {ab} {\u00A0} {} { }"},
    };
    const auto declared = Declared::read("", "\\newcommand{\\Co}{Company}");
    for (const auto& [source, expected] : cases) {
        const auto built = view(source, std::nullopt, 0, declared);
        EXPECT_EQ(kinds(built), "Paragraph") << source;
        EXPECT_EQ(shown(built), expected) << source;
    }
    const auto styled = view("a \\textbf{bold \\emph{both}} \\texttt{code} \\href{u}{link}");
    EXPECT_EQ(flags_of(styled, "bold"), 0x1);
    EXPECT_EQ(flags_of(styled, "both"), 0x3);
    EXPECT_EQ(flags_of(styled, "code"), 0x8);
    EXPECT_EQ(flags_of(styled, "link"), 0x200);
    EXPECT_EQ(flags_of(view("\\foo{bar}"), "\\foo"), 0x400);
    const auto declared_styles = view("{\\bf bold} {\\it it {\\em up}} {\\sc caps}");
    EXPECT_EQ(flags_of(declared_styles, "bold"), 0x1);
    EXPECT_EQ(flags_of(declared_styles, "it"), 0x2);
    EXPECT_EQ(flags_of(declared_styles, "up"), 0x0);
    EXPECT_EQ(flags_of(declared_styles, "caps"), 0x10);
    // Control sequences that the grammar leaves as tokens of their own are source too, so that no edit
    // takes them for text: a sectioning command without a title, a display left open.
    EXPECT_EQ(flags_of(view("\\section{}end"), "\\section"), 0x400);
    EXPECT_EQ(flags_of(view("\\[\n \na"), "\\["), 0x400);
    EXPECT_EQ(flags_of(view("\\textcolor{nosuch}{hot}"), "hot"), 0x2000);
    // The space that TeX swallows after a control word is recorded.
    EXPECT_EQ(view("\\LaTeX is").printed.size(), 1u);
}

TEST(View, ChipsRecordTheirArguments) {
    const std::string_view range = "see \\crefrange{fig:a}{fig:b}";
    const auto built = view(range);
    EXPECT_EQ(shown(built), "see \uFFFC");
    ASSERT_EQ(built.constructs.size(), 1u);
    const auto group = *built.constructs[0].group;
    EXPECT_EQ(local_slice(range, group), "fig:a}{fig:b");
    EXPECT_EQ(shown(view("\\printbibliography[heading=none] x")), "\uFFFC x");
    EXPECT_EQ(shown(view("\\printbibliography[heading=none x")), "\uFFFC[heading=none x");
    EXPECT_EQ(shown(view("\\SI{3}{\\metre} and \\si{\\metre}")), "\uFFFC and \uFFFC");
    EXPECT_EQ(shown(view("\\SI{3}")), "\\SI{3}");
    // A construct that fills its chunk is the chunk's sole one, even while it is open.
    EXPECT_EQ(view("  \\cite{k}\n").sole, construct::node("citation"));
    EXPECT_EQ(view("\\cite{k}", 2).sole, construct::node("citation"));
    EXPECT_EQ(view("a \\cite{k}").sole, nullptr);

    // With a bibliography in the document, its style shows with it and its own line vanishes.
    const std::string_view styled = "Text.\n\\bibliographystyle{plain}\nMore.";
    for (const bool bibliography : {true, false}) {
        const ChunkInput input{
            styled, &nothing_declared(), static_cast<Local>(styled.size()), ChunkKind::Paragraph,
            true,   bibliography};
        EXPECT_EQ(shown(project(input, {}, false)), bibliography ? "Text. More." : "Text. \uFFFC More.");
    }
}

TEST(View, KeysThatTheGrammarCutsShortAreWhole) {
    // The grammar's keys take no "_": it assumes a "}" there and leaves the rest of the key to the nodes
    // after it. The chip still runs to the real brace, and a structure around it still renders.
    const std::string_view prose = "\\label{x_y} See \\ref{sec:my_label} and \\cref{a_b,c}.";
    const auto built = view(prose);
    EXPECT_EQ(shown(built), "\uFFFC See \uFFFC and \uFFFC.");
    ASSERT_EQ(built.constructs.size(), 3u);
    const auto key = [&](std::size_t i) {
        const auto group = *built.constructs[i].group;
        return local_slice(prose, group);
    };
    EXPECT_EQ(key(0), "x_y");
    EXPECT_EQ(key(1), "sec:my_label");
    EXPECT_EQ(key(2), "a_b,c");
    EXPECT_EQ(shown(view(prose, 20)), "\uFFFC See \\ref{sec:my_label} and \uFFFC.");
    const struct {
        std::string_view source;
        std::string_view kinds;
    } cases[] = {
        {"\\begin{figure}\n\\includegraphics{a}\n\\label{fig:my_fig}\n\\end{figure}", "Float"},
        {"\\begin{itemize}\n\\item a \\label{i:x_y}\n\\end{itemize}", "List"},
        {"\\begin{theorem}\nA.\n\\begin{equation}\\label{eq:a_b}\nx\n\\end{equation}\n\\end{theorem}",
         "Callout"},
        // Inside a group, the key still ends at its own brace, and the group at the one after.
        {"\\begin{figure}\n\\includegraphics{a}\n\\caption{See \\ref{fig:a_b}}\n\\end{figure}", "Float"},
        {"\\begin{figure}\n\\includegraphics{a}\n\\caption{Text.\\label{fig:a_b}}\n\\end{figure}", "Float"},
        {"\\begin{figure}\n\\includegraphics{a}\n\\caption{\\textbf{\\ref{a_b}}}\n\\end{figure}", "Float"},
        // A key with a blank in it, which LaTeX takes as it stands, reads whole too.
        {"\\begin{itemize}\n\\item \\label{a b}\n\\end{itemize}", "List"},
        {"\\begin{figure}\n\\includegraphics{a}\n\\caption{See \\ref{fig:a_b x}}\n\\end{figure}", "Float"},
        // A group left open around a key stays source.
        {"\\begin{figure}\n\\includegraphics{a}\n\\caption{See \\ref{fig:a_b}\n\\end{figure}", "Source"},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(kinds(view(one.source)), one.kinds) << one.source;
    }
    EXPECT_EQ(shown(view("\\textbf{see \\ref{a_b}} x")), "see \uFFFC x");
    // A key that the grammar's recovery hid behind an earlier cut one is found once that one is whole.
    EXPECT_EQ(shown(view("\\cref{a_b,c}.\\label{x_y}")), "\uFFFC.\uFFFC");
    // A note records its whole text, the key's brace and all.
    const std::string_view noted = "A\\footnote{see \\ref{a_b}} b.";
    const auto note = view(noted);
    EXPECT_EQ(shown(note), "A\uFFFC b.");
    ASSERT_FALSE(note.constructs.empty());
    const auto inside = *note.constructs[0].group;
    EXPECT_EQ(local_slice(noted, inside), "see \\ref{a_b}");
    const auto caption = view(cases[4].source);
    const auto& parts = std::get<block::Float>(caption.blocks[0].value).body;
    EXPECT_EQ(kinds(parts), "Picture Caption");
    const auto figure = view(cases[0].source);
    EXPECT_EQ(kinds(std::get<block::Float>(figure.blocks[0].value).body), "Picture Paragraph");
    const auto theorem = view("\\begin{theorem}\\label{thm:a_b}\nX.\n\\end{theorem}");
    ASSERT_EQ(kinds(theorem), "Callout");
    const auto& callout = std::get<block::Callout>(theorem.blocks[0].value);
    ASSERT_TRUE(callout.header);
    EXPECT_EQ(std::get<leaf_role::Header>(theorem.leaves[*callout.header].role).flag, 1);
}

TEST(View, TheCaretOpensWhatItTouches) {
    const struct {
        std::string_view source;
        std::size_t caret;
        std::string_view expected;
    } cases[] = {
        {"\\textbf{word}", 9, "{word}"},
        {"\\textbf{word}", 0, "{word}"},
        {"\\textbf{word} x", 15, "word x"},
        {"\\emph{word}", 7, "\\emph{word}"},
        {"$x$ y", 1, "$x$ y"},
        {"a\\%b", 2, "a\\%b"},
        {"a\\%b", 1, "a%b"},
        // A line break opens only between its backslashes, where a backslash typed before a hidden command
        // leaves the caret.
        {"a\\\\label{k} b", 2, "a\\\\labelk b"},
        {"a\\\\label{k} b", 3, "a\u21B5labelk b"},
        {"a\\\\label{k} b", 1, "a\u21B5labelk b"},
        {"i.e.\\ a", 5, "i.e.\\ a"},
        {"a {\\it b} c", 5, "a {\\it b} c"},
        {"a {\\it b} c", 10, "a b c"},
        {"\\cite{a,b}", 3, "\\cite{a,b}"},
        {"\\LaTeX is", 2, "\\LaTeX is"},
        {"\\verb|a b|", 7, "\\verb|a b|"},
        {"\\textbf{}", 20, "{}"},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(shown(view(one.source, one.caret)), one.expected) << one.source << " at " << one.caret;
    }
    const std::string_view source = "Some words and \\ref{r}.";
    const auto chunks = Chunked::of(source);
    const auto& span = chunks.spans.front();
    const ChunkInput input{span.text(source), &nothing_declared(), span.content_len, span.kind, true, false};
    const auto built = project(input, Caret::at(Local{2}), false);
    EXPECT_TRUE(is_current(built, input, Caret::at(Local{3}), false));
    EXPECT_FALSE(is_current(built, input, Caret::at(Local{17}), false));
    EXPECT_FALSE(is_current(built, input, Caret::at(Local{3}), true));
}

/// The ranges of the view's inline formulas: "2-5 5-8".
std::string formulas(const ChunkView& view) {
    std::string out;
    for (const auto& entry : view.constructs) {
        if (entry.construct && entry.construct->role == ConstructRole::InlineMath) {
            out += fmt::format("{}{}-{}", out.empty() ? "" : " ", entry.start.value(), entry.end.value());
        }
    }
    return out;
}

// TeX reads `$a$$b$` as two formulas, where the grammar reads a formula that holds a display.
TEST(View, FormulasSideBySideAreTwoFormulas) {
    const struct {
        std::string_view source;
        std::optional<std::size_t> caret;
        std::string_view shown;
        std::string_view formulas;
    } cases[] = {
        {"x $a$$b$ y and $c$ here.", {}, "x \uFFFC\uFFFC y and \uFFFC here.", "2-5 5-8 15-18"},
        {"$a$$b$\nand $c$", {}, "\uFFFC\uFFFC and \uFFFC", "0-3 3-6 11-14"},
        {"\\$ $a$$b$$c$", {}, "$ \uFFFC\uFFFC\uFFFC", "3-6 6-9 9-12"},
        {"a \\textbf{$x$$y$} b \\emph{c}", {}, "a \uFFFC\uFFFC b c", "10-13 13-16"},
        {"x $a \\text{$b$$c$} d$ e", {}, "x \uFFFC e", "2-21"},
        {"a $x$$\\begin{cases} y \\end{cases}$ b", {}, "a \uFFFC\uFFFC b", "2-5 5-34"},
        // A display after a formula shows as one begun inside a line does.
        {"x $a$$$b$$ y", {}, "x \uFFFC$$b$$ y", "2-5"},
        {"$a$ $$b$$ c", {}, "\uFFFC $$b$$ c", "0-3"},
        // The caret opens the formula it stands in, both at the dollars they share.
        {"x $a$$b$ y", 3, "x $a$\uFFFC y", "2-5 5-8"},
        {"x $a$$b$ y", 6, "x \uFFFC$b$ y", "2-5 5-8"},
        {"x $a$$b$ y", 5, "x $a$$b$ y", "2-5 5-8"},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source, one.caret);
        EXPECT_EQ(kinds(built), "Paragraph") << one.source;
        EXPECT_EQ(shown(built), one.shown) << one.source;
        EXPECT_EQ(formulas(built), one.formulas) << one.source;
    }
    EXPECT_EQ(flags_of(view("a \\textbf{$x$$y$} b"), "\uFFFC"), Style::Bold);
    // A display that holds two side by side in its text is one picture.
    EXPECT_EQ(kinds(view("$$ a \\text{ if $b$$c$} $$")), "Picture");
    EXPECT_EQ(kinds(view("\\[ a \\text{ if $b$$c$} \\]")), "Picture");
}

// A dollar left open ends with its paragraph, as TeX ends it: the item, statement or paragraph that holds it
// shows it as written and its words as text, and what follows, the rest of its list too, shows as it did.
TEST(View, AFormulaLeftOpenEndsWithItsParagraph) {
    const struct {
        std::string_view source;
        std::string_view kinds;
        std::string_view shown;
    } cases[] = {
        {"\\begin{enumerate}\n\\item One $a$ and $b two\n\\item Three $c$.\n\\end{enumerate}", "List",
         "One \uFFFC and $b two|Three \uFFFC."},
        {"\\begin{enumerate}\r\n\\item One $a$ and $b two\r\n\\item Three $c$.\r\n\\end{enumerate}", "List",
         "One \uFFFC and $b two|Three \uFFFC."},
        {"\\begin{itemize}\n\\item One $b two\n\\end{itemize}", "List", "One $b two"},
        {"Let $a$ and $b be\\par Then $c$ holds.", "Paragraph",
         "Let \uFFFC and $b be\\par Then \uFFFC holds."},
        {"Let $b be \\[ x \\] then $c$.", "Paragraph", ""},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source);
        EXPECT_EQ(kinds(built), one.kinds) << one.source;
        if (!one.shown.empty())
            EXPECT_EQ(shown(built), one.shown) << one.source;
    }
}

TEST(View, TextThatAPictureWouldHideShowsAsSource) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\[x\\]", "Picture"},
        {"\\[\nx\n\\] % a note", "Picture"},
        {"$$x$$", "Picture"},
        {"\\[a\\] text \\[b\\]", "Source"},
        {"\\begin{equation}\nx\n\\end{equation}", "Picture"},
        {"\\begin{equation}\nx\n\\end{equation} and text", "Source"},
        {"\\begin{tikzpicture}\n\\draw;\n\\end{tikzpicture}", "Picture"},
        {"\\begin{verbatim}\nx\n\\end{verbatim}", "Source"},
        {"\\begin{center}\nx\n\\end{center}", "Source"},
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(kinds(view(source)), expected) << source;
    }
    // A caret anywhere in a display opens all of it.
    EXPECT_EQ(kinds(view("\\begin{equation}\nx\n\\end{equation}", 17)), "Source");
    const std::string_view ending = "Last words.\n\nclosing text \\end{document}\n";
    const auto chunks = Chunked::of(ending);
    EXPECT_EQ(kinds(view(ending, std::nullopt, chunks.spans.size() - 1)), "Source");
    const std::string_view clean = "Last words.\n\n\\end{document}\nignored\n";
    EXPECT_EQ(kinds(view(clean, std::nullopt, Chunked::of(clean).spans.size() - 1)), "Picture");
}

TEST(View, DeepNestingShowsAsSourceWithoutExhaustingTheStack) {
    const auto braces = std::string(20000, '{') + "x" + std::string(20000, '}');
    const auto deep = view(braces);
    EXPECT_EQ(kinds(deep), "Source");
    EXPECT_EQ(shown(deep), braces);
    std::string lists = "\\begin{itemize}\n";
    for (int i = 0; i < 3000; ++i) {
        lists += "\\item \\begin{itemize}\n";
    }
    lists += "\\item x\n";
    for (int i = 0; i < 3000; ++i) {
        lists += "\\end{itemize}\n";
    }
    lists += "\\end{itemize}";
    EXPECT_EQ(kinds(view(lists)), "Source");
}

TEST(View, HeadingsAndTitles) {
    const auto heading = view("\\section{Intro} \\label{s}");
    ASSERT_EQ(kinds(heading), "Heading");
    EXPECT_EQ(std::get<block::Heading>(heading.blocks[0].value).level, 2);
    EXPECT_EQ(shown(heading), "Intro \uFFFC");
    EXPECT_EQ(kinds(view("\\section {Intro}")), "Paragraph");
    // What follows the labels on the heading's line is the paragraph after it, as TeX sets it.
    const struct {
        std::string_view source;
        std::string_view kinds;
        std::string_view shown;
    } lines[] = {
        {"\\section{Intro}\\label{s} See \\ref{x}.", "Heading Paragraph", "Intro\uFFFC|See \uFFFC."},
        {"\\chapter{Two}\\label{c:2}\\label{c:b}  Then \\emph{this}.", "Heading Paragraph",
         "Two\uFFFC\uFFFC|Then this."},
        {"\\section{Intro} Text.", "Heading Paragraph", "Intro|Text."},
        {"\\section{Intro}\\label{s} % kept", "Heading", "Intro\uFFFC % kept"},
        // Glued to a label, it would share the label's caret stop: it stays in the heading.
        {"\\section{Intro}\\label{s}Text.", "Heading", "Intro\uFFFCText."},
        {"\\section{Title}Text after the heading.", "Heading Paragraph", "Title|Text after the heading."},
        // A title wrapped over lines is one heading, with what follows it on the line where it closes.
        {"\\section{Spectral estimates\nand their limits}\\label{sec:x} % kept\n", "Heading",
         "Spectral estimates and their limits\uFFFC % kept"},
        {"\\section[A short title\nwrapped]{Long}\\label{s}\n", "Heading", "Long\uFFFC"},
        {"\\chapter[Short]{A title with $x$\r\n  and \\cite{k}}\\label{c} Text.\r\n", "Heading Paragraph",
         "A title with \uFFFC and \uFFFC\uFFFC|Text."},
        // What `\iffalse` hides from the heading's line up to its `\fi` lines below stays with it, as on one
        // line.
        {"\\section{Intro}\\label{s} \\iffalse draft\r\n\r\nmore {\r\n\\fi\r\n", "Heading",
         "Intro\uFFFC \\iffalse draft    more {  \\fi"},
    };
    for (const auto& line : lines) {
        const auto built = view(line.source);
        EXPECT_EQ(kinds(built), line.kinds) << line.source;
        EXPECT_EQ(shown(built), line.shown) << line.source;
    }
    const std::string_view after = lines[0].source;
    EXPECT_EQ(shown(view(after, after.find("See") + 1)), "Intro\uFFFC|See \uFFFC.");
    EXPECT_EQ(kinds(view(after, after.find("label") + 2)), "Heading Paragraph");
    const std::string_view glued = "\\section{Title}Text after.";
    for (const std::size_t caret : {glued.find("Title"), glued.find("}"), glued.find("Text"), glued.size()})
        EXPECT_EQ(kinds(view(glued, caret)), "Heading Paragraph") << caret;
    // A title with a text for the bookmarks shows the one that TeX typesets.
    const std::string_view bookmarked = "\\section{The \\texorpdfstring{$n$}{n} case}";
    EXPECT_EQ(shown(view(bookmarked)), "The \uFFFC case");
    EXPECT_EQ(shown(view(bookmarked, 14)), "The \\texorpdfstring{\uFFFC}{n} case");
    EXPECT_EQ(shown(view(bookmarked, 38)), "The \uFFFC case");
    EXPECT_EQ(shown(view("\\texorpdfstring {\\textbf{a}} {a} b")), "a b");
    EXPECT_EQ(shown(view("\\texorpdfstring{a} b")), "\\texorpdfstring{a} b");
    const auto title = view("text \\maketitle more");
    EXPECT_EQ(kinds(title), "Paragraph Title Paragraph");
    EXPECT_EQ(kinds(view("text\\maketitle")), "Paragraph");
    EXPECT_EQ(kinds(view("\\maketitle", 3)), "Paragraph");
}

TEST(View, ListsMarkTheirItems) {
    const std::string_view source = "\\begin{enumerate}\n\\item One\n\\item \\begin{itemize}\n  \\item[x] "
                                    "In\n  \\item[] Out\n  \\end{itemize}\n"
                                    "\\end{enumerate}";
    const auto built = view(source);
    ASSERT_EQ(kinds(built), "List");
    const auto& list = std::get<block::List>(built.blocks[0].value);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.kind, 1);
    EXPECT_EQ(kinds(list.items[1]), "Paragraph List");
    const auto& inner = std::get<block::List>(list.items[1][1].value);
    const auto item = [&](const std::vector<Block>& blocks) {
        return std::get<leaf_role::Item>(built.leaves[std::get<block::Paragraph>(blocks[0].value).leaf].role);
    };
    EXPECT_EQ(item(list.items[0]).last, 0);
    EXPECT_EQ(item(list.items[1]).last, 0);
    EXPECT_EQ(item(inner.items[0]).depth, 1);
    EXPECT_TRUE(item(inner.items[0]).nested);
    EXPECT_TRUE(item(inner.items[0]).labelled);
    EXPECT_EQ(item(inner.items[1]).last, 1);
    EXPECT_EQ(shown(built), "One||In|[] Out");
    // The list opens only on its begin and end lines.
    EXPECT_EQ(kinds(view(source, 2)), "Source");
    EXPECT_EQ(kinds(view(source, 22)), "List");
    EXPECT_EQ(kinds(view("\\begin{itemize}[x]\n\\item a\n\\end{itemize}")), "Source");
    EXPECT_EQ(kinds(view("\\begin{itemize}\n% first\n\\item a\n\\end{itemize}")), "Source");
    const auto crlf = view("\\begin{itemize}\r\n\\item a\r\n\\item b\r\n\\end{itemize}");
    EXPECT_EQ(kinds(crlf), "List");
    EXPECT_EQ(shown(crlf), "a|b");
    // An item's overlay specification is the marker's, not its text.
    EXPECT_EQ(shown(view("\\begin{itemize}\n\\item<1-> a\n\\item<2->b\n\\end{itemize}")), "a|b");
    // A label after it is the item's label, as it is with no specification.
    EXPECT_EQ(shown(view("\\begin{itemize}\n\\item<2->[x] In\n\\end{itemize}")), "In");
    EXPECT_EQ(shown(view("\\begin{description}\n\\item<2->[Term] text\n\\end{description}")), "Term text");
    const auto description = view("\\begin{description}\n\\item[Term] text\n\\end{description}");
    EXPECT_EQ(shown(description), "Term text");
    EXPECT_EQ(flags_of(description, "Term"), 0x1);
    // An empty term is set as nothing, as in the typeset text; with the caret in it, it shows its brackets.
    for (const char* line_end : {"\n", "\r\n"}) {
        const std::string empty =
            fmt::format("\\begin{{description}}{0}\\item[] text{0}\\end{{description}}", line_end);
        EXPECT_EQ(shown(view(empty)), "text") << empty;
        EXPECT_EQ(shown(view(empty, empty.find(']'))), "[] text") << empty;
    }
}

TEST(View, ItemLabelsThatHoldMoreThanWords) {
    // The grammar reads only words into an item's label; a formula, a group or a comma splits it.
    const struct {
        std::string_view source;
        std::string_view kinds;
        std::string_view shown;
    } cases[] = {
        {"\\begin{description}\n\\item[$x$] the angle\n\\end{description}", "List", "\uFFFC the angle"},
        {"\\begin{description}\n\\item[a $y$ b]more\n\\end{description}", "List", "a \uFFFC bmore"},
        // Braces in a term only group, as LaTeX sets it.
        {"\\begin{description}\n\\item[{x}] t\n\\end{description}", "List", "x t"},
        {"\\begin{description}\n\\item[a {b, {c}} $y$] t\n\\end{description}", "List", "a b, c \uFFFC t"},
        {"\\begin{itemize}\n\\item[a, b] t\n\\item[(i)] u\n\\end{itemize}", "List", "t|u"},
        {"\\begin{enumerate}\n\\item[i)] t\n\\item[x=1] u\n\\end{enumerate}", "List", "t|u"},
        {"\\begin{description}\n\\item[f(x)] t\n\\end{description}", "List", "f(x) t"},
        // In the other lists a formula or a command in the label is drawn in the line, the rest folded.
        {"\\begin{itemize}\n\\item[$\\bullet$] t\n\\item[\\textbf{(a)}] u\n\\item[$(\\ast)$] "
         "v\n\\end{itemize}",
         "List", "\uFFFC t|(a) u|\uFFFC v"},
        {"\\begin{enumerate}\n\\item[$x$] t\n\\item[a] u\n\\end{enumerate}", "List", "\uFFFC t|u"},
        {"\\begin{description}\n\\item[$x$]\n\\begin{itemize}\n\\item a\n\\end{itemize}\n\\end{description}",
         "List", "\uFFFC|a"},
        // LaTeX ends the label at the first bracket outside braces, on its line: these stay source.
        {"\\begin{description}\n\\item[$[0,1]$] t\n\\end{description}", "Source", ""},
        {"\\begin{description}\n\\item[$x$\n] t\n\\end{description}", "Source", ""},
        {"\\begin{description}\n\\item[$x$ t\n\\end{description}", "Source", ""},
        {"\\begin{enumerate}\n\\item[#] t\n\\end{enumerate}", "Source", ""},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source);
        ASSERT_EQ(kinds(built), one.kinds) << one.source;
        if (one.kinds != "List") {
            continue;
        }
        EXPECT_EQ(shown(built), one.shown) << one.source;
        const auto& list = std::get<block::List>(built.blocks[0].value);
        for (const auto& item : list.items) {
            const auto& leaf = built.leaves[std::get<block::Paragraph>(item[0].value).leaf];
            const auto& role = std::get<leaf_role::Item>(leaf.role);
            EXPECT_TRUE(role.labelled) << one.source;
            // The marker's text ends past the whole label and the blanks after it.
            const auto head = slice_to(one.source, role.text.value());
            EXPECT_EQ(head.find_last_not_of(' '), head.rfind(']')) << one.source;
        }
    }
    // The term is bold around its formula; with the caret in it, it shows in its brackets.
    const std::string_view term = "\\begin{description}\n\\item[a $y$] t\n\\end{description}";
    EXPECT_EQ(flags_of(view(term), "a "), 0x1);
    EXPECT_EQ(shown(view(term, 27)), "[a \uFFFC] t");
    EXPECT_EQ(shown(view(term, 29)), "[a $y$] t");
    // Edited, a term shows its braces as written, and the caret stands by their text, not outside them.
    const std::string_view grouped = "\\begin{description}\n\\item[{x}] t\n\\end{description}";
    const Local brace{static_cast<std::uint32_t>(grouped.find('{', 20))};
    EXPECT_EQ(shown(view(grouped, brace.value() + 1)), "[{x}] t");
    const auto folded = view(grouped);
    const auto& term_leaf = folded.leaves[std::get<block::Paragraph>(
                                              std::get<block::List>(folded.blocks[0].value).items[0][0].value)
                                              .leaf];
    EXPECT_FALSE(term_leaf.is_stop(brace));
    EXPECT_TRUE(term_leaf.is_stop(brace + Local{1}));
    EXPECT_FALSE(term_leaf.is_stop(brace + Local{3}));
    // A label drawn in the line reads as written while the caret is in it, each byte its source's.
    for (const std::string_view label : {"\\textbf{(a)}", "$\\bullet$"}) {
        const std::string source = "\\begin{itemize}\n\\item[" + std::string(label) + "] u\n\\end{itemize}";
        const auto edited = view(source, source.find(']') - 1);
        EXPECT_EQ(shown(edited), "[" + std::string(label) + "] u");
        const auto& leaf = edited.leaves[std::get<block::Paragraph>(
                                             std::get<block::List>(edited.blocks[0].value).items[0][0].value)
                                             .leaf];
        const auto text = std::ranges::find_if(leaf.segments, &Segment::is_text);
        ASSERT_NE(text, leaf.segments.end());
        EXPECT_EQ(local_slice(source, text->source), label);
        EXPECT_EQ(leaf.text.substr(text->shown.start.value(), text->shown.size().value()), label);
    }
    // The start of a labelled item's line is in its label or, where the label is hidden, in its text: never
    // between \item and the label's "[", where what is typed would end the label. So too with the caret in
    // the label, where it shows in its brackets, and for an empty label, which always does.
    for (const std::string_view list : {"itemize", "description"}) {
        for (const std::string_view item :
             {"\\item[(ii)] t", "\\item[$\\bullet$] t", "\\item[\\textbf{(a)}] t", "\\item[] t"}) {
            const std::string source = fmt::format("\\begin{{{0}}}\n{1}\n\\end{{{0}}}", list, item);
            const Local bracket{static_cast<std::uint32_t>(source.find('['))};
            for (const auto caret :
                 {std::optional<std::size_t>(), std::optional<std::size_t>(bracket.value() + 1)}) {
                const auto built = view(source, caret);
                const auto& leaf =
                    built.leaves[std::get<block::Paragraph>(
                                     std::get<block::List>(built.blocks[0].value).items[0][0].value)
                                     .leaf];
                const auto where = fmt::format("{}, caret {}", source, caret.value_or(0));
                EXPECT_FALSE(leaf.is_stop(bracket)) << where;
                for (const bool forward : {false, true})
                    EXPECT_GT(leaf.source_at(Shown{0}, forward), bracket) << where;
            }
        }
    }
    const std::string plain = "\\begin{itemize}\n\\item[(ii)] t\n\\end{itemize}";
    const auto built = view(plain);
    const auto& leaf =
        built.leaves
            [std::get<block::Paragraph>(std::get<block::List>(built.blocks[0].value).items[0][0].value).leaf];
    EXPECT_EQ(leaf.source_at(Shown{0}, false).value(), plain.find("] t") + 2);
}

// TeX breaks a paragraph at a display formula however it is written, begun inside a line or on lines of its
// own among the paragraph's: the prose before and after stay paragraphs, with the picture between.
TEST(View, ADisplayInsideAParagraphIsSetBetweenItsLines) {
    const struct {
        std::string_view source;
        std::string_view kinds;
        std::string_view shown;
    } cases[] = {
        {"We argue as follows \\begin{equation} a = b \\label{e} \\end{equation} and so on.",
         "Paragraph Picture Paragraph", "We argue as follows|\uFFFC|and so on."},
        {"We argue as follows\n\\begin{align} a &= b \\end{align}\nand so on.", "Paragraph Picture Paragraph",
         "We argue as follows|\uFFFC|and so on."},
        {"\\begin{equation*} a = b \\end{equation*}", "Picture", "\uFFFC"},
        // A space typed after the last word is where the caret stands.
        {"As \\begin{equation} a \\end{equation} so. ", "Paragraph Picture Paragraph", "As|\uFFFC|so. "},
        {"Two \\begin{gather} x \\end{gather} and \\begin{multline*} y \\end{multline*} end.",
         "Paragraph Picture Paragraph Picture Paragraph", "Two|\uFFFC|and|\uFFFC|end."},
        // What does not break a paragraph, or would share a caret stop with a word, stays as it is written.
        {"glued\\begin{equation} a \\end{equation} on", "Paragraph", ""},
        {"the set $\\begin{aligned} a \\end{aligned}$ is", "Paragraph", ""},
        {"a \\begin{center} x \\end{center} b", "Paragraph", ""},
        {"a \\begin{equation} x \\end{equation} ", "Paragraph", ""},
        {"a \\begin{tikzpicture} \\draw; \\end{tikzpicture} b", "Paragraph", ""},
        // A display between brackets inside a line shows its source there.
        {"a \\[ x \\] b", "Paragraph", ""},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source);
        EXPECT_EQ(kinds(built), one.kinds) << one.source;
        if (!one.shown.empty()) {
            EXPECT_EQ(shown(built), one.shown) << one.source;
        }
    }
    // The caret in the formula or at its ends shows the paragraph as written; in the prose beside it, as set.
    const std::string_view book = cases[0].source;
    EXPECT_EQ(kinds(view(book, book.find("a ="))), "Paragraph");
    EXPECT_EQ(kinds(view(book, book.find("\\begin"))), "Paragraph");
    EXPECT_EQ(kinds(view(book, book.find(" and"))), "Paragraph");
    EXPECT_EQ(kinds(view(book, book.find(" \\begin"))), "Paragraph Picture Paragraph");
    EXPECT_EQ(kinds(view(book, book.find("and so"))), "Paragraph Picture Paragraph");
    // So it is in the body of a proof; there the caret opens the formula alone.
    const std::string_view proof = "\\begin{proof}\nIt holds as follows \\begin{equation} a = b "
                                   "\\end{equation} and so on.\n\\end{proof}";
    const auto body = [&](std::optional<std::size_t> caret) {
        return kinds(std::get<block::Callout>(view(proof, caret).blocks.at(0).value).body);
    };
    EXPECT_EQ(body(std::nullopt), "Paragraph Picture Paragraph");
    EXPECT_EQ(body(proof.find("and so")), "Paragraph Picture Paragraph");
    EXPECT_EQ(body(proof.find("a =")), "Paragraph Source Paragraph");
    const std::string_view lines = cases[1].source;
    EXPECT_EQ(kinds(view(lines, lines.find("a &="))), "Paragraph");
    EXPECT_EQ(kinds(view(lines, lines.find("follows"))), "Paragraph Picture Paragraph");
}

TEST(View, ADisplayBegunInsideALineOfAnItemOrAProofShowsItsSourceThere) {
    const struct {
        std::string_view source, body, shown;
    } cases[] = {
        {"\\begin{enumerate}\n\\item strong $$w$$ more $x$\n\\item b\n\\end{enumerate}", "Paragraph",
         "strong $$w$$ more \uFFFC|b"},
        {"\\begin{itemize}\n\\item a \\[ w \\] b\n\\end{itemize}", "Paragraph", "a \\[ w \\] b"},
        {"\\begin{proof}\nIt holds $$w$$ so.\n\\end{proof}", "Paragraph", "It holds $$w$$ so."},
        // Nor is an environment in a formula that the grammar reads apart.
        {"\\begin{itemize}\n\\item a $x$$\\begin{cases} y \\end{cases}$ b\n\\end{itemize}", "Paragraph",
         "a \uFFFC\uFFFC b"},
        // On lines of its own it is still a picture between the prose.
        {"\\begin{itemize}\n\\item a\n$$w$$\nb\n\\end{itemize}", "Paragraph Picture Paragraph", "a|\uFFFC|b"},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source);
        const auto& first = built.blocks.at(0).value;
        const auto* list = std::get_if<block::List>(&first);
        const auto& body = list ? list->items.at(0) : std::get<block::Callout>(first).body;
        EXPECT_EQ(kinds(body), one.body) << one.source;
        EXPECT_EQ(shown(built), one.shown) << one.source;
    }
}

/// The texts of the inline formulas of a view, in order.
std::vector<std::string_view> inline_formulas(const ChunkView& view, std::string_view text) {
    std::vector<std::string_view> formulas;
    for (const auto& occurrence : view.constructs) {
        if (occurrence.construct && occurrence.construct->role == ConstructRole::InlineMath) {
            formulas.push_back(local_slice(text, {occurrence.start, occurrence.end}));
        }
    }
    return formulas;
}

// A formula left open before a theorem that the preambles declare ends there, as before one that the
// construct table knows: the theorem's words are prose, and the dollars after it pair as TeX pairs them.
TEST(View, AFormulaLeftOpenEndsWhereADeclaredTheoremBegins) {
    const auto declared = Declared::read("\\newtheorem{conjecture}{Conjecture}", "");
    const std::string_view known = "Let $x \\begin{theorem} Then here. \\end{theorem} and $z$ then $w$.";
    const std::string_view ours = "Let $x \\begin{conjecture} Then here. \\end{conjecture} and $z$ then $w$.";
    EXPECT_EQ(inline_formulas(view(known), known), (std::vector<std::string_view>{"$z$", "$w$"}));
    EXPECT_EQ(inline_formulas(view(ours, std::nullopt, 0, declared), ours),
              (std::vector<std::string_view>{"$z$", "$w$"}));
    // Undeclared, it may be one that the formula holds, which runs on to the next dollar.
    EXPECT_EQ(inline_formulas(view(ours), ours).front(), ours.substr(4, ours.find("$z") - 3));
}

TEST(View, CalloutsTakeTheirTitles) {
    const auto declared = Declared::read("", "\\newtheorem{conj}{Conjecture}");
    const struct {
        std::string_view source;
        std::string_view kinds;
        std::string_view title;
        std::optional<std::string_view> note;
    } cases[] = {
        {"\\begin{theorem}[Fermat]\nBody.\n\\end{theorem}", "Callout", "Theorem", "Fermat"},
        {"\\begin{proof}[Sketch]\nBody.\n\\end{proof}", "Callout", "Proof", "Sketch"},
        {"\\begin{theorem}[ ]\nBody.\n\\end{theorem}", "Callout", "Theorem", std::nullopt},
        {"\\begin{conj}\nBody.\n\\end{conj}", "Callout", "Conjecture", std::nullopt},
        {"\\begin{abstract}\nWe show.\n\\end{abstract}", "Callout", "Abstract", std::nullopt},
        {"\\begin{frame}{Plan}\nx\n\\end{frame}", "Callout", "Frame", "Plan"},
        {"\\begin{frame}\n\\frametitle{Plan}\nx\n\\end{frame}", "Callout", "Frame", "Plan"},
        {"\\begin{frame}[t]{Plan}\nx\n\\end{frame}", "Callout", "Frame", "Plan"},
        {"\\begin{frame}{A {b}}\nx\n\\end{frame}", "Source", "", std::nullopt},
        // An overlay specification, and the options after it, belong to the frame's head.
        {"\\begin{frame}<1-2>[label=again]{Repeated}\nx\n\\end{frame}", "Callout", "Frame", "Repeated"},
        {"\\begin{frame}<2->{Later}\nx\n\\end{frame}", "Callout", "Frame", "Later"},
        {"\\begin{frame}<2->\nx\n\\end{frame}", "Callout", "Frame", std::nullopt},
        {"\\begin{frame}<2->\n\\frametitle{Plan}\nx\n\\end{frame}", "Callout", "Frame", "Plan"},
        {"\\begin{frame}<2->[t]\n  \\frametitle{Plan}\nx\n\\end{frame}", "Callout", "Frame", "Plan"},
        {"\\begin{proof}<2->\nBody.\n\\end{proof}", "Callout", "Proof", std::nullopt},
        {"\\begin{theorem}<2->[Fermat]\nBody.\n\\end{theorem}", "Callout", "Theorem", "Fermat"},
        {"\\begin{quote}\nWords.\n\\end{quote}", "Quote", "", std::nullopt},
        {"\\begin{quote} Words.\n\\end{quote}", "Source", "", std::nullopt},
        // Written on one line, it is a paragraph, whose markup shows as it stands.
        {"\\begin{theorem} x \\end{theorem}", "Paragraph", "", std::nullopt},
        {"\\begin{theorem}\nx \\end{theorem}", "Source", "", std::nullopt},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source, std::nullopt, 0, declared);
        ASSERT_EQ(kinds(built), one.kinds) << one.source;
        if (const auto* callout = std::get_if<block::Callout>(&built.blocks[0].value)) {
            EXPECT_EQ(callout->title, one.title) << one.source;
            EXPECT_EQ(callout->note, one.note) << one.source;
        }
    }
    EXPECT_EQ(shown(view("\\begin{proof}<2->\nBody.\n\\end{proof}")), "Body.");
    EXPECT_EQ(shown(view("\\begin{frame}<2->\n\\frametitle{Plan}\nBody.\n\\end{frame}")), "Body.");
    const auto labelled = view("\\begin{theorem} \\label{t}\nBody.\n\\end{theorem}");
    const auto& callout = std::get<block::Callout>(labelled.blocks[0].value);
    ASSERT_TRUE(callout.header);
    EXPECT_EQ(std::get<leaf_role::Header>(labelled.leaves[*callout.header].role).flag, 1);
    EXPECT_EQ(flags_of(labelled, "Body"), 0x2);
    const auto texted = view("\\begin{lemma} A short claim.\nMore.\n\\end{lemma}");
    const auto& claim = std::get<block::Callout>(texted.blocks[0].value);
    ASSERT_TRUE(claim.header);
    EXPECT_EQ(std::get<leaf_role::Header>(texted.leaves[*claim.header].role).flag, 2);
    EXPECT_EQ(shown(texted), "A short claim.|More.");
    const auto abstract = view("\\begin{abstract} We show.\nMore.\n\\end{abstract}");
    EXPECT_FALSE(std::get<block::Callout>(abstract.blocks.at(0).value).header);
    EXPECT_EQ(shown(abstract), "We show. More.");
    // A statement with nothing to show yet gets a paragraph to type in; one whose text is all on its begin
    // line is that line, with no blank line under it, unless the author left one.
    const struct {
        std::string_view source;
        std::string_view body;
        bool header = true;
    } bodies[] = {
        {"\\begin{theorem}\n\\end{theorem}", "Paragraph", false},
        {"\\begin{theorem}\\label{t}\n\\end{theorem}", "Paragraph"},
        {"\\begin{corollary}[K]\\label{c} A form is closed.\n\\end{corollary}", ""},
        {"\\begin{corollary} A form is closed.\r\n\\end{corollary}", ""},
        {"\\begin{corollary} A form is closed.\n\n\\end{corollary}", "Paragraph"},
        {"\\begin{proof} Clear.\n\\end{proof}", ""},
    };
    for (const auto& one : bodies) {
        const auto built = view(one.source);
        ASSERT_EQ(kinds(built), "Callout") << one.source;
        const auto& statement = std::get<block::Callout>(built.blocks[0].value);
        EXPECT_EQ(statement.header.has_value(), one.header) << one.source;
        EXPECT_EQ(kinds(statement.body), one.body) << one.source;
    }
    EXPECT_EQ(flags_of(view("\\begin{definition}\nBody.\n\\end{definition}"), "Body"), 0);
}

// The paragraph of a statement with nothing in it yet stands at the start of its end's line: a caret there is
// in that paragraph, where the user types, and the card stays a card; on the end command it shows the source.
TEST(View, ACaretInAnEmptyStatementsParagraphKeepsItsCard) {
    for (const std::string_view source : {
             "\\begin{theorem}\n\\end{theorem}",
             "\\begin{theorem}\r\n\\end{theorem}",
             "\\begin{proof}\\label{p}\n\\end{proof}",
             "  \\begin{quote}\n  \\end{quote}",
         }) {
        const std::size_t end_line = source.find('\n') + 1;
        const auto empty = view(source, end_line);
        ASSERT_EQ(kinds(empty), source.starts_with(" ") ? "Quote" : "Callout") << source;
        EXPECT_EQ(kinds(view(source, source.find("\\end") + 1)), "Source") << source;
    }
    // With text in it the caret at the end's line stands on the end command.
    const std::string_view full = "\\begin{theorem}\nText.\n\\end{theorem}";
    EXPECT_EQ(kinds(view(full, full.find("\\end"))), "Source");
}

TEST(View, WhatFollowsTheEndOnItsLineComesAfterTheBlock) {
    const struct {
        std::string_view source;
        std::string_view kinds;
        std::string_view shown;
    } cases[] = {
        {"\\begin{lemma}\nClaim.\n\\end{lemma}\\label{l}", "Callout Paragraph", "Claim.|\uFFFC"},
        {"\\begin{lemma}\nClaim.\n\\end{lemma} \\label{l}  \n\n", "Callout Paragraph", "Claim.|\uFFFC"},
        {"\\begin{itemize}\n\\item a\n\\end{itemize} Then b.", "List Paragraph", "a|Then b."},
        {"\\begin{proof}\nDone.\n\\end{proof}% ends here", "Callout Paragraph", "Done.|% ends here"},
        // An environment that begins on the end line is a block of its own, and may itself end on a shared
        // line.
        {"\\begin{lemma}\nClaim.\n\\end{lemma}\\begin{proof}\nDone.\n\\end{proof}", "Callout Callout",
         "Claim.|Done."},
        {"\\begin{lemma}\nClaim.\n\\end{lemma} \\begin{proof}\nDone.\n\\end{proof} Next \\emph{one}.",
         "Callout Callout Paragraph", "Claim.|Done.|Next one."},
        {"\\begin{lemma}\nClaim.\n\\end{lemma}\\begin{equation}\nx\n\\end{equation}", "Callout Source",
         "Claim.|\\begin{equation}\nx\n\\end{equation}"},
    };
    for (const auto& one : cases) {
        const auto built = view(one.source);
        EXPECT_EQ(kinds(built), one.kinds) << one.source;
        EXPECT_EQ(shown(built), one.shown) << one.source;
    }
    // The caret in the body keeps both; on the end line it opens the environment, as on any end line.
    const std::string_view labelled = cases[0].source;
    EXPECT_EQ(shown(view(labelled, labelled.find("Claim") + 2)), "Claim.|\uFFFC");
    EXPECT_EQ(kinds(view(labelled, labelled.find("label") + 2)), "Source");
    const std::string_view shared = cases[4].source;
    EXPECT_EQ(shown(view(shared, shared.find("Done") + 2)), "Claim.|Done.");
    EXPECT_EQ(kinds(view(shared, shared.find("begin{proof}"))), "Source");
    // As a book writes it: labels, references, formulas and CRLF line ends.
    EXPECT_EQ(kinds(view("\\begin{lemma}\\label{lem:3-2}\r\nLet $f$ be bounded on $[a,b]$. Then\r\n$f$ is "
                         "integrable.\r\n\\end{lemma}\\begin{proof}\r\nBy \\ref{lem:3-1} and \\eqref{eq:1}, "
                         "$\\int_a^b f$ exists.\r\n\\end{proof}\r\n\r\n")),
              "Callout Callout");
}

TEST(View, ANestedStructureThatFailsOrIsOpenShowsAsSourceInPlace) {
    const std::string_view refused =
        "\\begin{theorem}\nBefore.\n\\begin{itemize}[x]\n\\item a\n\\end{itemize}\n"
        "After.\n\\end{theorem}";
    const auto built = view(refused);
    EXPECT_EQ(kinds(std::get<block::Callout>(built.blocks.at(0).value).body), "Paragraph Source Paragraph");
    EXPECT_EQ(shown(built), "Before.|\\begin{itemize}[x]\n\\item a\n\\end{itemize}|After.");

    const std::string_view fine = "\\begin{theorem}\nBefore.\n\\begin{itemize}\n\\item a\n\\end{itemize}\n"
                                  "After.\n\\end{theorem}";
    EXPECT_EQ(kinds(std::get<block::Callout>(view(fine).blocks.at(0).value).body),
              "Paragraph List Paragraph");
    // The caret on the list's begin line opens the list alone, and the view still knows that it is there.
    const auto open = view(fine, fine.find("itemize") + 2);
    EXPECT_EQ(kinds(std::get<block::Callout>(open.blocks.at(0).value).body), "Paragraph Source Paragraph");
    EXPECT_EQ(open.touched.size(), 1u);
}

// A command that the grammar cannot read without its argument, as a `\ref` typed before its braces, shows as
// source where it stands: the list around it stays a list, in which Enter still starts an item.
TEST(View, ACommandWithoutItsArgumentShowsAsSourceWhereItStands) {
    const struct {
        std::string_view item;
        std::string_view shown;
    } cases[] = {
        {"One \\ref z more", "One \\ref z more|Three."},
        // At the end of its line the grammar leaves it between the items; it still ends the first.
        {"One \\ref", "One \\ref|Three."},
        {"One \\cite z and \\eqref", "One \\cite z and \\eqref|Three."},
        {"One \\ref{z} more", "One \uFFFC more|Three."},
    };
    for (const auto& [item, expected] : cases) {
        const auto source =
            fmt::format("\\begin{{enumerate}}\n\\item {}\n\\item Three.\n\\end{{enumerate}}", item);
        const auto built = view(source);
        EXPECT_EQ(kinds(built), "List") << item;
        EXPECT_EQ(shown(built), expected) << item;
    }
    EXPECT_EQ(flags_of(view("\\begin{itemize}\n\\item One \\ref z\n\\end{itemize}"), "\\ref"), Style::Source);
    EXPECT_EQ(kinds(view("\\begin{theorem}\nBy \\ref z.\n\\end{theorem}")), "Callout");
    // A group left open reads on past the item's end: what the list holds is no longer sure.
    EXPECT_EQ(kinds(view("\\begin{enumerate}\n\\item One \\emph{z\n\\item Three.\n\\end{enumerate}")),
              "Source");
}

std::string refusal(const ChunkView& built) {
    const auto* refused = std::get_if<block::Unsupported>(&built.blocks.at(0).value);
    return refused ? refused->reason.message() : kinds(built);
}

TEST(View, FloatsShowTheirPartsOrSayWhyNot) {
    const auto figure =
        view("\\begin{figure}[htbp]\n\\centering\n\\includegraphics[width=0.5\\textwidth]{a.png}\n"
             "\\caption{A cat.}\\label{fig:a}\n\\end{figure}");
    ASSERT_EQ(kinds(figure), "Float");
    EXPECT_EQ(kinds(std::get<block::Float>(figure.blocks[0].value).body), "Picture Caption Paragraph");
    EXPECT_EQ(shown(figure), "\uFFFC|A cat.|\uFFFC");
    const auto in_figure = [](std::string_view body) {
        return "\\begin{figure}\n" + std::string(body) + "\n\\end{figure}";
    };
    const std::pair<std::string, std::string> cases[] = {
        // The grammar reads an image without a file as an error: the whole float shows as source.
        {in_figure("\\includegraphics{}"), "Source"},
        {in_figure("\\caption{Only}"), "Shown as LaTeX: it has no image"},
        {in_figure("\\includegraphics{a}\nSome words."),
         "Shown as LaTeX: a figure shows only images, subfigures, diagrams, captions and labels"},
        {in_figure("\\begin{center}\\includegraphics{a}\\end{center}"),
         "Shown as LaTeX: a figure shows only images, subfigures, diagrams, captions and labels"},
        {in_figure("% the cat\n\\includegraphics{a}"), "Shown as LaTeX: a comment inside it isn't supported"},
        {in_figure("%\n\\includegraphics{a}\\vspace{2mm}\\setlength{\\abovecaptionskip}{0pt}"), "Float"},
        {in_figure("\\includegraphics{a}\\vspace{{2mm}}"),
         "Shown as LaTeX: a figure shows only images, subfigures, diagrams, captions and labels"},
        {"\\begin{table}\n\\includegraphics{a}\n\\end{table}", "Source"},
        {"\\begin{table}\n\\begin{tabular}{l}\na\n\\end{tabular}\n\\begin{tabular}{l}\nb\n\\end{tabular}"
         "\n\\end{table}",
         "Source"},
        {"\\begin{table}\n\\caption{T}\n\\begin{tabular}{ll}\na & b & c\n\\end{tabular}\n\\end{table}",
         "Shown as LaTeX: row 1 has 3 cells for 2 columns"},
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(refusal(view(source)), expected) << source;
    }
    EXPECT_EQ(kinds(view(in_figure("\\includegraphics{a}"), 3)), "Source");
}

TEST(View, SubfiguresKnowTheirWidthsAndRows) {
    const auto built = view(
        "\\begin{figure}\n"
        "\\begin{subfigure}{0.45\\textwidth}\n\\includegraphics{a}\n\\caption{A}\n\\end{subfigure}\\hfill\n"
        "\\begin{subfigure}{0.45\\textwidth}\n\\includegraphics{b}\n\\end{subfigure}\\\\\n"
        "\\subfloat[Left]{\\includegraphics{c}}\n"
        "\\end{figure}");
    ASSERT_EQ(kinds(built), "Float") << refusal(built);
    const auto& body = std::get<block::Float>(built.blocks[0].value).body;
    ASSERT_EQ(kinds(body), "Subfloat Subfloat Subfloat");
    const auto& first = std::get<block::Subfloat>(body[0].value);
    EXPECT_EQ(first.width, 450);
    EXPECT_FALSE(first.command);
    EXPECT_FALSE(std::get<block::Subfloat>(body[1].value).row_break);
    const auto& last = std::get<block::Subfloat>(body[2].value);
    EXPECT_TRUE(last.row_break);
    EXPECT_TRUE(last.command);
    EXPECT_EQ(kinds(last.body), "Caption Picture");
    // A sub-float's caption ends at its own bracket, not at one inside a group; without one it is source.
    const auto bracketed =
        view("\\begin{figure}\n\\subfloat[$x$, {y]}]{\\includegraphics{c}}\n\\end{figure}");
    ASSERT_EQ(kinds(bracketed), "Float") << refusal(bracketed);
    EXPECT_EQ(shown(bracketed), "\uFFFC, {y]}|\uFFFC");
    EXPECT_EQ(refusal(view("\\begin{figure}\n\\subfloat[L{\\includegraphics{c}}\n\\end{figure}")), "Source");
}

TEST(View, TabularsBecomeGrids) {
    const std::string_view source =
        "\\begin{tabular}{>{$}c<{$}l}\nx^2 & \\textbf{y} \\\\\n$z$ &  \n\\end{tabular}";
    const auto built = view(source);
    ASSERT_EQ(kinds(built), "Table");
    const auto& table = std::get<block::Table>(built.blocks[0].value);
    EXPECT_EQ(table.columns, (std::vector{table::Align::Center, table::Align::Left}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(shown(built), "\uFFFC|y|\uFFFC|");
    ASSERT_EQ(built.tables.size(), 1u);
    const auto& formula =
        built.constructs.at(std::get<AtomSegment>(built.leaves[0].segments.back().kind).construct);
    EXPECT_EQ(formula_source(formula, "x^2"), "$x^2\n$");
    // Blanks typed at the end of a cell stay visible while the caret is after them.
    const auto typing = view("\\begin{tabular}{ll}\na  & b\n\\end{tabular}", 22);
    EXPECT_EQ(shown(typing), "a |b");
    EXPECT_EQ(typing.tables.at(0).typing_end, Local{22});
    // The caret in a formula cell opens its source; a cell that holds its own math is walked as text.
    EXPECT_EQ(shown(view(source, source.find("x^2") + 1)), "x^2|y|\uFFFC|");
    // A syntax error that lies inside one cell is tolerated: the broken command shows as it stands.
    const auto broken = view("\\begin{tabular}{ll}\n\\label & b\n\\end{tabular}");
    EXPECT_EQ(kinds(broken), "Table");
    EXPECT_EQ(shown(broken), "\\label|b");
    EXPECT_EQ(refusal(view("\\begin{tabular}{ll}\na & b & c \\\\\n\\end{tabular}")),
              "Shown as LaTeX: row 1 has 3 cells for 2 columns");
    EXPECT_EQ(refusal(view("\\begin{tabular}{*{3}{c}}\na\n\\end{tabular}")),
              "Shown as LaTeX: its column specification isn't supported");
}

TEST(View, TheCaretStandsOutsideABraceGroupOfOneCharacter) {
    // What is typed beside the comma goes before the "{" or after the "}", in a cell as in a line.
    for (const std::string_view source : {"x 0{,}31", "\\begin{tabular}{ll}\nx 0{,}31 & b\n\\end{tabular}"}) {
        const auto built = view(source);
        EXPECT_EQ(shown(built).substr(0, 6), "x 0,31") << source;
        const std::uint32_t brace = source.find('{', source.find("0{"));
        const auto& leaf = built.leaves[0];
        EXPECT_TRUE(leaf.is_stop(Local{brace})) << source;
        EXPECT_FALSE(leaf.is_stop(Local{brace + 1})) << source;
        EXPECT_FALSE(leaf.is_stop(Local{brace + 2})) << source;
        EXPECT_TRUE(leaf.is_stop(Local{brace + 3})) << source;
    }
}

TEST(View, ACaretOnABlankLineGetsALineOfItsOwn) {
    const std::string_view source = "\\begin{theorem}\nOne.\n\n\nTwo.\n\\end{theorem}";
    const auto built = view(source, 22);
    const auto& body = std::get<block::Callout>(built.blocks[0].value).body;
    EXPECT_EQ(kinds(body), "Paragraph Paragraph Paragraph");
    EXPECT_EQ(built.blank_caret, Local{22});
    const auto after = view("Words.\n\n\n", 8);
    EXPECT_EQ(kinds(after), "Paragraph Paragraph");
    // At the very end of a chunk that is not the last, the caret belongs to the next chunk.
    EXPECT_EQ(kinds(view("Words.\n\nMore.", 8)), "Paragraph");
    EXPECT_EQ(kinds(view("")), "Paragraph");
    EXPECT_EQ(shown(view("")), "");
}

}  // namespace
}  // namespace quorbin::latex::projection::project
