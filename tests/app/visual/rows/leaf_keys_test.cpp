#include "app/visual/rows/leaf_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbin::application::visual::rows::test {
namespace {

// Keys that follow one another, moved on or back by less than their span, land on keys still held: each
// entry must arrive with its own value, however many there are.
TEST(LeafKeys, MovedKeysKeepTheirValuesWhereTheyMeetOneAnother) {
    struct Case {
        std::size_t count;
        LeafKey moved;
    };
    const LeafKey back_one = LeafKey{0} - 1;
    for (const Case& each : {Case{0, 1}, Case{1, 0}, Case{3, 1}, Case{8, 1}, Case{9, 2}, Case{30, 1},
                             Case{30, back_one}, Case{12, 1000}}) {
        SCOPED_TRACE(testing::Message()
                     << each.count << " keys moved " << static_cast<long long>(each.moved));
        std::unordered_map<LeafKey, std::string> map;
        std::unordered_map<LeafKey, std::string> expected;
        for (LeafKey key = 10; key < 10 + each.count; ++key) {
            map.emplace(key, std::to_string(key));
            expected.emplace(key + each.moved, std::to_string(key));
        }
        move_keys(map, each.moved);
        EXPECT_EQ(map, expected);
    }
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
