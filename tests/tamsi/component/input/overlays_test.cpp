/*
 * Checks what opens over an editor: completions with their documentation, code actions, hovers and
 * diagnostics. The providers are small local types, put into the state's extras, that answer at
 * once, so no test has to wait for an answer. A test then types, presses or points in the editor
 * and finds the popup by its id or its text. Positions are compared with the laid out text, which
 * fixes the side on which a popup opens and its gap.
 */
#include "platform/text/text_system.h"
#include "styled_input_fixture.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/component/input/overlays/completion_menu.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

using namespace base::input;
using namespace std::chrono_literals;

// Gives the same 31 items whatever is typed: `section` with its documentation, then `set1` to
// `set30`. All the labels begin with `se`, so they all fit what the tests type.
struct Commands : CompletionProvider {
    Answer<CompletionItems> completions(const Rope&, size_t, const lsp::CompletionContext&,
                                        Context&) override {
        CompletionItems items{
            {.label = "section",
             .detail = "heading",
             .documentation = {{"Starts a section.\n\nIt is numbered.\n\n```tex\nx\n```"}}}};
        for (int number = 1; number <= 30; ++number)
            items.push_back({.label = "set" + std::to_string(number)});
        return Answer<CompletionItems>::ready(items);
    }
    bool is_completion_trigger(size_t, std::string_view typed) override {
        return typed == "s" || typed == "e";
    }
};

class OverlaysTest : public StyledInputFixture {
protected:
    // The provider has to be in place before `se` is typed, since typing is what asks for
    // completions. The caret goes to the end first, so a text of many line feeds places the menu
    // low in the window.
    void complete_at_end_of(std::string text, Size window = default_window_size) {
        show_editor(std::move(text), window);
        change([](InputBaseState& state) {
            extras_of(state).lsp.completion_provider = std::make_shared<Commands>();
        });
        press("cmd-end");
        type("se");
    }

    // An empty range still has bounds: they give the top and bottom of the caret's line, from
    // which the menu keeps its distance.
    Bounds caret_line() const { return bounds_of_text(Range::at(input->cursor())); }
};

TEST_F(OverlaysTest, CompletionsAreChosenWithTheKeysOrThePointer) {
    complete_at_end_of("");
    const Bounds menu = bounds_of("completion-menu");
    EXPECT_NEAR(menu.top(), caret_line().bottom() + 4, 1);
    EXPECT_EQ(menu.height(), 246);
    EXPECT_EQ(bounds_of("completion-documentation").left(), menu.right() + 4);
    EXPECT_TRUE(shows("It is numbered."));
    // The documentation is drawn as Markdown, so the language named after the code fence is not
    // part of the visible text.
    EXPECT_FALSE(shows("tex"));

    // The first item is selected as the menu opens, so going up wraps round to the last.
    press("up");
    EXPECT_TRUE(shows("set30"));
    // With the modifier, enter neither accepts the item nor closes the menu: the plain enter after
    // it still finds `set30` selected.
    press("cmd-enter");
    EXPECT_EQ(input->value(), "se");
    press("enter");
    EXPECT_EQ(input->value(), "set30");
    EXPECT_FALSE(find("completion-menu"));

    type(" se");
    // The label replaces only the `se` before the caret, so `set30` and the space stay.
    click(find_text("set2")->center());
    EXPECT_EQ(input->value(), "set30 set2");
    EXPECT_TRUE(input->is_focused());

    type(" s");
    press("escape");
    EXPECT_FALSE(find("completion-menu"));
    // The next trigger character asks for completions again, so the press outside has a menu to
    // close.
    type("e");
    click({700, 550});
    EXPECT_FALSE(find("completion-menu"));
}

