/*
 * Pins the list commands as marked text before and after, and the list scanning on its own. The
 * command tests go through `expect_edits`, which repeats them with CR LF line ends, and expect
 * `nothing` where a command makes no edit. The scan tests ask whether a list is still open where a
 * text ends, then compare `list_edges` with the full `Lists` scan on generated texts.
 */
#include "latex/editing/list_scopes.h"
#include "latex/editing/lists.h"
#include "marked_text.h"

// These must be literals, not constants: the cases join them to the strings beside them by plain
// adjacency.
#define BEGIN "\\begin{itemize}"
#define END "\\end{itemize}"

namespace quorbin::latex::editing {

TEST(Lists, ToggleWrapsSwitchesAndTakesOut) {
    // Taking out the middle item b cuts its list in two, and both halves keep the `[x]`. Taking
    // out a sole item drops the list but keeps `\itemsep0pt`, which ends up below the text.
    expect_edits([](auto& text, Range at) { return toggle_list(text, at, ListKind::Itemize); },
                 {{" |\n", " " BEGIN "\n   \\item |\n " END "\n"},
                  {"«a\n\n  b\n»c", BEGIN "\n  \\item «a\n  \\item b»\n" END "\nc"},
                  {"\\begin{enumerate}[x]\n\\item |a\n\\end{enumerate}\n", BEGIN "[x]\n\\item |a\n" END "\n"},
                  {BEGIN "[x]\n\\item a\n  \\item b|\n    c\n\\item d\n" END,
                   BEGIN "[x]\n\\item a\n" END "\n\nb|\n  c\n\n" BEGIN "[x]\n\\item d\n" END},
                  {"x\n" BEGIN "\n\\itemsep0pt\n\\item a|\n" END "\ny", "x\n\na|\n\\itemsep0pt\n\ny"},
                  {BEGIN " x\n\\item |a\n" END, BEGIN " x\n\\item |a\n" END}});
}

TEST(Lists, IndentOpensOrJoinsASubList) {
    // The second case joins the sub-list that ends above the item and drops the blank line between
    // them. A first item has no item to go under, and a list without its `\end` is left alone.
    expect_edits(
        [](auto& text, Range at) { return indent_item(text, at, ItemMove::Indent); },
        {{BEGIN "\n\\item a\n\\item «b»\n" END, BEGIN "\n\\item a\n" BEGIN "\n  \\item «b»\n" END "\n" END},
         {BEGIN "\n\\item a\n" BEGIN "\n  \\item b\n" END "\n\n\\item |c\n" END,
          BEGIN "\n\\item a\n" BEGIN "\n  \\item b\n  \\item |c\n" END "\n" END},
         {BEGIN "\n\\item |a\n" END, "nothing"},
         {BEGIN "\n\\item a\n\\item |b\n", "nothing"}});
}

TEST(Lists, OutdentLosesNoText) {
    // A first item moves above what remains of the sub-list, whose comment is kept; a middle item
    // splits the sub-list in two. The word `kept` after the `\end` blocks the move.
    expect_edits([](auto& text, Range at) { return indent_item(text, at, ItemMove::Outdent); },
                 {{BEGIN "\n" BEGIN "\n% c\n  \\item |a\n" END "\n" END, BEGIN "\n\\item |a\n% c\n" END},
                  {BEGIN "\n" BEGIN "\n% c\n  \\item |a\n  \\item b\n" END "\n" END,
                   BEGIN "\n\\item |a\n" BEGIN "\n% c\n  \\item b\n" END "\n" END},
                  {BEGIN "\n" BEGIN "\n\\item a\n  \\item |b\n\\item c\n" END "\n" END,
                   BEGIN "\n" BEGIN "\n\\item a\n" END "\n\\item |b\n" BEGIN "\n\\item c\n" END "\n" END},
                  {BEGIN "\n" BEGIN "\n\\item |a\n" END " kept\n" END, "nothing"},
                  {BEGIN "\n\\item |a\n" END, "nothing"}});
}

TEST(Lists, AreLeftOnlyFromTheStartOfTheFirstItem) {
    // In the second case the caret stands past a blank line below `\item`, and that still counts
    // as the start of the item.
    expect_edits([](auto& text, Range at) { return leave_list(text, at.start); },
                 {{BEGIN "\n\\item |a\n\\item b\n" END, "|a\n\n" BEGIN "\n\\item b\n" END},
                  {BEGIN "\n  \\item\n\n  |a\n" END "\n", "|a\n"},
                  {BEGIN "\n\\item a|\n" END, "nothing"},
                  {BEGIN "\n\\item a\n\\item |b\n" END, "nothing"}});
}

// A text that begins a list and does not end it may hold items of what follows: the visual editor then reads
// the lists of the whole text.
TEST(Lists, TellWhetherAListRunsOnPastTheirText) {
    // An `\end{quote}` does not close the list begun inside it, and a `\begin` with text before it
    // on its line does not open one.
    const std::pair<std::string_view, bool> cases[] = {
        {BEGIN "\n\\item a\n", true},
        {BEGIN "\n\\item a\n" END "\n", false},
        {BEGIN "\n" BEGIN "\n\\item a\n" END "\n", true},
        {"\\begin{quote}\nq\n", false},
        {"\\begin{quote}\n" BEGIN "\n\\item a\n\\end{quote}\n", true},
        {"a " BEGIN "\n\\item a\n", false},
    };
    for (const auto& [text, open] : cases)
        EXPECT_EQ(Lists(text).left_open, open) << text;
}

// The edges that the chunks' scan finds by searching for environments' lines are those of the whole scan of
// the lines, in texts of lists left open, closed before they begin, nested and crossing other environments.
TEST(Lists, EdgesAreThoseOfTheWholeScan) {
    const std::string_view lines[] = {
        BEGIN,
        END,
        "\\begin{enumerate}",
        "\\end{enumerate}",
        "  \\begin{description}",
        "\\end{description} x",
        "\\begin{quote}",
        "\\end{quote}",
        "\\item a",
        "a " BEGIN,
        "x \\end{enumerate}",
        "\\begin{itemize",
        "\t\\end{itemize}\r",
        "\\begin{itemize}\\end{itemize}",
        "",
        "text",
    };
    std::uint64_t seed = 7;
    const auto next = [&] {
        // Unsigned arithmetic wraps at 64 bits. The shift keeps the high bits, since the lowest
        // bit of such a generator merely alternates, which `next() % 2` would show.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::size_t>(seed >> 33);
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t count = next() % 12; count > 0; --count) {
            text += lines[next() % std::size(lines)];
            if (count > 1 || next() % 2 == 0)
                text += '\n';
        }
        const ListEdges whole = Lists(text).edges;
        const auto found = list_edges(text);
        EXPECT_EQ(found.value_or(ListEdges{}), whole) << text;
        // The check above treats no value and a value without edges alike, so this one demands
        // that a text without edges gives no value.
        EXPECT_EQ(found.has_value(), !whole.empty()) << text;
    }
}

}  // namespace quorbin::latex::editing
