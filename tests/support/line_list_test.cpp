#include "support/line_list.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin {
namespace {

using Lines = LineList<int>;

/// Random replacements, followed by the list, leave each item where its line went, as a list made afresh from
/// the moved lines has it, and finds the same items on any lines.
TEST(LineList, FollowsEditsAsAListMadeAfresh) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<Lines::Placed> model;
        const size_t count = random() % (round % 4 == 0 ? 400 : 30);
        for (size_t line = random() % 3; model.size() < count; line += random() % 4)
            model.push_back({line, static_cast<int>(model.size())});
        Lines list(model);
        for (int edit = 0; edit < 60; ++edit) {
            const size_t last = model.empty() ? 0 : model.back().line;
            const TextPoint start{random() % (last + 3), random() % 2 == 0 ? 0 : 1 + random() % 5};
            const size_t old_end_row = start.row + random() % (edit % 10 == 0 ? 40 : 4);
            const TextPoint old_end{old_end_row,
                                    old_end_row == start.row ? start.column + random() % 3 : random() % 4};
            const auto shift = LineShift::of(start, old_end, start.row + random() % 4);
            bool moved = false;
            for (auto& placed : model) {
                const size_t after = shift.nearest_line_after(placed.line);
                moved = moved || after != placed.line;
                placed.line = after;
            }
            ASSERT_EQ(list.follow(shift), moved) << round << ", " << edit;
            ASSERT_EQ(list.to_vector(), model) << round << ", " << edit;
            const size_t from = random() % (last + 3);
            const Range lines{from, from + random() % 20};
            std::vector<Lines::Placed> within;
            std::ranges::copy_if(model, std::back_inserter(within),
                                 [&](const Lines::Placed& placed) { return lines.contains(placed.line); });
            ASSERT_EQ(list.in_lines(lines), within) << round << ", " << edit;
        }
    }
}

}  // namespace
}  // namespace quorbin
