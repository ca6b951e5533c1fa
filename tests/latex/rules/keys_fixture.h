#pragma once

#include "latex/editing/lists.h"
#include "latex/projection/lexer.h"
#include "latex/rules/brace.h"
#include "latex/rules/gap.h"
#include "latex/rules/item.h"
#include "latex/rules/keys.h"
#include "latex/rules/quotes.h"
#include "latex/rules/selection.h"
#include "latex/rules/special.h"
#include "latex/rules/typing.h"
#include "rules_fixture.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// The keys of the visual editor on a marked text, as the tests of each key read them.
namespace quorbin::latex::rules::keys::keys_testing {

using editing::outcome;
using testing::Marked;

inline std::string entered(std::string_view marked, bool line_break = false) {
    Marked m(marked);
    return outcome(m.text, enter(m.projection, m.selection.start, m.selection.end, line_break));
}

/// `marked` with its caret where the visual editor shows it: at the caret stop it snaps to.
inline std::string shown_caret(std::string_view marked) {
    Marked m(marked);
    const std::size_t at = m.projection.stop(latex::projection::At{m.selection.start}, true).value();
    return outcome(m.text, Edit::select(Range::at(at)));
}

inline std::string deleted(std::string_view marked, bool forward = false, bool by_word = false) {
    Marked m(marked);
    return outcome(m.text, delete_at(m.projection, m.selection.start, m.selection.end, forward, by_word));
}

/// Backspace or Delete, by character or by word, at the caret or over the selection of `marked`, and the
/// text and caret it leaves.
struct DeleteCase {
    const char* marked;
    bool forward;
    bool by_word;
    const char* expected;
};

inline void expect_deleted(std::span<const DeleteCase> cases) {
    for (const auto& [marked, forward, by_word, expected] : cases)
        EXPECT_EQ(deleted(marked, forward, by_word), expected)
            << marked << (forward ? " forward" : " backward") << (by_word ? " by word" : "");
}

}  // namespace quorbin::latex::rules::keys::keys_testing
