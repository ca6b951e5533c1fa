/*
 * Checks the marks that LogRows puts on editor lines: which decorations a row gives, and how rows
 * move as the text is edited. Rows are set once, then typing, a new line and a deletion go through
 * the editor, and the rows are read back after each.
 */
#include "app/workspace/language/log_rows.h"
#include "language_fixture.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
using latex::marks::Rows;

class LogRowsTest : public LanguageFixture {
protected:
    std::vector<input::LineDecoration> shown(Range lines) const {
        return input->display().line_decoration_providers.query(lines);
    }
};

TEST_F(LogRowsTest, PaintsAndFollowsTheLines) {
    open_editor("a\nb\nc\nd\ne\nf\ng\nh\ni\n");
    LogRows rows(input);
    // Given out of order, the rows come back sorted by line. The first flag gives a background,
    // the second a gutter icon.
    rows.set({{6, {true, false}}, {2, {false, true}}});
    EXPECT_TRUE(input->display().line_decoration_providers.has_gutter_icons());
    const auto lines = shown({0, 9});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 2u);
    EXPECT_TRUE(lines[0].gutter_icon);
    EXPECT_FALSE(lines[0].background);
    EXPECT_EQ(lines[1].line, 6u);
    EXPECT_NEAR(lines[1].background->a, 0.14f * tamsi::theme().colors.warning_background.a, 1e-4);
    EXPECT_EQ(shown({3, 6}).size(), 0u);

    select(Range::at(6 * 2 + 1));
    type("xyz");
    EXPECT_EQ(rows.rows(), (Rows{{2, {false, true}}, {6, {true, false}}}));
    select(Range::at(0));
    press("enter");
    EXPECT_EQ(rows.rows(), (Rows{{3, {false, true}}, {7, {true, false}}}));
    // From the end of line 2 to the start of line 6: line 3 goes, line 7 becomes line 3.
    select({4, 11});
    press("backspace");
    EXPECT_EQ(rows.rows(), (Rows{{3, {true, false}}}));
    rows.set({});
    EXPECT_FALSE(input->display().line_decoration_providers.has_gutter_icons());
}

}  // namespace
}  // namespace quorbin::application::language
