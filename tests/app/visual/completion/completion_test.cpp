#include "../toolbar/editor_fixture.h"
#include "app/visual/completion/completion.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/motion.h"
#include "app/visual/toolbar/commands.h"
#include "app/visual/toolbar/render.h"
#include "app/workspace/language/completions.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/state.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorbin::application::visual::completion {
namespace {

namespace base_input = tamsi::base::input;
using base_input::lsp::CompletionItemKind;

/// A visual editor whose source editor completes as the workspace's does.
class Completion : public testing::EditorTest {
protected:
    void start(std::string_view text, Size size = {1400, 700}) {
        EditorTest::start(text, size);
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                base_input::extras_of(state).lsp.completion_provider =
                    std::make_shared<language::Completions>(LanguageCells{});
            });
        });
    }

    /// Opens the list at the caret, as the toolbar does.
    void show() {
        on_editor([](VisualEditor& self, Context& context) { self.show_completions(context); });
        settle();
        redraw();
    }
    void use(toolbar::Tool tool) {
        on_editor([&](VisualEditor& self, Context& context) { toolbar::press(self, tool, context); });
        settle();
        redraw();
    }
    void keys(std::string_view keystrokes) {
        press(keystrokes);
        settle();
        redraw();
    }

    std::size_t caret() const { return source->selections().active().head(); }
    bool held_open() const { return base_input::extras_of(*source).menu_content.completions.open; }
    /// The source editor holds a one-item list for the empty word at `at`.
    void hold_list(std::size_t at) {
        update([&](Context&) {
            source.update([&](InputBaseState& state) {
                auto& menu = base_input::extras_of(state).menu_content;
                menu.trigger_offset = at;
                menu.query.clear();
                Item item;
                item.label = "eq:1";
                item.kind = CompletionItemKind::Reference;
                menu.completions.show({item});
                state.notify();
            });
        });
        redraw();
    }
    bool listed() const { return find("visual-completions").has_value(); }
    /// The indices of the rows drawn.
    std::vector<std::size_t> rows(std::size_t up_to = 32) const {
        std::vector<std::size_t> found;
        for (std::size_t index = 0; index < up_to; ++index) {
            if (find(ElementId("visual-completion", index)))
                found.push_back(index);
        }
        return found;
    }
};

/// A paper with `count` labels and the caret's paragraph last.
std::string labelled(std::size_t count, std::string_view last = "See ") {
    std::string text;
    for (std::size_t index = 1; index <= count; ++index)
        text += fmt::format("Stage {}.\\label{{k{:02}}}\n\n", index, index);
    return text + std::string(last) + "\n";
}

TEST(CompletionParts, PendingKeyRecordsTheInsertionAndMapsOffsetsThroughItsRemoval) {
    const auto ref = PendingKey::of("a b", "a \\ref{} b", Range::at(7), 4);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->start, 2u);
    EXPECT_EQ(ref->end, 9u);
    EXPECT_EQ(ref->growth, 7);
    EXPECT_EQ(ref->version, 4u);
    EXPECT_EQ(ref->caret, 7u);
    struct Case {
        std::size_t offset;
        std::size_t mapped;
    };
    for (const Case& c :
         {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{7, 2}, Case{8, 2}, Case{9, 2}, Case{10, 3}})
        EXPECT_EQ(ref->without(c.offset), c.mapped) << c.offset;

    // The common part never runs past the caret or ends before it.
    const auto doubled = PendingKey::of("aa", "aaa", Range::at(1), 1);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->start, 1u);
    EXPECT_EQ(doubled->end, 3u);

    EXPECT_FALSE(PendingKey::of("a", "a", Range::at(0), 1));
    EXPECT_FALSE(PendingKey::of("a", "\\cite{a}", Range{6, 7}, 1));
}

