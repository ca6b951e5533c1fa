/*
 * Drives the source editor's commands by key press in a document with CRLF line ends, then
 * compares text, selection and undo steps. The fixture focuses the source editor before each test,
 * so the presses reach it.
 */
#include "../workspace_fixture.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {
namespace {

using tamsi::base::input::InputBaseState;

class EditingCommandsTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\r\n\\begin{document}\r\none word\r\ntwo\r\n"
                                       "\\end{document}\r\n");
        open_project();
        focus_source();
    }

    // Selects the first occurrence of `part`, which must be in the text: a failed find would give
    // `npos` as the start.
    void select(std::string_view part) {
        const size_t start = text().find(part);
        workspace()->source.update([&](InputBaseState& editor) {
            tamsi::base::input::set_selected_range_with_direction(editor, {start, start + part.size()});
        });
    }
    std::string selected() const {
        const Range range = ws().source->selections().active_range();
        return text().substr(range.start, range.size());
    }
};

TEST_F(EditingCommandsTest, EachCommandIsOneUndoStepInTheDocumentsLineEnds) {
    select("word");
    press("cmd-b");
    EXPECT_THAT(text(), testing::HasSubstr("one \\textbf{word}\r\ntwo"));
    EXPECT_EQ(selected(), "word");
    // Typing replaces the selected word inside the braces. The first undo brings back only the
    // word, the second removes the wrapping, so the two edits stay separate steps.
    type("x");
    press("cmd-z");
    EXPECT_THAT(text(), testing::HasSubstr("one \\textbf{word}\r\n"));
    press("cmd-z");
    EXPECT_THAT(text(), testing::HasSubstr("one word\r\n"));

    select("one word\r\ntwo");
    press("cmd-/");
    EXPECT_THAT(text(), testing::HasSubstr("\r\n% one word\r\n% two\r\n\\end"));
    EXPECT_EQ(selected(), "% one word\r\n% two");
    press("cmd-z");
    EXPECT_THAT(text(), testing::HasSubstr("\r\none word\r\ntwo\r\n"));
}

TEST_F(EditingCommandsTest, ARefusalIsShownAndChangesNothing) {
    const std::string before = text();
    // The selection takes the closing brace of `\begin{document}` without its opening one, so
    // wrapping it would break the pairing.
    select("document}\r\none");
    press("cmd-b");
    finish_animations();
    EXPECT_TRUE(shows("Selection crosses different brace groups"));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(selected(), "document}\r\none");
}

}  // namespace
}  // namespace quorbin::application
