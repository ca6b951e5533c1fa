/*
 * Checks that an editing command run through `command` on a projection gives the edit, or the
 * refusal, that the plain editing function gives on the whole text. A marked string, with | for
 * the caret or « » for a selection, goes through `Marked`, which yields the text, the selection
 * and the projection. `command` then calls back with a stretch of the text and a range counted
 * within that stretch, and `outcome_of` turns the result into a marked string or the refusal's
 * message. Two sweeps compare edits at many offsets of long documents, and the last test checks
 * the verdicts of `cut::cut` and the range of `cut::body` directly.
 */
#include "latex/editing/blocks.h"
#include "latex/editing/format.h"
#include "latex/editing/inline_commands.h"
#include "latex/editing/line_commands.h"
#include "latex/editing/lists.h"
#include "latex/rules/commands.h"
#include "latex/rules/cut.h"
#include "latex/rules/gap.h"
#include "rules_fixture.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorbin::latex::rules::balance::commands {
namespace {

using testing::Marked;
using testing::outcome_of;

// The callback works on the text and range it is handed, not on `m.text`: they may be a stretch of
// the document with offsets of its own, and `command` brings the edit back to the document's
// offsets.
std::string bold(std::string_view marked) {
    Marked m(marked);
    return outcome_of(m.text, command(m.projection, m.selection.start, m.selection.end, CommandKind::Emphasis,
                                      [](std::string_view text, Range range) {
                                          return editing::toggle_format(text, range, "textbf");
                                      }));
}

// As `bold`, but with `CommandKind::WrapBlock`, so a place where no block may go comes back as
// `block_text` instead of an edited text.
std::string equation(std::string_view marked) {
    Marked m(marked);
    return outcome_of(
        m.text, command(m.projection, m.selection.start, m.selection.end, CommandKind::WrapBlock,
                        [](std::string_view text, Range range) { return editing::equation(text, range); }));
}

// The refusal is compared word for word. Where a test uses EXPECT_NE with it, any other outcome
// passes, an edit or a different refusal.
constexpr std::string_view block_text = "A figure, table or equation needs a paragraph of its own. It cannot "
                                        "go inside math, a footnote, a table cell, "
                                        "a caption, a heading, a float or LaTeX source.";

TEST(Commands, WrappersTakeWholePiecesOnly) {
    EXPECT_EQ(bold("One «two» three"), "One \\textbf{«two»} three");
    // The selection crosses the blank line between two paragraphs, so it is refused though it cuts
    // no command.
    EXPECT_EQ(bold("First «para.\n\nSec»ond."),
              "Select within one paragraph: all of each command, environment or formula, or none of it.");
    // Both ends lie in the same list but in different items, which has a message of its own.
    EXPECT_EQ(bold("\\begin{itemize}\n\\item o«ne\n\\item tw»o\n\\end{itemize}\n"),
              "Select within one list item.");
}

TEST(Commands, BlocksOnlyWhereABlockMayGo) {
    // A caret is enough to be refused: here and in the next three lines it stands in inline math,
    // a note, a heading and a display.
    EXPECT_EQ(equation("A $x|y$ b"), block_text);
    EXPECT_EQ(equation("See\\footnote{in |here} b"), block_text);
    EXPECT_EQ(equation("\\section{Ti|tle}\n"), block_text);
    EXPECT_EQ(equation("$$ x | y $$\n"), block_text);
    // The start is in plain text and only the end is inside the display; one end in a forbidden
    // place refuses the whole selection.
    EXPECT_EQ(equation("Te«xt $$ x» y $$\n"), block_text);
    // The formulas before the selection are closed, so their dollars must not make the words after
    // them count as math.
    EXPECT_NE(equation("$a$ $$ x $$ te«xt m»ore\n"), block_text);
    // A heading at either end refuses: the selection starts in one here, and ends in one on the
    // next line.
    EXPECT_EQ(equation("\\section{Ti«tle}\n\nTe»xt\n"), block_text);
    EXPECT_EQ(equation("Te«xt\n\n\\section{Ti»tle}\n"), block_text);
    EXPECT_NE(equation("Plain te|xt here"), block_text);
}

TEST(Commands, InARoomTheCommandRunsInItsParagraph) {
    // The caret is at offset 7, on the empty line between the two paragraphs.
    Marked m("First.\n|\nSecond.");
    // Selects the range it gets and changes no text, so the command has nothing to apply there and
    // the result must be declined.
    const auto empty = [](std::string_view, Range range) -> Result<Edit> { return Edit::select(range); };
    EXPECT_TRUE(command(m.projection, m.selection.start, m.selection.end, CommandKind::Emphasis, empty)
                    .is_declined());
    // Offsets are a 0, \r\n 1-2, bc 3-4, \r\n 5-6, d 7. The range {4, 5} grows back to the line's
    // start at 3 and stays at 5, before the \r, so the line end is left out.
    EXPECT_EQ(lines("a\r\nbc\r\nd", {4, 5}), (std::pair<std::size_t, std::size_t>{3, 5}));
}

TEST(Commands, AHeadingWrappedOverLinesChangesWhole) {
    // The caret is on the second line of the first heading and on the first line of the second
    // one's title. The star, the short title, the comment and the label must all survive, since
    // only the command's name changes.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"A.\n\n\\section{Spectral estimates\nand| their limits}\\label{s}\nB.\n",
         "A.\n\n\\subsection{Spectral estimates\nand| their limits}\\label{s}\nB.\n"},
        {"A.\r\n\r\n\\chapter*[Short\r\nwrapped]{Spec|tral % note\r\nestimates}\r\nB.\r\n",
         "A.\r\n\r\n\\subsection*[Short\r\nwrapped]{Spec|tral % note\r\nestimates}\r\nB.\r\n"},
    };
    for (const auto& [marked, expected] : cases) {
        Marked m(marked);
        const auto made = command(m.projection, m.selection.start, m.selection.end, CommandKind::LineCommand,
                                  [](std::string_view text, Range range) -> Result<Edit> {
                                      return editing::set_heading_level(text, range, "subsection");
                                  });
        // Both old names have seven letters and `subsection` has ten, so the caret has to move
        // three bytes along to stay at the same place in the title.
        EXPECT_EQ(outcome_of(m.text, made), expected) << marked;
    }
}

