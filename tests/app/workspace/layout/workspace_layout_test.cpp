/*
 * Drives a whole workspace window by key presses, dispatched actions, drags and typed text, then
 * checks what the window offers, shows and measures. The tests start from a project folder written
 * to disk and opened through the fixture, and read back the labels on screen, the bounds of
 * elements, the text of the editor and the views drawn again in the last frame. Many of them build
 * up state step by step, so the order of their actions is part of what they check. Where work runs
 * in the background or on a timer, a test waits for it or advances the clock before it looks.
 */
#include "../workspace_fixture.h"
#include "app/common/app_actions.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/pdf_view.h"
#include "app/shell/engine_menu.h"
#include "app/visual/editor/actions.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/handlers/handlers.h"
#include "app/workspace/header/header.h"
#include "app/workspace/layout/workspace_layout.h"
#include "app/workspace/search/search.h"
#include "app/workspace/status_bar/status_bar.h"
#include "os/wording.h"
#include "platform/element/cached_scope.h"
#include "platform/entity/global.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "support/json.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::Not;
using testing::SizeIs;
using testing::UnorderedElementsAre;

class WorkspaceLayoutTest : public WorkspaceFixture {
protected:
    /// Opens the project with `text` in chapter.tex.
    void open_with(std::string_view text) {
        // The file is written before the project opens, so that it is already there when the
        // editor is asked for it.
        folder.write("paper/chapter.tex", std::string(text));
        open_project();
        open_file("chapter.tex");
        settle();
    }

    // Builds the action from its registered name, without arguments, and asks whether something on
    // the path from the source editor's focus handles it. Nothing is dispatched, so the text stays
    // as it was.
    bool available(std::string_view name) {
        const auto action = build_action(name, Json()).value();
        return context().is_action_available(action, ws().source->focus_handle());
    }
};

TEST_F(WorkspaceLayoutTest, EveryCommandOfTheProjectReachesAHandlerByName) {
    open_with("\\documentclass{article}\n");
    // Names rather than types: a command that is renamed or moved to another namespace fails here,
    // although the code that uses its type would still compile.
    constexpr std::string_view names[] = {
        "quorbin::ShowWordCount",
        "quorbin_lifecycle::SetAsMain",
        "quorbin::GoToLine",
        "quorbin::ToggleFold",
        "quorbin::FoldAll",
        "quorbin::UnfoldAll",
        "quorbin::Bold",
        "quorbin::Italic",
        "quorbin::ToggleComment",
        "quorbin_view::FontBigger",
        "quorbin_view::FontSmaller",
        "quorbin_view::FontReset",
    };
    for (const std::string_view name : names)
        EXPECT_TRUE(available(name)) << name;
}

/// Whether something on the path to the focus takes an item's action, or none does and the bar greys it.
enum class Shown : std::uint8_t { Grey, Lit };

/// The labels of the items of the menu bar, its submenus' included, that are `shown` so from `focus`. Items
/// that the bar disables itself are left out.
std::vector<std::string> items_from(const FocusHandle& focus, Shown shown, Context& window) {
    std::vector<std::string> labels;
    // The lambda takes itself as a parameter to descend into submenus. Labels are gathered in the
    // order of the menus, which callers rely on when they compare whole lists.
    const auto walk = [&](this const auto& self, const std::vector<MenuItem>& items) -> void {
        for (const MenuItem& item : items) {
            // A submenu adds its children but not its own label.
            if (item.kind == MenuItem::Kind::Submenu)
                self(item.items);
            else if (item.kind == MenuItem::Kind::Action && !item.disabled &&
                     window.is_action_available(item.action, focus) == (shown == Shown::Lit))
                labels.push_back(item.label);
        }
    };
    for (const Menu& menu : global<MenuBar>().menus)
        walk(menu.items);
    return labels;
}

