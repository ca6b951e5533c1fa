/*
 * Draws the small schematic pages on the template cards. `Marks` collects bars in fractions of the
 * paper, `sketches` keeps one finished set per template in a table, and `thumbnail_scaled` turns a
 * set into coloured boxes on a sheet. As the bars are fractions, paper size and scale are applied
 * at drawing time and the table holds no pixels.
 */
#include "app/dashboard/sketch.h"

#include "platform/element/div.h"

namespace quorbin::application::dashboard {

namespace {

using Mark = Sketch::Mark;
using enum Sketch::Tone;

/// Where a page's text starts, the width of a full line and the distance between two lines.
constexpr float margin = 0.14f;
// Leaves the same margin on the right: 0.14 + 0.72 = 0.86, and 0.14 remains.
constexpr float full = 0.72f;
constexpr float leading = 0.06f;

/// Puts a sketch's marks together from the shapes that first pages share.
struct Marks {
    // Read at the end of each chain in the table. The chain yields a reference to a temporary, so
    // the vector is copied into the sketch before the temporary goes.
    std::vector<Mark> marks;

    // Bars are painted in the order they are added, so one that lies on another must come later,
    // as the slide's white title does after its accent band.
    Marks& bar(float x, float y, float w, float h, Sketch::Tone tone) {
        marks.push_back({x, y, w, h, tone});
        return *this;
    }

    /// Lines of text, one under the other from `top`, as wide as `widths`.
    Marks& lines(float top, std::initializer_list<float> widths, float left = margin) {
        // `lines(0.34f, {full, full, 0.5f})` puts bars at 0.34, 0.40 and 0.46, the last one
        // shorter, like the end of a paragraph.
        float y = top;
        for (const float width : widths) {
            marks.push_back({left, y, width, 0.02f, Light});
            y += leading;
        }
        return *this;
    }

    /// A line of two columns: a label at the margin, and its text at `column`.
    Marks& row(float top, float label, float column, float text, Sketch::Tone label_tone = Light) {
        // `column` is measured from the paper's left edge, not from the label, so rows with labels
        // of different widths still line up.
        return bar(margin, top, label, 0.02f, label_tone).bar(column, top, text, 0.02f, Light);
    }

