/*
 * Checks what a text field tells assistive technology, first by cutting plain text into runs and
 * then through the accessibility tree of a shown field. The fixture labels its input "Name" and
 * looks the node up again by that label at each call, so every check reads the tree as it is after
 * the latest change.
 */
#include "support/strings.h"
#include "tamsi/base/accessible_text.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/view/input_base.h"
#include "tamsi/base/input/view/interaction.h"

namespace quorbin::tamsi::base::input {
namespace {

using testing::ElementsAre;

TEST(TextRuns, AreCutAtLinesAndAt255Characters) {
    const auto text = "ab cd\r\n" + repeat("é", 600) + "\n";
    // The first line takes 7 bytes and each "é" takes 2, so the selection starts right after the
    // 255th "é".
    const auto captured =
        A11yTextRuns::capture("text", text, TextSelectionEnds{7 + 2 * 255, text.size()}).value();
    const auto& runs = captured.runs;
    std::vector<size_t> lengths;
    lengths.reserve(runs.size());
    for (const auto& run : runs)
        lengths.push_back(run.text_run.character_lengths.size());
    // "\r\n" counts as one character, which makes 6. The 600 letters split into 255, 255 and 90,
    // the last with its newline, and an empty run follows the final newline.
    ASSERT_THAT(lengths, ElementsAre(6, 255, 255, 91, 0));
    EXPECT_THAT(runs[0].text_run.word_starts, ElementsAre(3));
    EXPECT_THAT(runs[1].text_run.word_starts, ElementsAre(0));
    EXPECT_FALSE(runs[0].text_run.next_on_line);
    EXPECT_EQ(runs[1].text_run.next_on_line, runs[2].id);
    // The start lies on the border of two runs and is given as the end of the earlier one.
    EXPECT_EQ(captured.selection, (AccessibilityTextSelection{{runs[1].id, 255}, {runs[4].id, 0}}));

    // One letter with 200 combining accents is a single character of 401 bytes, and capture gives
    // no result for it.
    EXPECT_FALSE(A11yTextRuns::capture("text", "e" + repeat("\u0301", 200), {}));
}

class Described : public InputFixture {
protected:
    void describe(Entity<InputBaseState> described) {
        show(std::move(described));
        update([](InputBaseState& state) { state.interaction().accessibility = {.label = "Name"}; });
    }
    AccessibilityNode field() {
        // Something labelled "Name" must be shown before this is called, as the search result is
        // dereferenced directly.
        return *std::ranges::find(accessibility_tree().nodes, "Name", &AccessibilityNode::label);
    }
    std::vector<AccessibilityNode> runs() {
        const auto children = field().children;
        auto nodes = accessibility_tree().nodes;
        // Keeps the runs that are the field's own children, in the order of the tree.
        std::erase_if(nodes, [&](const auto& node) {
            return node.role != Role::TextRun || !std::ranges::count(children, node.id);
        });
        return nodes;
    }
};

TEST_F(Described, AFieldGivesItsTextWithGeometryUnlessMasked) {
    describe(make_input(context(), {.default_value = "abc"}));
    EXPECT_EQ(field().value, "abc");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_THAT(runs()[0].text_run.character_positions, ElementsAre(0, testing::Gt(0), testing::Gt(0)));
    EXPECT_EQ(field().text_selection.value().focus.node, runs()[0].id);

    window().delegate.handle_accessibility_request({field().id, AccessibilityAction::SetValue, "new\n"});
    EXPECT_EQ(shown(), "new|");

    update([](InputBaseState& state) { state.settings.masked = true; });
    EXPECT_FALSE(field().value);
    EXPECT_TRUE(runs().empty());
}

TEST_F(Described, AFrameIsATextFieldWhoseDisabledLookWins) {
    UiTest::show([](Context&) -> Element {
        return InputBase("frame")
            .aria_label("Name")
            .h(10_px)
            .w(10_px)
            .focused()
            .disabled()
            .focused_style(Style().h(20_px).w(20_px))
            .disabled_style(Style().h(30_px));
    });
    // The disabled style sets only a height, so the width of 20 still comes from the focused
    // style.
    EXPECT_EQ(bounds_of("frame").size, (Size{20, 30}));
    EXPECT_EQ(field().role, Role::TextInput);
    EXPECT_TRUE(field().disabled);
}

TEST_F(Described, AHugeTextGivesOnlyAnExcerpt) {
    describe(make_editor(context()));
    // Each half is 8192 lines of 64 bytes, 524288 bytes in all, with the caret between them.
    const auto half = repeat(repeat("x", 63) + "\n", 8192);
    set(half + "|" + half + "x");
    EXPECT_FALSE(field().value);
    EXPECT_THAT(field().actions, ElementsAre(AccessibilityAction::Focus));
    // 4096 / 64 + 1 = 65 runs stand in for more than 16000 lines.
    EXPECT_EQ(runs().size(), 4096u / 64 + 1);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
