#pragma once

#include "latex/editing/edit.h"
#include "support/result.h"
#include "support/strings.h"
#include "testing/marked.h"

#include <gtest/gtest.h>

namespace quorbin::latex::editing {

/// The text after an edit, with the selection between « and », or the caret as |.
inline std::string outcome(std::string text, const Edit& raw) {
    const Edit edit = raw.with_line_ends_of(text);
    text.replace(edit.range.start, edit.range.size(), edit.text);
    return test::mark(std::move(text), edit.selection);
}

inline std::string outcome(const std::string& text, const std::optional<Edit>& edit) {
    return edit ? outcome(text, *edit) : "nothing";
}

inline std::string outcome(const std::string& text, const Result<Edit>& edit) {
    return edit ? outcome(text, *edit) : edit.error().message();
}

/// Runs `command` on each marked text, as it stands and with CR LF line ends.
template <typename Command>
void expect_edits(Command command, std::initializer_list<StringHalves> cases) {
    for (const auto& [before, after] : cases) {
        for (const auto* line_break : {"\n", before.contains('\n') ? "\r\n" : "\n"}) {
            const auto [text, selection] = test::unmark(replace_all(before, "\n", line_break));
            EXPECT_EQ(outcome(text, command(text, selection)), replace_all(after, "\n", line_break)) << text;
        }
    }
}

}  // namespace quorbin::latex::editing
