/*
 * Draws the outline panel in a fixed 240 by 400 root and checks it through element bounds, visible
 * text and a log of chosen lines. The fixture feeds the panel from a shared heading list, by a
 * count and a lookup by index, and appends each line the panel asks to go to as text. The tests
 * click rows and compare that log.
 */
#include "app/workspace/sidebar/outline_panel.h"
#include "ui_testing/component_test.h"

namespace quorbin::application::sidebar {
namespace {

class OutlinePanel : public test::ComponentTest {
protected:
    using Outline = std::shared_ptr<const std::vector<latex::Heading>>;

    void show_outline(Outline outline, PanelPlace place = PanelPlace::Alone) {
        show_in_root(
            [=, this](Context&) {
                // A null outline gives no count, which the panel tells apart from a count of zero.
                // The lookup below reads through the pointer, so it relies on no heading being
                // asked for when there is no count.
                const auto count = outline ? std::optional(outline->size()) : std::nullopt;
                auto heading_at = [outline](std::size_t index) {
                    return index < outline->size() ? std::optional((*outline)[index]) : std::nullopt;
                };
                return div().w(240_px).h(400_px).child(
                    outline_panel(count, place, heading_at, [this](std::uint32_t line, Context&) {
                        log.push_back(std::to_string(line));
                    }));
            },
            {240, 400});
    }
};

TEST_F(OutlinePanel, IndentsHeadingsByLevelAndGoesToTheirLine) {
    show_outline(std::make_shared<const std::vector<latex::Heading>>(std::vector<latex::Heading>{
        {"Chapter", 0, 3}, {"First section", 1, 9}, {std::string(200, 'w'), 1, 20}}));
    const Bounds first = bounds_of(ElementId("heading", 0));
    const Bounds second = bounds_of(ElementId("heading", 1));
    EXPECT_EQ(first.size.height, 30);
    EXPECT_EQ(second.origin.y - first.origin.y, 30);
    // Titles start 8 px into the row at level 0 and 22 px at level 1, so one level adds 14 px.
    EXPECT_EQ(find_text("Chapter")->origin.x - first.origin.x, 8);
    EXPECT_EQ(find_text("First section")->origin.x - second.origin.x, 22);
    // A long title is cut within the sidebar.
    EXPECT_LE(bounds_of(ElementId("heading", 2)).origin.x + bounds_of(ElementId("heading", 2)).size.width,
              240);
    EXPECT_FALSE(shows("No sections in this file."));

    click(second.center());
    EXPECT_EQ(log, (std::vector<std::string>{"9"}));
}

TEST_F(OutlinePanel, AClickGoesToTheLineItsHeadingHasNowThoughTheRowWasDrawnBefore) {
    auto outline =
        std::make_shared<std::vector<latex::Heading>>(std::vector<latex::Heading>{{"Chapter", 0, 3}});
    // The panel reads this same vector, so the new line number reaches it without another list. A
    // row that kept the line it was drawn with would log 3.
    show_outline(outline);
    (*outline)[0].line = 4;
    click(bounds_of(ElementId("heading", 0)).center());
    EXPECT_EQ(log, (std::vector<std::string>{"4"}));
}

TEST_F(OutlinePanel, SaysWhenTheFileHasNoSections) {
    show_outline(std::make_shared<const std::vector<latex::Heading>>());
    EXPECT_TRUE(shows("FILE OUTLINE"));
    EXPECT_TRUE(shows("No sections in this file."));
    // Without a list the panel keeps its title but does not claim that the file has no sections.
    show_outline(nullptr, PanelPlace::BelowAnother);
    EXPECT_EQ(texts(), (std::vector<std::string>{"FILE OUTLINE"}));
}

}  // namespace
}  // namespace quorbin::application::sidebar
