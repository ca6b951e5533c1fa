#include "support/line_shift.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorbin {
namespace {

TEST(LineShift, MovesWhatStartsAfterTheEditAndLosesWhatItReplaced) {
    struct Case {
        const char* edit;
        TextPoint start, old_end;
        size_t new_end_row;
        /// Where lines 2 to 6 are afterwards.
        std::optional<size_t> after[5];
    };
    const Case cases[] = {
        {"typing within line 4", {4, 1}, {4, 1}, 4, {2, 3, 4, 5, 6}},
        {"a break in line 4", {4, 1}, {4, 1}, 5, {2, 3, 4, 6, 7}},
        {"a break at the start of line 4", {4, 0}, {4, 0}, 5, {2, 3, 5, 6, 7}},
        {"lines 3 and 4 deleted whole", {3, 0}, {5, 0}, 3, {2, 3, {}, 3, 4}},
        {"the end of line 2 to the middle of 5 deleted", {2, 7}, {5, 2}, 2, {2, {}, {}, {}, 3}},
    };
    for (const auto& [edit, start, old_end, new_end_row, after] : cases) {
        const auto shift = LineShift::of(start, old_end, new_end_row);
        for (size_t line = 2; line <= 6; ++line) {
            EXPECT_EQ(shift.line_after(line), after[line - 2]) << edit << ", line " << line;
            if (!after[line - 2])
                EXPECT_EQ(shift.nearest_line_after(line), std::min(line, new_end_row))
                    << edit << ", line " << line;
        }
    }
}

}  // namespace
}  // namespace quorbin
