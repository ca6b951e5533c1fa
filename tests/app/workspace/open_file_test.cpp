/*
 * Checks how the workspace goes from one open file to the next: what it refuses to read, which
 * highlighter and encoding a file gets, and when the old text is saved before new text replaces
 * it. The tests share a small paper project and drive the workspace through the fixture. Loads
 * finish later than they are requested, so a test asks for a file, lets the load end, and then
 * compares the shown path, the source text and the bytes on disk. A refused or failed open must
 * leave the previous file in place.
 */
#include "app/common/app_actions.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/goto_line/goto_line.h"
#include "app/workspace/open_file.h"
#include "app/workspace/sidebar/sidebar.h"
#include "latex/index/index.h"
#include "tamsi/base/input/state.h"
#include "workspace_fixture.h"

#include <fmt/ranges.h>

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;
using core::text_file::Encoding;

class OpenFileTest : public WorkspaceFixture {
protected:
    // The files are written before the project opens, so they are there for its first look at the
    // folder. Tests that type straight away rely on main.tex being the file the project opens
    // with.
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        folder.write("paper/intro.tex", "Intro\n");
        folder.write("paper/refs.bib", "@book{a,}\n");
        open_project();
    }
};

// The order of the cases matters: limit.tex is the one that opens, and each later refusal must
// leave it showing. The limit itself is still accepted, 2 * 1024 * 1024 = 2097152 bytes, and one
// byte more is refused.
TEST_F(OpenFileTest, ReadsUpToTwoMebibytesOfTextAndNothingElse) {
    const struct {
        std::string name;
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"limit.tex", std::string(core::text_file::size_limit, 'a'), ""},
        {"over.tex", std::string(core::text_file::size_limit + 1, 'a'),
         "is too large (2097153 bytes, limit 2097152)"},
        {"binary.tex", std::string("a\0b", 3), "Can't open binary.tex: it is not a text file"},
        {"missing.tex", "", "Can't open missing.tex: "},
        {"../outside.tex", "", "Can't open ../outside.tex: "},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.name);
        // missing.tex must not exist. The outside file is really written, next to the paper
        // folder, so its refusal can't come from the file being absent.
        if (file.name != "missing.tex")
            folder.write("paper/" + file.name, file.bytes);
        open_file(file.name);
        finish_animations();
        if (file.refusal.empty()) {
            EXPECT_EQ(open_path(), file.name);
            EXPECT_EQ(text().size(), file.bytes.size());
        } else {
            EXPECT_TRUE(shows(file.refusal));
            EXPECT_EQ(open_path(), "limit.tex");
        }
    }
}

TEST_F(OpenFileTest, ChoosesTheHighlighterAndShowsPicturesUnread) {
    open_file("refs.bib");
    EXPECT_EQ(open_file::language_for("refs.bib"), "bibtex");
    // The upper-case extension shows that case doesn't matter when the language is chosen.
    EXPECT_EQ(open_file::language_for("a.CLS"), "latex");
    EXPECT_EQ(open_file::language_for("notes.txt"), "text");
    EXPECT_FALSE(open_text().latex);
    // Lets work started by the load run out, since none of it may mark an untouched file as
    // changed or give a BibTeX file an outline.
    settle();
    EXPECT_FALSE(open_text().dirty);
    EXPECT_EQ(ws().outline, std::vector<latex::Heading>{});

    // The content has a zero byte, which would get it refused as text. It opens because it is
    // treated as a picture, and the source text and the open path cell stay empty.
    folder.write("paper/figure.PNG", std::string("\x89PNG\0", 5));
    open_file("figure.PNG");
    EXPECT_TRUE(std::holds_alternative<ImageDocument>(ws().document()));
    EXPECT_EQ(text(), "");
    EXPECT_EQ(*ws().cells.open_path, "");
}

TEST_F(OpenFileTest, CitationsKnowTheBibitemsOfTheOpenTextAsTyped) {
    folder.write("paper/cited.tex", "\\bibitem{mine} M.\n");
    // The file was added after the project opened, so the tree is reloaded to bring it into the
    // index. Indexing ends later, hence the wait, and the index pointer may still be null until
    // then.
    update([&](Context&) { workspace().update(&sidebar::reload_tree); });
    ASSERT_TRUE(wait_until([&] {
        const auto& index = *ws().cells.index;
        return index && index->entries.contains("mine") && index->entries.contains("a");
    }));
    auto keys = [&] {
        const auto& shown = ws().visual_editor->assets->cite_keys;
        return shown ? *shown : std::set<std::string>();
    };
    open_file("cited.tex");
    ASSERT_TRUE(wait_until([&] { return keys() == std::set<std::string>{"a", "mine"}; }));

    // Not saved yet, so the index still has the old key of this file.
    type_into_source("\\bibitem{typed} % ");
    // The new text goes in front of the old line, and its % turns that line into a comment. The
    // open text therefore defines "typed" and no longer "mine", while "a" still comes from
    // refs.bib.
    advance(250ms);
    EXPECT_TRUE(wait_until([&] { return keys() == std::set<std::string>{"a", "typed"}; }))
        << fmt::format("{}", keys());
    // The index keeps what is on disk. The editor's keys must replace this file's indexed keys
    // with those of its open text, not add to them.
    EXPECT_TRUE((*ws().cells.index)->entries.contains("mine"));
}

TEST_F(OpenFileTest, OfQuickRequestsTheLastWins) {
    update([&](Context& window) {
        // Both requests are made within one update, so the second arrives while the first is still
        // pending. The result of the first must then be dropped, whichever load ends first.
        workspace().update([&](Workspace& workspace) {
            workspace.open_at("intro.tex", std::nullopt, false, window);
            workspace.open_at("refs.bib", std::nullopt, false, window);
        });
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(open_path(), "refs.bib");

    // Asking for the open file again outdates a load still under way.
    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) {
            workspace.open_at("intro.tex", std::nullopt, false, window);
            workspace.open_at("refs.bib", std::nullopt, false, window);
        });
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(open_path(), "refs.bib");
}

