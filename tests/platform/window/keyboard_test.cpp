/*
 * Presses keys and types text in a test window and checks who receives them: key bindings, action
 * handlers, key listeners, the focused field or the application. Handlers write their names with
 * `note`, and `noted` gives back what was written since it was last asked, so most tests compare
 * an ordered list of names. The tests of questions and file panels also check what is held back
 * while those wait. The last tests cover the focus itself: tab order, focus and blur listeners,
 * and what remains when the focused element vanishes. `KeysUnderWay` is tested without a window,
 * on times it is handed.
 */
#include "platform/input/input_handler.h"
#include "platform/task/task.h"
#include "platform/window/window_test.h"
#include "testing/results.h"

namespace quorbin::test {
namespace {

QUORBIN_ACTION(keyboard_test, Inner);
QUORBIN_ACTION(keyboard_test, Outer);
QUORBIN_ACTION(keyboard_test, Elsewhere);

/// Collects what is typed.
struct Field : View, InputHandler {
    // The input handler is registered while the canvas is drawn, so typed text finds this field
    // only by way of a frame that contains it. The key context "Field" is what the bindings in
    // these tests match on.
    Element render(Context&) override {
        return div().track_focus(focus).key_context("Field").child(
            canvas([this](Bounds bounds, Context& context) {
                context.handle_input(focus, entity_from(this), bounds);
            }));
    }

    // The range is ignored and the text appended, so `text` records what arrived and in which
    // order, not an edit at a caret.
    void replace_text_in_range(std::optional<Utf16Range>, std::string_view typed, Context&) override {
        text += typed;
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range>, std::string_view,
                                        std::optional<Utf16Range>, Context&) override {}
    void unmark_text(Context&) override {}
    std::optional<Utf16Selection> selected_text_range(Context&) override { return {}; }
    std::optional<Utf16Range> marked_text_range(Context&) override { return {}; }
    std::optional<std::string> text_for_range(Utf16Range, std::optional<Utf16Range>&, Context&) override {
        return {};
    }
    std::optional<Bounds> bounds_for_range(Utf16Range, Bounds, Context&) override { return {}; }

    FocusHandle focus = FocusHandle::create();
    std::string text;
};

class Keyboard : public WindowTest {
protected:
    // Goes through `update`, so focus listeners have run when it returns. A test that must set the
    // focus without that calls `context().focus` itself.
    void focus(const FocusHandle& handle) {
        update([&](Context& context) { context.focus(handle); });
    }

