/*
 * Runs the application against a fake host and desktop and checks what the shell shows and
 * remembers. A test launches first, then acts through keys, clicks or host callbacks. It then lets
 * pending work end with settle(), finish_animations() or advance() before it looks at the screen
 * text, the recent projects or the stored preferences.
 */
#include "app/common/app_actions.h"
#include "app/shell/menus.h"
#include "app/shell/shortcuts.h"
#include "application_fixture.h"
#include "os/user.h"
#include "platform/input/key_context.h"
#include "platform/input/keymap.h"
#include "platform/window/app.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/component/controls/kbd.h"
#include "tamsi/component/theme/theme.h"
#include "testing/eventually.h"

namespace quorbin::application {
namespace {

using ShellTest = ApplicationFixture;
using Names = std::vector<std::string>;
using namespace std::chrono_literals;

TEST_F(ShellTest, AFileLeadsToItsProjectButHomeIsRefused) {
    // The settings file makes thesis the project, so launching with a file one folder deeper must
    // record "thesis" and not "chapters".
    folder.write("thesis/.quorbin/settings.json", "{}");
    launch(folder.write("thesis/chapters/a.tex", ""));
    EXPECT_EQ(recent(), Names{"thesis"});

    host.callbacks.open_urls({os::file_url(os::home_folder().value())});
    settle();
    finish_animations();
    EXPECT_TRUE(shows("holds far more than one document"));
    EXPECT_EQ(recent(), Names{"thesis"});
}

TEST_F(ShellTest, ShowingTheLogsSaysSoWhenTheFileManagerCouldNot) {
    launch_with({"thesis"});
    dispatch(ShowLogs{});
    settle();
    ASSERT_EQ(desktop().revealed_paths.size(), 1u);
    const Path logs = desktop().revealed_paths[0];
    EXPECT_FALSE(shows("couldn't show"));

    // The fake desktop keeps the callback of each opener, so the failure arrives only when the
    // test calls it.
    desktop().openers.at(0)(Error("xdg-open exited with exit status: 3"));
    settle();
    EXPECT_TRUE(shows(fmt::format("The file manager couldn't show {}.", logs)));
}

TEST_F(ShellTest, MenusActWhereTheFocusWasAndGiveItBack) {
    launch_with({"thesis"});
    type("abc");
    click_text("File");
    // With one menu open, hovering over another title switches to it without a click.
    move_mouse(find_text("Edit")->center());
    EXPECT_FALSE(shows("Open Recent"));
    // Select All must reach the field that had the focus: "abc" is then replaced by "?", where a
    // lost selection would give "abc?".
    click_text("Select All");
    type("?");
    EXPECT_TRUE(shows("No projects match “?”"));

    click_text("File");
    click_text("File");
    EXPECT_FALSE(shows("Open Recent"));
    press("f10 right right right right enter");
    EXPECT_TRUE(tamsi::theme().is_dark());
    // Escape gives the focus back with the caret after "?", so the next key makes "?!".
    press("f10 escape");
    type("!");
    EXPECT_TRUE(shows("No projects match “?!”"));
}

TEST_F(ShellTest, AMenuOfTheBarUsesTheWindowsHeight) {
    launch();
    resize({1000, 900});
    click_text("View");
    finish_animations();
    const auto last = find_text("Dark PDF Pages");
    ASSERT_TRUE(last);
    EXPECT_TRUE(bounds_of("items").contains(*last));
}

TEST_F(ShellTest, OpenRecentTellsNamesakesApartAndOffersToForgetWhatIsGone) {
    const RecentProject projects[] = {{"/a/paper"}, {"/b/paper"}, {"/c/thesis"}};
    Names labels;
    for (const MenuItem& item : menus::open_recent(projects).items)
        labels.push_back(item.label);
    // Only projects that share a folder name get their parent in brackets; "thesis" is unique and
    // stays bare.
    EXPECT_EQ(labels, (Names{"paper (/a)", "paper (/b)", "thesis", "", "Clear Menu"}));

    launch_with({"gone", "thesis"});
    // Removed after the launch, so the menu still lists it and choosing it leads to the offer to
    // remove it.
    std::filesystem::remove_all(folder / "gone");
    press("f10 right down down down right enter");
    finish_animations();
    click_text("Remove");
    EXPECT_EQ(recent(), Names{"thesis"});
}

TEST_F(ShellTest, TheShortcutsAreThoseThatWouldWork) {
    launch();
    using tamsi::base::input::Replace;
    // The keystroke now means Search in inputs, so it must not be listed for Replace.
    app().bind_keys({{"cmd-shift-f", tamsi::base::input::Search{}, "Input"}});
    EXPECT_EQ(shortcuts::keys_for(Replace{}), Names{"Ctrl+Alt+F"});
    // A key bound after the keys were shown shows too.
    app().bind_keys({{"f7", Replace{}, "Input"}});
    // The latest binding comes first.
    EXPECT_EQ(shortcuts::keys_for(Replace{}), (Names{"F7", "Ctrl+Alt+F"}));
    const auto sections = shortcuts::sections();
    EXPECT_EQ(sections.back().rows.at(0).label, "Minimize");
    // The way into the menu bar from the keyboard is one of ours too.
    EXPECT_EQ(sections.back().rows.back().label, "Open menu bar");
    EXPECT_EQ(sections.back().rows.back().keys, Names{"F10"});

    // The keystroke that pastes plain text in the visual editor is left to that row.
    std::map<std::string, Names> edit;
    for (const shortcuts::Row& row : sections.at(1).rows)
        edit[row.label] = row.keys;
    // A missing label yields an empty list here, so a lost row fails the comparison.
    EXPECT_EQ(edit["Paste"], Names{"Ctrl+V"});
    EXPECT_EQ(edit["Paste as plain text"], Names{"Ctrl+Shift+V"});
    EXPECT_EQ(edit["Go to definition"], Names{"F12"});

    // The Edit menu and the context menus of inputs name the keystroke of the last binding.
    const KeyContext input[] = {KeyContext("Input")};
    EXPECT_EQ(
        tamsi::Kbd::format(app().keymap().bindings_for(tamsi::base::input::Paste{}, input).back().keystroke),
        "Ctrl+V");
}

TEST_F(ShellTest, TheWindowsPlaceIsStoredOnceItRestsAndAsItCloses) {
    launch();
    resize({900, 700});
    advance(400ms);
    // This resize starts the wait anew. At the check 800 ms have passed since the first resize but
    // only 400 since this one, so nothing is stored; 100 more complete the rest.
    resize({901, 700});
    advance(400ms);
    EXPECT_FALSE(Prefs::current().window);
    advance(100ms);
    EXPECT_EQ(Prefs::current().window.value().bounds.size, (Size{901, 700}));

    // No time passes after this resize, so width 902 can reach the disk only through closing.
    resize({902, 700});
    update([](Context& context) { context.dispatch_action(CloseFile{}); });
    EXPECT_TRUE(host.has_quit());
    // Quitting waits only so long for the writer, which a busy disk can outlast; it finishes all the same.
    EXPECT_TRUE(test::eventually([] {
        // Reads the file itself, which may still hold 901 until the writer is done.
        const auto saved = Prefs::load(Prefs::path().value()).window;
        return saved && saved->bounds.width() == 902;
    }));
}

}  // namespace
}  // namespace quorbin::application
