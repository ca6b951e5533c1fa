/*
 * Runs completion, hover, definition, code action, hint and token requests against in-process
 * providers that answer after a set delay. A test acts on the editor, lets time pass with advance,
 * and then looks at two things: the requests logged by Server and the state kept in the editor's
 * extras. Requests are logged when made, not when answered, so a test can act between the two and
 * show what becomes of an answer that comes too late. Taking the log empties it, so each look
 * covers just what was asked since the one before.
 */
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/features/code_actions.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/features/definitions.h"
#include "tamsi/base/input/features/hover.h"

#include <gmock/gmock.h>

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Answers every request after `delay`, and logs it.
struct Server final : CompletionProvider,
                      HoverProvider,
                      DefinitionProvider,
                      InlayHintProvider,
                      SemanticTokenProvider {
    std::vector<std::string> asked;
    std::string ghost;
    std::string target = "file:///other.tex";
    Duration delay = 10ms;
    /// Else every completion request is answered with nothing.
    bool knows_words = true;

    // Takes its arguments by value, so they live in the coroutine's frame for the whole sleep.
    // Being static, it also serves Fixer, which has no Server.
    template <typename T>
    static Answer<T> answer_after(Duration wait, T value) {
        co_await sleep(wait);
        co_return value;
    }
    template <typename T>
    Answer<T> answer(std::string request, T value) {
        // This function is no coroutine, so the log entry is written during the call itself and a
        // test can check it before any time has passed.
        asked.push_back(std::move(request));
        return answer_after(delay, std::move(value));
    }

    // Everything but a space asks for completions, which lets tests type spaces without opening a
    // menu.
    bool is_completion_trigger(size_t, std::string_view typed) override { return typed != " "; }
    Answer<CompletionItems> completions(const Rope&, size_t, const lsp::CompletionContext& trigger,
                                        Context&) override {
        return answer("complete " + trigger.trigger_character.value_or("invoked"),
                      knows_words ? CompletionItems{{"item"}} : CompletionItems{});
    }
    Answer<std::vector<lsp::InlineCompletionItem>> inline_completion(const Rope&, size_t, Context&) override {
        // The bool is the element count: an empty ghost gives no items, any other text gives one.
        return answer("ghost", std::vector<lsp::InlineCompletionItem>(!ghost.empty(), {ghost}));
    }
    Answer<std::optional<lsp::Hover>> hover(const Rope&, size_t offset, Context&) override {
        return answer("hover " + std::to_string(offset), std::optional(lsp::Hover{{"text"}}));
    }
    Answer<LocationLinks> definitions(const Rope&, size_t offset, Context&) override {
        // Characters 4 to 7 of the first line are the word two in the tests' text one two.
        return answer("define " + std::to_string(offset),
                      LocationLinks{{.target_uri = target, .target_selection_range = {{0, 4}, {0, 7}}}});
    }
    Answer<std::vector<lsp::InlayHint>> fetch_inlay_hints(const Rope&, Range, Context&) override {
        return answer("hints", std::vector<lsp::InlayHint>{{{0, 1}, {"hint"}}});
    }
    lsp::SemanticTokensLegend legend() const override { return {{"keyword"}}; }
    Answer<std::vector<lsp::SemanticToken>> fetch_semantic_tokens(const Rope&, Range, Context&) override {
        return answer("tokens", std::vector<lsp::SemanticToken>{{0, 0, 1}});
    }
};

// Offers a single action whose title names the provider and the selection size, so that a test can
// tell from the text alone which provider ran and on what. With abc selected, slow offers slow3.
// The name broken makes it fail at once instead.
struct Fixer final : CodeActionProvider {
    Fixer(std::string provider_name, Duration wait) : name(std::move(provider_name)), delay(wait) {}

    std::string id() const override { return name; }
    Answer<std::vector<lsp::CodeAction>> fetch_code_actions(Entity<InputBaseState>, Range selection,
                                                            Context&) override {
        if (name == "broken")
            return Answer<std::vector<lsp::CodeAction>>::ready(fail("no answer"));
        return Server::answer_after(delay,
                                    std::vector<lsp::CodeAction>{{name + std::to_string(selection.size())}});
    }
    // A coroutine, so that the edit waits for the editor's update to end. It never reads the context.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-reference-coroutine-parameters)
    Answer<void> run_code_action(Entity<InputBaseState> editor, lsp::CodeAction action, Context&) override {
        // Replaces the selections the editor has when the action runs, which need not be those it
        // was offered for.
        editor.update([&](InputBaseState& state) {
            state.change_text(TextReplacement::selections(action.title), ChangeOptions::program());
        });
        co_return {};
    }

