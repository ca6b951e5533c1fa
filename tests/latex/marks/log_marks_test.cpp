/*
 * Checks how diagnostics from a LaTeX log are placed in the source text of one file. Each card
 * gives a kind, a message and a line counted from 1, and compile_marks turns it into an exact
 * range in the text or, failing that, a flag on a row counted from 0. The log lines are optional
 * and only sharpen the place. The small helpers key_in and between, which find a key in braces and
 * a quoted name, are tested on their own at the end.
 */
#include "core/logs/report.h"
#include "latex/marks/log_marks.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex::marks {
namespace {

using codecheck::Severity;
using core::DiagnosticKind;

// Makes a card whose log path and project path differ, "log/main.tex" against "main.tex", so that
// a mix-up of the two would show.
core::logs::Card card(DiagnosticKind kind, std::string message, std::uint32_t line,
                      std::string file = "main.tex") {
    core::logs::Card made;
    // The file name is copied into the log path here and moved from only in the next statement;
    // the other way round the path could lose its name.
    static_cast<core::TeXError&>(made) = {kind, std::move(message), "log/" + file, line};
    made.project_file = std::move(file);
    return made;
}

// The result is a view into the text, so the text must outlive it.
std::string_view marked(std::string_view text, const Mark& mark) {
    return text.substr(mark.range.start, mark.range.size());
}

TEST(CompileMarks, PlaceTheUndefinedCommandOfTheLogContext) {
    const std::string text = "one\ntwo\n\\foobar and \\foo here\r\n";
    // TeX breaks the context line right after the token it has just read, so the culprit is the
    // last command before the break. A plain search for \foo would stop at \foobar.
    const std::vector<std::string> log{"! Undefined control sequence.", "l.3 \\foobar and \\foo", "here"};
    const std::vector cards{card(DiagnosticKind::Error, "Undefined control sequence", 3)};
    const auto found = compile_marks(log, cards, "main.tex", text);
    ASSERT_EQ(found.marks.size(), 1u);
    EXPECT_EQ(marked(text, found.marks[0]), "\\foo");
    EXPECT_EQ(found.marks[0].severity, Severity::Error);

    // As the engines write it when they run with -file-line-error.
    const std::vector<std::string> file_line_log{"./main.tex:3: Undefined control sequence.",
                                                 "l.3 \\foobar and \\foo", "here"};
    const auto file_line = compile_marks(file_line_log, cards, "main.tex", text);
    ASSERT_EQ(file_line.marks.size(), 1u);
    EXPECT_EQ(marked(text, file_line.marks[0]), "\\foo");

    // Without a log there is no way to tell which command is meant, so the whole line is marked,
    // without its line ending.
    const auto without_log = compile_marks({}, cards, "main.tex", text);
    ASSERT_EQ(without_log.marks.size(), 1u);
    EXPECT_EQ(marked(text, without_log.marks[0]), "\\foobar and \\foo here");
}

TEST(CompileMarks, PlaceKeysAndFilesOrFallBackToTheLine) {
    const std::string text = "a\nb\nc\nd\nsee \\ref{a}\nsee \\ref{ab}\n\\usepackage{x}\nbox\n";
    const std::vector cards{
        card(DiagnosticKind::Warning, "Reference `a' on page 1 undefined", 5),
        card(DiagnosticKind::Warning, "Reference `a' on page 1 undefined", 6),
        card(DiagnosticKind::Error, "File `x.sty' not found.", 7),
        card(DiagnosticKind::BadBox, "Overfull \\hbox", 8),
        card(DiagnosticKind::Error, "Elsewhere", 1, "other.tex"),
        card(DiagnosticKind::Error, "Past the end", 40),
    };
    const auto found = compile_marks({}, cards, "main.tex", text);
    ASSERT_EQ(found.marks.size(), 2u);
    EXPECT_EQ(marked(text, found.marks[0]), "a");
    EXPECT_EQ(found.marks[0].range.start, text.find("{a}") + 1);
    EXPECT_EQ(found.marks[0].severity, Severity::Warning);
    EXPECT_EQ(marked(text, found.marks[1]), "x");
    EXPECT_EQ(found.rows, (Rows{{5, {false, true}}, {7, {true, false}}}));
}

TEST(CompileMarks, CountLinesAsTeXDoesPastABareCarriageReturn) {
    // TeX reads "x", "y", "\\foobar here" and "box": a CR that no LF follows ends a line for it, but not for
    // the editor, whose first line is "x\ry".
    const std::string text = "x\ry\n\\foobar here\r\nbox\n";
    const std::vector cards{card(DiagnosticKind::Error, "Undefined control sequence", 3),
                            card(DiagnosticKind::BadBox, "Overfull \\hbox", 2),
                            card(DiagnosticKind::BadBox, "Overfull \\hbox", 4)};
    const auto found = compile_marks({}, cards, "main.tex", text);
    ASSERT_EQ(found.marks.size(), 1u);
    EXPECT_EQ(marked(text, found.marks[0]), "\\foobar here");
    EXPECT_EQ(found.rows, (Rows{{0, {true, false}}, {2, {true, false}}}));
}

TEST(KeyIn, WantsAListItem) {
    // A key must fill a whole item between braces or commas, with blanks around it left out of the
    // range: here a stands at 9. Text without the opening or the closing brace gives nothing, nor
    // does an empty key.
    EXPECT_EQ(key_in("\\cite{b, a }", "a"), (Range{9, 10}));
    EXPECT_EQ(key_in("a \\cite{ab,a}", "a"), (Range{11, 12}));
    EXPECT_EQ(key_in("a}", "a"), std::nullopt);
    EXPECT_EQ(key_in("{a  ", "a"), std::nullopt);
    EXPECT_EQ(key_in("{a}", ""), std::nullopt);
    EXPECT_EQ(between("x `k' y", "`", "'"), "k");
    EXPECT_EQ(between("x `k y", "`", "'"), std::nullopt);
}

}  // namespace
}  // namespace quorbin::latex::marks