TEST_F(WorkspaceLayoutTest, EveryItemOfTheMenuBarIsTakenInBothEditorsAndOnTheDashboardWhatNeedsNoProject) {
    using Labels = std::vector<std::string>;
    open_with("\\documentclass{article}\n\\begin{document}\nword\n\\end{document}\n");
    // An empty list means that no enabled item of the bar is grey while the source editor has the
    // focus.
    EXPECT_EQ(items_from(ws().source->focus_handle(), Shown::Grey, context()), Labels{});

    press("ctrl-alt-v");
    ASSERT_FALSE(ws().source_shown());
    // The visual editor is no code editor: it tells what a reference stands for, but jumps nowhere.
    EXPECT_EQ(items_from(ws().source->focus_handle(), Shown::Grey, context()), Labels{"Go to Definition"});

    // Leaving for the dashboard closes the workspace, so from here on `ws()` has nothing to return
    // and the focus is taken from the window itself.
    dispatch(ShowProjects{});
    ASSERT_TRUE(wait_until([&] { return !workspace(); }));
    // The search field has the keys, and takes the editing commands.
    const Labels without_a_project{
        "About Quorbin",
        "Settings…",
        "Quit Quorbin",
        "New Project…",
        "Open Folder…",
        "Projects",
        "paper",
        "Clear Menu",
        "Close File",
        "Close Window",
        "Undo",
        "Redo",
        "Cut",
        "Copy",
        "Paste",
        "Select All",
        "Find…",
        "Find and Replace…",
        "Toggle Dark Mode",
        "TeX Engines & Packages…",
        "Minimize",
        "Zoom",
        "Bring All to Front",
        "Keyboard Shortcuts",
        std::string(os::wording::show_logs),
        "Third-Party Notices",
    };
    // Vectors compare position by position, so a new menu item has to be added to the list above
    // at its place in the bar. The entry "paper" is the folder that this test opened.
    EXPECT_EQ(items_from(context().focused(), Shown::Lit, context()), without_a_project);
}

TEST_F(WorkspaceLayoutTest, ANotificationCoversNoToolOfTheHeaderOrThePdfToolbar) {
    open_with("Some text.\n");
    resize({1600, 1000});
    update(
        [](Context& window) { tamsi::push_notification(window, "Restored chapter.tex from 10 min ago."); });
    // The notification has to come to rest first, or its bounds would be those of a frame on the
    // way.
    finish_animations();
    const Bounds toast = bounds_of("notification");
    for (const std::string_view tool : {"review", "history", "git", "word-count", "theme", "settings",
                                        "recompile", "pdf-more", "fit-page", "fit-width"}) {
        // A tool that is not shown at this width is passed over.
        if (const auto shown = find(tool))
            EXPECT_FALSE(shown->intersects(toast)) << tool;
    }
    // Without these two the loop could pass with nothing found; they pin down one tool of the
    // header and one of the PDF toolbar.
    EXPECT_TRUE(find("git"));
    EXPECT_TRUE(find("pdf-more"));
}

TEST_F(WorkspaceLayoutTest, EditingCommandsActOnlyWhereTheEditorHasTheKeys) {
    open_with("one two\n");
    press("shift-end");
    press("ctrl-b");
    EXPECT_EQ(text(), "\\textbf{one two}\n");

    // Moves the focus from the editor to the workspace around it, where Italic must leave the text
    // alone, although the line could still take it.
    update([&](Context& window) { window.focus(ws().focus); });
    dispatch(Italic{});
    EXPECT_EQ(text(), "\\textbf{one two}\n");

    focus_source();
    press("ctrl-/");
    EXPECT_EQ(text(), "% \\textbf{one two}\n");
}

TEST_F(WorkspaceLayoutTest, TheStatusBarCountsTheSelectionInTheBackground) {
    open_with("hello world\nsecond line\n");
    EXPECT_TRUE(shows("Ln 1, Col 1"));
    EXPECT_TRUE(shows("Source"));
    press("shift-end");
    // The count arrives from the background, hence the wait. "hello world" has 2 words and 11
    // characters, which puts the caret in column 12.
    EXPECT_TRUE(wait_until([&] { return shows("2 words · 11 chars"); }));
    EXPECT_TRUE(shows("Ln 1, Col 12"));
    // Moving without shift drops the selection and its count. The second line is 11 characters
    // long too, so column 12 is kept.
    press("down");
    EXPECT_FALSE(shows("2 words · 11 chars"));
    EXPECT_TRUE(shows("Ln 2, Col 12"));
}

