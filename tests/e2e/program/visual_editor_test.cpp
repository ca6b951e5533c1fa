#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

// The visual editor in the real program, with real TeX behind its formulas: a paper switched to from the
// source editor, a formula, a heading, a paragraph and a table cell edited in it, and all of it undone,
// judged by what reaches the disk.

namespace quorbin::test {
namespace {

using namespace std::string_view_literals;

const std::string paper =
    "\\documentclass{article}\n"
    "\\usepackage{amsmath,amsthm,graphicx}\n"
    "\\newtheorem{theorem}{Theorem}\n"
    "\\title{Geodesics and the metrics of curved spaces of constant negative curvature}\n"
    "\\author{A. Writer}\n"
    "\\begin{document}\n"
    "\\maketitle\n"
    "\\section{Introduction}\n"
    "We study curved spaces, where $K = -1$ holds.\n"
    "\n"
    "\\begin{itemize}\n"
    "  \\item the metric $ds^2$,\n"
    "  \\item the \\textbf{geodesics}.\n"
    "\\end{itemize}\n"
    "\\begin{theorem}\n"
    "  Every geodesic is locally the shortest path.\n"
    "\\end{theorem}\n"
    "\\[\n"
    "  \\int_0^1 x^2 \\, dx = \\frac{1}{3}\n"
    "\\]\n"
    "\\begin{figure}[h]\n"
    "  \\centering\n"
    "  \\includegraphics[width=0.45\\linewidth]{plot.png}\n"
    "  \\caption{A plot.}\n"
    "\\end{figure}\n"
    "\\begin{tabular}{|l|r|}\n"
    "  \\hline\n"
    "  Name & Value \\\\\n"
    "  \\hline\n"
    "\\end{tabular}\n"
    "\\end{document}\n";

/// Four by three pixels of one blue.
constexpr std::string_view plot =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x02"
    "\x00\x00\x00\x3b\x96\x39\x91\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xd0\x88\x3a\x01\x47\x0c\x38\x39"
    "\x00\x26\x5a\x0f\x79\x04\x53\xfe\x85\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82"sv;

/// The line that the caret is put on before the switch: the one with `$K = -1$`.
constexpr int prose_line = 9;

/// Keys pressed, text typed and keys pressed again in the visual editor, and a part of the file saved after.
struct Edit {
    std::string_view keys;
    std::string_view text;
    std::string_view then;
    std::string_view saved;
};

/// In turn, from a caret in the formula just before its closing dollar.
constexpr Edit edits[] = {
    {"", "0", "", "where $K = -10$ holds.\n"},
    {"End", " Typed here", "", "where $K = -10$ holds. Typed here\n"},
    // Enter splits the paragraph in the source as a blank line.
    {"Left Left Left Left Return", "", "", "Typed \n\nhere\n"},
    // A word selected with the keyboard is emboldened by the formatting command.
    {"End ctrl+shift+Left ctrl+b", "", "", "\n\n\\textbf{here}\n"},
    // The heading above: what is typed at its end is escaped, and Enter goes on in the paragraph below it.
    {"Up Up End", " 50%", "Return", "\\section{Introduction 50\\%}\nWe study"},
    {"", "New text ", "", "\\section{Introduction 50\\%}\nNew text We study"},
    // The table's first cell, from the document's end through the last one (Up there leaves the table, whose
    // only row the end is in): prose characters are escaped in it too.
    {"ctrl+End Home Left Home", "x%", "", "  x\\%Name & Value \\\\\n"},
};

class VisualEditorRoad : public ::testing::Test {
protected:
    std::string source() const { return home.read(project / "main.tex"); }

    /// Saves, and waits for the file to hold `part`. The file may be written between keys as well, so
    /// that only what the keys must have made counts.
    bool saved_with(std::string_view part) const {
        desktop.press("ctrl+s");
        const bool holds = eventually([&] { return source().contains(part); });
        EXPECT_TRUE(holds) << "no \"" << part << "\" in:\n" << source();
        return holds;
    }

    VirtualDesktop desktop;
    const TemporaryFolder home;
    const std::filesystem::path project = home / "paper";
};

TEST_F(VisualEditorRoad, AFormulaAHeadingAParagraphAndACellEditedAreUndoneByteForByte) {
    home.write("paper/main.tex", paper);
    home.write("paper/plot.png", plot);
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    // Into the formula, just before its closing dollar, in the source editor.
    desktop.press("ctrl+l");
    desktop.type(std::to_string(prose_line));
    desktop.press("Return End Left Left Left Left Left Left Left Left");

    // The visual editor takes the caret where it was.
    ASSERT_TRUE(switch_to_visual_editor(desktop));
    desktop.keep_picture("visual-editor-switched");
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.saved);
        if (!edit.keys.empty())
            desktop.press(edit.keys);
        if (!edit.text.empty())
            desktop.type(std::string(edit.text));
        if (!edit.then.empty())
            desktop.press(edit.then);
        ASSERT_TRUE(saved_with(edit.saved));
    }
    desktop.keep_picture("visual-editor-edited");

    // One history for the file: everything typed here is undone, to the original bytes.
    for (int step = 0; step < 40; ++step)
        desktop.press("ctrl+z");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return source() == paper; })) << source();
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
