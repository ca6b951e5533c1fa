#include "support/line_list.h"

#include <gtest/gtest.h>

#include <map>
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

/// What belongs to a line goes with a replacement that takes the line's start; of two brought onto one line,
/// the one from below stays.
TEST(LineList, FollowingTheTextOfLinesDropsWhatWasReplaced) {
    using Placed = Lines::Placed;
    const std::vector<Placed> on_2_and_7{{2, 1}, {7, 2}};
    struct Case {
        TextPoint start, old_end, new_end;
        std::vector<Placed> after;
    };
    const Case cases[] = {
        // Typing within line 7; a line inserted above; a range over line 7 deleted; a break at its very
        // start.
        {{7, 2}, {7, 2}, {7, 5}, on_2_and_7},
        {{3, 0}, {3, 0}, {4, 0}, {{2, 1}, {8, 2}}},
        {{6, 1}, {8, 0}, {6, 1}, {{2, 1}}},
        {{7, 0}, {7, 0}, {8, 0}, {{2, 1}, {8, 2}}},
        // Lines 2 to 6 deleted whole: line 7 takes the place of line 2.
        {{2, 0}, {7, 0}, {2, 0}, {{2, 2}}},
        // Lines 3 to 7 written over, as many as there were.
        {{3, 1}, {7, 4}, {7, 2}, {{2, 1}}},
    };
    for (const auto& [start, old_end, new_end, after] : cases) {
        Lines list(on_2_and_7);
        EXPECT_EQ(list.follow_dropping(LineShift::of(start, old_end, new_end.row)), after != on_2_and_7);
        EXPECT_EQ(list.to_vector(), after) << start.row << ":" << start.column;
    }
}

/// The same after random replacements as a map from lines to items through which each is moved afresh.
TEST(LineList, FollowsTheTextOfLinesAsAMapMovedAfresh) {
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        std::map<size_t, int> model;
        const size_t count = random() % (round % 4 == 0 ? 400 : 30);
        for (size_t line = random() % 3; model.size() < count; line += 1 + random() % 4)
            model.emplace(line, static_cast<int>(model.size()));
        const auto placed = [](const std::map<size_t, int>& lines) {
            std::vector<Lines::Placed> all;
            all.reserve(lines.size());
            for (const auto& [line, item] : lines)
                all.push_back({line, item});
            return all;
        };
        Lines list(placed(model));
        for (int edit = 0; edit < 60 && !model.empty(); ++edit) {
            const size_t last = model.rbegin()->first;
            const TextPoint start{random() % (last + 3), random() % 2 == 0 ? 0 : 1 + random() % 5};
            const size_t old_end_row = start.row + random() % (edit % 10 == 0 ? 40 : 4);
            const TextPoint old_end{old_end_row,
                                    old_end_row == start.row ? start.column + random() % 3 : random() % 4};
            const auto shift = LineShift::of(start, old_end, start.row + random() % 4);
            std::map<size_t, int> moved;
            for (const auto& [line, item] : model) {
                if (const auto after = shift.line_after(line))
                    moved[*after] = item;
            }
            ASSERT_EQ(list.follow_dropping(shift), moved != model) << round << ", " << edit;
            model = std::move(moved);
            ASSERT_EQ(list.to_vector(), placed(model)) << round << ", " << edit;
        }
    }
}

}  // namespace
}  // namespace quorbin
