/*
 * Drives a text input in a test window with simulated keys, presses, touches and pastes, then
 * checks its value, focus, selection and what is drawn around it. A test may set `customise`,
 * opens the input through one of the fixture's show methods, sends events and reads `input` or
 * looks elements up by id or text. The options are applied anew at each drawing, so a changed
 * `customise` needs a redraw before it counts. Hooks and sources record their calls in a log,
 * which shows what the input asked of them and what it kept to itself.
 */
#include "styled_input_fixture.h"
#include "tamsi/component/input/list_popup.h"
#include "tamsi/component/text/text_view.h"

namespace quorbin::tamsi {
namespace {

using InputTest = StyledInputFixture;

TEST_F(InputTest, APressOnThePaddingFocusesAndTheClearButtonEmpties) {
    customise = [](Input& field) { field.clearable(); };
    show_field();
    EXPECT_EQ(bounds_of("field").height(), 32);
    EXPECT_FALSE(find("clean"));

    // The field is focused from the start. Without this blur the typing below would succeed even
    // if the press did nothing.
    update([](Context& context) { context.blur(); });
    // The field's left edge is at 20, so this press lands at 24, left of the text, which starts at
    // 31.
    click(bounds_of("field").origin + Point{4, 16});
    type("thesis");
    EXPECT_EQ(input->value(), "thesis");
    EXPECT_EQ(bounds_of_text({0, 1}).left(), 31);

    click(center_of("clean"));
    EXPECT_EQ(input->value(), "");
    EXPECT_TRUE(input->is_focused());
    EXPECT_FALSE(is_animating());
}

TEST_F(InputTest, ADisabledFieldIgnoresPressesAndOnlyAChangeOfEditabilityClearsTheHistory) {
    show_field();
    type("a");
    // Draws with the same options as before. The undo that follows still works, so a redraw alone
    // does not clear the history.
    redraw();
    press("cmd-z");
    EXPECT_EQ(input->value(), "");

    type("b");
    customise = [](Input& field) { field.disabled().clearable(); };
    update([](Context& context) { context.blur(); });
    redraw();
    click(center_of("field"));
    EXPECT_FALSE(input->is_focused());
    // The text `b` is still there, but a disabled field offers no clear button.
    EXPECT_FALSE(find("clean"));

    customise = {};
    redraw();
    click(center_of("field"));
    // The field was disabled and enabled again since `b` was typed, so nothing is left to undo.
    press("cmd-z");
    EXPECT_EQ(input->value(), "b");
}

TEST_F(InputTest, TheRowsOfATextAreaStayInsideItsFrame) {
    show_state([](Context& context) {
        // The solid block fills its cell, so one pixel in its column tells whether a row is
        // painted there. It takes three bytes in UTF-8, which is why the first character is the
        // range 0 to 3.
        return base::input::make_textarea(context, {.default_value = "█\n█\n█\n█"});
    });
    const Bounds frame = bounds_of("field");
    const float x = bounds_of_text({0, 3}).center().x;
    const auto background = color_at({x, 500});
    EXPECT_NE(color_at({x, frame.center().y}), background);
    EXPECT_EQ(color_at({x, frame.bottom() + 7}), background);
}

TEST_F(InputTest, APasswordCanBeShownButIsNeverToldToScreenReaders) {
    customise = [](Input& field) {
        field.password_toggle().content_type(base::input::InputContentType::Password);
    };
    show_field({.default_value = "secret", .masked = true});
    click(center_of("toggle-mask"));
    EXPECT_FALSE(input->settings.masked);

    // The mask is off by now, so the text is legible on the screen while these checks run.
    const auto& nodes = accessibility_tree().nodes;
    EXPECT_EQ(std::ranges::count(nodes, Role::PasswordInput, &AccessibilityNode::role), 1);
    EXPECT_TRUE(
        std::ranges::none_of(nodes, [](const AccessibilityNode& node) { return node.value == "secret"; }));
}

TEST_F(InputTest, ThePasteHookSeesPastesIntoTheTextButNotIntoTheFindPanel) {
    // True from the hook means that it took the paste and the field inserts nothing; false lets
    // the paste go on. Of the two pastes only the second therefore adds its `x`. The hook reads
    // this variable by reference, so changing it needs no redraw.
    bool takes = true;
    customise = [&](Input& field) {
        field.on_paste([&](const ClipboardItem& item, Context&) {
            log.push_back(*item.text);
            return takes;
        });
    };
    show_editor("");
    app().write_clipboard(ClipboardItem::from_text("x"));
    press("cmd-v");
    takes = false;
    press("cmd-v");
    EXPECT_EQ(input->value(), "x");
    // What the hook was shown is what is pasted: the clipboard is asked once a paste.
    EXPECT_EQ(desktop().clipboard_reads, 2u);

    press("cmd-f cmd-v");
    EXPECT_EQ(input->search.query(), "x");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(InputTest, ASearchableFieldKeepsItsFindPanelFromThePasteHook) {
    customise = [&](Input& field) {
        field.on_paste([&](const ClipboardItem& item, Context&) {
            log.push_back(*item.text);
            // The hook would take whatever it saw, so a query of `x` shows that the paste did not
            // pass through it.
            return true;
        });
    };
    show_field();
    change([](InputBaseState& state) { state.settings.searchable = true; });
    app().write_clipboard(ClipboardItem::from_text("x"));
    press("cmd-f cmd-v");
    EXPECT_EQ(input->search.query(), "x");
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, TheMenuOffersGuessesForAMisspelledWord) {
    struct Checker : base::input::SpellChecker {
        std::vector<Range> misspelled_words(std::string_view text) override {
            // Only a text that begins with the wrong word has a mistake, at 0 to 3. Once a guess
            // has replaced it, the text has none.
            return text.starts_with("teh") ? std::vector<Range>{{0, 3}} : std::vector<Range>();
        }
        std::vector<SharedString> guesses(std::string_view) override { return {"the", "ten"}; }
        void learn(std::string_view) override {}
    };
    show_editor("teh end");
    change([](InputBaseState& state) { set_spell_checker(state, std::make_shared<Checker>()); });
    click(bounds_of_text({0, 3}).center(), MouseButton::Right);

    auto shown = texts();
    // Drops what is drawn before the menu, such as the editor's own text. Whole strings are
    // compared, so `teh end` is not taken for the guess. If the guess were not shown, this would
    // empty the list and the comparison below would fail.
    shown.erase(shown.begin(), std::ranges::find(shown, "the"));
    // The key names beside the entries are left out; only the entries and their order matter here.
    std::erase_if(shown,
                  [](const std::string& text) { return text.starts_with("Ctrl") || text.starts_with("F1"); });
    EXPECT_EQ(shown, (std::vector<std::string>{"the", "ten", "Learn Spelling", "Go to Definition",
                                               "Show Code Actions", "Cut", "Copy", "Paste", "Select All"}));
    click(find_text("the")->center());
    EXPECT_EQ(input->value(), "the end");
    EXPECT_TRUE(input->is_focused());
}

TEST_F(InputTest, ALongPressGivesHandlesAndAnEditMenu) {
    // The four line feeds leave room above the words for the menu. They also shift the offsets:
    // `one` is 4 to 7 and `one two` is 4 to 11.
    show_editor("\n\n\n\none two three");
    const Point word = bounds_of_text({4, 7}).center();
    send(LongPressEvent{word, word, TouchPhase::Started});
    send(LongPressEvent{word, word, TouchPhase::Ended});
    ASSERT_EQ(selection(), (Range{4, 7}));
    EXPECT_LT(find_text("Cut")->bottom(), word.y - 20);
    EXPECT_LT(find_text("Select All")->right(), bounds_of({"input-touch-selection", input.id()}).right());

    const Point handle = bounds_of_text({4, 7}).bottom_right();
    const Point further = bounds_of_text({4, 11}).bottom_right();
    // The handle is grabbed 10 pixels to the right of the selection's corner. The pointer keeps
    // that offset to the end of `two`, so the selection ends there.
    mouse_down(handle + Point{10, 0});
    EXPECT_FALSE(shows("Cut"));
    move_mouse(further + Point{10, 0});
    mouse_up(further + Point{10, 0});
    EXPECT_EQ(selection(), (Range{4, 11}));

    click(find_text("Copy")->center());
    EXPECT_EQ(app().read_clipboard()->text, "one two");
    EXPECT_FALSE(shows("Copy"));
}

TEST_F(InputTest, TextSelectedByTouchOutsideAFieldCanBeCopied) {
    show_in_root([](Context&) -> Element {
        return div().p(100_px).child(
            base::text::TextView::markdown("text", "hello brave world").selectable(true));
    });
    // There is no input here whose layout could be asked, so the point is measured from the corner
    // of the text. Sixty pixels along lies within `brave`, the word copied below.
    const Point word = find_text("hello brave world")->origin + Point{60, 10};
    send(LongPressEvent{word, word, TouchPhase::Started});
    send(LongPressEvent{word, word, TouchPhase::Ended});
    EXPECT_LT(find_text("Select All")->right(), bounds_of("window-touch-selection").right());

    click(find_text("Copy")->center());
    EXPECT_EQ(app().read_clipboard()->text, "brave");
    EXPECT_FALSE(shows("Copy"));
}

// Keeps the list's state in two flags: a search or a reopening shows the list, a dismissal hides
// it, and stepping sets or clears the selection. The log is its own, apart from the one of the
// test.
struct Fruit : SuggestionSource {
    std::uint64_t key() const override { return 1; }
    void search(std::string_view query, Context&) override {
        log.push_back("search " + std::string(query));
        visible = true;
    }
    void reopen(Context&) override { visible = true; }
    void dismiss(Context&) override { visible = false; }
    bool is_visible() const override { return visible; }
    bool has_selection() const override { return selected; }
    void select_next(Context&) override { selected = true; }
    void select_prev(Context&) override { selected = false; }
    // Leaves `visible` as it is, so a confirmation alone does not hide the list.
    void confirm(const base::input::Enter&, Context&) override { log.push_back("confirm"); }
    Element render_list(ControlSize, Length, Context&) override { return "apple"; }
    std::shared_ptr<lists::ItemsHeight> items_height() const override { return heights; }

    std::shared_ptr<lists::ItemsHeight> heights = std::make_shared<lists::ItemsHeight>();
    std::vector<std::string> log;
    bool visible = false;
    bool selected = false;
};

TEST_F(InputTest, SuggestionsFollowTheTrimmedTextAndTakeTheKeysWhileTheyShow) {
    const auto fruit = std::make_shared<Fruit>();
    customise = [&](Input& field) { field.suggestions(fruit); };
    show_field();
    type("a");
    type(" ");
    EXPECT_GT(find_text("apple")->top(), bounds_of("field").top() + 20);

    // Escape hides the list and down reopens it with nothing selected, so enter closes it without
    // confirming. In the last step one down reopens, the next selects and enter confirms, after
    // which the list stays because the source did not hide it.
    for (const auto& [keys, shown] :
         {std::pair{"escape", false}, {"down", true}, {"enter", false}, {"down down enter", true}}) {
        press(keys);
        EXPECT_EQ(shows("apple"), shown) << keys;
    }
    // The space typed after `a` leaves the trimmed text the same, so there is no second search.
    EXPECT_EQ(fruit->log, (std::vector<std::string>{"search a", "confirm"}));

    click(center_of("field"));
    EXPECT_TRUE(shows("apple"));
    click({400, 500});
    EXPECT_FALSE(shows("apple"));
}

}  // namespace
}  // namespace quorbin::tamsi
