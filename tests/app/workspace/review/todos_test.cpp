#include "app/workspace/review/review.h"
#include "app/workspace/review/todos.h"

#include <gtest/gtest.h>

namespace quorbin::application::review {
namespace {

using Kind = Todo::Kind;

// A note without its position, so that a case can state what it expects by words and kind alone.
struct Found {
    std::string text;
    Kind kind;

    bool operator==(const Found&) const = default;
};

std::vector<Found> found_in(std::string_view text) {
    std::vector<Found> notes;
    for (const Todo& todo : todos::scan(text))
        notes.push_back({todo.text, todo.kind});
    return notes;
}

TEST(Todos, AreCommentsAndCommandsOutsideVerbatimAndDefinitions) {
    struct Case {
        std::string_view text;
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"% TODO: check", {{"check", Kind::CommentLine}}},
        {"x = 1; % TODO check", {{"check", Kind::TrailingComment}}},
        {"%TODO x\n% TODO:: y\r\n% TODOS z",
         {{"x", Kind::CommentLine}, {"y", Kind::CommentLine}, {"S z", Kind::CommentLine}}},
        {"\\% TODO x", {}},
        {"\\\\% TODO x", {{"x", Kind::TrailingComment}}},
        {"% todo x", {}},
        {"\\todo[inline]{Fix}", {{"Fix", Kind::Command}}},
        {"\\todonotes{x} \\todo without", {}},
        {"a \\todo{first} b % TODO second", {{"first", Kind::Command}, {"second", Kind::TrailingComment}}},
        {"\\todo{one {nested}\nline}", {{"one {nested}\nline", Kind::Command}}},
        {"\\newcommand{\\mytodo}[1]{\\todo{#1}}", {}},
        {"\\def\\later#1{\\todo{#1}} \\todo{now}", {{"now", Kind::Command}}},
        {"\\begin{verbatim}\n\\todo{x}\n% TODO y\n\\end{verbatim}\n\\todo{after}",
         {{"after", Kind::Command}}},
        {"\\verb|\\todo{x}| and \\verb*+% TODO y+", {}},
        {"\\newcommand{\\broken}{\\todo{x}", {{"x", Kind::Command}}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(found_in(text), expected) << text;
}

/// The text after converting its first note, or the refusal.
std::string converted(std::string_view text, std::string* commented = nullptr) {
    const auto all = todos::scan(text);
    EXPECT_FALSE(all.empty()) << text;
    // EXPECT_FALSE does not stop the function, and front() needs an element.
    if (all.empty())
        return {};
    const auto conversion = todos::conversion(text, all, all.front());
    if (!conversion)
        return conversion.error().message();
    const todos::Cut& cut = *conversion;
    // Both ranges of the cut are offsets into the uncut text, so the quoted words are taken from
    // there.
    if (commented)
        *commented = std::string(slice(text, cut.comment));
    return std::string(text.substr(0, cut.remove.start)) + std::string(text.substr(cut.remove.end));
}

TEST(Todos, ConvertByCuttingTheNoteAndCommentingOnTheTextBesideIt) {
    struct Case {
        std::string_view text;
        std::string_view after;
        std::string_view commented;
    };
    const Case cases[] = {
        {"Some text.\\todo{check}", "Some text.", "Some text."},
        {"Some text. \\todo{check} More.", "Some text. More.", "Some text."},
        {"a% TODO x", "a%", "a"},
        {"a % TODO x", "a", "a"},
        {"\\todo{first} then text", " then text", "then text"},
        {"One.\n\n% TODO: look\n\nNext paragraph.\nMore.\n", "One.\n\n\nNext paragraph.\nMore.\n",
         "Next paragraph."},
        {"\\item Point one.\n% TODO fix\n\\end{itemize}\nBelow.\n",
         "\\item Point one.\n\\end{itemize}\nBelow.\n", "\\item Point one."},
        {"% TODO fix\n\n\\begin{itemize}\n\\item First.\n", "\n\\begin{itemize}\n\\item First.\n",
         "\\item First."},
        {"Text.\r\n% TODO x\r\nMore.\r\n", "Text.\r\nMore.\r\n", "More."},
    };
    for (const auto& [text, after, commented] : cases) {
        std::string on;
        EXPECT_EQ(converted(text, &on), after) << text;
        EXPECT_EQ(on, commented) << text;
    }
}

TEST(Todos, RefuseWhatCannotBeCutCleanly) {
    EXPECT_EQ(
        converted("Words \\todo{one\ntwo} here"),
        "This note runs over lines that also hold other text. Put it on lines of its own to convert it.");
    EXPECT_EQ(converted("% TODO alone\n\\begin{document}\n"),
              "There is no text near the note to put a comment on.");
}

TEST(Todos, WalkLinesEitherWayWithoutTheirBreaks) {
    using todos::Direction;
    // The callback stores a line before it says whether to go on, so a limit of 1 still gives one
    // line.
    const auto walk = [](std::string_view text, size_t offset, Direction direction, size_t most = 9) {
        std::vector<Range> lines;
        todos::lines_from(text, offset, direction, [&](Range line) {
            lines.push_back(line);
            return lines.size() < most;
        });
        return lines;
    };
    // The lines are 0 to 1, 2 to 4 and 6 to 8. Offset 3 lies inside the second, which comes whole
    // in both directions, but going back from 6 leaves out the line that starts there. An offset
    // past the end, 20 in 8 characters, still gives the last line.
    const std::string_view text = "a\nbb\r\ncc\n";
    EXPECT_EQ(walk(text, 3, Direction::Forward), (std::vector<Range>{{2, 4}, {6, 8}}));
    EXPECT_EQ(walk(text, 3, Direction::Forward, 1), (std::vector<Range>{{2, 4}}));
    EXPECT_EQ(walk(text, 6, Direction::Backward), (std::vector<Range>{{2, 4}, {0, 1}}));
    EXPECT_EQ(walk(text, 3, Direction::Backward), (std::vector<Range>{{2, 4}, {0, 1}}));
    EXPECT_EQ(walk(text, 0, Direction::Backward), std::vector<Range>{});
    EXPECT_EQ(walk("no break", 20, Direction::Forward), (std::vector<Range>{{0, 8}}));
}

TEST(ReviewText, NotesLineEndsAndMarkdown) {
    // The limit counts characters and not bytes, so "ééé" is cut after two letters of two UTF-8
    // bytes each. The ellipsis comes on top of the limit.
    EXPECT_EQ(note(std::string(280, 'x'), 280), std::string(280, 'x'));
    EXPECT_EQ(note(std::string(281, 'x'), 280), std::string(280, 'x') + "…");
    EXPECT_EQ(note("ééé", 2), "éé…");
    // The first line break decides, and a lone "\r" does not count as one.
    EXPECT_TRUE(uses_crlf("a\r\nb\n"));
    EXPECT_FALSE(uses_crlf("a\nb\r\n"));
    EXPECT_FALSE(uses_crlf("a\r"));
    // Two spaces before the break make Markdown start a new line there, and a backslash keeps its
    // special signs as plain text.
    EXPECT_EQ(markdown("a_b `c`\n*d* [e] <f> #g \\"), "a\\_b \\`c\\`  \n\\*d\\* \\[e\\] \\<f\\> \\#g \\\\");
}

}  // namespace
}  // namespace quorbin::application::review