TEST_F(WorkspaceLayoutTest, TypingLeavesTheToolbarAndThePdfAloneButForTheUnsavedMark) {
    open_with("\\documentclass{article}\n");
    int header_notified = 0;
    int pdf_notified = 0;
    // The observers are set after the file has opened, so that what opening it notifies is not
    // counted.
    const auto header = observe(ws().chrome.header, [&] { ++header_notified; });
    const auto pdf = observe(ws().pdf, [&] { ++pdf_notified; });
    // The mark is a view of its own: the toolbar's buttons are not drawn again for it.
    type("abcdefgh");
    EXPECT_TRUE(shows("chapter.tex •"));
    // The first word brought the mark, this one is typed with the mark already there; the counts
    // below cover both.
    type("ijk");
    EXPECT_EQ(header_notified, 0);
    EXPECT_EQ(pdf_notified, 0);
}

TEST_F(WorkspaceLayoutTest, AKeyDrawsAgainOnlyTheEditorAndWhatShowsItsState) {
    open_with("\\documentclass{article}\n\\begin{document}\n\\section{First}\nSome \\textbf{bold} words.\n"
              "\\end{document}\n");
    // Lets timers started by opening run out, so that the frames below owe their drawing to the
    // keys.
    advance(1s);
    settle();
    // Read through a lambda because the set belongs to the latest frame and has to be fetched
    // again after each step.
    const auto drawn_afresh = [&] { return Window::of(context()).shown.drawn_afresh; };
    const ElementId status_bar = cached_view_id(ws().chrome.status_bar);
    ws().source.update([](tamsi::base::input::InputBaseState& editor) {
        tamsi::base::input::set_cursor_position(editor, {3, 0});
    });
    // The first edit marks the file unsaved in the toolbar.
    type("a");
    type("b");
    // The workspace's own frame around the editor is copied as it was.
    EXPECT_THAT(drawn_afresh(), UnorderedElementsAre(cached_view_id(ws().chrome.source_pane), status_bar));
    EXPECT_TRUE(shows("Ln 4, Col 3"));
    // The autosave takes the mark away, and the first key after it brings it back, which draws the mark
    // again alone, inside the header's and the workspace's frames as they were.
    advance(1s);
    settle();
    EXPECT_FALSE(shows("chapter.tex •"));
    type("c");
    EXPECT_TRUE(shows("chapter.tex •"));
    EXPECT_THAT(drawn_afresh(), IsSupersetOf({cached_view_id(ws().chrome.source_pane), status_bar}));
    // The third view is the mark itself, which is counted here and not named.
    EXPECT_THAT(drawn_afresh(), SizeIs(3));
    EXPECT_THAT(drawn_afresh(), Not(Contains(cached_view_id(ws().chrome.header))));

    dispatch(visual::editor::ToggleVisual{});
    settle();
    // Puts the caret right behind the first occurrence of `before`. The snippet has to occur in
    // the text, because the result of the search is used as it is.
    const auto caret_at = [&](std::string_view before) {
        const std::size_t at = text().find(before) + before.size();
        update([&](Context&) {
            ws().visual_editor.update([&](visual::editor::VisualEditor& editor) {
                editor.select(at, at, visual::editor::CaretIntent::reset());
            });
        });
        settle();
    };
    // The line now starts with the three letters typed above. The caret stands in plain text
    // before and after the key, so the toolbar has no new state to show.
    caret_at("abcSome");
    type("c");
    EXPECT_THAT(drawn_afresh(), UnorderedElementsAre(cached_view_id(ws().visual_editor), status_bar));
    EXPECT_THAT(drawn_afresh(), Not(Contains(ElementId("visual-toolbar-row"))));
    EXPECT_THAT(drawn_afresh(), Not(Contains(cached_view_id(ws().chrome.header))));
    EXPECT_THAT(drawn_afresh(), Not(Contains(cached_view_id(ws().chrome.side_column))));
    // Inside the bold text the toolbar's Bold shows pressed.
    caret_at("\\textbf{bo");
    EXPECT_THAT(drawn_afresh(), Contains(ElementId("visual-toolbar-row")));
}

