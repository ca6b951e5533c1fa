/*
 * Checks the selection text of the status bar against a table, with and without LaTeX reading.
 */
#include "app/workspace/status_bar/status_bar.h"

#include <gtest/gtest.h>

namespace quorbin::application {
namespace {

// Words are shown from two upwards, and nothing is shown for an empty selection. Characters are
// not bytes: "héllo wörld" is 11, though UTF-8 takes 13.
TEST(DescribeSelectionTest, CountsCharactersAndWordsAboveOne) {
    struct Case {
        std::string_view text;
        bool tex;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"", false, std::nullopt},
        {"a", false, "1 char"},
        {"hello", false, "5 chars"},
        {"hello world", false, "2 words · 11 chars"},
        {"héllo wörld", false, "2 words · 11 chars"},
        // In LaTeX only the prose counts, but every character does.
        {"\\textbf{one} two", true, "2 words · 16 chars"},
        {"\\section{x}", true, "11 chars"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(describe_selection(test.text, test.tex), test.shown) << test.text;
}

}  // namespace
}  // namespace quorbin::application
