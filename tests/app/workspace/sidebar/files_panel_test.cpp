/*
 * Shows the files panel over a tree built by hand and checks which action each gesture leads to.
 * The actions do no work: they append a line to a log, and tests compare the whole log, so a
 * missing, extra or misplaced call fails. The panel gets its state and actions anew whenever it is
 * drawn, while clicks, drags, drops and keys are sent to it as real input.
 */
#include "app/shell/keymap.h"
#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/files_panel.h"
#include "core/files.h"
#include "tamsi/base/controls/tree/tree_state.h"
#include "ui_testing/component_test.h"

namespace quorbin::application::sidebar {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

core::FileNode file(std::string path) {
    // Braced initialisers run from left to right, so the name is copied out of the path before the
    // path is moved away.
    return {std::string(core::files::name(path)), std::move(path), false, {}};
}

core::FileNode folder(std::string path, std::vector<core::FileNode> children) {
    return {std::string(core::files::name(path)), std::move(path), true, std::move(children)};
}

class FilesPanel : public test::ComponentTest {
protected:
    FilesPanel() {
        // The folder named "empty.tex" has no children and a TeX ending, so neither its name nor
        // its content tells that it is a folder.
        const std::vector<core::FileNode> nodes{
            folder("a", {folder("a/b", {folder("a/b/c", {file("a/b/c/deep.tex")})})}),
            folder("chapters", {file("chapters/intro.tex")}), folder("empty.tex", {}), file("main.tex"),
            file("refs.bib")};
        StringSet folders;
        collect_folders(nodes, folders);
        // Lists the folders by path, so that file_to_open and the panel can tell "empty.tex" from
        // a file.
        state.folders = std::make_shared<const StringSet>(std::move(folders));
        state.tree.update([&](tamsi::base::TreeState& tree) {
            show_items(tree, tamsi::base::TreeRows::of(tree_items(nodes)), std::nullopt);
        });
        state.open_file = "chapters/intro.tex";
        state.main_document = "main.tex";

        auto acts = std::make_shared<FilesPanelActions>();
        acts->ask_name = [this](NamePurpose purpose, const std::string& path, Context&) {
            log.push_back(fmt::format("name {} {}", static_cast<int>(purpose), path));
        };
        acts->upload = [this](const std::string& path, Context&) { log.push_back("upload " + path); };
        acts->open = [this](const std::string& path, Context&) { log.push_back("open " + path); };
        acts->set_main_document = [this](const std::string& path, Context&) {
            log.push_back("main " + path);
        };
        acts->ask_delete = [this](const std::string& path, Context&) { log.push_back("delete " + path); };
        // Looks the file up when Enter is pressed, from the tree's selection at that moment. A
        // selected folder gives no file and is logged as "nothing".
        acts->open_selection = [this](Context& context) {
            log.push_back("enter " + file_to_open(*state.tree, *state.folders, context).value_or("nothing"));
        };
        acts->copy_in = [this](const std::string& folder, const std::vector<Path>& paths, Context&) {
            log.push_back(fmt::format("copy {} into '{}'", paths.size(), folder));
        };
        acts->move_entry = [this](const std::string& entry, const std::string& folder, Context&) {
            log.push_back(fmt::format("move {} into '{}'", entry, folder));
        };
        actions = acts;
        show_in_root(
            [this](Context&) { return div().w(260_px).h(500_px).child(files_panel(state, actions)); },
            {260, 500});
    }

    // The name must be on screen, as the result of the search is used unchecked.
    Point row(std::string_view name) { return find_text(name)->center(); }

    // The pointer moves in small steps before it jumps to the target, so that the press has become
    // a drag by the time it gets there.
    void drag_to(Point from, Point to) {
        mouse_down(from);
        move_mouse(from + Point{1, 0});
        move_mouse(from + Point{10, 0});
        move_mouse(to);
        mouse_up(to);
    }

    // Collects from all the text on screen, so it relies on the panel itself showing nothing that
    // ends in an ellipsis. The pauses let the menu open, and close again before the next call.
    std::vector<std::string> menu_of(std::string_view name) {
        click(row(name), MouseButton::Right);
        advance(300ms);
        std::vector<std::string> items;
        for (const auto& text : texts())
            if (text.ends_with("\u2026") || text == "Set as main document")
                items.push_back(text);
        press("escape");
        advance(300ms);
        return items;
    }