    std::string name;
    Duration delay;
};

class Features : public InputFixture {
protected:
    Features() { show(make_editor(context())); }

    // Takes pointers to members of Lsp and puts the one server into each of those slots, so
    // requests of different kinds share a log and their order can be compared.
    void install(auto... slots) {
        update([&](InputBaseState& state) { ((extras_of(state).lsp.*slots = server), ...); });
    }
    const EditorExtras& extras() const { return extras_of(*input); }
    const ContextMenuContent& menus() const { return extras().menu_content; }
    std::vector<std::string> take_asked() { return std::exchange(server->asked, {}); }

    // Hands the handler a text offset directly, so no layout or pixel position is involved.
    void point_at(size_t offset, Modifiers modifiers = {}) {
        input.update(handle_mouse_move, offset, MouseMoveEvent{.modifiers = modifiers});
    }
    // Tells whether the click was taken as a link; if not, it is left to the ordinary mouse
    // handling.
    bool click_at(size_t offset, Modifiers modifiers) {
        return input.update(handle_click_hover_definition, offset, MouseDownEvent{.modifiers = modifiers});
    }

    std::shared_ptr<Server> server = std::make_shared<Server>();
};

TEST_F(Features, CompletionFollowsTheWordBeingTyped) {
    install(&Lsp::completion_provider);
    set("x.|");
    press("a b c backspace");
    advance(10ms);
    // Each key asks at once, without waiting for the answer before it, and sends the word up to
    // the caret. Backspace asks again for the shorter word.
    EXPECT_THAT(take_asked(), ElementsAre("complete a", "complete ab", "complete abc", "complete ab"));
    // Offset 2 is where the word starts, just after x. in the text.
    EXPECT_EQ(menus().trigger_offset, 2u);
    EXPECT_TRUE(menus().completions.open);

    press("space");
    EXPECT_FALSE(menus().completions.open);
    set("x.é_1|");
    dispatch(ShowCompletions{});
    // An explicit request carries no trigger character, hence invoked. As this is the whole log,
    // neither the space nor the new text asked for anything.
    EXPECT_THAT(take_asked(), ElementsAre("complete invoked"));
    EXPECT_EQ(menus().query, "é_1");
}

TEST_F(Features, OnlyAnAnswerThatOpensOrChangesTheMenuIsDrawn) {
    install(&Lsp::completion_provider);
    int notified = 0;
    const Subscription counting = observe(input, [&] { ++notified; });
    server->knows_words = false;
    press("a");
    // The key press may notify by itself, so the count starts again before the answer arrives.
    notified = 0;
    advance(10ms);
    EXPECT_EQ(take_asked().size(), 1u);
    EXPECT_FALSE(menus().completions.open);
    EXPECT_EQ(notified, 0);

    server->knows_words = true;
    press("b");
    notified = 0;
    advance(10ms);
    EXPECT_TRUE(menus().completions.open);
    EXPECT_GT(notified, 0);
    // An empty answer leaves the menu closed.
    server->knows_words = false;
    press("c");
    advance(10ms);
    EXPECT_FALSE(menus().completions.open);
}

TEST_F(Features, ALateCompletionOpensNothing) {
    install(&Lsp::completion_provider);
    // Each second key makes the pending answer stale in its own way: by moving the caret,
    // selecting, ending the word or dismissing. All of them come before the 10 ms are over.
    for (const char* keys : {"a left", "a shift-left", "a space", "a escape"}) {
        press(keys);
        advance(10ms);
        EXPECT_FALSE(menus().completions.open) << keys;
    }
    press("a");
    // Losing focus while the request is under way has the same effect.
    context().blur();
    advance(10ms);
    EXPECT_EQ(menus().completions.generation, 0u);
}