TEST_F(WorkspaceLayoutTest, TheSideColumnAndTheStatusBarFollowWhatChangesBeneathThem) {
    open_with("\\documentclass{article}\n\\begin{document}\n\\section{First}\n\\end{document}\n");
    advance(1s);
    settle();
    EXPECT_TRUE(shows("First"));
    EXPECT_TRUE(shows("Ln 1, Col 1"));
    ws().source.update([](tamsi::base::input::InputBaseState& editor) {
        tamsi::base::input::set_cursor_position(editor, {3, 0});
    });
    type("\\section{Second}\n");
    EXPECT_TRUE(shows("Ln 5, Col 1"));
    // The status bar has followed at once, while the outline is given time to catch up.
    advance(1s);
    settle();
    EXPECT_TRUE(shows("Second"));
    // The search takes the place of the outline in the side column, so the new heading must
    // disappear with it.
    dispatch(search::FindInProject{});
    settle();
    EXPECT_FALSE(shows("Second"));
}

TEST_F(WorkspaceLayoutTest, TheSideColumnComesBackToItsWidthWhateverShowsAndHidesBesideIt) {
    open_with("\\documentclass{article}\n");
    resize({1276, 800});
    const auto width = [&](ElementId id) { return bounds_of(id).size.width; };
    const auto act = [&](AnyAction action) {
        dispatch(std::move(action));
        // The handle's look may still be easing after a drag, and frames then come at the display's pace.
        advance(1s);
    };
    struct Case {
        AnyAction open;
        AnyAction close;
        /// What shows in the side column while it is open.
        const char* side;
        /// How wide the editing column is then, when it shows.
        std::optional<float> editor;
    };
    // The editing column alone beside the sidebar is 1276 - 200 = 1076 wide; with the sidebar at
    // 260 the check below expects 1076 - 60 = 1016. Actions that toggle stand in both places.
    const Case cases[] = {
        {ShowReview{}, ShowReview{}, "review-panel", std::nullopt},
        {search::FindInProject{}, search::CloseSearch{}, "search-panel", std::nullopt},
        {EditorOnly{}, SideBySide{}, "sidebar", 1076},
        {PdfOnly{}, SideBySide{}, "sidebar", std::nullopt},
        {ShowHistory{}, ShowHistory{}, "sidebar", std::nullopt},
        {ShowGit{}, ShowGit{}, "sidebar", std::nullopt},
    };
    // First at its default width, then at one the user dragged it to.
    for (const float side : {200.0F, 260.0F}) {
        // The first pass finds the default width of 200 and drags nothing. The second drags the
        // edge from x = 200 to 260, then gives the focus back to the editor.
        if (side != width("sidebar")) {
            drag({200, 400}, {side, 400});
            focus_source();
        }
        ASSERT_EQ(width("sidebar"), side);
        const float editor = width("editor-and-logs");
        // A second round catches a width that drifts a little with each opening and closing.
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                act(c.open);
                EXPECT_EQ(width(c.side), side) << c.side;
                if (c.editor)
                    EXPECT_EQ(width("editor-and-logs"), *c.editor - (side - 200));
                act(c.close);
                EXPECT_EQ(width("sidebar"), side) << c.side;
                EXPECT_EQ(width("editor-and-logs"), editor) << c.side;
            }
        }
    }
}

