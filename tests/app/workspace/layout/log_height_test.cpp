/*
 * Checks preferred_log_height against a table of diagnostic counts, from no report at all to an
 * overfull one.
 */
#include "app/workspace/log_height.h"

#include <gtest/gtest.h>

namespace quorbin::application {
namespace {

TEST(LogHeightTest, FitsTheLongestTabWithinBounds) {
    struct Case {
        std::optional<CardCounts> report;
        float height;
    };
    // The largest single count decides, not the sum: 1, 2 and 3 give 95, 145 and 195, held between
    // 88 and 220.
    const Case cases[] = {
        {std::nullopt, 88},
        {CardCounts{}, 88},
        {CardCounts{.errors = 3, .warnings = 1}, 195},
        {CardCounts{.errors = 3, .warnings = 1, .hints = true}, 220},
        {CardCounts{.errors = 1}, 95},
        {CardCounts{.bad_boxes = 2}, 145},
        {CardCounts{.warnings = 40}, 220},
    };
    for (const Case& test : cases)
        EXPECT_EQ(preferred_log_height(test.report), test.height);
}

}  // namespace
}  // namespace quorbin::application
