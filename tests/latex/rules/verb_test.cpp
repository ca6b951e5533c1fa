/*
 * Types over selections in and around `\verb` bodies and compares the marked text that results,
 * then checks when a selection counts as inside one.
 */
#include "latex/rules/verb.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::verb {
namespace {

using editing::outcome;
using testing::Marked;

// A typed `|` would end a `|` body early, so both delimiters change: `a` plus `|` becomes `+a|+`,
// and with `+|` typed, `!` is used.
TEST(VerbTyping, KeepsTheBodyOnOneLineAndItsDelimiterFree) {
    struct Case {
        const char* marked;
        const char* text;
        // "nothing" means no edit came back; the last row gets one that leaves the text unchanged.
        const char* expected;
    } cases[] = {
        {"Use \\verb|a«»| now", "|", "Use \\verb+a||+ now"},
        {"Use \\verb|a«»b| now", "x\r\ny\nz", "Use \\verb|ax y z|b| now"},
        {"Use \\verb*|«ab»| now", "+|", "Use \\verb*!+||! now"},
        {"Use \\verb|a«»b| now", "plain", "nothing"},
        {"Out«»side \\verb|a| now", "|", "nothing"},
        // Every delimiter is taken: nothing is typed.
        {"\\verb!|+/=@#:;^~-.,'\"«»! x", "!", "\\verb!|+/=@#:;^~-.,'\"|! x"},
    };
    for (const auto& [marked, text, expected] : cases) {
        Marked m(marked);
        EXPECT_EQ(outcome(m.text, typed(m.projection, m.selection, text)), expected) << marked;
    }
}

TEST(VerbTyping, InVerbOnlyInsideOneBody) {
    EXPECT_TRUE(in_verb(Marked("\\verb|a«b»c| x").projection, Marked("\\verb|a«b»c| x").selection));
    const Marked across("\\verb|a«b| x»");
    EXPECT_FALSE(in_verb(across.projection, across.selection));
}

}  // namespace
}  // namespace quorbin::latex::rules::verb
