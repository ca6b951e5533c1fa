/*
 * Drives the link dialog from a selection in the editor to the written \href, then checks the
 * refusal rules as a table. The fixture opens a project whose main file does not load hyperref, so
 * a finished link has to change the preamble as well as the selected text. A test selects first
 * and opens the dialog second, since the selection fills the text field.
 */
#include "../workspace_fixture.h"
#include "app/workspace/link_dialog/link_dialog.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::link_dialog {
namespace {

using tamsi::base::input::InputBaseState;

// The line break after "word" lets a selection run across two lines.
const std::string main_tex =
    "\\documentclass{article}\n\\begin{document}\nSee the word\nhere.\n\\end{document}\n";

class LinkDialogTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", main_tex);
        folder.write("paper/refs.bib", "@book{a,}\n");
        open_project();
    }

    // Selects the first match of part and, with extra, the characters after it. For "word" with 5
    // extra, the selection also covers the line break and "here".
    void select(std::string_view part, size_t extra = 0) {
        const size_t start = text().find(part);
        workspace()->source.update([&](InputBaseState& editor) {
            tamsi::base::input::set_selected_range_with_direction(editor,
                                                                  {start, start + part.size() + extra});
        });
    }
    void open_dialog() {
        run(&link_dialog::open);
        finish_animations();
    }
};

TEST_F(LinkDialogTest, TheSelectedWordBecomesALinkAndTheDocumentLoadsHyperref) {
    select("word");
    open_dialog();
    ASSERT_TRUE(shows("Insert link"));
    // The blanks around the address are dropped, and its % is written as \% in the document.
    type("  https://a.org/50%  ");
    press("enter");
    finish_animations();
    EXPECT_FALSE(shows("Insert link"));
    EXPECT_EQ(text(), "\\documentclass{article}\n\\usepackage{hyperref}\n\\begin{document}\n"
                      "See the \\href{https://a.org/50\\%}{word}\nhere.\n\\end{document}\n");
    // The focus must be back in the editor, or the undo below would not reach it.
    update([&](Context& window) { EXPECT_TRUE(ws().source->focus_handle().is_focused(window)); });
    press("cmd-z");
    EXPECT_EQ(text().find("\\href"), std::string::npos);
}

TEST_F(LinkDialogTest, ACheckFailsInTheDialogUntilTheFieldsChange) {
    select("word", 5);
    open_dialog();
    press("enter");
    EXPECT_TRUE(shows("Type the address the link goes to."));
    // Any change to a field takes the old message away; the check runs again on the next enter.
    type("a");
    EXPECT_FALSE(shows("Type the address the link goes to."));
    press("tab");
    // The brace is added to the text taken from the selection and leaves it unbalanced.
    type("{");
    press("enter");
    EXPECT_TRUE(shows("The text needs balanced braces, no bare % and no \\ at its end."));
    EXPECT_EQ(text(), main_tex);
    press("backspace enter");
    // The selection's line break is not kept in the one-line field.
    EXPECT_THAT(text(), testing::HasSubstr("See the \\href{a}{wordhere}.\n\\end{document}"));
}

TEST_F(LinkDialogTest, NothingOpensOutsideATexSource) {
    open_file("refs.bib");
    open_dialog();
    EXPECT_FALSE(shows("Insert link"));
}

TEST(LinkChecks, RefuseWhatWouldBreakTheDocument) {
    struct Case {
        std::string_view address;
        std::string_view text;
        std::optional<std::string_view> refusal;
    };
    const std::string_view no_address = "Type the address the link goes to.";
    const std::string_view bad_address = "An address cannot hold braces or \\.";
    const std::string_view bad_text = "The text needs balanced braces, no bare % and no \\ at its end.";
    // The address is checked before the text. "a%b" passes because the percent sign is escaped on
    // writing, while the text is taken as LaTeX and must bring its own \%. A backslash at the end
    // would escape the brace that closes the argument.
    const Case cases[] = {
        {"", "x", no_address},          {"a\\b", "", bad_address},  {"a{", "", bad_address},
        {"a%b", "50\\%", std::nullopt}, {"a", "{x}", std::nullopt}, {"a", "50%", bad_text},
        {"a", "a}b{", bad_text},        {"a", "end\\", bad_text},   {"a", "{", bad_text},
    };
    for (const auto& [address, text, expected] : cases)
        EXPECT_EQ(refusal(address, text), expected) << address << " " << text;
}

}  // namespace
}  // namespace quorbin::application::link_dialog
