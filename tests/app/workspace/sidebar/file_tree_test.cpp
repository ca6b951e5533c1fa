/*
 * Checks how a project's folder is read into tree rows and file lists, and how the tree's
 * selection survives a reload. The first tests load real folders from disk; the selection tests
 * build nodes by hand and pass them to show_items again and again on one tree state, as each
 * outcome depends on what was selected before.
 */
#include "app/workspace/sidebar/file_tree.h"
#include "os/files.h"
#include "tamsi/base/controls/tree/tree_state.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

namespace quorbin::application::sidebar {
namespace {

using Names = std::vector<std::string>;

void write(const Path& path, std::string_view text = "") {
    // A failed assertion returns from this helper alone; the calling test goes on, though it is
    // marked as failed.
    ASSERT_TRUE(os::create_folders(path.parent_path()));
    ASSERT_TRUE(os::write_file(path, text));
}

/// "id" for a leaf, "id+" for an expanded folder, with its children after it, indented.
void describe(std::span<const tamsi::base::TreeItem> items, std::string indent, Names& lines) {
    for (const auto& item : items) {
        lines.push_back(fmt::format("{}{}{}", indent, item.id().view(), item.is_expanded() ? "+" : ""));
        // Children are listed even under a closed folder, so the missing "+" is the one sign that
        // it is closed.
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
    // The rows are sorted without regard to case: by plain character codes "Main.TEX" would come
    // before "a.bib".
    describe(load.rows.roots, "", shown);
    EXPECT_EQ(shown, (Names{"chapters+", "  chapters/one.tex", "empty+", "z+", "  z/x.tex", ".latexmkrc",
                            "a.bib", "b.tex", "Main.TEX"}));
    // The lists hold more than the rows do: .notes/a.tex is in them though its folder is hidden.
    // The ending is matched by case, so Main.TEX is a file but not a TeX file.
    EXPECT_EQ(load.tex_files, (Names{".notes/a.tex", "chapters/one.tex", "z/x.tex", "b.tex"}));
    EXPECT_EQ(load.files, (Names{".notes/a.tex", "chapters/one.tex", "z/x.tex", ".gitignore", ".latexmkrc",
                                 "a.bib", "b.tex", "Main.TEX"}));
    EXPECT_EQ(load.folders, (StringSet{".notes", "chapters", "empty", "z"}));
    // The files all have the same text, so the content can't decide; b.tex is the one listed TeX
    // file that lies directly in the root.
    EXPECT_EQ(load.main_document, "b.tex");
}

TEST(FileTree, GivesNothingForAnUnreadableRoot) {
    test::TemporaryFolder root;
    const auto project = test::must(core::Project::open(root.path()));
    // Removed only after opening, because the project has to exist to be opened. Loading then
    // gives empty lists instead of failing.
    ASSERT_TRUE(os::remove_all(root.path()));
    const auto load = load_tree(project);
    EXPECT_TRUE(load.rows.roots.empty() && load.files.empty() && load.folders.empty());
}

class TreeSelection : public test::UiTest {
protected:
    std::optional<std::string> selected() const {
        const auto* entry = state->selected_entry();
        return entry ? std::optional(entry->item.id().str()) : std::nullopt;
    }

    // The folder "ch" is the first node even when no file is in it. Names without a slash work
    // too: rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    void show(std::vector<std::string_view> files, std::optional<std::string_view> open_file) {
        std::vector<core::FileNode> nodes{{"ch", "ch", true, {}}};
        for (auto file : files)
            (file.starts_with("ch/") ? nodes.front().children : nodes)
                .push_back({std::string(file.substr(file.rfind('/') + 1)), std::string(file), false, {}});
        state.update([&](tamsi::base::TreeState& tree) {
            show_items(tree, tamsi::base::TreeRows::of(tree_items(nodes)), open_file);
        });
    }

    Entity<tamsi::base::TreeState> state = make_entity<tamsi::base::TreeState>();
};

TEST_F(TreeSelection, KeepsTheSelectedEntryElseTakesTheOpenFile) {
    show({"ch/intro.tex", "main.tex"}, "ch/intro.tex");
    EXPECT_EQ(selected(), "ch/intro.tex");
    state.update([](tamsi::base::TreeState& tree) { tree.set_selected_index(tree.index_of("main.tex")); });
    // The new a.tex moves main.tex from row 2 to row 3, so the selection has to follow the entry's
    // id and not its index.
    show({"a.tex", "ch/intro.tex", "main.tex"}, "ch/intro.tex");
    EXPECT_EQ(selected(), "main.tex");
    // The selected file went away: the open file does not take its place.
    show({"a.tex", "ch/intro.tex"}, "ch/intro.tex");
    EXPECT_EQ(selected(), std::nullopt);

    // Row 0 is "ch". Closing it hides ch/intro.tex and leaves two rows, "ch" and "a.tex".
    state.update([](tamsi::base::TreeState& tree) { tree.toggle_expand(0); });
    EXPECT_EQ(state->entries().size(), 2u);
    // The file's row is hidden at this point, so selecting it has to open its folder first.
    state.update([](tamsi::base::TreeState& tree) { select_file(tree, "ch/intro.tex"); });
    EXPECT_EQ(selected(), "ch/intro.tex");
    show({"a.tex", "ch/intro.tex"}, std::nullopt);
    EXPECT_EQ(state->entries().size(), 3u);
    // Passing no file clears the selection instead of leaving the old one.
    state.update([](tamsi::base::TreeState& tree) { select_file(tree, std::nullopt); });
    EXPECT_EQ(selected(), std::nullopt);
}

}  // namespace
}  // namespace quorbin::application::sidebar