TEST(CompletionParts, RowsPicksAndTags) {
    EXPECT_EQ(first_row(0), 0u);
    EXPECT_EQ(first_row(7), 0u);
    EXPECT_EQ(first_row(8), 1u);
    EXPECT_EQ(first_row(9), 2u);
    EXPECT_EQ(stepped(11, 1, 12), 0u);
    EXPECT_EQ(stepped(0, -1, 12), 11u);
    EXPECT_EQ(stepped(0, 1, 1), 0u);
    EXPECT_EQ(stepped(0, -1, 1), 0u);
    EXPECT_EQ(Pick({3, 5}).in(3), 5u);
    EXPECT_EQ(Pick({3, 5}).in(4), 0u);

    struct Case {
        std::optional<CompletionItemKind> kind;
        std::optional<std::string> detail;
        std::string_view tag;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "cmd"},
        {CompletionItemKind::Function, std::nullopt, "cmd"},
        {CompletionItemKind::Text, std::nullopt, "cmd"},
        {CompletionItemKind::Module, std::nullopt, "env"},
        {CompletionItemKind::Value, "Knuth 1984", "cite"},
        {CompletionItemKind::File, std::nullopt, "file"},
        {CompletionItemKind::Reference, "Zotero library", "zotero"},
        {CompletionItemKind::Reference, "Zotero", "zotero"},
        {CompletionItemKind::Reference, "Zoter", "ref"},
        {CompletionItemKind::Reference, std::nullopt, "ref"},
        {CompletionItemKind::Folder, std::nullopt, "cmd"},
    };
    for (const Case& c : cases) {
        Item item;
        item.kind = c.kind;
        item.detail = c.detail;
        EXPECT_EQ(kind_tag(item), c.tag) << (c.detail ? *c.detail : "");
    }
}

