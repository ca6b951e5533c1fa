#include "app/workspace/sidebar/file_tree.h"
#include "os/files.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::application::sidebar {
namespace {

using Names = std::vector<std::string>;

void write(const Path& path, std::string_view text = "") {
    ASSERT_TRUE(os::create_folders(path.parent_path()));
    ASSERT_TRUE(os::write_file(path, text));
}

/// "id" for a leaf, "id+" for an expanded folder, with its children after it, indented.
void describe(std::span<const tamsi::base::TreeItem> items, std::string indent, Names& lines) {
    for (const auto& item : items) {
        lines.push_back(fmt::format("{}{}{}", indent, item.id().view(), item.is_expanded() ? "+" : ""));
        describe(item.children(), indent + "  ", lines);
    }
}

TEST(FileTree, ShowsFoldersFirstAndNoHiddenEntryButLatexmkrc) {
    test::TemporaryFolder root;
    for (auto name : {".latexmkrc", ".gitignore", ".DS_Store", "b.tex", "Main.TEX", "a.bib", ".notes/a.tex",
                      "z/x.tex", ".quorbin/settings.json", ".git/config", "chapters/one.tex"})
        write(root / name, "\\documentclass{article}");
    ASSERT_TRUE(os::create_folders(root / "empty"));
    const auto project = test::must(core::Project::open(root.path()));

    const auto load = load_tree(project);
    Names shown;
    describe(tree_items(load.nodes), "", shown);
    EXPECT_EQ(shown, (Names{"chapters+", "  chapters/one.tex", "empty+", "z+", "  z/x.tex", ".latexmkrc",
                            "a.bib", "b.tex", "Main.TEX"}));
    EXPECT_EQ(load.tex_files, (Names{".notes/a.tex", "chapters/one.tex", "z/x.tex", "b.tex"}));
    EXPECT_EQ(load.files, (Names{".notes/a.tex", "chapters/one.tex", "z/x.tex", ".gitignore", ".latexmkrc",
                                 "a.bib", "b.tex", "Main.TEX"}));
    EXPECT_EQ(load.folders, (StringSet{".notes", "chapters", "empty", "z"}));
    EXPECT_EQ(load.main_document, "b.tex");
}

TEST(FileTree, GivesNothingForAnUnreadableRoot) {
    test::TemporaryFolder root;
    const auto project = test::must(core::Project::open(root.path()));
    ASSERT_TRUE(os::remove_folder(root.path()));
    const auto load = load_tree(project);
    EXPECT_TRUE(load.nodes.empty() && load.files.empty() && load.folders.empty());
}

}  // namespace
}  // namespace quorbin::application::sidebar
