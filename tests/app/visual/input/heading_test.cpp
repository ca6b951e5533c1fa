/*
 * Makes headings by two routes, the toolbar's command run and the editor's own `apply_edit`, and
 * expects the same bytes from both. One routine does all the work, and the two tests at the end
 * run it with LF and with CR LF line ends. Each round places the caret, makes the heading, then
 * undoes, redoes and undoes again through dispatched actions.
 */
#include "app/visual/toolbar/commands.h"
#include "editor_fixture.h"
#include "latex/editing/line_commands.h"
#include "latex/rules/commands.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual {
namespace {

using editor::VisualEditor;
using latex::rules::balance::commands::CommandKind;

class HeadingCommand : public testing::EditorFixture {
protected:
    void heading_and_undo(std::string_view line_end);
};

// Fixes the level, so that both routes can be handed the same function of text and range.
Result<latex::editing::Edit> section(std::string_view text, Range range) {
    return latex::editing::set_heading_level(text, range, "section");
}

// The keys and the Insert menu reach the editor's checked edit, the toolbar's heading menu its command run:
// both must make the same heading, and one undo must give back the text as it was.
void HeadingCommand::heading_and_undo(std::string_view line_end) {
    const std::string body = "Intro.\n\n\\begin{definition}\nA group is a set.\n\\end{definition}\n\n"
                             "\\begin{itemize}\n  \\item One\n  \\item \n\\end{itemize}";
    struct Case {
        std::string_view at;
        std::size_t offset;
        std::string_view before;
        std::string_view after;
    };
    // The caret stands inside the line, yet the whole line becomes the title. In an item the
    // heading goes to a line of its own below `\item`, with the item's indent; for the empty item,
    // offset 6 is just past `\item` and its blank.
    const Case cases[] = {
        {"group", 2, "A group is a set.", "\\section{A group is a set.}"},
        {"\\item \n", 6, "  \\item \n", "  \\item\n  \\section{}\n"},
        {"One", 1, "  \\item One", "  \\item\n  \\section{One}"},
    };
    // Converts the wrapper's line ends along with the body's, so the file has one kind throughout.
    const std::string paper = replace_all(testing::article(body), "\n", line_end);
    open_paper(paper);
    for (const bool from_menu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.at << (line_end.size() == 2 ? " CRLF" : " LF")
                                              << (from_menu ? " menu" : " keys"));
            caret_at(replace_all(c.at, "\n", line_end), c.offset);
            act([&](VisualEditor& self, Context& window) {
                if (from_menu)
                    toolbar::run(self, CommandKind::LineCommand, &section, window);
                else
                    self.apply_edit(static_cast<std::uint8_t>(CommandKind::LineCommand), &section, window);
            });
            const std::string made = value();
            // `replace_all` changes every match, so each `before` must occur just once in the
            // paper.
            EXPECT_EQ(made, replace_all(paper, replace_all(c.before, "\n", line_end),
                                        replace_all(c.after, "\n", line_end)));
            dispatch(tamsi::base::input::Undo{});
            EXPECT_EQ(value(), paper);
            dispatch(tamsi::base::input::Redo{});
            EXPECT_EQ(value(), made);
            // Also puts the text back for the next case, as the paper is opened only once for all
            // six rounds.
            dispatch(tamsi::base::input::Undo{});
            EXPECT_EQ(value(), paper);
        }
    }
}

TEST_F(HeadingCommand, MakesTheLineAHeadingThatOneUndoTakesBack) {
    heading_and_undo("\n");
}

// The break written between `\item` and `\section` must be CR LF too: a lone line feed would fail
// the comparison.
TEST_F(HeadingCommand, KeepsTheLineEndsOfACrlfFile) {
    heading_and_undo("\r\n");
}

}  // namespace
}  // namespace quorbin::application::visual