TEST_F(Features, InsertingACompletionNeverAsksAgain) {
    install(&Lsp::completion_provider);
    // The label replaces the range 2 to 4, and its open bracket gets no closer. The insert_text rd
    // is added after the typed wo, giving word. A text_edit brings its own range, here the whole
    // five characters, and overrides the one passed in.
    const std::pair<lsp::CompletionItem, std::string_view> cases[] = {
        {{.label = "word("}, "a word(|."},
        {{.label = "word", .insert_text = "rd"}, "a word|."},
        {{.label = "word", .text_edit = {{{{0, 0}, {0, 5}}, "all"}}}, "all|"},
    };
    for (const auto& [item, expected] : cases) {
        set("a wo|.");
        input.update(insert_completion, item, Range{2, 4});
        // A full second is long enough for a delayed ghost text request to show up in the log too.
        advance(1s);
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_THAT(take_asked(), IsEmpty());
    // The prefix is three bytes long, which would end inside the second é, so the range is cut
    // back to 2.
    EXPECT_THAT(highlight_prefix("abc", {"éé"}), ElementsAre(Range{0, 2}));
    // An empty filter_text highlights nothing, even though the label matches.
    EXPECT_THAT(highlight_prefix("abc", {.label = "abc", .filter_text = ""}), IsEmpty());
}

TEST_F(Features, AnOpenMenuGetsTheKeysFirst) {
    install(&Lsp::completion_provider);
    // Accepts every action it is given, so a key that still reaches the text shows that the menu
    // no longer stood in the way.
    update(
        [](InputBaseState& state) { extras_of(state).menu_action_handler = [](auto&&...) { return true; }; });
    set("|\nb");
    press("a");
    advance(10ms);
    press("down");
    EXPECT_TRUE(menus().completions.open);
    press("enter");
    EXPECT_EQ(shown(), "a|\nb");
    // The handler would take this Enter as well, so the line break shows that the first one closed
    // the menu.
    press("enter");
    EXPECT_EQ(shown(), "a\n|\nb");

    check({{"(|)", "a", "(a|)"}});
    advance(10ms);
    press(")");
    EXPECT_FALSE(menus().completions.open) << "stepping over a closer leaves the word";
}

TEST_F(Features, GhostTextComesAfterAPauseAndTabTakesIt) {
    install(&Lsp::completion_provider);
    server->ghost = "boo";
    press("space");
    // The pause is 300 ms and each key starts it again: 299 ms twice, with a space in between,
    // asks for nothing.
    advance(299ms);
    press("space");
    advance(299ms);
    EXPECT_THAT(take_asked(), IsEmpty());
    // Now 319 ms after the last key, which covers the pause of 300 and the answer's 10.
    advance(20ms);
    // The first Tab takes boo; the second finds no ghost text and indents by two spaces.
    press("tab tab");
    EXPECT_EQ(shown(), "  boo  |");

    press("space");
    advance(1s);
    press("escape");
    EXPECT_FALSE(extras().inline_completion.item);
    EXPECT_EQ(escaped, 0);
}

TEST_F(Features, HoverWaitsOnlyForTheFirstPopover) {
    install(&Lsp::hover_provider);
    set("|one two three");
    point_at(9);
    // The wait is 150 ms and moving to another word restarts it. After the second 149 ms another
    // 11 cover the last one and the answer's 10.
    advance(149ms);
    point_at(1);
    advance(149ms);
    EXPECT_THAT(take_asked(), IsEmpty());
    advance(11ms);
    EXPECT_EQ(extras().hover_popover.value().range, (Range{0, 3}));

    // Still inside the word that is showing, so nothing is asked even after a second.
    point_at(2);
    advance(1s);
    // With a popover already open the next word is asked for without the wait, so 10 ms are
    // enough.
    point_at(5);
    advance(10ms);
    EXPECT_THAT(take_asked(), ElementsAre("hover 1", "hover 5"));
    EXPECT_EQ(extras().hover_popover.value().range, (Range{4, 7}));
    point_at(5, {.alt = true});
    EXPECT_FALSE(extras().hover_popover);

    // Asked for by action, the popover belongs to the word at the caret, offset 0, and not to the
    // one under the pointer.
    dispatch(ShowHover{});
    advance(10ms);
    EXPECT_EQ(extras().hover_popover.value().range, (Range{0, 3}));
    press("escape");
    EXPECT_FALSE(extras().hover_popover);
    EXPECT_EQ(escaped, 0);
}

TEST_F(Features, EscapeTakesAwayOneThingAtATime) {
    install(&Lsp::hover_provider);
    set("|one two|");
    point_at(1);
    advance(1s);
    ASSERT_TRUE(extras().hover_popover);

    // Three presses peel off the popover, then the second caret, and the third finds nothing left
    // and passes on.
    press("escape");
    EXPECT_FALSE(extras().hover_popover);
    EXPECT_EQ(shown(), "|one two|");
    press("escape");
    EXPECT_EQ(shown(), "|one two");
    EXPECT_EQ(escaped, 0);
    press("escape");
    EXPECT_EQ(shown(), "|one two");
    EXPECT_EQ(escaped, 1);
}

TEST_F(Features, AClickOnALinkGoesToTheDefinition) {
    install(&Lsp::definition_provider);
    std::vector<std::string> offered;
    update([&](InputBaseState& state) {
        extras_of(state).lsp.show_document = [&](const auto& document, Context&) {
            // The comma records the address and returns true, which tells the editor that the
            // document has been shown, so its own selection stays where it was.
            return offered.push_back(document.uri), true;
        };
    });
    set("|one two");
    auto modifiers = Modifiers::secondary_key();
    point_at(1, modifiers);
    advance(10ms);
    // Offset 2 lies in the same word as 1, so the known link is kept and no second request is
    // made.
    point_at(2, modifiers);
    EXPECT_THAT(take_asked(), ElementsAre("define 1"));
    EXPECT_FALSE(click_at(5, modifiers));
    EXPECT_TRUE(click_at(2, modifiers));
    // With alt held as well, the click no longer counts as following a link.
    modifiers.alt = true;
    EXPECT_FALSE(click_at(2, modifiers));
    EXPECT_THAT(offered, ElementsAre("file:///other.tex"));
    EXPECT_EQ(shown(), "|one two");

    press("x");
    EXPECT_FALSE(extras().hover_definition);
}

TEST_F(Features, GoToDefinitionJumpsUnlessTheUserMovedOn) {
    install(&Lsp::definition_provider);
    set("|one two");
    dispatch(GoToDefinition{});
    // The caret moves before the answer is in, so the answer is dropped and the caret stays where
    // the user put it.
    press("right");
    advance(10ms);
    EXPECT_EQ(shown(), "o|ne two");

    dispatch(GoToDefinition{});
    advance(10ms);
    EXPECT_EQ(shown(), "one ^two|");

    set("|one two");
    // A web address is opened through the desktop and leaves the selection alone.
    server->target = "https://example.org/";
    dispatch(GoToDefinition{});
    advance(10ms);
    EXPECT_EQ(shown(), "|one two");
    EXPECT_THAT(desktop().opened_urls, ElementsAre("https://example.org/"));
}

TEST_F(Features, CodeActionsAreListedByProviderAndGoBackToIt) {
    update([](InputBaseState& state) {
        extras_of(state).lsp.code_action_providers = {std::make_shared<Fixer>("slow", 20ms),
                                                      std::make_shared<Fixer>("broken", 0ms),
                                                      std::make_shared<Fixer>("quick", 10ms)};
    });
    set("^abc|");
    press("ctrl-.");
    // Long enough for the slowest provider. The broken one adds no item and doesn't keep the
    // others from being listed.
    advance(20ms);
    // A copy, since performing an action may change the menu's own list.
    const auto items = menus().code_actions.items;
    ASSERT_EQ(items.size(), 2u);
    // quick answers 10 ms before slow, yet slow comes first: the order is that of the providers.
    EXPECT_EQ(items[0].action.title, "slow3");
    // No provider has the id gone, so this does nothing; the final quick3 shows that slow3 was not
    // put in.
    input.update(perform_code_action, CodeActionItem{items[0].action, "gone"});
    input.update(perform_code_action, items[1]);
    // The edit is made by a coroutine, which needs a turn to run even without a delay.
    advance(0ms);
    EXPECT_EQ(shown(), "quick3|");

    // Typing while the providers are still working keeps their late list from opening.
    press("ctrl-. x");
    advance(20ms);
    EXPECT_FALSE(menus().code_actions.open);
}

TEST_F(Features, ABurstOfEditsIsOneRefresh) {
    install(&Lsp::inlay_hint_provider, &Lsp::semantic_token_provider);
    set("a|");
    advance(50ms);
    // Restarts the wait of 100 ms begun by the text above. Without that, requests would be out by
    // the 149 ms that have passed at the next check.
    press("b");
    advance(99ms);
    EXPECT_THAT(take_asked(), IsEmpty());
    // 110 ms after the key: 100 of waiting and 10 for the answers.
    advance(11ms);
    EXPECT_THAT(take_asked(), ElementsAre("tokens", "hints"));
    EXPECT_EQ(extras().lsp.semantic_tokens.size(), 1u);

    press("c");
    int redraws = 0;
    // Watches from after the key press, so only redraws caused by the answers are counted.
    const auto watch = observe(input, [&] { ++redraws; });
    advance(110ms);
    EXPECT_EQ(redraws, 0) << "the answers are the same as before";

    // The x goes in before the hint, which moves from 1 to 2 at once, ahead of any new answer.
    press("home x");
    EXPECT_THAT(extras().lsp.inlay_hints.inlays(), ElementsAre(Inlay{"hint", 2}));
    set("|new");
    EXPECT_THAT(extras().lsp.inlay_hints.inlays(), IsEmpty());
    EXPECT_THAT(extras().lsp.semantic_tokens, IsEmpty());
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