TEST_F(OverlaysTest, WithoutRoomTheMenuFlipsAndTheDocumentationGoesBelowIt) {
    // Twenty-four line feeds put the caret on the 25th line, low in a small window. There is no
    // room for the menu below it, nor for the documentation beside the menu.
    complete_at_end_of(std::string(24, '\n'), {600, 600});
    const Bounds documentation = bounds_of("completion-documentation");
    // The menu and its documentation move above the caret together. The documentation is the lower
    // of the two, so its bottom edge keeps the gap of 4 to the line.
    EXPECT_NEAR(documentation.bottom(), caret_line().top() - 4, 1);
    EXPECT_EQ(documentation.top(), bounds_of("completion-menu").bottom() + 4);
    EXPECT_FALSE(shows("It is numbered."));
}

TEST_F(OverlaysTest, OnlyADetailTooLongForTheMenuEndsInAnEllipsisBesideItsWholeLabel) {
    // Three cases in one menu: a detail too long for it, a short label and detail, and a long
    // label whose detail still fits.
    struct Citations : CompletionProvider {
        Answer<CompletionItems> completions(const Rope&, size_t, const lsp::CompletionContext&,
                                            Context&) override {
            return Answer<CompletionItems>::ready(
                CompletionItems{{.label = "knuth1984book",
                                 .detail = "Zotero · The Art of Computer Programming · Knuth · 1968"},
                                {.label = "ko", .detail = "short"},
                                {.label = "kosmos:compact-hausdorff", .detail = "defn 7.1.1, last compile"}});
        }
        bool is_completion_trigger(size_t, std::string_view) override { return true; }
    };
    show_editor("");
    change([](InputBaseState& state) {
        extras_of(state).lsp.completion_provider = std::make_shared<Citations>();
    });
    type("k");

    const Bounds menu = bounds_of("completion-menu");
    EXPECT_EQ(menu.width(), 480);
    ASSERT_TRUE(find_text("knuth1984book"));
    // A long label's number is not cut.
    const auto number = find_text("defn 7.1.1, last compile");
    ASSERT_TRUE(number);
    // Compares the drawn width with what the text needs on its own at this size and font. Half a
    // pixel allows for rounding.
    EXPECT_GE(
        number->width() + 0.5f,
        text_system().layout_uncached("defn 7.1.1, last compile", 14, {.family = theme().font_family}).width);
    // It ends inside the menu, so it is drawn cut short with an ellipsis, not clipped at the edge.
    const auto detail = find_text("Zotero · The Art of Computer Programming · Knuth · 1968");
    ASSERT_TRUE(detail);
    EXPECT_LT(detail->right(), menu.right());
    EXPECT_GT(detail->left(), find_text("knuth1984book")->right());
}

TEST(CompletionHighlights, KeepOnlyWholeCharactersAndJoin) {
    // The text has six bytes, of which é takes 4 and 5. The range 4 to 5 would split that
    // character, 2 to 1 runs backwards and 0 to 9 passes the end, so all three are dropped. What
    // remains, 0 to 2 and 2 to 3, touches and joins to 0 to 3.
    EXPECT_EQ(retained_highlight_ranges("abcdé", {{2, 3}, {0, 2}, {2, 1}, {0, 9}, {4, 5}}),
              (std::vector<Range>{{0, 3}}));
}

TEST_F(OverlaysTest, ACodeActionGoesBackToItsProviderOnce) {
    struct Fixes : CodeActionProvider {
        std::string id() const override { return "fixes"; }
        Answer<std::vector<lsp::CodeAction>> fetch_code_actions(Entity<InputBaseState>, Range,
                                                                Context&) override {
            return Answer<std::vector<lsp::CodeAction>>::ready(
                std::vector<lsp::CodeAction>{{"Quote"}, {"Remove"}});
        }
        // Only records the title and edits nothing, so the text has to be unchanged afterwards.
        Answer<void> run_code_action(Entity<InputBaseState>, lsp::CodeAction action, Context&) override {
            run.push_back(action.title);
            return Answer<void>::ready();
        }
        std::vector<std::string> run;
    };
    const auto fixes = std::make_shared<Fixes>();
    show_editor("text");
    change([&](InputBaseState& state) { extras_of(state).lsp.code_action_providers = {fixes}; });
    update([](Context& context) { context.dispatch_action(ToggleCodeActions{}); });
    EXPECT_TRUE(shows("Quote"));
    // The first action is selected at the start, so one down reaches `Remove`.
    press("down enter");
    EXPECT_EQ(fixes->run, std::vector<std::string>{"Remove"});
    EXPECT_FALSE(shows("Quote"));
    EXPECT_EQ(input->value(), "text");
}