TEST_F(Completion, TwelveItemsShowEightRowsEndingAtThePick) {
    start(labelled(12));
    use(toolbar::Tool::Ref);
    ASSERT_TRUE(listed());
    EXPECT_EQ(rows(), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(shows("1 of 12"));
    for (int step = 0; step < 9; ++step)
        keys("down");
    EXPECT_EQ(rows(), (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(shows("10 of 12"));
    EXPECT_GT(bounds_of(ElementId("visual-completion", 9)).top(),
              bounds_of(ElementId("visual-completion", 8)).top());
    // The popup hangs under the caret.
    const auto at = editor->caret_bounds();
    ASSERT_TRUE(at);
    EXPECT_NEAR(bounds_of("visual-completions").top(), at->bottom() + 4, 1);
    EXPECT_NEAR(bounds_of("visual-completions").left(), at->left(), 1);
}

TEST_F(Completion, AListWithNoRoomUnderTheCaretShowsOverItAndNeverCoversItsLine) {
    constexpr float margin = 8;
    bool above = false;
    for (const float height : {700.0f, 520.0f, 440.0f, 380.0f, 330.0f}) {
        start(labelled(12), {1400, height});
        select(text().size() - 1, text().size() - 1);
        use(toolbar::Tool::Ref);
        ASSERT_TRUE(listed()) << height;
        const auto at = editor->caret_bounds();
        ASSERT_TRUE(at) << height;
        const Bounds list = bounds_of("visual-completions");
        const bool below = list.top() >= at->bottom() + 3;
        EXPECT_TRUE(below || list.bottom() <= at->top() - 3)
            << "the list " << list.top() << ".." << list.bottom() << " covers the caret " << at->top() << ".."
            << at->bottom() << " in a window " << height << " high";
        EXPECT_NEAR(list.left(), at->left(), 1) << height;
        EXPECT_GE(list.top(), margin - 1) << height;
        EXPECT_LE(list.bottom(), height - margin + 1) << height;
        above = above || !below;
    }
    EXPECT_TRUE(above) << "no window left too little room under the caret";
}

TEST_F(Completion, EightItemsHaveNoFooterAndNineStartAtOne) {
    start(labelled(8));
    use(toolbar::Tool::Ref);
    EXPECT_EQ(rows().size(), 8u);
    EXPECT_FALSE(shows("1 of 8"));

    start(labelled(9));
    use(toolbar::Tool::Ref);
    EXPECT_EQ(rows().size(), 8u);
    EXPECT_TRUE(shows("1 of 9"));
}

TEST_F(Completion, AListThatOpensWithTheEditThatMovedTheCaretShowsUnderIt) {
    // The list is in before the window draws the edit, as its answer is on a loaded machine: the frame that
    // lays out the caret's new place is the first to hear of the list, and is to show it there. Nothing else
    // would draw the editor again, as the caret blinks alone.
    const auto typed = [this] { type("\\ref{"); };
    const auto at_once = [this] {
        update([&](Context&) {
            source.update([](InputBaseState& state) {
                const std::size_t end = state.text().size() - 1;
                state.change_text(base_input::TextReplacement::ranges({{Range::at(end), "\\ref{}"}}));
                base_input::set_selected_range_with_direction(state, Range::at(end + 5));
                auto& menu = base_input::extras_of(state).menu_content;
                menu.trigger_offset = end + 5;
                menu.query.clear();
                Item item;
                item.label = "k01";
                item.kind = CompletionItemKind::Reference;
                menu.completions.show({item});
                state.notify();
            });
        });
    };
    // A letter typed on while the list shows moves the caret along the word.
    const auto typed_on = [this] {
        type("\\ref{");
        settle();
        redraw();
        type("k");
    };
    for (const auto& [name, edit] : {std::pair<std::string_view, std::function<void()>>{"typed", typed},
                                     {"at once", at_once},
                                     {"typed on", typed_on}}) {
        start(labelled(2));
        select(text().size() - 1, text().size() - 1);
        settle();
        edit();
        settle();
        ASSERT_NE(text().find("See \\ref{"), std::string::npos) << name << ": " << text();
        ASSERT_TRUE(listed()) << name;
        const auto at = editor->caret_bounds();
        ASSERT_TRUE(at) << name;
        EXPECT_NEAR(bounds_of("visual-completions").top(), at->bottom() + 4, 1) << name;
        EXPECT_NEAR(bounds_of("visual-completions").left(), at->left(), 1) << name;
    }
}

TEST_F(Completion, UpAndDownGoRoundAndANewListStartsAtItsFirstItem) {
    start(labelled(12));
    use(toolbar::Tool::Ref);
    const std::size_t at = caret();
    keys("up");
    EXPECT_TRUE(shows("12 of 12"));
    keys("down");
    EXPECT_TRUE(shows("1 of 12"));
    EXPECT_EQ(caret(), at);
    for (int step = 0; step < 4; ++step)
        keys("down");
    EXPECT_TRUE(shows("5 of 12"));

    // Another list for the same word is picked from its top.
    update([&](Context&) {
        source.update([](InputBaseState& state) { base_input::dismiss_completion_overlay(state); });
    });
    show();
    EXPECT_TRUE(shows("1 of 12"));
}

TEST_F(Completion, AcceptingAKeyStepsPastItsBrace) {
    struct Case {
        std::string_view keys;
        std::string_view chosen;
    };
    for (const Case& c : {Case{"enter", "k01"}, Case{"tab", "k01"}, Case{"shift-enter", "k01"}}) {
        start(labelled(3));
        select(text().size() - 1, text().size() - 1);
        use(toolbar::Tool::Ref);
        keys(c.keys);
        const std::string expected = fmt::format("See \\ref{{{}}}", c.chosen);
        EXPECT_NE(text().find(expected), std::string::npos) << c.keys << ": " << text();
        EXPECT_EQ(caret(), text().find(expected) + expected.size()) << c.keys;
        EXPECT_FALSE(listed()) << c.keys;
    }

    start(labelled(3));
    select(text().size() - 1, text().size() - 1);
    use(toolbar::Tool::Ref);
    keys("down");
    click(bounds_of(ElementId("visual-completion", 2)).center());
    settle();
    redraw();
    EXPECT_NE(text().find("See \\ref{k03}"), std::string::npos) << text();
    EXPECT_EQ(caret(), text().find("See \\ref{k03}") + 13);

    // The shortcut modifier leaves the list alone.
    start(labelled(3));
    use(toolbar::Tool::Ref);
    const std::string before = text();
    keys("cmd-enter");
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(listed());
}

TEST_F(Completion, WithoutAListTheKeysDoWhatTheyDoInTheEditor) {
    start("First line.\n\nSecond line.\n");
    select_text("line.", true);
    const std::size_t at = caret();
    keys("down");
    EXPECT_GT(caret(), at);
    keys("up");
    EXPECT_EQ(caret(), at);
    keys("enter");
    EXPECT_NE(text().find("First \n\nline."), std::string::npos) << text();
}

TEST_F(Completion, EscapeForgetsAnswersAskedForBeforeIt) {
    start(labelled(3, "See \\ref{k0}"));
    select_text("k0}");
    select(text().find("k0}") + 2, text().find("k0}") + 2);
    show();
    ASSERT_TRUE(listed());
    keys("escape");
    EXPECT_FALSE(listed());
    // Enter now breaks the line: the answer came before the dismissal.
    const std::string before = text();
    keys("enter");
    EXPECT_EQ(text().find("\\ref{k01}"), std::string::npos) << text();
    EXPECT_NE(text(), before);

    // One asked for since then fills in, though its list was closed before it could be seen.
    start(labelled(3, "See \\ref{k0}"));
    select(text().find("k0}") + 2, text().find("k0}") + 2);
    show();
    update([&](Context&) {
        source.update([](InputBaseState& state) { base_input::dismiss_completion_overlay(state); });
    });
    redraw();
    EXPECT_FALSE(listed());
    keys("enter");
    EXPECT_NE(text().find("See \\ref{k01}"), std::string::npos) << text();
}

TEST_F(Completion, ACommandKeepsTheCaretAfterItsName) {
    start("Text \\sect{} here.\n");
    select(text().find("{}"), text().find("{}"));
    on_editor([](VisualEditor& self, Context&) { self.toggle_raw(); });
    redraw();
    show();
    ASSERT_TRUE(listed());
    keys("enter");
    EXPECT_NE(text().find("\\section{}"), std::string::npos) << text();
    EXPECT_EQ(caret(), text().find("{}"));
}

TEST_F(Completion, AnEmptyKeyFromTheToolbarGoesUnlessItIsFilled) {
    const std::string paper = labelled(2, "See here.");
    start(paper);
    const std::size_t at = paper.find("here");
    select(at, at);
    // The button's press leaves the keyboard with the editor, where the key is awaited.
    click(center_of("visual-tb-ref"));
    settle();
    redraw();
    ASSERT_NE(text().find("\\ref{}"), std::string::npos) << text();
    ASSERT_TRUE(listed());
    keys("escape");
    EXPECT_EQ(text(), paper);
    EXPECT_EQ(caret(), at);
    EXPECT_FALSE(editor->pending_key);

    // A click elsewhere takes it back, and the caret stays where the click put it.
    select(at, at);
    use(toolbar::Tool::Ref);
    ASSERT_NE(text(), paper);
    const auto part = find_text("Stage 1.");
    ASSERT_TRUE(part);
    click({part->left() + 1, part->center().y});
    settle();
    redraw();
    EXPECT_EQ(text(), paper);
    EXPECT_LT(caret(), paper.find("\\label"));

    // Typing into the braces keeps it.
    select(at, at);
    use(toolbar::Tool::Ref);
    type("k");
    settle();
    redraw();
    EXPECT_NE(text().find("See \\ref{k}here."), std::string::npos) << text();
    EXPECT_FALSE(editor->pending_key);
    keys("escape");
    EXPECT_NE(text().find("\\ref{k}"), std::string::npos);

    // Leaving the view and coming back keeps it too: the key is no longer awaited.
    start(paper);
    select(at, at);
    use(toolbar::Tool::Ref);
    on_editor([](VisualEditor& self, Context&) {
        self.activate(false, editor::SyncReason::Outside);
        self.activate(true, editor::SyncReason::Outside);
    });
    redraw();
    EXPECT_FALSE(editor->pending_key);
    keys("escape");
    EXPECT_NE(text().find("See \\ref{}here."), std::string::npos) << text();

    // Another tool takes it back before it runs.
    start(paper);
    select(at, at);
    use(toolbar::Tool::Cite);
    ASSERT_NE(text().find("\\cite{}"), std::string::npos) << text();
    use(toolbar::Tool::InlineMath);
    EXPECT_EQ(text().find("\\cite{}"), std::string::npos) << text();
}

TEST_F(Completion, ThePendingKeyOutlastsADragUntilTheButtonIsUp) {
    const std::string paper = labelled(2, "See here.");
    start(paper);
    const std::size_t at = paper.find("here");
    select(at, at);
    use(toolbar::Tool::Ref);
    const auto part = find_text("Stage 1.");
    ASSERT_TRUE(part);
    const Point from{part->left() + 1, part->center().y};
    mouse_down(from);
    move_mouse({from.x + 20, from.y}, {});
    settle();
    redraw();
    EXPECT_NE(text().find("\\ref{}"), std::string::npos) << text();
    mouse_up({from.x + 20, from.y});
    settle();
    redraw();
    EXPECT_EQ(text(), paper);
}

TEST_F(Completion, TypingAReferenceOpensTheListOfLabels) {
    start(labelled(3));
    select(text().size() - 1, text().size() - 1);
    type("\\ref{");
    settle();
    redraw();
    EXPECT_TRUE(listed()) << text();
    EXPECT_EQ(rows().size(), 3u);
    type("k0");
    settle();
    redraw();
    EXPECT_EQ(rows().size(), 3u) << text();
    keys("down");
    keys("enter");
    EXPECT_NE(text().find("See \\ref{k02}"), std::string::npos) << text();
    EXPECT_EQ(caret(), text().find("See \\ref{k02}") + 13);
}

// Before a word the brace pairs as well, and the key chosen from the list ends in the brace that closes it.
TEST_F(Completion, AKeyChosenBeforeAWordIsClosed) {
    start(labelled(3, "See translated"));
    select(text().find("translated"), text().find("translated"));
    type("\\ref{");
    settle();
    redraw();
    type("k0");
    settle();
    redraw();
    ASSERT_TRUE(listed()) << text();
    keys("enter");
    EXPECT_NE(text().find("See \\ref{k01}translated"), std::string::npos) << text();
    EXPECT_EQ(caret(), text().find("}translated") + 1);
}

TEST_F(Completion, AShownListHidesTheCaretCard) {
    start("Some text \\label{eq:1} more text.\n");
    const std::size_t after_label = text().find("} more") + 1;
    select(after_label, after_label);
    advance(std::chrono::milliseconds(450));
    ASSERT_TRUE(wait_until([&] {
        redraw();
        return find("visual-tip").has_value();
    }));

    hold_list(after_label);
    EXPECT_TRUE(listed());
    EXPECT_FALSE(find("visual-tip"));
    keys("escape");
    EXPECT_FALSE(listed());
    EXPECT_TRUE(find("visual-tip"));
}

// Letters typed right after a command shown as source start a word of their own, and one undo takes the space
// with them; the letters of a name that the user is typing there, which completion follows, go on that name.
TEST_F(Completion, LettersAfterACommandShownAsSourceGoOnlyOnANameBeingTyped) {
    const std::string paper = "First.\n\\par\nSecond.\n\\medskip\nThird.\n";
    start(paper);
    const std::size_t after_par = paper.find("\\par") + 4;
    select(after_par, after_par);
    type("Q");
    EXPECT_EQ(text(), "First.\n\\par Q\nSecond.\n\\medskip\nThird.\n");
    keys("cmd-z");
    EXPECT_EQ(text(), paper);

    select(after_par, after_par);
    type("Again");
    const std::size_t after_skip = text().find("\\medskip") + 8;
    select(after_skip, after_skip);
    type("\\textbf");
    EXPECT_EQ(text(), "First.\n\\par Again\nSecond.\n\\medskip\\textbf\nThird.\n");

    // A name is no longer being typed once the list is sent away, or the caret has left it and come back.
    start(paper);
    const std::size_t end = paper.find("Third.") + 6;
    select(end, end);
    type(" \\LaTeX");
    keys("escape");
    type("s");
    type(" \\TeX");
    select(0, 0);
    const std::size_t after_tex = text().find("\\TeX") + 4;
    select(after_tex, after_tex);
    type("book");
    EXPECT_EQ(text(), "First.\n\\par\nSecond.\n\\medskip\nThird. \\LaTeX s \\TeX book\n");
}

// What the user does while typing a name shown as source: a letter taken back with Backspace leaves the name
// being typed, a control symbol takes no space, and the space put in after a name comes back with a redo.
TEST_F(Completion, TypingOnANameAfterBackspaceAndAfterAControlSymbol) {
    const std::string paper = "First.\n\nThird.\n";
    struct Case {
        std::string_view typed;
        std::string_view back;
        std::string_view then;
        std::string_view saved;
    };
    for (const Case& c :
         {Case{" \\paz", "backspace", "r", "First. \\par\n"},
          Case{" \\TeXx", "backspace backspace", "X", "First. \\TeX\n"},
          Case{" \\qqzz", "", "y", "First. \\qqzzy\n"}, Case{" a\\,", "", "b", "First. a\\,b\n"},
          Case{" \\\\", "", "x", "First. \\\\x\n"}}) {
        start(paper);
        const std::size_t end = paper.find("First.") + 6;
        select(end, end);
        type(c.typed);
        if (!c.back.empty())
            keys(c.back);
        type(c.then);
        EXPECT_EQ(text().substr(0, text().find('\n') + 1), c.saved) << c.typed << " / " << c.back;
    }

    start(paper);
    select(6, 6);
    type(" \\par");
    keys("escape");
    type("Q");
    EXPECT_EQ(text(), "First. \\par Q\n\nThird.\n");
    keys("cmd-z");
    EXPECT_EQ(text(), paper);
    keys("cmd-shift-z");
    EXPECT_EQ(text(), "First. \\par Q\n\nThird.\n");
    type("u");
    EXPECT_EQ(text(), "First. \\par Qu\n\nThird.\n");
}

TEST_F(Completion, UndoAndARoomMadeForACompositionCloseTheList) {
    const std::string paper = labelled(2, "See here.");
    start(paper);
    select(paper.find("here"), paper.find("here"));
    use(toolbar::Tool::Ref);
    ASSERT_TRUE(listed());
    keys("cmd-z");
    EXPECT_FALSE(held_open());
    EXPECT_EQ(text(), paper);

    start("One.\n\n\nTwo.\n");
    const auto gap = motion::gap(editor->projection,
                                 editor->projection.chunk_at(latex::projection::At{text().find("One")}));
    ASSERT_TRUE(gap);
    select(*gap, *gap);
    hold_list(*gap);
    ASSERT_TRUE(listed());
    on_editor([](VisualEditor& self, Context& context) {
        self.replace_and_mark_text_in_range(std::nullopt, "n", std::nullopt, context);
    });
    redraw();
    EXPECT_FALSE(held_open());
    EXPECT_FALSE(listed());
}

// Keys typed while the list is shown go in as typed: a space or a letter takes no item, and nothing beside
// the caret changes, whether each key waits for its list or all come at once.
TEST_F(Completion, KeysTypedWhileTheListIsShownGoInAsTyped) {
    const std::string paper = "\\begin{enumerate}\n\\item first word\n\\item \n\\end{enumerate}\n";
    struct Case {
        std::string_view after;  // the caret goes after this, before a line end it ends in
        bool enter;              // an Enter first
        std::string_view typed;
    };
    const Case cases[] = {
        {"\\item \n", false, "\\emph{x}"},    {"\\item \n", false, "\\item x"},
        {"first word", false, " \\ref z"},    {"first word", false, " \\emph{y} more"},
        {"first word", true, "\\item later"}, {"first word", true, "\\ref{a} b"},
    };
    for (const bool fast : {false, true}) {
        for (const Case& one : cases) {
            SCOPED_TRACE(fmt::format("{} typed {}{}", one.after, one.typed, fast ? " at once" : ""));
            start(paper);
            const std::size_t at =
                paper.find(one.after) + one.after.size() - (one.after.ends_with('\n') ? 1 : 0);
            select(at, at);
            if (one.enter)
                keys("enter");
            const std::string before = text();
            const std::size_t from = caret();
            bool ever_listed = false;
            if (fast) {
                type(one.typed);
            } else {
                for (const char key : one.typed) {
                    type(std::string_view(&key, 1));
                    settle();
                    redraw();
                    ever_listed = ever_listed || listed();
                }
            }
            settle();
            redraw();
            EXPECT_EQ(text(), before.substr(0, from) + std::string(one.typed) + before.substr(from));
            EXPECT_EQ(caret(), from + one.typed.size());
            if (!fast)
                EXPECT_TRUE(ever_listed);
        }
    }
}

}  // namespace
}  // namespace quorbin::application::visual::completion