    /// A slide's point: its bullet, and a line of text beside it.
    Marks& point(float top, float text) {
        // Bullet and text end at the same height: the text starts 0.01 lower and is 0.01 less
        // tall. The bullet spans 0.08 to 0.11, which leaves 0.03 before the text at the margin.
        return bar(0.08f, top, 0.03f, 0.05f, Dark).bar(margin, top + 0.01f, text, 0.04f, Light);
    }
};

}  // namespace

// The order of the entries is the order of the cards, while each entry's first number says which
// template it stands for: 0, 1, 5, 2, 3, 4, 6, 7. Entries can be reordered freely, but a change to
// the order of `core::templates::all()` must be followed in these numbers, or a card would show
// one template's page under another's name.
std::span<const Sketch> sketches() {
    using enum Sketch::Paper;
    // Built at the first call and kept until the program ends, so the returned span and references
    // into it stay valid.
    static const Sketch all[] = {
        // Blank article
        {0, Page,
         Marks()
             .bar(0.25f, 0.12f, 0.5f, 0.05f, Dark)
             .bar(0.36f, 0.21f, 0.28f, 0.025f, Light)
             .lines(0.34f, {full, full, 0.5f})
             .bar(margin, 0.56f, 0.3f, 0.03f, Dark)
             .lines(0.64f, {full, 0.6f})
             .marks},
        // Report: a title page with its contents
        {1, Page,
         Marks()
             .bar(margin, 0.22f, 0.62f, 0.07f, Dark)
             .bar(margin, 0.34f, 0.4f, 0.03f, Light)
             .bar(margin, 0.43f, full, 0.012f, Accent)
             .bar(margin, 0.56f, 0.5f, 0.025f, Light)
             .bar(0.22f, 0.63f, 0.5f, 0.025f, Light)
             .bar(margin, 0.7f, 0.45f, 0.025f, Light)
             .bar(0.22f, 0.77f, 0.4f, 0.025f, Light)
             .marks},
        // Thesis
        {5, Page,
         Marks()
             .bar(0.2f, 0.2f, 0.6f, 0.06f, Dark)
             .bar(0.2f, 0.3f, 0.6f, 0.06f, Dark)
             .bar(0.32f, 0.46f, 0.36f, 0.025f, Light)
             .bar(0.36f, 0.53f, 0.28f, 0.02f, Light)
             .bar(0.3f, 0.82f, 0.4f, 0.025f, Light)
             .bar(0.34f, 0.88f, 0.32f, 0.02f, Light)
             .marks},
        // Beamer presentation
        {2, Slide,
         Marks()
             .bar(0, 0, 1, 0.26f, Accent)
             .bar(0.08f, 0.09f, 0.5f, 0.08f, White)
             .point(0.4f, 0.6f)
             .point(0.56f, 0.5f)
             .point(0.72f, 0.4f)
             .marks},
        // Letter
        {3, Page,
         Marks()
             .bar(0.56f, 0.1f, 0.3f, 0.02f, Light)
             .bar(0.62f, 0.15f, 0.24f, 0.02f, Light)
             .bar(margin, 0.27f, 0.32f, 0.025f, Dark)
             .bar(margin, 0.33f, 0.28f, 0.02f, Light)
             .lines(0.43f, {full, full, full, 0.4f})
             .bar(margin, 0.78f, 0.24f, 0.03f, Dark)
             .marks},
        // CV: two sections of dated entries
        {4, Page,
         Marks()
             .bar(margin, 0.09f, 0.46f, 0.06f, Dark)
             .bar(margin, 0.18f, 0.34f, 0.02f, Light)
             .bar(margin, 0.28f, 0.24f, 0.025f, Accent)
             .bar(margin, 0.32f, full, 0.008f, Light)
             .row(0.37f, 0.16f, 0.36f, 0.5f)
             .row(0.43f, 0.16f, 0.36f, 0.42f)
             .bar(margin, 0.56f, 0.24f, 0.025f, Accent)
             .bar(margin, 0.6f, full, 0.008f, Light)
             .row(0.65f, 0.16f, 0.36f, 0.5f)
             .row(0.71f, 0.16f, 0.36f, 0.36f)
             .marks},
        // Lab report / homework: numbered problems and their answers
        {6, Page,
         Marks()
             .bar(0.3f, 0.09f, 0.4f, 0.04f, Dark)
             .bar(margin, 0.22f, 0.2f, 0.025f, Dark)
             .lines(0.28f, {full, 0.5f})
             .row(0.44f, 0.16f, 0.3f, 0.4f, Accent)
             .lines(0.5f, {0.3f}, 0.3f)
             .bar(margin, 0.62f, 0.2f, 0.025f, Dark)
             .lines(0.68f, {0.6f})
             .row(0.78f, 0.16f, 0.3f, 0.45f, Accent)
             .marks},
        // Example project: a figure and a table under the text
        {7, Page,
         Marks()
             .bar(0.2f, 0.09f, 0.6f, 0.05f, Dark)
             .bar(margin, 0.22f, 0.3f, 0.03f, Dark)
             .lines(0.29f, {full, 0.5f})
             .bar(0.34f, 0.45f, 0.32f, 0.18f, Accent)
             .bar(margin, 0.69f, full, 0.008f, Dark)
             .row(0.74f, 0.3f, 0.6f, 0.26f)
             .row(0.8f, 0.3f, 0.6f, 0.26f)
             .marks},
    };
    return all;
}

// The sheet is the frame that the bars are placed in, and it clips them, so that a band across the
// full width keeps to the rounded corners.
Element Sketch::thumbnail_scaled(float scale) const {
    // Indexed by the value of `Tone`, so the order must match the enum: Dark, Light, Accent,
    // White. A new tone needs a colour here, or the lookup below runs past the end. The colours
    // are fixed and not the theme's, so the paper looks alike in every theme.
    constexpr std::uint32_t tones[] = {0x3a3d45, 0xcfd2d9, 0x3b6fd4, 0xffffff};
    // A page is 3 to 4 and a slide 16 to 9. At scale 1 both fit the 112 pixels that a card gives
    // the thumbnail.
    const Size size = paper == Paper::Page ? Size{72, 96} : Size{128, 72};
    const Hsla shade = colors::black.alpha(0.1f);
    Div sheet = div()
                    .relative()
                    .flex_none()
                    .w(size.width * scale)
                    .h(size.height * scale)
                    .overflow_hidden()
                    .rounded(2_px)
                    .bg(rgb(0xfdfdfd))
                    .border()
                    .border_color(rgb(0xd6d8de))
                    .shadow(std::vector<BoxShadow>{{shade, {0, 1}, 3, 0}, {shade, {0, 1}, 2, -1}});
    for (const Mark& mark : marks) {
        // Fractions are taken of the sheet: the slide's band, 1 wide and 0.26 high, becomes 128 by
        // about 18.7 pixels. On a page, a text line of 0.02 is just under 2 pixels high.
        sheet.child(div()
                        .absolute()
                        .left(relative(mark.x))
                        .top(relative(mark.y))
                        .w(relative(mark.w))
                        .h(relative(mark.h))
                        .rounded(1_px)
                        .bg(rgb(tones[std::to_underlying(mark.tone)])));
    }
    return sheet;
}

}  // namespace quorbin::application::dashboard
