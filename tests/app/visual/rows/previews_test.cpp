/*
 * Draws live preview and banner nodes in a root view and checks the texts they show for each state
 * or payload. Both tests go through one helper, which picks the renderer by the node's name and
 * returns the texts found after drawing.
 */
#include "app/visual/rows/extensions.h"
#include "rows_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::rows::test {
namespace {

class PreviewsTest : public RowsTest {
protected:
    std::vector<std::string> shown_for(const text::MarkdownNode& node) {
        // The root draws again after this returns, so it holds a copy of the node.
        show_in_root([node](Context& context) {
            // Every name but banner_kind takes the preview path.
            return div()
                .w(400_px)
                .child(node.name == banner_kind ? render_banner(node, context)
                                                : render_math_preview(node, context))
                .into_element();
        });
        return texts();
    }
};

TEST_F(PreviewsTest, TheLivePreviewSaysHowItsPictureStands) {
    // Four bytes for each of 2 x 2 pixels make the 16 bytes.
    const Picture earlier{Image::from_rgba(2, 2, std::vector<std::uint8_t>(16)), {}, {2, 2}};
    // The flag alone splits Earlier and Waiting into two wordings each, and Failed shows its own
    // message even with an earlier picture at hand.
    const std::pair<LiveMath, std::string> cases[] = {
        {{LiveMath::State::Ready, earlier, false, {}}, "Preview"},
        {{LiveMath::State::Earlier, earlier, true, {}}, "Updating preview\u2026"},
        {{LiveMath::State::Earlier, earlier, false, {}}, "Preview (edit invalid)"},
        {{LiveMath::State::Waiting, std::nullopt, true, {}}, "Typesetting preview\u2026"},
        {{LiveMath::State::Waiting, std::nullopt, false, {}}, "Waiting for valid equation\u2026"},
        {{LiveMath::State::Failed, earlier, false, "Undefined control sequence."},
         "Undefined control sequence."},
    };
    // Comparing with a one-element list also fails on any extra text.
    for (const auto& [live, status] : cases)
        EXPECT_EQ(shown_for(text::MarkdownNode(preview_kind, live)), std::vector<std::string>{status});
    // A payload of another kind draws an empty box.
    EXPECT_TRUE(shown_for(text::MarkdownNode(preview_kind, 3)).empty());
}

TEST_F(PreviewsTest, TheBannerSaysWhyItsConstructIsShownAsLatex) {
    const std::string why = "Shown as LaTeX: its column specification isn't supported";
    EXPECT_EQ(shown_for(text::MarkdownNode(banner_kind, why)), std::vector<std::string>{why});
    // An int payload instead of a string must leave no text.
    EXPECT_TRUE(shown_for(text::MarkdownNode(banner_kind, 3)).empty());
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
