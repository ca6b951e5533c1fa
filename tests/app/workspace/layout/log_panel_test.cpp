/*
 * Drives a workspace through compiles, actions, clicks and keys, and checks when the logs show and
 * on which tab. Each test writes a TeX project, opens it and compiles it, then reads the state
 * through ws(). Whether the logs show depends on the last report, an earlier dismissal and the
 * pin, so the order of compiles and toggles within a test matters.
 */
#include "../workspace_fixture.h"
#include "app/common/workspace_actions.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/layout/workspace_layout.h"
#include "app/workspace/log_height.h"
#include "core/logs/report.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

constexpr std::string_view broken = "\\documentclass{article}\n\\begin{document}\n\\foo\n\\end{document}\n";

class LogPanelTest : public WorkspaceFixture {
protected:
    void open_broken() {
        folder.write("paper/main.tex", broken);
        open_project();
    }

    // Returns once the compile has ended and its effects have settled, so that callers can read
    // the outcome at once.
    void compile_now() {
        run(&compile::recompile);
        ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
        settle();
    }

    void dispatch(AnyAction action) {
        ApplicationFixture::dispatch(std::move(action), ws().source->focus_handle());
    }

    bool logs() const { return logs_shown(ws()); }
};

TEST_F(LogPanelTest, ErrorsOpenItUntilDismissedAndOnlyOthersReopenIt) {
    open_broken();
    EXPECT_FALSE(logs());
    compile_now();
    ASSERT_TRUE(ws().compile->outcome && ws().compile->outcome->report());
    EXPECT_TRUE(logs());
    const auto& report = **ws().compile->outcome->report();
    EXPECT_EQ(ws().chrome.measured, preferred_log_height(card_counts(report)));

    // The errors opened the panel without pinning it, so this toggle dismisses it and clears the
    // measured height.
    dispatch(ToggleLogs{});
    EXPECT_FALSE(logs());
    EXPECT_FALSE(ws().view().logs_pinned);
    EXPECT_FALSE(ws().chrome.measured);
    // The unchanged source gives the same error again, so the dismissal holds.
    compile_now();
    EXPECT_FALSE(logs());

    // Pinned, it shows whatever the report; unpinned again, the dismissed errors stay hidden.
    dispatch(ToggleLogs{});
    EXPECT_TRUE(ws().view().logs_pinned);
    EXPECT_TRUE(logs());
    dispatch(ToggleLogs{});
    EXPECT_FALSE(logs());

    // An error on another line is another error.
    workspace()->source.update([](tamsi::base::input::InputBaseState& editor) {
        editor.change_text(TextReplacement::whole(
                               "\\documentclass{article}\n\\begin{document}\nx\n\\foo\n\\end{document}\n"),
                           {.caret = ChangeOptions::Caret::DocumentStart});
    });
    compile_now();
    EXPECT_TRUE(logs());
}

TEST_F(LogPanelTest, TheToolbarsStatusOpensTheLogsOnItsTab) {
    open_broken();
    compile_now();
    dispatch(ToggleLogs{});
    ASSERT_FALSE(logs());
    // Starting on the warnings tab shows that the click itself picks the errors tab.
    workspace().update([](Workspace& self) { self.compile->log.tab = core::DiagnosticKind::Warning; });
    click(center_of("compile-status"));
    EXPECT_TRUE(logs());
    EXPECT_EQ(ws().compile->log.tab, core::DiagnosticKind::Error);
}

TEST_F(LogPanelTest, EscapeStopsACompileButNotWithShift) {
    // TeX loops until it is stopped, so that the compile still runs however long the keys take to arrive.
    folder.write(
        "paper/main.tex",
        "\\documentclass{article}\n\\begin{document}\n\\def\\forever{\\forever}\\forever\n\\end{document}\n");
    open_project();
    run(&compile::recompile);
    ASSERT_TRUE(ws().compile->is_running());
    // The shifted key goes first, while there is still a compile that it could stop.
    press("shift-escape");
    EXPECT_TRUE(ws().compile->is_running());
    press("escape");
    EXPECT_FALSE(ws().compile->is_running());
    EXPECT_EQ(ws().compile->status().str(), "Compile stopped");
}

}  // namespace
}  // namespace quorbin::application