    FilesPanelState state{make_entity<tamsi::base::TreeState>()};
    std::shared_ptr<const FilesPanelActions> actions;
};

TEST_F(FilesPanel, IndentsRowsAndMarksTheOpenFileAndTheMainDocument) {
    // The file lies three levels below "a", so 42 is 14 pixels for each level.
    EXPECT_EQ(find_text("deep.tex")->origin.x - find_text("a")->origin.x, 42);
    EXPECT_TRUE(shows("main"));
    EXPECT_TRUE(shows("FILES"));
    click(row("intro.tex"));
    click(row("chapters"));
    // The click on the folder adds no entry to the log; it just folds the row.
    EXPECT_THAT(log, ElementsAre("open chapters/intro.tex"));
    EXPECT_FALSE(find_text("intro.tex")) << "a click on a folder closes it";
}

TEST_F(FilesPanel, ARowsTooltipIsItsWholePath) {
    // Checked first, as the row shows the bare name: the path found later can then come from the
    // tooltip alone.
    EXPECT_FALSE(shows("a/b/c/deep.tex"));
    move_mouse(row("deep.tex"));
    move_mouse(row("deep.tex") + Point{1, 0});
    advance(600ms);
    EXPECT_TRUE(shows("a/b/c/deep.tex"));
}

TEST_F(FilesPanel, OffersWhatFitsTheRowInItsMenu) {
    using Items = std::vector<std::string>;
    const Items file_items{"New file\u2026", "New folder\u2026", "Upload\u2026", "Rename\u2026",
                           "Delete\u2026"};
    EXPECT_EQ(menu_of("refs.bib"), file_items);
    // This row is a folder, so it is not offered as the main document despite its ending.
    EXPECT_EQ(menu_of("empty.tex"), file_items);
    EXPECT_EQ(menu_of("main.tex"), (Items{"New file\u2026", "New folder\u2026", "Upload\u2026",
                                          "Set as main document", "Rename\u2026", "Delete\u2026"}));

    click(row("intro.tex"), MouseButton::Right);
    advance(300ms);
    click(find_text("New file\u2026")->center());
    click(row("intro.tex"), MouseButton::Right);
    advance(300ms);
    click(find_text("Set as main document")->center());
    click(row("intro.tex"), MouseButton::Right);
    advance(300ms);
    click(find_text("Delete\u2026")->center());
    click(row("main.tex"), MouseButton::Right);
    advance(300ms);
    // The item is in the menu of the present main document too, but clicking it there does
    // nothing: the log below has no "main main.tex".
    click(find_text("Set as main document")->center());
    press("escape");
    // 0 is the purpose's number for a new file. It is asked for in "chapters", the folder of the
    // clicked file.
    EXPECT_THAT(log, ElementsAre("name 0 chapters", "main chapters/intro.tex", "delete chapters/intro.tex"));
}

TEST_F(FilesPanel, StartsUploadsNewEntriesAndCopiesWhereThingsAreDropped) {
    // The buttons in the header aim at the project root, which is logged as an empty path; hence
    // the trailing space in "name 1 ".
    click(center_of("new-folder"));
    click(center_of("upload"));
    for (const auto phase : {FileDropEvent::Phase::Entered, FileDropEvent::Phase::Dropped})
        send(FileDropEvent{phase, row("deep.tex"), {{"/tmp/x.png", "/tmp/y.png"}}});
    // This point is below the last row but still in the panel, so the drop goes to the root.
    for (const auto phase : {FileDropEvent::Phase::Entered, FileDropEvent::Phase::Dropped})
        send(FileDropEvent{phase, {100, 450}, {{"/tmp/z.png"}}});
    EXPECT_THAT(log, ElementsAre("name 1 ", "upload ", "copy 2 into 'a/b/c'", "copy 1 into ''"));
}

TEST_F(FilesPanel, MovesDraggedEntriesIntoTheFolderOfTheRowOrTheRoot) {
    // Dropped on a file, an entry goes into that file's folder; dropped on a folder, as in the
    // last drag, it goes into the folder itself.
    drag_to(row("intro.tex"), row("deep.tex"));
    drag_to(row("refs.bib"), {100, 450});
    drag_to(row("main.tex"), row("chapters"));
    EXPECT_THAT(log, ElementsAre("move chapters/intro.tex into 'a/b/c'", "move refs.bib into ''",
                                 "move main.tex into 'chapters'"));
}

TEST_F(FilesPanel, HandsEnterInTheTreeOn) {
    // Enter reaches the panel through a key binding, which has to be installed before the keys are
    // pressed.
    keymap::install();
    click(row("refs.bib"));
    press("enter");
    click(row("chapters"));
    press("enter");
    // Without the focus in the tree, Enter must no longer reach the panel, so the log gets no
    // third "enter" line.
    update([](Context& context) { context.blur(); });
    press("enter");
    EXPECT_THAT(log, ElementsAre("open refs.bib", "enter refs.bib", "enter nothing"));
}

}  // namespace
}  // namespace quorbin::application::sidebar