TEST_F(OpenFileTest, SavesTheOpenFileFirstAndKeepsItWhenThatFails) {
    type_into_source("% typed\n");
    // No explicit save is made here: opening another file is what writes main.tex.
    open_file("intro.tex");
    EXPECT_EQ(on_disk("main.tex"), "% typed\n\\documentclass{article}\n");

    folder.write("paper/latin.tex", "\\usepackage[latin1]{inputenc}\ncaf\xe9\n");
    open_file("latin.tex");
    ASSERT_EQ(open_text().encoding, Encoding::Latin1);
    // Latin-1 has no α, so this text can't be saved in the encoding of the file, and the next open
    // has to stop.
    type_into_source("α");
    open_file("main.tex");
    EXPECT_TRUE(shows("Couldn't save, so main.tex wasn't opened: latin.tex is not saved: "));
    EXPECT_EQ(open_path(), "latin.tex");
    EXPECT_TRUE(text().starts_with("α"));
    EXPECT_TRUE(open_text().dirty);
    // A failed save must also end the pending open, or the workspace would go on waiting for a
    // file that never comes.
    EXPECT_FALSE(ws().opening);
}

TEST_F(OpenFileTest, TextTypedWhileTheNextFileLoadsIsSavedBeforeItIsReplaced) {
    update([&](Context& window) {
        workspace().update(
            [&](Workspace& open) { open.open_at(SharedString("intro.tex"), std::nullopt, false, window); });
        // This edit comes after the request, so a save made only when the open was requested would
        // miss it. The text has to be saved again just before the loaded file takes its place.
        workspace()->source.update([](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(TextReplacement::selections("late "), ChangeOptions::program());
        });
    });
    ASSERT_TRUE(loaded());
    EXPECT_EQ(open_path(), "intro.tex");
    EXPECT_EQ(on_disk("main.tex"), "late \\documentclass{article}\n");
}

TEST_F(OpenFileTest, AFileWithoutAnEncodingOfItsOwnFollowsTheMainDocument) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\usepackage[latin1]{inputenc}\n");
    folder.write("paper/chapter.tex", "plain\n");
    open_file("chapter.tex");
    EXPECT_EQ(open_text().encoding, Encoding::Latin1);
    // The main document loses its declaration between the two opens, so the second file is Utf8
    // only if the encoding is looked up again and not remembered.
    folder.write("paper/main.tex", "\\documentclass{article}\n");
    folder.write("paper/other.tex", "plain\n");
    open_file("other.tex");
    EXPECT_EQ(open_text().encoding, Encoding::Utf8);
}

TEST_F(OpenFileTest, WithOnlyThePdfShownAFileOpensWithoutTakingTheKeys) {
    // As an inverse search from the PDF does; the editor it would give the keys to is hidden.
    press("ctrl-3");
    ASSERT_TRUE(ws().focus.is_focused(context()));
    open_file("intro.tex", JumpTarget(jump::Line{1}));
    EXPECT_TRUE(ws().focus.is_focused(context()));
    // The same file again, now already open: this case must leave the keys alone as well.
    open_file("intro.tex", JumpTarget(jump::Line{1}));
    EXPECT_TRUE(ws().focus.is_focused(context()));
    press("ctrl-1");
    EXPECT_TRUE(ws().source->is_focused());
}

TEST_F(OpenFileTest, APromptThatOpensWhileAFileIsReadKeepsTheKeys) {
    // Go to Line pressed at once after a jump into a file, before it was read: the line typed is for the
    // prompt, not the file that shows meanwhile.
    folder.write("paper/intro.tex", "Intro\nsecond\nthird\n");
    update([&](Context& window) {
        workspace().update([&](Workspace& workspace) {
            workspace.open_at("intro.tex", std::nullopt, false, window);
            // The prompt opens while intro.tex is still pending, so the end of the load must not
            // move the focus to the editor.
            goto_line::open(workspace, window);
        });
    });
    ASSERT_TRUE(loaded());
    ASSERT_EQ(open_path(), "intro.tex");
    type("2");
    press("enter");
    finish_animations();
    EXPECT_EQ(text(), "Intro\nsecond\nthird\n");
    EXPECT_TRUE(ws().source->is_focused());
    EXPECT_EQ(ws().source->cursor(), std::string_view("Intro\n").size());
}

TEST_F(OpenFileTest, ClosingSavesOrKeepsTheFile) {
    folder.write("paper/latin.tex", "\\usepackage[latin1]{inputenc}\ncaf\xe9\n");
    open_file("latin.tex");
    type_into_source("α");
    dispatch(CloseFile{});
    finish_animations();
    EXPECT_TRUE(shows(
        "Couldn't save the open file, so it stays open: latin.tex is not saved: Latin-1 can't store “α”"));
    EXPECT_EQ(on_disk("latin.tex"), "\\usepackage[latin1]{inputenc}\ncaf\xe9\n");
    ASSERT_TRUE(open_text().refused);

    // Removes the α, which leaves text that Latin-1 can store, so the same action now saves and
    // closes the file.
    press("backspace");
    dispatch(CloseFile{});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ws().document()));
    EXPECT_EQ(text(), "");
    // With no file open, the same action closes the project, and the workspace goes away.
    dispatch(CloseFile{});
    EXPECT_TRUE(wait_until([&] { return !workspace(); }));
}

}  // namespace
}  // namespace quorbin::application