TEST_F(OverlaysTest, AHoverStaysWhileThePointerIsOnItAndOpensOnlyWebLinks) {
    struct Help : HoverProvider {
        Answer<std::optional<lsp::Hover>> hover(const Rope&, size_t, Context&) override {
            std::string text = "[local](file:///etc/passwd)\n\n[web](https://example.org)";
            // The extra paragraphs make the content taller than the box may be, so the size
            // checked below is its limit.
            for (int line = 0; line < 40; ++line)
                text += "\n\nmore";
            return Answer<std::optional<lsp::Hover>>::ready(lsp::Hover{{text}});
        }
    };
    show_editor("word");
    change([](InputBaseState& state) { extras_of(state).lsp.hover_provider = std::make_shared<Help>(); });
    const Bounds word = bounds_of_text({0, 4});
    move_mouse(word.center());
    // A hover waits for the pointer to rest on the word, so the clock has to move before the box
    // can be found.
    advance(200ms);
    const Bounds box = bounds_of("hover-popover-content");
    EXPECT_EQ(box.size, (Size{512, 320}));
    EXPECT_NEAR(box.top(), word.bottom(), 1);

    // The first click also takes the pointer from the word into the box, which has to stay open
    // for the second.
    for (const char* link : {"local", "web"})
        click(find_text(link)->origin + Point{5, 8});
    EXPECT_EQ(desktop().opened_urls, std::vector<std::string>{"https://example.org"});
    // The pointer leaves for a window laid over the box, then past the window's edge.
    send(MouseExitEvent{box.center()});
    EXPECT_TRUE(find("hover-popover-content"));
    send(MouseExitEvent{{box.center().x, -1}});
    EXPECT_FALSE(find("hover-popover-content"));

    move_mouse(word.center());
    advance(200ms);
    ASSERT_TRUE(find("hover-popover-content"));
    // Here the pointer stays in the window but is on neither the word nor the box, which closes it
    // too.
    move_mouse({5, 590});
    EXPECT_FALSE(find("hover-popover-content"));
    EXPECT_TRUE(input->is_focused());
}

TEST_F(OverlaysTest, ADiagnosticShowsAboveItsTextUntilThePointerLeaves) {
    show_editor("\n\n\n\n\\oops");
    change([](InputBaseState& state) {
        set_diagnostics(state, {{.range = {{4, 0}, {4, 5}}, .message = "Undefined control sequence"}});
    });
    const Bounds word = bounds_of_text({4, 9});
    move_mouse(word.center());
    // The clock has not moved since the pointer did: unlike a hover, a diagnostic opens at once.
    EXPECT_NEAR(bounds_of("hover-popover-content").bottom(), word.top(), 1);
    EXPECT_TRUE(shows("Undefined control sequence"));
    // Written in the error's colour, which is red where the theme names none, on its pale red.
    const Bounds message = *find_text("Undefined control sequence");
    int redness = 0;
    // Walks along the middle of the message and keeps the largest difference between red and
    // green. A strong red such as 0xe02020 gives 224 - 32 = 192, a pale one such as 0xffe0e0 only
    // 31, so the background alone cannot pass the limit of 100.
    for (float x = message.left(); x < message.right(); ++x) {
        const std::uint32_t rgb = color_at({x, message.center().y});
        redness = std::max(redness, int(rgb >> 16 & 0xff) - int(rgb >> 8 & 0xff));
    }
    EXPECT_GT(redness, 100);
    move_mouse({5, 590});
    EXPECT_FALSE(shows("Undefined control sequence"));
}

}  // namespace
}  // namespace quorbin::tamsi
