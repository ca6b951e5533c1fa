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

}  // namespace
}  // namespace quorbin::latex::editing
