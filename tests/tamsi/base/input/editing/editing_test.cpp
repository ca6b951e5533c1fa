/*
 * Edits code editors, text areas and single-line inputs by keystroke and compares the outcome. A
 * table row holds the marked text before, the keys, and the marked text after, where | is a caret
 * and ^ the fixed end of a selection. The rows run in order on one input, and the clipboard
 * outlives the reset between them, so a later row may paste what an earlier one copied. Where the
 * text can't tell enough, events and escaped show what was announced and which keys passed
 * through.
 */
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/editing/input_fixture.h"

namespace quorbin::tamsi::base::input {
namespace {

using Editing = InputFixture;

TEST_F(Editing, Deletes) {
    show(make_editor(context()));
    // A \r\n goes as one unit. With a single caret Backspace takes an empty pair whole, but it
    // takes just the opener when that is escaped or when there are two carets. Ctrl-shift-delete
    // clears up to the break, and takes the break itself if the caret already stands there.
    check({
        {"ae\u0301|b", "backspace", "a|b"},
        {"a\r\n|b", "backspace", "a|b"},
        {"a|\r\nb", "delete", "a|b"},
        {"abc|d|e", "backspace", "ab|e"},
        {"|a ^bc| d|", "backspace", "|a | |"},
        {"one two|", "ctrl-backspace", "one |"},
        {"|one two", "ctrl-delete", "| two"},
        {"a\nbc|d", "ctrl-shift-backspace", "a\n|d"},
        {"a\r\n|b", "ctrl-shift-backspace", "a|b"},
        {"a|b\r\nc", "ctrl-shift-delete", "a|\r\nc"},
        {"a|\r\nc", "ctrl-shift-delete", "a|c"},
        {"(|)", "backspace", "|"},
        {"\\(|)", "backspace", "\\|)"},
        {"(|) (|)", "backspace", "|) |)"},
    });
}

TEST_F(Editing, UndoesRunsOfDeletionsTogether) {
    show(make_editor(context()));
    // Removing a selection is an undo step of its own: abc^d| loses d, then c and b, and one undo
    // brings back just c and b. Moving the caret also ends a run.
    check({
        {"abcdef|", "backspace backspace backspace backspace backspace ctrl-z", "abcdef|"},
        {"|ab |cd", "delete delete ctrl-z", "|ab |cd"},
        {"ab|cd|", "backspace backspace ctrl-z ctrl-shift-z", "|"},
        {"abc^d|", "backspace backspace backspace ctrl-z", "abc|"},
        {"abcd|", "backspace left backspace ctrl-z", "ab|c"},
        {"(|)", "backspace ctrl-z", "(|)"},
    });
}

TEST_F(Editing, ClosesAndStepsOverBrackets) {
    show(make_editor(context()));
    // The closer is added before a space or at the end, but not before a word character such as x.
    // An escaped closer doesn't count as the partner, so typing ) there inserts a second one.
    check({
        {"| x", "(", "(|) x"},
        {"|x", "(", "(|x"},
        {"|", "( a )", "(a)|"},
        {"|", "( ctrl-z", "|"},
        {"|", "( ctrl-z ctrl-shift-z", "(|)"},
        {"(\\|)", ")", "(\\)|)"},
    });

    set("(|)");
    // Stepping over the closer moves the caret and leaves the text as it was, so there is no
    // change to announce.
    press(")");
    EXPECT_TRUE(events.empty());
}

TEST_F(Editing, BreaksAndIndentsLines) {
    show(make_editor(context()));
    update([](InputBaseState& state) { state.layout_mode.code_editor()->tab_size = {4}; });
    // Shift-tab removes whole indents only: five spaces become one, and the second press leaves
    // that one alone. Each caret copies the indentation of its own line, tab or spaces. The new
    // break is \n even in a text with \r\n, since this editor wasn't told to keep line breaks.
    check({
        {"    f(|)", "enter", "    f(\n        |\n    )"},
        {"f(|)", "enter ctrl-z ctrl-shift-z", "f(\n    |\n)"},
        {"'|'", "enter", "'\n|'"},
        {"  a {|", "enter", "  a {\n      |"},
        {"\ta|\r\n b|", "enter", "\ta\n\t|\r\n b\n |"},
        {"a|b|", "tab", "a    |b    |"},
        {"^a\nb|", "tab", "    ^a\n    b|"},
        {"^a\nb|", "tab ctrl-z", "^a\nb|"},
        {"a|", "ctrl-]", "    a|"},
        {"     a|", "shift-tab shift-tab", " a|"},
        {"  |  a|", "shift-tab", "|a|"},
    });
}

TEST_F(Editing, AnEditorThatKeepsLineBreaksWritesThoseOfTheText) {
    show(make_editor(context(), {.keeps_line_breaks = true}));
    update([](InputBaseState& state) { state.layout_mode.code_editor()->tab_size = {4}; });
    // Pasted breaks are converted as well: x\ny cut from before a \r\n comes back as x\r\ny. The
    // last row pastes the same clipboard into a text with \n and gets \n.
    check({
        {"a|\r\nb", "enter", "a\r\n|\r\nb"},
        {"a\r\nb|", "enter", "a\r\nb\r\n|"},
        {"  f(|)\r\n", "enter", "  f(\r\n      |\r\n  )\r\n"},
        {"a|\nb\r\n", "enter", "a\n|\nb\r\n"},
        {"a|", "enter", "a\n|"},
        {"^x\ny|\r\nz", "ctrl-x ctrl-v", "x\r\ny|\r\nz"},
        {"z|\n", "ctrl-v", "zx\ny|\n"},
    });
}

TEST_F(Editing, ATextEmptiedOfItsLineBreaksWritesThoseItHad) {
    show(make_editor(context(), {.keeps_line_breaks = true}));
    // The first row only fills the clipboard for the second. The style survives deletion, undo and
    // redo, though the text holds no break by then.
    check({
        {"^x\ny|", "ctrl-c", "^x\ny|"},
        {"^a\r\nb|", "backspace ctrl-v", "x\r\ny|"},
        {"^a\r\nb|", "backspace enter", "\r\n|"},
        {"^a\r\nb|", "backspace ctrl-z ctrl-shift-z enter", "\r\n|"},
        {"^a\r\nb\nc|", "backspace enter", "\r\n|"},
        {"a\r\n^b\r\nc|", "backspace backspace backspace enter", "\r\n|"},
        // A text set afresh, as another file, brings its own; one with no line break, line feeds.
        {"a|", "enter", "a\n|"},
        {"^a\nb|", "backspace enter", "\n|"},
    });
}

TEST_F(Editing, ATextAreaIndentsUnlessItGrowsWithItsText) {
    show(make_textarea(context()));
    check({
        {"a|b", "tab", "a  |b"},
        {"  ^a\n b|", "shift-tab", "^a\n b|"},
        {"^a\nb|", "ctrl-] ctrl-z", "^a\nb|"},
    });

    // With auto_grow the four indent keys leave the text alone and pass to the surroundings.
    show(make_textarea(context(), {.auto_grow = AutoGrowLayout{1, 3}}));
    set("  a|");
    press("tab shift-tab ctrl-] ctrl-[");
    EXPECT_EQ(shown(), "  a|");
    EXPECT_EQ(escaped, 4);
}

TEST_F(Editing, EnterIsReportedAndOnlySometimesBreaksTheLine) {
    show(make_textarea(context(), {.submit_on_enter = true}));
    set("  a|");
    press("enter ctrl-enter shift-enter");
    EXPECT_EQ(shown(), "  a\n|");
    EXPECT_EQ(escaped, 2);
    // Shift-enter breaks the line, so its Change comes before its PressEnter. The other two are
    // reported and then pass on, which makes up the two escapes.
    EXPECT_EQ(events, (std::vector<InputEvent>{{InputEvent::PressEnter},
                                               {InputEvent::PressEnter, true, false},
                                               {InputEvent::Change},
                                               {InputEvent::PressEnter, false, true}}));
}

TEST_F(Editing, SpreadsTheClipboardOverCursors) {
    show(make_textarea(context()));
    // Three pieces go one to a caret when there are three carets; two carets get all three each,
    // joined by \n. The break at the end of a\r\nb\r\n makes no third piece, so two carets receive
    // a and b.
    check({
        {"^a| ^b| ^c|", "ctrl-x", "| | |"},
        {"1|2|3|", "ctrl-v", "1a|2b|3c|"},
        {"1|2|", "ctrl-v", "1a\nb\nc|2a\nb\nc|"},
        {"|", "x ctrl-v ctrl-z", "x|"},
        {"^a\r\nb\r\n|", "ctrl-c", "^a\r\nb\r\n|"},
        {"1|2|", "ctrl-v", "1a|2b|"},
    });
    show(make_input(context()));
    check({{"<|>", "ctrl-v", "<ab|>"}});
}

TEST_F(Editing, MaskedTextNeverLeavesTheInput) {
    show(make_input(context()));
    check({{"^public|", "ctrl-c", "^public|"}});
    update([](InputBaseState& state) { state.settings.masked = true; });
    // Copy and cut do nothing while masked, so the paste yields public from before. Ctrl-backspace
    // treats the masked text as a single word.
    check({
        {"^secret|", "ctrl-c ctrl-x end ctrl-v", "secretpublic|"},
        {"two words|", "ctrl-backspace", "|"},
    });
}

TEST_F(Editing, KeysWithNothingToDoReachTheSurroundings) {
    show(make_input(context()));
    set("|");
    press("backspace left right escape ctrl-z ctrl-c enter up tab");
    EXPECT_EQ(escaped, 9);

    show(make_editor(context()));
    set("a|b|");
    // Escape has work to do here, dropping the second caret, so it isn't passed on.
    press("escape");
    EXPECT_EQ(shown(), "a|b");
    EXPECT_EQ(escaped, 0);

    press("x");
    update([](InputBaseState& state) { state.set_readonly(true); });
    // Backspace, enter, tab, ctrl-z and escape pass through a read-only editor; ctrl-a still
    // selects.
    press("y backspace enter tab ctrl-z escape ctrl-a");
    EXPECT_EQ(shown(), "^axb|");
    EXPECT_EQ(escaped, 5);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
