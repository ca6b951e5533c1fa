/*
 * Drives an open project with typed keys and a clock that the tests move by hand, and checks what
 * follows: the outline, the code check, the autosave, the compile and the way back to the
 * dashboard. A test that needs files of its own writes them before open_project, which keeps a
 * main.tex that exists. Typing starts a pause, advance brings the clock up to or just short of its
 * end, and wait_until or settle lets the work begun then finish before its result is read.
 */
#include "app/common/app_actions.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/language/workspace_language.h"
#include "platform/entity/read_tracker.h"
#include "workspace_fixture.h"

#include <functional>

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;

using WorkspaceTest = WorkspaceFixture;

// The preamble declares Latin-1, so the file is read and saved in that encoding, and a character
// outside it cannot be saved.
constexpr std::string_view latin1_main = "\\documentclass{article}\n\\usepackage[latin1]{inputenc}\n";

TEST_F(WorkspaceTest, OpensTheMainDocumentAndSavesWhatIsTypedAfterAPause) {
    open_project();
    EXPECT_EQ(open_path(), "main.tex");
    EXPECT_EQ(text(), "\\documentclass{article}\n");

    type("% draft\n");
    // The two waits make 1000 ms together, but the second key starts the 600 ms autosave pause
    // again, so the file is still as it was; the 100 ms further down complete the pause.
    advance(500ms);
    type("x");
    advance(500ms);
    EXPECT_TRUE(open_text().dirty);
    EXPECT_EQ(on_disk("main.tex"), "\\documentclass{article}\n");
    advance(100ms);
    EXPECT_TRUE(wait_until([&] { return on_disk("main.tex") == "% draft\nx\\documentclass{article}\n"; }));
    EXPECT_FALSE(open_text().dirty);
}

TEST_F(WorkspaceTest, TheOutlineFollowsThePauseAfterTyping) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\section{Second}\n");
    open_project();
    using Titles = std::vector<std::string>;
    auto titles = [&] {
        Titles found;
        for (const latex::Heading& heading : ws().outline.value_or(std::vector<latex::Heading>{}))
            found.push_back(heading.title);
        return found;
    };
    EXPECT_EQ(titles(), Titles{"Second"});
    type("\\section{First}\n");
    advance(150ms);
    type("x");
    // The 150 ms before the second key do not count: 199 ms after it is 1 ms short of the 200 ms
    // pause.
    advance(199ms);
    EXPECT_EQ(titles(), Titles{"Second"});
    advance(1ms);
    settle();
    EXPECT_EQ(titles(), (Titles{"First", "Second"}));
}

TEST_F(WorkspaceTest, TheOutlineTakesHeadingsMovedByALineAboveThemWithoutAskingToBeDrawnAgain) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\section{First}\n\\section{Second}\n");
    open_project();
    settle();
    auto lines = [&] {
        std::vector<std::uint32_t> found;
        for (const latex::Heading& heading : ws().outline.value_or(std::vector<latex::Heading>{}))
            found.push_back(heading.line);
        return found;
    };
    ASSERT_EQ(lines(), (std::vector<std::uint32_t>{1, 2}));
    int notified = 0;
    const Subscription counted = observe_all_notifications([&](EntityId entity) {
        if (entity == workspace().id())
            ++notified;
    });
    type("\n");
    advance(150ms);
    settle();
    notified = 0;
    advance(50ms);
    EXPECT_TRUE(wait_until([&] { return lines() == std::vector<std::uint32_t>{2, 3}; }));
    EXPECT_EQ(notified, 0);
    // A heading that reads otherwise is shown again.
    type("\\section{Zero}");
    advance(200ms);
    EXPECT_TRUE(wait_until([&] { return ws().outline && ws().outline->size() == 3; }));
    EXPECT_GT(notified, 0);
    // So is one of another level under the same title, though as many headings show.
    notified = 0;
    // The caret goes between the backslash and "section", so that typing "sub" makes the heading a
    // \subsection: the title and the number of headings stay, and only the level changes.
    select(Range::at(ws().source->text().to_string().find("\\section{Second}") + 1));
    type_into_source("sub");
    advance(200ms);
    EXPECT_TRUE(wait_until([&] { return ws().outline && ws().outline->back().level == 1; }));
    EXPECT_EQ(ws().outline->size(), 3);
    EXPECT_EQ(ws().outline->back().title, "Second");
    EXPECT_GT(notified, 0);
}