    Entity<Field> field = make_entity<Field>();
    FocusHandle first = FocusHandle::create(), second = FocusHandle::create(), group = FocusHandle::create();
};

// Both bindings match "a". The one for "Field" lies deeper than the one for "Panel", so `Inner`
// runs first, and `Outer` gets its turn only because every `Inner` handler passed the key on.
TEST_F(Keyboard, APressTriesInterceptorsBindingsListenersAndTypingUntilOneKeepsIt) {
    const std::vector<std::string> stages{"interceptor", "capture", "inner", "outer", "key capture", "key"};
    std::string keeper;
    // A stage says outright whether it keeps the key or passes it on, so the order found does not
    // rest on what a handler does by default.
    auto stage = [&](std::string name) {
        return [&, name](Context& context) {
            note(name)();
            name == keeper ? context.stop_propagation() : context.propagate();
        };
    };
    app().intercept_keystrokes(stage("interceptor")).detach();
    app().bind_keys({{"a", Inner{}, "Field"}, {"a", Outer{}, "Panel"}});
    show([&](Context&) {
        return div()
            .key_context("Panel")
            .capture_action<Inner>(stage("capture"))
            .on_action<Outer>(stage("outer"))
            .capture_key_down(stage("key capture"))
            .child(div().on_action<Inner>(stage("inner")).on_key_down(stage("key")).child(field));
    });
    focus(field->focus);

    for (auto last = stages.begin(); last != stages.end(); ++last) {
        // The keeper moves one stage further each round, and the stages up to and including it
        // must have run. With "inner" as keeper the list is interceptor, capture, inner.
        keeper = *last;
        press("a");
        EXPECT_EQ(noted(), std::vector(stages.begin(), last + 1));
    }
    // Typing comes after the last stage, so in all rounds so far some stage kept the key from the
    // field.
    EXPECT_EQ(field->text, "");
    keeper.clear();
    // With no keeper the plain "a" passes all the stages and is typed. The second press adds
    // nothing, as a key with cmd held types no text.
    press("a cmd-a");
    EXPECT_EQ(field->text, "a");
}

TEST_F(Keyboard, AQuestionWaitsForTypingToPauseButOneThatAKeyAsksForOpensAtOnce) {
    std::vector<Task<std::optional<std::size_t>>> answers;
    auto ask = [&](Context& context) { answers.push_back(context.prompt({.message = "Sure?"})); };
    app().bind_keys({{"cmd-k", Inner{}, "Field"}, {"delete", Outer{}, "Field"}});
    show([&](Context&) {
        return div().key_context("Field").on_action<Inner>(ask).on_action<Outer>(ask).child(field);
    });
    focus(field->focus);
    std::size_t seen = 0;
    // How many opened, and whether each knew if a key asked for it.
    std::vector<bool> amid_typing;
    // Takes the prompts out of the window, so each is counted once, and returns how many were
    // added since the last call: with `seen` at 1 and two flags recorded, it returns 1 and sets
    // `seen` to 2.
    auto opened = [&] {
        for (const auto& open : std::exchange(window().prompts, {}))
            amid_typing.push_back(open.prompt.amid_typing);
        return amid_typing.size() - std::exchange(seen, amid_typing.size());
    };

    // As a file changed on disk asks, between two letters.
    type("a");
    update(ask);
    advance(prompt_typing_pause / 2);
    type("b");
    EXPECT_EQ(opened(), 0u);
    // The pause counts from the last letter, not from the question. By the end of this step one
    // and a half pauses less a millisecond have gone by since "a", but "b" came in between and
    // started the wait anew.
    advance(prompt_typing_pause - std::chrono::milliseconds(1));
    EXPECT_EQ(opened(), 0u);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(opened(), 1u);

    // A shortcut, or a key that types nothing, is answered by its question at once, also amid typing.
    for (const char* key : {"cmd-k", "delete"}) {
        type("c");
        press(key);
        EXPECT_EQ(opened(), 1u) << key;
    }
    // After a shortcut, the typing has ended.
    press("cmd-k");
    // The shortcut's own question is taken away here, so the next count shows only the one asked
    // through `update`.
    EXPECT_EQ(opened(), 1u);
    update(ask);
    EXPECT_EQ(opened(), 1u);
    EXPECT_EQ(field->text, "abcc");
    // The first and last questions came through `update`, the three between from keys. The last is
    // true although it opened without a wait: the flag tells that no key asked, not that the
    // question was held back.
    EXPECT_EQ(amid_typing, (std::vector<bool>{true, false, false, false, true}));
}

// A key passes on, past the question, while the typing that was under way goes on. Once one key
// has been left to the question, the later ones are too, however soon they follow: after "enter"
// at a full pause, "y" a millisecond later no longer passes.
TEST(KeysUnderWay, KeysTypedBeforeAQuestionCouldBeReadGoOnAndTheFirstAnswerEndsThat) {
    using std::chrono::milliseconds;
    const auto pause = prompt_typing_pause;
    struct Case {
        const char* name;
        /// Each key with the time since the one before, the first since the question opened.
        std::vector<std::pair<const char*, Duration>> keys;
        // One entry for each key, in the same order: true where the key passes on.
        std::vector<bool> passes;
    };
    // In the first case "b" comes a pause and 10 ms after "a" and still passes, so a key between
    // them has kept the typing going. Escape is not such a key: in the case of the repeated
    // escapes, the second comes a full pause after "x" and is taken as the answer. The limit
    // itself is exclusive, as a gap of a pause less 1 ms passes and one of exactly a pause does
    // not.
    const Case cases[] = {
        {"typing that goes on, with the answer keys among it",
         {{"a", milliseconds(50)},
          {"space", pause / 2},
          {"escape", pause / 4},
          {"enter", milliseconds(10)},
          {"b", pause / 4},
          {"c", pause - milliseconds(1)}},
         {true, true, true, true, true, true}},
        {"an answer at once", {{"escape", milliseconds(100)}, {"a", milliseconds(1)}}, {false, false}},
        {"a mnemonic at once", {{"alt-k", milliseconds(100)}}, {false}},
        {"a key once the question has been read", {{"space", pause}, {"a", milliseconds(1)}}, {false, false}},
        {"the answer after the typing paused",
         {{"x", milliseconds(100)}, {"enter", pause}, {"y", milliseconds(1)}},
         {true, false, false}},
        {"answer keys keep no typing going",
         {{"x", milliseconds(100)}, {"escape", pause / 2}, {"escape", pause / 2}, {"escape", pause / 2}},
         {true, true, false, false}},
        {"a letter after a pause in the typing",
         {{"x", milliseconds(100)}, {"y", pause + milliseconds(1)}, {"escape", milliseconds(1)}},
         {true, false, false}},
    };
    for (const Case& test : cases) {
        // Time is only a number here, moved on by each key's gap, so the result does not depend on
        // how fast the test runs.
        Instant at{};
        KeysUnderWay keys(at);
        std::vector<bool> passes;
        for (const auto& [name, after] : test.keys) {
            at += after;
            passes.push_back(keys.passes_on(Keystroke::parse(name).value(), at));
        }
        EXPECT_EQ(passes, test.passes) << test.name;
    }
}

TEST_F(Keyboard, TextReachesAFieldThatWasOpenedSinceTheLastFrame) {
    struct Opened : Model {
        bool value = false;
    };
    const auto opened = make_entity<Opened>();
    const auto open = [&](bool value) {
        opened.update([&](Opened& self) {
            self.value = value;
            self.notify();
        });
    };
    show([&](Context&) { return div().child(opened->value ? Element(field) : Element()); });
    // The fixture's `focus` is used after closing, but the focus on the reopened field is set on
    // the context directly, with no `update` after it that could bring the window up to date.
    auto reopen = [&] {
        open(false);
        focus({});
        open(true);
        context().focus(field->focus);
    };
    reopen();
    // Text has two ways in, a key event that carries it and the input handler that the platform
    // asks for. Both are called on the delegate itself, and each has to find the reopened field.
    window().delegate.handle_event(KeyDownEvent{{.key = "a", .text = "a"}});
    reopen();
    window().delegate.with_input_handler(
        [](const ActiveInput& input) { input.handler.replace_text_in_range({}, "é", input.context); });
    EXPECT_EQ(field->text, "aé");
}

// With no focus, keys are matched at the window's root element only. The first press finds no
// "Root" context there and the control's binding does not count, so nothing runs; once the root
// has its context, its binding does.
TEST_F(Keyboard, WithNothingFocusedTheWindowsKeysWorkButNotAControls) {
    bool has_root_context = false;
    app().bind_keys({{"a", Inner{}, "Control"}, {"a", Outer{}, "Root"}});
    show([&](Context&) {
        auto root = div().on_action<Outer>(note("root"));
        if (has_root_context)
            root.key_context("Root");
        return std::move(root).child(
            div().track_focus(first).key_context("Control").on_action<Inner>(note("control")));
    });
    press("a");
    EXPECT_THAT(noted(), IsEmpty());
    has_root_context = true;
    redraw();
    press("a");
    EXPECT_THAT(noted(), ElementsAre("root"));
}

// `first` is drawn in a deferred element, yet actions sent to it still pass the element that owns
// it. `second` lies beside that owner, so from there `Inner` has no handler until the application
// adds one.
TEST_F(Keyboard, ActionsGoAlongAnyHandleThroughDeferredDrawsAndThenToTheApplication) {
    show([&](Context&) {
        return div()
            .child(div().on_action<Inner>(note("owner")).child(deferred(div().track_focus(first))))
            .child(div().track_focus(second));
    });
    focus(second);
    EXPECT_FALSE(context().is_action_available(Inner{}));
    EXPECT_TRUE(context().is_action_available(Inner{}, first));

    app().on_action<Inner>(note("application"));
    // Dispatching only queues the action, so nothing is noted inside the update. The second
    // dispatch goes by the focus at the time of the call, which is `second`: moving the focus to
    // `first` afterwards does not turn "application" into "owner".
    update([&](Context& context) {
        context.dispatch_action(Inner{}, first);
        context.dispatch_action(Inner{});
        context.focus(first);
        EXPECT_THAT(noted(), IsEmpty());
    });
    EXPECT_THAT(noted(), ElementsAre("owner", "application"));
}

// A key typed into one of the desktop's file panels, which stands over the window, is for the application
// alone: nothing in the window behind it, where the focus was, acts on it.
TEST_F(Keyboard, AKeyFromADesktopPanelRunsOnlyTheApplicationsOwnHandlerOfABindingMeantToActOverIt) {
    // Just the first key meets all conditions. The second is bound in a key context, which a panel
    // does not provide; the third's action has a handler only in the window; the fourth's is not
    // among those run over panels.
    app().bind_keys(
        {{"cmd-k", Inner{}}, {"cmd-j", Inner{}, "Field"}, {"cmd-l", Outer{}}, {"cmd-m", Elsewhere{}}});
    app().on_action<Inner>(note("application"));
    app().run_over_panels<Inner>();
    // The panel is modal: an application key that is not meant to act over it waits.
    app().on_action<Elsewhere>(note("behind the panel"));
    show([&](Context&) {
        return div().on_action<Outer>(note("window")).on_action<Inner>(note("window")).child(field);
    });
    focus(field->focus);
    const auto key_in_panel = host.callbacks.key_in_panel;
    ASSERT_TRUE(key_in_panel);
    EXPECT_TRUE(key_in_panel(must(Keystroke::parse("cmd-k"))));
    EXPECT_FALSE(key_in_panel(must(Keystroke::parse("cmd-j"))));
    EXPECT_FALSE(key_in_panel(must(Keystroke::parse("cmd-l"))));
    EXPECT_FALSE(key_in_panel(must(Keystroke::parse("cmd-m"))));
    EXPECT_FALSE(key_in_panel(must(Keystroke::parse("x"))));
    // Settled before looking, so that a handler set going by one of the refused keys would show in
    // the list too.
    settle();
    EXPECT_THAT(noted(), ElementsAre("application"));
    EXPECT_EQ(field->text, "");
}

// While a file panel waits over one window, the program's other windows wait with it: neither the
// application's keys nor those bound in a key context there act, nor a key listener, nor typing, but the keys
// of the actions meant to act over a panel, bound with a key context or without.
TEST_F(Keyboard, WhileAFilePanelWaitsAnotherWindowTakesOnlyTheKeysMeantToActOverIt) {
    // Unlike a key that comes from the panel itself, one pressed in this window has the focused
    // field's context, so cmd-j runs its action as cmd-k does.
    app().bind_keys({{"cmd-k", Inner{}},
                     {"cmd-j", Inner{}, "Field"},
                     {"cmd-l", Outer{}},
                     {"cmd-h", Outer{}, "Field"},
                     {"cmd-m", Elsewhere{}}});
    app().on_action<Inner>(note("over the panel"));
    app().run_over_panels<Inner>();
    app().on_action<Elsewhere>(note("application"));
    show([&](Context&) {
        return div().on_action<Outer>(note("window")).on_key_down(note("listener")).child(field);
    });
    focus(field->focus);

    // The lambda captures nothing, so its coroutine has no closure to depend on once it is
    // suspended in the prompt.
    auto answered =
        spawn([]() -> Task<bool> { co_return (co_await app().prompt_for_paths({})).has_value(); });
    settle();
    ASSERT_EQ(desktop().open_panels.size(), 1u);
    ASSERT_TRUE(app().file_panel_open());
    press("cmd-l cmd-h cmd-m cmd-k cmd-j");
    type("x");
    EXPECT_THAT(noted(), ElementsAre("over the panel", "over the panel"));
    EXPECT_EQ(field->text, "");

    desktop().open_panels.front().done(std::vector<Path>{});
    desktop().open_panels.pop_front();
    settle();
    ASSERT_FALSE(answered.is_pending());
    EXPECT_FALSE(app().file_panel_open());
    // Held, not kept for later: only the keys pressed after the answer act.
    press("cmd-l cmd-h cmd-m");
    type("y");
    // Only "y" reaches the key listener: the three shortcuts are kept by the actions they are
    // bound to, which come before listeners.
    EXPECT_THAT(noted(), ElementsAre("window", "window", "application", "listener"));
    EXPECT_EQ(field->text, "y");
}

TEST_F(Keyboard, TabGoesByIndexThenByDrawingOrderAndRound) {
    const auto late = FocusHandle::create().tab_stop(true).tab_index(1);
    first.tab_stop(true);
    second.tab_stop(true);
    show([&](Context&) {
        auto row = div();
        for (const auto& handle : {late, first, group, second})
            row.child(div().track_focus(handle));
        return row;
    });
    // `first` and `second` share the default index and follow their drawing order; `late` is drawn
    // before them but has index 1, so it comes last, and the next step goes round to `first`.
    for (const auto& expected : {first, second, late, first}) {
        context().focus_next();
        EXPECT_EQ(context().focused().id(), expected.id());
    }
    context().focus_prev();
    EXPECT_EQ(context().focused(), late);
    // `group` is no tab stop, but its place in the drawing order still counts: the next stop after
    // it is `second`.
    focus(group);
    context().focus_next();
    EXPECT_EQ(context().focused(), second);
}

TEST_F(Keyboard, FocusListenersFollowNestingAndActivation) {
    show([&](Context&) {
        return div().track_focus(group).child(div().track_focus(first)).child(div().track_focus(second));
    });
    context().on_focus(first, note("focus")).detach();
    context().on_blur(first, note("blur")).detach();

    focus(first);
    EXPECT_THAT(noted(), ElementsAre("focus"));
    EXPECT_TRUE(group.contains_focused(context()));
    EXPECT_FALSE(second.contains_focused(context()));
    // A window that is no longer active counts as having lost its focus, though the handle stays
    // focused: on activation the listener hears "focus" again, which is why the last list begins
    // with it.
    host.set_active(nullptr);
    settle();
    EXPECT_THAT(noted(), ElementsAre("blur"));
    host.set_active(&window());
    settle();
    focus(second);
    EXPECT_THAT(noted(), ElementsAre("focus", "blur"));
}

// Whether `group` contains the focus depends on a nesting that only the tree being built declares,
// so the first frame shown must already take it into account to read "inside".
TEST_F(Keyboard, FocusGivenBeforeTheFirstDrawIsShownAndWhenLostOffersWhatWasAroundIt) {
    bool has_inner = true;
    open([&](Context& context) {
        first.focus(context);
        return view_of([&](Context& context) {
            return div()
                .track_focus(group)
                .child(group.contains_focused(context) ? "inside" : "outside")
                .child(has_inner ? div().track_focus(first) : div());
        });
    });
    EXPECT_THAT(texts(), ElementsAre("inside"));

    // When the element of `first` is gone from the tree, the restore target is the focusable
    // element that surrounded it, here `group`.
    context().on_focus_lost([](Context& context) { context.focus(context.focus_restore_target()); }).detach();
    has_inner = false;
    redraw();
    EXPECT_EQ(context().focused(), group);
}

}  // namespace
}  // namespace quorbin::test