TEST_F(WorkspaceLayoutTest, TheWindowIsNeverNarrowerThanThePanesThatShowAtTheirLeast) {
    open_with("\\documentclass{article}\n");
    resize({500, 300});
    const auto act = [&](AnyAction action) {
        dispatch(std::move(action));
        settle();
    };
    // The side column, the editor and the PDF are at least 140, 300 and 240 wide; the window at least 480 by
    // 320, and high enough for the menu bar, the header and the editor with its status bar.
    struct Case {
        AnyAction action;
        float width;
    };
    // Each case builds on the one before. All three panes need 140 + 300 + 240 = 680. The editor
    // with the side column needs 440, which the floor of 480 lifts. Once the file tree and the
    // outline are both hidden the side column is gone, so both panes need 300 + 240 = 540, and the
    // review brings the column back for 680.
    const Case cases[] = {
        {SideBySide{}, 680}, {EditorOnly{}, 480}, {ToggleFileTree{}, 480}, {ToggleOutline{}, 480},
        {SideBySide{}, 540}, {ShowReview{}, 680}, {PdfOnly{}, 480},
    };
    for (const Case& c : cases) {
        act(c.action);
        ASSERT_TRUE(window().min_size);
        EXPECT_EQ(window().min_size->width, c.width);
        EXPECT_EQ(window().min_size->height, 320);
    }
    resize({500, 300});
    // The window is smaller than the new minimum, so raising the minimum has to enlarge the window
    // as well.
    act(SideBySide{});
    EXPECT_EQ(window().content_size(), Size(680, 320));
    act(ShowProjects{});
    EXPECT_TRUE(wait_until([&] { return !workspace(); }));
    // With no panes left, the window's own floor remains.
    EXPECT_EQ(window().min_size, Size(480, 320));
}

TEST_F(WorkspaceLayoutTest, TheFontSizeStepsWithinItsRange) {
    open_with("x\n");
    const auto size = [&] { return ws().view().font_size; };
    press("ctrl-=");
    EXPECT_EQ(size(), 14);
    press("ctrl-0");
    EXPECT_EQ(size(), 13);
    // Ten steps down from 13 would lead to 3, so the size must stop at 8.
    for (int step = 0; step < 10; ++step)
        press("ctrl--");
    EXPECT_EQ(size(), 8);

    // A fractional size steps from its rounded value: 12.5 counts as 13 and goes to 14 or 12. At
    // the ends, 32 stays 32, and 8.4 comes down to 8 and no further.
    EXPECT_EQ(handlers::stepped_font_size(12.5f, 1), 14);
    EXPECT_EQ(handlers::stepped_font_size(12.5f, -1), 12);
    EXPECT_EQ(handlers::stepped_font_size(32, 1), 32);
    EXPECT_EQ(handlers::stepped_font_size(8.4f, -1), 8);
}

TEST_F(WorkspaceLayoutTest, SettingTheMainDocumentWantsATexFile) {
    // The capital extension is the point: a name ending in ".TEX" is refused like one of another
    // type.
    folder.write("paper/notes.TEX", "x");
    open_with("\\documentclass{article}\n");
    open_file("notes.TEX");
    dispatch(SetAsMain{});
    finish_animations();
    EXPECT_TRUE(shows("Open a .tex file to set it as the main document."));
}

TEST_F(WorkspaceLayoutTest, TheWordCountCountsTheTextAsEdited) {
    folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\none two\n\\end{document}\n");
    open_project();
    // The keys go to main.tex, which the project opens with. Two lines down and to the end is just
    // behind "one two".
    press("down down end");
    type(" three four");
    dispatch(ShowWordCount{});
    EXPECT_TRUE(wait_until([&] { return shows("Word count"); }));
    finish_animations();
    const auto label = find_text("Words in text");
    ASSERT_TRUE(label);
    // `this->` is needed because the new variable hides the method of the same name in its own
    // initializer.
    const auto texts = this->texts();
    const auto at = std::ranges::find(texts, "Words in text");
    ASSERT_NE(at, texts.end());
    // The number is the text that follows its label. "one two three four" makes 4, where the text
    // first written to disk would give 2.
    EXPECT_EQ(*std::next(at), "4");
}

}  // namespace
}  // namespace quorbin::application
