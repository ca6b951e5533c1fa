#include "../workspace_fixture.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pipeline.h"
#include "core/logs/report.h"
#include "os/files.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

// A project from elsewhere: links that lead out of it, named pipes, names that read as options, a latexmkrc
// and settings that ask for shell escape. Opening and compiling it must run none of its commands and change
// nothing outside it.

namespace quorbin::application {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class HostileProject : public WorkspaceFixture {
protected:
    /// Every file below `root`, links as links, by relative path: its kind, and its bytes or target.
    static std::map<std::string, std::string> contents(const Path& root) {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            auto name = entry.path().lexically_relative(root).string();
            if (entry.is_symlink())
                found[name] = "link to " + fs::read_symlink(entry.path()).string();
            else if (entry.is_fifo())
                found[name] = "fifo";
            else if (entry.is_regular_file())
                found[name] = os::read_file(entry.path()).value_or("<unreadable>");
            else
                found[name] = "folder";
        }
        return found;
    }

    void make_project() {
        const auto outside = (folder / "outside").string();
        folder.write("outside/secret.tex", "\\section{Secret}\n");
        folder.write("outside/keep.txt", "mine");
        folder.write("hostile/main.tex",
                     fmt::format("\\documentclass{{article}}\n"
                                 "\\immediate\\write18{{touch {0}/write18-ran}}\n"
                                 "\\begin{{document}}\n\\input{{-dash}}\nHello.\n"
                                 "\\newwrite\\out\\immediate\\openout\\out={0}/openout.tex\n"
                                 "\\immediate\\write\\out{{x}}\\immediate\\closeout\\out\n"
                                 "\\end{{document}}\n",
                                 outside));
        folder.write("hostile/-dash.tex", "Dashed.\n");
        folder.write("hostile/--shell-escape.tex", "An option's name.\n");
        for (const auto* rc : {"latexmkrc", ".latexmkrc"})
            folder.write(fmt::format("hostile/{}", rc),
                         fmt::format("system('touch {}/latexmkrc-ran');\n", outside));
        folder.write("hostile/.quorbin/settings.json",
                     R"({"shellEscape": true, "mainDocument": "main.tex"})");
        const Path project = folder / "hostile";
        fs::create_directory_symlink("../outside", project / "escaped");
        fs::create_symlink("../outside/secret.tex", project / "secret.tex");
        fs::create_symlink("up", project / "down");
        fs::create_symlink("down", project / "up");
        fs::create_directory_symlink("..", project / "parent");
        ASSERT_EQ(mkfifo((project / "pipe.tex").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((project / "refs.bib").c_str(), 0600), 0);
    }
};

TEST_F(HostileProject, OpeningAndCompilingRunsNoneOfItsCommandsAndChangesNothingOutside) {
    make_project();
    const auto outside_before = contents(folder / "outside");
    open_project("hostile");
    EXPECT_FALSE(ws().shell_escape);

    // The named pipe neither hangs the program nor opens as empty text that a save would write over.
    open_file("pipe.tex");
    open_file("-dash.tex");
    EXPECT_EQ(text(), "Dashed.\n");
    open_file("main.tex");

    update([&](Context& window) {
        workspace().update([&](Workspace& self) { compile::recompile(self, window); });
    });
    ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
    ASSERT_TRUE(ws().compile->report);
    const auto& report = *ws().compile->report;
    EXPECT_THAT(report.result.standard_output, HasSubstr("latexmkrc ignored"));
    // TeX read the file whose name reads as an option, and refused to write outside the project.
    EXPECT_THAT(report.lines, Contains(HasSubstr("-dash.tex")));
    ASSERT_FALSE(report.cards.empty());
    EXPECT_THAT(report.cards.front().message, StartsWith("I can't write on file"));

    EXPECT_EQ(contents(folder / "outside"), outside_before);
    const auto inside = contents(folder / "hostile");
    EXPECT_EQ(inside.at("pipe.tex"), "fifo");
    EXPECT_EQ(inside.at("escaped"), "link to ../outside");
    EXPECT_EQ(inside.at("secret.tex"), "link to ../outside/secret.tex");
    EXPECT_EQ(inside.at("-dash.tex"), "Dashed.\n");
}

// The program's own folder of the project, as a link to elsewhere: neither the history of the opening and the
// save nor the compile's output goes through it.
TEST_F(HostileProject, AStateFolderThatLeadsOutsideIsNotWrittenThrough) {
    folder.write("elsewhere/keep.txt", "mine");
    folder.write("linked/main.tex", "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n");
    fs::create_directory_symlink("../elsewhere", folder / "linked/.quorbin");
    const auto before = contents(folder / "elsewhere");
    open_project("linked");
    ASSERT_EQ(open_path(), "main.tex");
    type("New. ");
    ASSERT_TRUE(workspace().update([](Workspace& self) { return self.save_now(); }));
    update([&](Context& window) {
        workspace().update([&](Workspace& self) { compile::recompile(self, window); });
    });
    ASSERT_TRUE(wait_until([&] { return !ws().compile->running; }));
    settle();

    EXPECT_EQ(contents(folder / "elsewhere"), before);
    EXPECT_TRUE(on_disk("main.tex").starts_with("New. "));
}

}  // namespace
}  // namespace quorbin::application
