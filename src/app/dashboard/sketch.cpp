#include "app/dashboard/sketch.h"

#include "platform/element/div.h"

namespace quorbin::application::dashboard {

std::span<const Sketch> sketches() {
    using enum Sketch::Paper;
    using enum Sketch::Tone;
    static const Sketch all[] = {
        // Blank article
        {0,
         Page,
         {{0.25f, 0.12f, 0.5f, 0.05f, Dark},
          {0.36f, 0.21f, 0.28f, 0.025f, Light},
          {0.14f, 0.34f, 0.72f, 0.02f, Light},
          {0.14f, 0.4f, 0.72f, 0.02f, Light},
          {0.14f, 0.46f, 0.5f, 0.02f, Light},
          {0.14f, 0.56f, 0.3f, 0.03f, Dark},
          {0.14f, 0.64f, 0.72f, 0.02f, Light},
          {0.14f, 0.7f, 0.6f, 0.02f, Light}}},
        // Report
        {1,
         Page,
         {{0.14f, 0.22f, 0.62f, 0.07f, Dark},
          {0.14f, 0.34f, 0.4f, 0.03f, Light},
          {0.14f, 0.43f, 0.72f, 0.012f, Accent},
          {0.14f, 0.56f, 0.5f, 0.025f, Light},
          {0.22f, 0.63f, 0.5f, 0.025f, Light},
          {0.14f, 0.7f, 0.45f, 0.025f, Light},
          {0.22f, 0.77f, 0.4f, 0.025f, Light}}},
        // Thesis
        {5,
         Page,
         {{0.2f, 0.2f, 0.6f, 0.06f, Dark},
          {0.2f, 0.3f, 0.6f, 0.06f, Dark},
          {0.32f, 0.46f, 0.36f, 0.025f, Light},
          {0.36f, 0.53f, 0.28f, 0.02f, Light},
          {0.3f, 0.82f, 0.4f, 0.025f, Light},
          {0.34f, 0.88f, 0.32f, 0.02f, Light}}},
        // Beamer presentation
        {2,
         Slide,
         {{0, 0, 1, 0.26f, Accent},
          {0.08f, 0.09f, 0.5f, 0.08f, White},
          {0.08f, 0.4f, 0.03f, 0.05f, Dark},
          {0.14f, 0.41f, 0.6f, 0.04f, Light},
          {0.08f, 0.56f, 0.03f, 0.05f, Dark},
          {0.14f, 0.57f, 0.5f, 0.04f, Light},
          {0.08f, 0.72f, 0.03f, 0.05f, Dark},
          {0.14f, 0.73f, 0.4f, 0.04f, Light}}},
        // Letter
        {3,
         Page,
         {{0.56f, 0.1f, 0.3f, 0.02f, Light},
          {0.62f, 0.15f, 0.24f, 0.02f, Light},
          {0.14f, 0.27f, 0.32f, 0.025f, Dark},
          {0.14f, 0.33f, 0.28f, 0.02f, Light},
          {0.14f, 0.43f, 0.72f, 0.02f, Light},
          {0.14f, 0.49f, 0.72f, 0.02f, Light},
          {0.14f, 0.55f, 0.72f, 0.02f, Light},
          {0.14f, 0.61f, 0.4f, 0.02f, Light},
          {0.14f, 0.78f, 0.24f, 0.03f, Dark}}},
        // CV
        {4,
         Page,
         {{0.14f, 0.09f, 0.46f, 0.06f, Dark},
          {0.14f, 0.18f, 0.34f, 0.02f, Light},
          {0.14f, 0.28f, 0.24f, 0.025f, Accent},
          {0.14f, 0.32f, 0.72f, 0.008f, Light},
          {0.14f, 0.37f, 0.16f, 0.02f, Light},
          {0.36f, 0.37f, 0.5f, 0.02f, Light},
          {0.14f, 0.43f, 0.16f, 0.02f, Light},
          {0.36f, 0.43f, 0.42f, 0.02f, Light},
          {0.14f, 0.56f, 0.24f, 0.025f, Accent},
          {0.14f, 0.6f, 0.72f, 0.008f, Light},
          {0.14f, 0.65f, 0.16f, 0.02f, Light},
          {0.36f, 0.65f, 0.5f, 0.02f, Light},
          {0.14f, 0.71f, 0.16f, 0.02f, Light},
          {0.36f, 0.71f, 0.36f, 0.02f, Light}}},
        // Lab report / homework
        {6,
         Page,
         {{0.3f, 0.09f, 0.4f, 0.04f, Dark},
          {0.14f, 0.22f, 0.2f, 0.025f, Dark},
          {0.14f, 0.28f, 0.72f, 0.02f, Light},
          {0.14f, 0.34f, 0.5f, 0.02f, Light},
          {0.14f, 0.44f, 0.16f, 0.02f, Accent},
          {0.3f, 0.44f, 0.4f, 0.02f, Light},
          {0.3f, 0.5f, 0.3f, 0.02f, Light},
          {0.14f, 0.62f, 0.2f, 0.025f, Dark},
          {0.14f, 0.68f, 0.6f, 0.02f, Light},
          {0.14f, 0.78f, 0.16f, 0.02f, Accent},
          {0.3f, 0.78f, 0.45f, 0.02f, Light}}},
        // Example project
        {7,
         Page,
         {{0.2f, 0.09f, 0.6f, 0.05f, Dark},
          {0.14f, 0.22f, 0.3f, 0.03f, Dark},
          {0.14f, 0.29f, 0.72f, 0.02f, Light},
          {0.14f, 0.35f, 0.5f, 0.02f, Light},
          {0.34f, 0.45f, 0.32f, 0.18f, Accent},
          {0.14f, 0.69f, 0.72f, 0.008f, Dark},
          {0.14f, 0.74f, 0.3f, 0.02f, Light},
          {0.6f, 0.74f, 0.26f, 0.02f, Light},
          {0.14f, 0.8f, 0.3f, 0.02f, Light},
          {0.6f, 0.8f, 0.26f, 0.02f, Light}}},
    };
    return all;
}

Element Sketch::thumbnail_scaled(float scale) const {
    constexpr std::uint32_t tones[] = {0x3a3d45, 0xcfd2d9, 0x3b6fd4, 0xffffff};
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
