#include "latex/rules/selection.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace quorbin::latex::rules::selection {
namespace {

using testing::Marked;

// Shift with an arrow from a chip's or a note's edge, its source shown, takes the whole of it: a selection
// that ended inside its markup, as "\fo", left "otnote{...}" as text when taken away.
TEST(SelectionKeys, KeepTheMarkupOfChipsAndNotesWhole) {
    struct Case {
        const char* marked;  // The caret is the anchor.
        int step;            // Where the head goes, from the caret.
        const char* selected;
        bool head_at_end;
        bool back = false;  // The head went back toward the anchor.
    } cases[] = {
        {"goes on.|\\footnote{Alpha beta note.} x", 1, "\\footnote{Alpha beta note.}", true},
        {"goes on.|\\footnote{Alpha beta note.} x", 9, "\\footnote{Alpha beta note.}", true},
        {"goes on.\\footnote{Alpha beta note.}| x", -1, "\\footnote{Alpha beta note.}", false},
        // Back from the end of a note taken whole, over its closing brace: the note is left out.
        {"goes on.|\\footnote{Alpha beta note.} x", 26, "", false, true},
        {"\\begin{theorem}\r\nA |\\footnote{Alpha.} b\r\n\\end{theorem}\r\n", 1, "\\footnote{Alpha.}", true},
        {"See |\\ref{d:x} b", 2, "\\ref{d:x}", true},
        {"See \\cite{knuth}| b", -1, "\\cite{knuth}", false},
        {"An |\\emph{see x} c", 1, "\\emph{see x}", true},
        {"An |\\href{u}{ab cd} c", 3, "\\href{u}{ab cd}", true},
        {"and |$x+y$ end", 1, "$x+y$", true},
        {"and $x+y$| end", -2, "$x+y$", false},
        // Inside the text, and over hidden markup, the selection is as the keys made it.
        {"goes on.\\footnote{Al|pha beta note.} x", 3, "pha", true},
        {"An \\textbf{se|e x} c", 6, "e x} c", true},
        {"An |\\textbf{see x} c", 10, "\\textbf{se", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        const Marked m(c.marked);
        const std::size_t caret = m.selection.start;
        const std::size_t head = caret + static_cast<std::ptrdiff_t>(c.step);
        const auto [from, to] = keeping_markup(m.projection, caret, head, c.step > 0 && !c.back);
        const Range selected = Range::between(from, to);
        EXPECT_EQ(m.text.substr(selected.start, selected.size()), c.selected);
        if (!selected.empty())
            EXPECT_EQ(to == selected.end, c.head_at_end);
    }
}

}  // namespace
}  // namespace quorbin::latex::rules::selection
