/*
 * Checks `with_line_ends_of`, which rewrites an edit's line breaks to suit the document and moves
 * the selection with them. One test compares the answer read from a rope with the one read from
 * the whole string; the other fixes what is written when the document has no break to follow.
 */
#include "latex/editing/edit.h"
#include "support/rope.h"

#include <gtest/gtest.h>

namespace quorbin::latex::editing {
namespace {

TEST(Edit, ReadsTheLineEndsOfARopeAsOfTheWholeText) {
    const std::string_view documents[] = {
        "one\r\ntwo\r\n", "one\ntwo\n", "one\r\n\r\ntwo", "\r\nmixed\nlines\r\n", "\n\r\n", "no break", "",
    };
    const std::string_view texts[] = {"a\nb", "\n", "a\r\nb\nc", "word"};
    for (const std::string_view document : documents) {
        const Rope rope(document);
        for (size_t start = 0; start <= document.size(); ++start) {
            // Ranges run from empty to three bytes, so some start or end between a CR and its LF
            // and others replace a whole pair.
            for (size_t end = start; end <= std::min(document.size(), start + 3); ++end) {
                for (const std::string_view text : texts) {
                    const Edit edit{std::string(text), {start, end}, Range::at(start + text.size())};
                    EXPECT_EQ(edit.with_line_ends_of(rope), edit.with_line_ends_of(document))
                        << testing::PrintToString(document) << " " << start << "-" << end;
                }
            }
        }
    }
}

TEST(Edit, WritesTheLineEndsItIsGivenInATextWithoutAny) {
    // The caret stands after the three bytes. With CR LF the text grows to four bytes, so the
    // caret must move from 3 to 4.
    const Edit pasted{"a\nb", {0, 0}, Range::at(3)};
    struct Case {
        std::string_view document;
        std::string_view unbroken;
        Edit fitted;
    };
    const Case cases[] = {
        {"", "\r\n", {"a\r\nb", {0, 0}, Range::at(4)}},
        {"word", "\r\n", {"a\r\nb", {0, 0}, Range::at(4)}},
        {"", "\n", pasted},
        // A text that holds a line break writes its own.
        {"x\ny", "\r\n", pasted},
        {"x\r\ny", "\n", {"a\r\nb", {0, 0}, Range::at(4)}},
    };
    for (const auto& [document, unbroken, fitted] : cases) {
        EXPECT_EQ(pasted.with_line_ends_of(Rope(document), unbroken), fitted)
            << testing::PrintToString(document);
        EXPECT_EQ(pasted.with_line_ends_of(document, unbroken), fitted) << testing::PrintToString(document);
    }
}

}  // namespace
}  // namespace quorbin::latex::editing
