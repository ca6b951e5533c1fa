/*
 * Runs the language features inside a whole workspace: a project is written to a temporary folder
 * and opened, its source editor is changed by typing or from disk, and the resulting diagnostics
 * and underlines are read back. Checks start after a pause and finish in the background, so tests
 * first advance the clock and then wait for the result.
 */
#include "../workspace_fixture.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/language/workspace_language.h"
#include "latex/spelling/system_checker.h"
#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"

namespace quorbin::application {
namespace {

namespace input = tamsi::base::input;
using namespace std::chrono_literals;

class LanguageInWorkspace : public WorkspaceFixture {
protected:
    void open_with(std::string_view text) {
        folder.write("paper/main.tex", text);
        open_project();
    }

    // Inserts at the end, since the replaced range is empty, and goes through the editor's own
    // change path so that the checks notice it as they would typing.
    void edit_at_end(std::string_view typed) {
        update([&](Context&) {
            ws().source.update([&](input::InputBaseState& editor) {
                editor.change_text(
                    input::TextReplacement::ranges({{Range::at(editor.text().size()), std::string(typed)}}));
            });
        });
    }

    std::vector<std::string> diagnostics() const {
        std::vector<std::string> found;
        for (const auto& entry : ws().source->display().diagnostics.entries())
            found.push_back(
                fmt::format("{}: {}", entry.diagnostic.source.str(), entry.diagnostic.message.str()));
        return found;
    }
};

TEST_F(LanguageInWorkspace, TheSourceEditorHasItsProviders) {
    open_with("\\documentclass{article}\n");
    const auto& lsp = input::extras_of(*ws().source).lsp;
    EXPECT_TRUE(lsp.completion_provider);
    EXPECT_TRUE(lsp.definition_provider);
    EXPECT_TRUE(lsp.hover_provider);
    EXPECT_TRUE(lsp.show_document);
}

TEST_F(LanguageInWorkspace, CodeChecksFollowTypingAfterAPause) {
    open_with("\\documentclass{article}\n");
    // Lets the work started by opening finish, so that the pause measured below belongs to the
    // edit.
    settle();
    edit_at_end("\\begin{a}\\end{b}\n");
    advance(300ms);
    settle();
    // Nothing may show 300 ms after the edit; the further 100 ms below complete the pause. The
    // mismatched pair then yields two diagnostics, not one.
    EXPECT_TRUE(diagnostics().empty());
    advance(100ms);
    EXPECT_TRUE(wait_until([&] { return diagnostics().size() == 2; }));
    for (const std::string& found : diagnostics())
        EXPECT_TRUE(found.starts_with("Code check: ")) << found;
}

TEST_F(LanguageInWorkspace, ClassesAndPackagesAreCheckedTooButBibliographiesAreNot) {
    folder.write("paper/style.sty", "\\begin{a}\n");
    // The title's brace is left open on purpose, so an empty list means that the file was not
    // checked, not that it was well formed.
    folder.write("paper/refs.bib", "@book{a, title={Open\n");
    open_with("\\documentclass{article}\n");
    open_file("style.sty");
    EXPECT_TRUE(wait_until([&] { return diagnostics().size() == 1; }));
    open_file("refs.bib");
    EXPECT_TRUE(wait_until([&] { return diagnostics().empty(); }));
}

TEST_F(LanguageInWorkspace, MisspellingsAreUnderlinedAfterAPause) {
    // Dictionaries depend on the machine, so the test is skipped where there is none.
    if (!latex::spelling::is_installed("en_US"))
        GTEST_SKIP() << "No English dictionary is installed";
    open_with("\\documentclass{article}\n\\begin{document}\nA hoose.\n\\end{document}\n");
    advance(150ms);
    EXPECT_TRUE(wait_until([&] { return underlines() == 1; }));
    // This text lands after \end{document} and is checked all the same: its two misspellings join
    // "hoose" to make three.
    edit_at_end("Anothr wurd.\n");
    advance(150ms);
    EXPECT_TRUE(wait_until([&] { return underlines() == 3; }));
}

TEST_F(LanguageInWorkspace, TextReloadedFromDiskIsSpellCheckedAgain) {
    if (!latex::spelling::is_installed("en_US"))
        GTEST_SKIP() << "No English dictionary is installed";
    open_with("\\documentclass{article}\n\\begin{document}\nA house.\n\\end{document}\n");
    ASSERT_TRUE(ws().disk_sync->is_watching());
    advance(150ms);
    // Zero underlines would also be seen before any check had run, so waiting for that count would
    // prove nothing. The first check is given time to finish instead.
    settle();
    ASSERT_EQ(underlines(), 0u);
    folder.write("paper/main.tex",
                 "\\documentclass{article}\n\\begin{document}\nA hoose.\n\\end{document}\n");
    EXPECT_TRUE(watcher_settles([&] { return underlines() == 1; }));
}

}  // namespace
}  // namespace quorbin::application