TEST_F(WorkspaceTest, EachFollowUpWaitsForItsOwnPauseAfterTheLastKey) {
    folder.write("paper/.quorbin/settings.json", R"({"autoCompile": true})");
    open_project();
    settle();
    const std::string saved = on_disk("main.tex");
    type("\\section{A}\n");
    // Keys closer together than any pause: nothing may follow them yet.
    for (int key = 0; key < 25; ++key) {
        // The 25 keys take 2500 ms in all, longer than the longest pause of 2000 ms, so a pause
        // counted from the first key instead of the last would show here.
        advance(100ms);
        type("x");
    }
    settle();
    // The outline is an empty list rather than nullopt: the document was read when it opened,
    // without headings, and \section{A} has not been read yet.
    EXPECT_EQ(ws().outline, std::vector<latex::Heading>{});
    EXPECT_EQ(on_disk("main.tex"), saved);
    EXPECT_FALSE(ws().compile->is_running());

    const Workspace& open = ws();
    // The pauses all count from the last key and must stand in rising order, since the loop moves
    // on only by the difference from the one before.
    const struct {
        std::string_view name;
        Duration pause;
        std::function<bool()> done;
    } follow_ups[] = {
        {"re-read", 200ms, [&] { return open.outline && open.outline->size() == 1; }},
        {"code check", 400ms,
         [&] { return !open.editor_marks->pause.is_pending() && !open.editor_marks->checking.is_pending(); }},
        {"autosave", 600ms, [&] { return on_disk("main.tex") != saved; }},
        // Started: the short file may be compiled before the wait looks.
        {"compile", 2000ms, [&] { return open.compile->is_running() || open.compile->outcome.has_value(); }},
    };
    Duration waited{};
    for (const auto& follow_up : follow_ups) {
        SCOPED_TRACE(follow_up.name);
        // Stops 1 ms short of the pause: for the code check, after the 200 ms already waited, that
        // is 400 - 200 - 1 = 199 ms.
        advance(follow_up.pause - waited - 1ms);
        settle();
        EXPECT_FALSE(follow_up.done());
        advance(1ms);
        EXPECT_TRUE(wait_until(follow_up.done));
        waited = follow_up.pause;
    }
}

TEST_F(WorkspaceTest, LeavesForTheDashboardOnlyOnceTheOpenFileIsSaved) {
    folder.write("paper/main.tex", std::string(latin1_main) + "caf\xe9\n");
    open_project();
    ASSERT_EQ(open_text().encoding, core::text_file::Encoding::Latin1);
    // Latin-1 has no α, so the save that must come before leaving fails.
    type("α");
    dispatch(ShowProjects{});
    EXPECT_TRUE(wait_until([&] { return shows("Couldn't save"); }));
    finish_animations();
    EXPECT_TRUE(shows("Couldn't save the open file, so the project stays open: main.tex is not saved: "));
    // The fixture holds the workspace weakly, so this handle is empty once the application has let
    // the workspace go.
    ASSERT_TRUE(workspace());
    EXPECT_TRUE(text().starts_with("α"));

    press("backspace");
    type("e");
    dispatch(ShowProjects{});
    EXPECT_TRUE(wait_until([&] { return !workspace(); }));
    finish_animations();
    // The é is still the single byte E9, so the save kept the file's encoding; UTF-8 would have
    // written two bytes.
    EXPECT_EQ(os::read_file(folder / "paper/main.tex").value(), "e" + std::string(latin1_main) + "caf\xe9\n");
    EXPECT_TRUE(shows("paper"));
}

}  // namespace
}  // namespace quorbin::application