TEST(Commands, EditAsTheyDoOnTheWholeText) {
    // The commands read the selection's chunks and one on each side, and all the chunks of a list that runs
    // across them: at every place of a text of many chunks, what they make is what they make on the whole
    // text. Each text ends in a paragraph that they read without the rest.
    const std::string_view texts[] = {
        "\\documentclass{book}\n\\begin{document}\nWords $x$ before.\n\n"
        "\\section{One wrapped % over\nlines}\\label{sec:one}\nA paragraph \\emph{with} text\nover two "
        "lines.\n"
        "\\begin{itemize}\n\\item one \u00e9\n\\item two\n\\end{itemize}\n"
        "After the list.\n\n\\begin{lemma}\\label{lem:a}\nFor all $n$:\n"
        "\\begin{enumerate}\n\\item $f_n = 0$,\n\\end{enumerate}\n\\end{lemma}\n"
        "\\begin{proof}\nBy \\ref{sec:one}, since\n\\[ x = 1 \\]\nso it holds.\n"
        "\\end{proof}\n\nLast.\r\nLines.\r\n\r\n\\end{document}\n",
        // A list left open in a proof left open, with a list inside it and one after it.
        "\\begin{proof}\nWe have\n\\begin{itemize}\n\\item one $x$\n\\item two\n\n\\begin{enumerate}\n"
        "\\item three\n\\end{enumerate}\n\nMore \\emph{words}.\n\n\\begin{itemize}\n\\item four\n"
        "\\end{itemize}\n\nLast.\n",
        // A list whose ends the chunks take for verbatim text, with its items in the paragraph between.
        "Intro.\r\n\r\n\\begin{verbatim}\r\n\\begin{enumerate}\r\n\\end{verbatim}\r\n\r\n"
        "\\item x $y$\r\n\\item z\r\n\r\n\\begin{verbatim}\r\n\\end{enumerate}\r\n\\end{verbatim}\r\n\r\n"
        "Last.\r\n",
        // A list begun in the preamble and ended in a theorem left open, and a list after it.
        "\\documentclass{article}\n\\begin{enumerate}\n\\item a\n\\begin{document}\n\\begin{theorem}\nSo\n"
        "\\item b\n\\end{enumerate}\n\n\\begin{itemize}\n\\item c\n\\item d\n\\end{itemize}\n\nLast.\n"
        "\\end{document}\n",
    };
    struct Run {
        std::string_view told;
        CommandKind kind;
        // A plain function pointer, so the lambdas below cannot capture anything.
        Result<editing::Edit> (*run)(std::string_view, Range);
    };
    const Run runs[] = {
        {"bold", CommandKind::Emphasis,
         [](std::string_view text, Range range) { return editing::toggle_format(text, range, "textbf"); }},
        {"heading", CommandKind::LineCommand,
         [](std::string_view text, Range range) -> Result<editing::Edit> {
             // The return type is spelled out to turn what `set_heading_level` returns into the
             // `Result` that the function pointer requires.
             return editing::set_heading_level(text, range, "section");
         }},
        {"list", CommandKind::LineCommand,
         [](std::string_view text, Range range) -> Result<editing::Edit> {
             return editing::toggle_list(text, range, editing::ListKind::Enumerate);
         }},
        {"math", CommandKind::InlineWrap,
         [](std::string_view text, Range range) { return editing::inline_math(text, range); }},
        {"equation", CommandKind::WrapBlock,
         [](std::string_view text, Range range) { return editing::equation(text, range); }},
    };
    // Counts the comparisons really made. Declined and refused commands are skipped below, so
    // without this count the test could pass having compared nothing.
    std::size_t compared = 0;
    for (const std::string_view text : texts) {
        const std::size_t last = text.rfind("Last.");
        for (std::size_t at = 0; at < text.size(); ++at) {
            // An offset inside a character of several bytes, such as the é in the first text, is
            // no place for a caret.
            if (!utf8::is_boundary(text, at))
                continue;
            // At most four bytes on, or fewer at the text's end. If the fourth byte would split
            // the é, the end falls back to before it and the selection is three bytes long.
            const std::size_t end = utf8::floor_boundary(text, std::min(at + 4, text.size()));
            for (const Range selection : {Range::at(at), Range{at, end}}) {
                // A new projection for each selection, so nothing read for an earlier place
                // carries over to this one.
                projection::Projection projection;
                projection.sync(
                    1, [&] { return std::string(text); }, projection::At{selection.start},
                    projection::At{selection.end}, false);
                const auto near = projection.structure_around(projection::At{last}, projection::At{last});
                ASSERT_TRUE(near);
                // A base above 0 shows that the structure around the last paragraph starts after
                // the text's beginning. Were it 0, the text would not be one that can be read in
                // part.
                EXPECT_GT(near->base(), 0U) << text;
                for (const Run& run : runs) {
                    const auto made = command(projection, selection.start, selection.end, run.kind, run.run);
                    const auto* edit = made.as_edit();
                    // Without an edit there is nothing to compare, and in a room the command does
                    // not run on the text as it stands, so its edit may differ.
                    if (!edit || gap::room(projection, selection))
                        continue;
                    const auto whole = run.run(text, selection);
                    // This holds in one direction only: where `command` makes an edit, the whole
                    // text must allow one too. The opposite case, a refusal by `command` alone,
                    // was skipped above.
                    ASSERT_TRUE(whole) << run.told << " at " << at;
                    // `whole` was made with offsets of the full text, so equality also proves that
                    // `command` moved its own edit back to them.
                    EXPECT_EQ(*edit, *whole)
                        << run.told << " at " << selection.start << "-" << selection.end << ": "
                        << text.substr(at > 12 ? at - 12 : 0, 12) << "|" << text.substr(at, 12);
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1500U);
}

TEST(Commands, ReadNothingPastTheChunksTheyAreGiven) {
    // A book's shape with little blank-line discipline: a heading over a paragraph of many lines, references
    // at a paragraph's edges, a lemma with a list straight after prose, a proof with displays, a float with
    // its caption and a table with a spanning cell, in LF and in CR LF. Each command, given the chunks around
    // a selection, makes the edit it makes on the whole text and refuses what it refuses there.
    const std::string lf =
        "\\documentclass{book}\n\\usepackage{amsmath}\n\\begin{document}\n\\chapter{Flows}\\label{ch:f}\n"
        "% a comment line\n\\ref{ch:f} opens a paragraph that runs $a_1$ over\nmany lines of source, "
        "with $x^2$ and $\\int f$ in\nthe middle of them and \\emph{emphasis} too,\nuntil it ends "
        "with a citation \\cite{knuth}.\n\\begin{lemma}\\label{lem:g}\nFor each $n$ we have\n"
        "\\begin{enumerate}\n\\item $f_n \\to f$,\n\\item $g_n = 0$.\n\\end{enumerate}\n\\end{lemma}\n\n"
        "\\begin{proof}\nBy \\eqref{eq:a} and \\ref{lem:g},\n\\[ x = 1 \\]\nso\n"
        "\\begin{align}\\label{eq:a}\na &= b \\\\\nc &= d\n\\end{align}\nand it holds.\n\\end{proof}\n\n\n"
        "\\begin{figure}\n\\centering\n\\caption{A plot of $f$.}\\label{fig:p}\n\\end{figure}\n"
        "\\begin{tabular}{ll}\n\\multicolumn{2}{c}{Head} \\\\\na & b\n\\end{tabular}\n"
        "% a } in a comment\n\\[ a \\] then \\[ b \\] and \\verb|\\x{| "
        "here\n\\begin{remark}Short.\\end{remark} More.\n"
        "Last line \\ref{fig:p}\n\\end{document}";
    const std::string crlf = [&] {
        std::string made;
        // Doubles no \r, because `lf` has none.
        for (const char c : lf)
            made += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return made;
    }();
    using Run = std::function<Result<editing::Edit>(std::string_view, Range)>;
    // Wraps a plain edit in a `Result`, so that functions that cannot refuse fit the same `Run`
    // type as those that can.
    const auto always = [](editing::Edit edit) -> Result<editing::Edit> { return edit; };
    // `std::function` is needed here because some of these lambdas capture `always`, which must
    // therefore outlive the table.
    const std::pair<CommandKind, Run> runs[] = {
        {CommandKind::Emphasis,
         [](auto text, Range range) { return editing::toggle_format(text, range, "emph"); }},
        {CommandKind::LineCommand,
         [&](auto text, Range range) { return always(editing::set_heading_level(text, range, "section")); }},
        {CommandKind::LineCommand,
         [&](auto text, Range range) {
             return always(editing::set_heading_level(text, range, std::nullopt));
         }},
        {CommandKind::LineCommand,
         [&](auto text, Range range) {
             return always(editing::toggle_list(text, range, editing::ListKind::Itemize));
         }},
        {CommandKind::InlineWrap, [](auto text, Range range) { return editing::inline_math(text, range); }},
        {CommandKind::WrapBlock, [](auto text, Range range) { return editing::equation(text, range); }},
        {CommandKind::InlineWrap,
         [&](auto text, Range range) { return always(editing::wrap(text, range, "footnote")); }},
        {CommandKind::KeyCommand,
         [](auto text, Range range) { return editing::wrap_key(text, range, "cite"); }},
        {CommandKind::KeyCommand,
         [](auto text, Range range) { return editing::wrap_key(text, range, "ref"); }},
    };
    // The same with a proof left open before it all, as while one is being written.
    const std::string open_proof = [&] {
        // The added `\begin{proof}` gets no `\end`, so everything from the chapter on lies inside
        // an open environment.
        std::string made = lf;
        made.insert(made.find("\\chapter"), "\\begin{proof}\nSuppose it were not.\n\n");
        return made;
    }();
    // A group over blank lines, which the chunks do not close: the commands read the whole text.
    const std::string group =
        "\\begin{document}\nA \\textbf{bold over\n\none blank line\n\nand another} after.\n\n"
        "Then a paragraph.\n\\end{document}\n";
    // Pointers rather than copies, so that the check after the loops can tell `group` by its
    // address.
    for (const std::string* text : {&lf, &crlf, &open_proof, &group}) {
        std::size_t stretched = 0;
        // Steps of three need no boundary check since these texts are plain ASCII. A text with
        // longer characters would need the check made in the test above.
        for (std::size_t at = 0; at < text->size(); at += 3) {
            // From a bare caret to selections over several blocks; near the end of the text they
            // are cut short.
            for (const std::size_t length : {0uz, 5uz, 40uz, 160uz}) {
                const Range selection{at, utf8::floor_boundary(*text, std::min(at + length, text->size()))};
                projection::Projection projection;
                projection.sync(
                    1, [&] { return *text; }, projection::At{selection.start}, projection::At{selection.end},
                    false);
                const bool room = gap::room(projection, selection).has_value();
                for (std::size_t i = 0; i < std::size(runs); ++i) {
                    const auto& [kind, run] = runs[i];
                    // The result is dropped because the checks sit in the callback. A command
                    // refused before the callback runs checks nothing here, which is why
                    // `stretched` is counted.
                    command(projection, selection.start, selection.end, kind,
                            [&](std::string_view given, Range range) {
                                const auto made = run(given, range);
                                // The whole text, or a room made between blocks, where the command runs on
                                // the room.
                                if (given.size() == text->size() || room)
                                    return made;
                                ++stretched;
                                // `range` is counted from the start of `given`, so the difference
                                // is where `given` begins in the text: a selection at 300 handed
                                // over as 40 means a base of 260.
                                const std::size_t base = selection.start - range.start;
                                // The stretch must be an exact copy of the text at that base, or
                                // the offsets of the edit could not be moved back by adding it.
                                EXPECT_EQ(given, std::string_view(*text).substr(base, given.size()));
                                const auto whole = run(*text, selection);
                                const std::string where = std::to_string(i) + " at " +
                                                          std::to_string(selection.start) + "-" +
                                                          std::to_string(selection.end);
                                // Checked in both directions: a stretch may neither allow what the
                                // whole text refuses nor refuse what it allows.
                                EXPECT_EQ(made.has_value(), whole.has_value()) << where;
                                // `from(base)` moves the edit made on the stretch to the offsets
                                // of the whole text before the two are compared.
                                if (made && whole)
                                    EXPECT_EQ(made->from(base), *whole) << where;
                                return made;
                            });
                }
            }
        }
        if (text != &group)
            EXPECT_GT(stretched, 1000U);
    }
}

TEST(CutVerdict, ListItemsCellsAndMath) {
    struct Case {
        const char* marked;
        // The verdict depends on the mode as well as the selection: the one over the closing brace
        // of `\textbf` is `cuts_markup` with 3 and `allowed` with 6.
        std::uint8_t mode;
        std::uint8_t verdict;
    } cases[] = {
        {"\\begin{itemize}\n\\item o«ne\n\\item tw»o\n\\end{itemize}\n", 3, cut::spans_items},
        {"\\begin{itemize}\n\\item «one» two\n\\end{itemize}\n", 3, cut::allowed},
        {"A.\n\n\\begin{tabular}{cc}\na«a & b»b \\\\\n\\end{tabular}\n", 3, cut::cuts_markup},
        {"A.\n\n\\begin{tabular}{cc}\na«a» & bb \\\\\n\\end{tabular}\n", 3, cut::allowed},
        {"Text «ends\n\n»", 3, cut::cuts_markup},
        {"A \\textbf{ab«c} d»e", 3, cut::cuts_markup},
        {"A «\\textbf{abc}» de", 3, cut::allowed},
        // Emphasis passes over text styles: the bold command sorts them out itself.
        {"A \\textbf{ab«c} d»e", 6, cut::allowed},
        {"A $\\frac{«a»}{b}$ c", 4, cut::allowed},
        {"A $\\operatorname{«a»}$ c", 4, cut::cuts_markup},
        {"A $x«$ y» z", 6, cut::cuts_markup},
        // Two formulas side by side are two, and the dollars between them no display's.
        {"A «$a$$b$» c", 3, cut::allowed},
        {"A «$a$$b$» c", 6, cut::allowed},
        {"A $a$«$b$» c", 3, cut::allowed},
        {"A $a«$$b»$ c", 3, cut::cuts_markup},
        {"A «$$b$$» c", 6, cut::cuts_markup},
    };
    for (const auto& [marked, mode, verdict] : cases) {
        Marked m(marked);
        EXPECT_EQ(cut::cut(m.projection, m.selection, mode), verdict) << marked;
    }
    // `\begin{quote}` takes 13 bytes and `[x]` three, so the line break is at 16 and the body
    // starts at 17. Its 11 bytes, indentation included, end at 28, before the line break that
    // precedes `\end`.
    EXPECT_EQ(cut::body("\\begin{quote}[x]\n  Body text\n\\end{quote}"), (Range{17, 28}));
}

}  // namespace
}  // namespace quorbin::latex::rules::balance::commands
