#include "../workspace_fixture.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "tamsi/base/input/features/editor_extras.h"

namespace quorbin::application {
namespace {

namespace input = tamsi::base::input;
using namespace std::chrono_literals;
using Folders = std::vector<std::string>;

class ImageFoldersTest : public WorkspaceFixture {
protected:
    const latex::figures::ImageFolders& folders() const { return *ws().cells.image_folders; }

    /// The hover card of the source editor at the end of `before`, once its worker has answered.
    std::string card_after(std::string_view before) {
        std::optional<input::Answer<std::optional<input::lsp::Hover>>> answer;
        update([&](Context& window) {
            const auto& hovers = input::extras_of(*ws().source).lsp.hover_provider;
            const size_t offset = text().find(before) + before.size();
            answer = hovers->hover(ws().source->text(), offset, window);
        });
        settle();
        if (!answer->is_ready())
            return {};
        const auto hover = answer->take().value();
        return hover ? hover->contents.value : std::string();
    }
};

TEST_F(ImageFoldersTest, AChapterFindsItsFiguresThroughTheMainGraphicsPath) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\graphicspath{{figures/}}\n\\begin{document}\n"
                                   "\\input{chapters/intro}\n\\end{document}\n");
    folder.write("paper/chapters/intro.tex", "\\includegraphics{plot}\n");
    folder.write("paper/figures/plot.png", "png");
    open_project();
    open_file("chapters/intro.tex");
    EXPECT_TRUE(wait_until([&] { return folders().graphics_path == Folders{"figures/"}; }));
    EXPECT_TRUE(folders().given.empty());
    // The index lists the project's files once it is built.
    EXPECT_TRUE(wait_until([&] { return card_after("\\includegraphics{p") == "`figures/plot.png`"; }))
        << card_after("\\includegraphics{p");
}

TEST_F(ImageFoldersTest, FollowTheMainPreambleAndTheSubfilesAroundTheOpenFile) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\n\\subfile{parts/one}\n"
                                   "\\end{document}\n");
    folder.write("paper/parts/one.tex", "\\documentclass[../main]{subfiles}\n\\graphicspath{{art/}}\n"
                                        "\\begin{document}\nOne\n\\end{document}\n");
    open_project();
    // Without a `\graphicspath` in the main preamble, the open file's own counts.
    open_file("parts/one.tex");
    EXPECT_TRUE(wait_until([&] { return folders().given == Folders{"parts"}; }));
    EXPECT_EQ(folders().graphics_path, Folders{"art/"});

    // Another program gives the main document one, which wins.
    folder.write("paper/main.tex", "\\documentclass{article}\n\\graphicspath{{shared/}}\n\\begin{document}\n"
                                   "\\subfile{parts/one}\n\\end{document}\n");
    EXPECT_TRUE(wait_until([&] {
        advance(disk_sync::DiskSync::batch_delay);
        return folders().graphics_path == Folders{"shared/"};
    }));

    // Typing in the main document's preamble moves them after the next reading of its text.
    open_file("main.tex");
    EXPECT_TRUE(wait_until([&] { return folders().given.empty(); }));
    update([&](Context&) {
        workspace()->source.update([&](input::InputBaseState& editor) {
            const size_t at = text().find("shared/");
            editor.change_text(input::TextReplacement::ranges({{Range{at, at + 6}, "pics"}}));
        });
    });
    advance(200ms);
    EXPECT_TRUE(wait_until([&] { return folders().graphics_path == Folders{"pics/"}; }));
}

}  // namespace
}  // namespace quorbin::application
