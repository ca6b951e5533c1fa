/*
 * Checks how text is cut into TeX's lines, where an LF, a CR LF or a lone CR ends one, and how
 * line numbers and byte offsets map to each other.
 */
#include "latex/document/tex_lines.h"
#include "support/rope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorbin::latex {
namespace {

using testing::ElementsAre;

TEST(TexLines, ACarriageReturnWithNoLineFeedAfterItEndsALine) {
    const std::string_view split_pair[] = {"a\r", "\nb\r", "c"};
    const std::string_view split_bare[] = {"a\r", "b"};
    EXPECT_THAT(tex_line_starts(split_pair), ElementsAre(0, 3, 5)) << "a CR LF cut between two chunks";
    EXPECT_THAT(tex_line_starts(split_bare), ElementsAre(0, 2));
    EXPECT_THAT(tex_line_starts(Rope("a\r\r\nb\n")), ElementsAre(0, 2, 4, 6));
    EXPECT_THAT(tex_line_starts(Rope("end\r")), ElementsAre(0, 4));
    EXPECT_THAT(tex_line_starts(Rope("")), ElementsAre(0));
}

TEST(TexLines, TheLinesOfTeXAndThePlacesInTheText) {
    const Rope text("one\rtwo\r\nthree\n");
    EXPECT_EQ(tex_line(text, 1), (Range{0, 3}));
    EXPECT_EQ(tex_line(text, 2), (Range{4, 7}));
    EXPECT_EQ(tex_line(text, 3), (Range{9, 14}));
    EXPECT_EQ(tex_line(text, 4), (Range{15, 15}));
    // Line numbers count from 1: 0 falls back to the first line and 99 to the last, here the empty
    // line after the final LF.
    EXPECT_EQ(tex_line(text, 0), (Range{0, 3}));
    EXPECT_EQ(tex_line(text, 99), (Range{15, 15}));
    const struct {
        size_t offset;
        std::uint32_t line;
    } places[] = {{0, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {15, 4}};
    for (const auto& [offset, line] : places)
        EXPECT_EQ(tex_line_of(text, offset), line) << offset;
}

}  // namespace
}  // namespace quorbin::latex
