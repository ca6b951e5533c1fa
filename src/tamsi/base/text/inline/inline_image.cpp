#include "tamsi/base/text/inline/inline_image.h"

#include "platform/element/canvas.h"
#include "platform/element/div.h"
#include "platform/paint/scene.h"
#include "platform/paint/vector_path.h"
#include "platform/text/text_system.h"
#include "platform/window/context.h"

namespace quorbin::tamsi::base::text {

namespace {

/// In line heights: the side of an image of which nothing is known yet.
constexpr float unknown_image_side = 0.75F;
/// In ems, between the icon and the alt text.
constexpr float icon_gap = 0.25F;
constexpr float icon_opacity = 0.75F;

/// A framed landscape, struck through.
void paint_broken_image_icon(Bounds bounds, Hsla color, Scene& scene) {
    // Inset by an eighth so that the strike, which overshoots the frame by a tenth, stays within
    // the bounds: at a side of 16 the frame is 12 wide and the strike's ends lie 1.2 outside it,
    // where 2 are free.
    const float side = std::min(bounds.width(), bounds.height());
    const Bounds frame = Bounds{bounds.origin, {side, side}}.inset(side / 8);
    const auto at = [&](float x, float y) { return frame.origin + Point{x, y} * frame.width(); };
    PathBuilder path = PathBuilder::stroke(std::max(side / 12, 1.0F));
    path.add_polygon(std::array{at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
    path.move_to(at(0, 0.8F)).line_to(at(0.35F, 0.45F)).line_to(at(0.6F, 0.7F)).line_to(at(1, 0.4F));
    path.move_to(at(-0.1F, -0.1F)).line_to(at(1.1F, 1.1F));
    if (const auto built = path.build())
        scene.paint_path(*built, color.opacity(icon_opacity));
}

float font_size_of(const Context& context) {
    return context.text_style().font_size_in_pixels(context.rem_size());
}

}  // namespace

Size image_size(std::optional<Length> width, std::optional<Length> height, std::optional<Size> intrinsic,
                float line_height, float rem_size) {
    // An empty size gives no proportions and could make the divisions below divide by zero, so it
    // counts as unknown.
    if (intrinsic && intrinsic->is_empty())
        intrinsic.reset();
    const float w = width.value_or(0_px).to_pixels(rem_size, line_height);
    const float h = height.value_or(0_px).to_pixels(rem_size, line_height);
    if (width && height)
        return {w, h};
    // Pixels of 400 by 200 asked to be 100 wide become 50 high. With nothing known, the height is
    // that of a line.
    if (width)
        return {w, intrinsic ? w * intrinsic->height / intrinsic->width : line_height};
    if (height)
        return {intrinsic ? h * intrinsic->width / intrinsic->height : h, h};
    const float side = std::max(line_height * unknown_image_side, 1.0F);
    return intrinsic.value_or(Size{side, side});
}

Size measure_image_size(const FlowImage& image, Context& context) {
    // Two given lengths settle the size, so the image is not loaded just to measure it.
    const LoadedImage loaded =
        image.width && image.height ? LoadedImage() : load_image(image.source, context);
    if (loaded.failed && !image.width && !image.height)
        return BrokenImage{image.alt}.size(context);
    const auto intrinsic = loaded.image ? std::optional(loaded.image->size()) : std::nullopt;
    return image_size(image.width, image.height, intrinsic, context.line_height(), context.rem_size())
        .max({});
}

Size BrokenImage::size(const Context& context) const {
    const float em = font_size_of(context);
    const float icon = std::max(em, 1.0F);
    const float text =
        alt.empty() ? 0
                    : em * icon_gap +
                          text_system().shape_line(alt, em, context.text_style().to_run(alt.size())).width();
    // Rounded up so that a fraction of a pixel does not cut off the end of the text.
    return {std::ceil(icon + text), std::max(icon, context.line_height())};
}

Element BrokenImage::content(const Context& context) const {
    const float em = font_size_of(context);
    Canvas icon = canvas([color = context.text_style().color](Bounds bounds, Context& context) {
        paint_broken_image_icon(bounds, color, context.scene());
    });
    // The icon's side and the gap must stay those that size() adds up, or the row no longer fits
    // its box.
    return h_flex()
        .size_full()
        .gap(em * icon_gap)
        .overflow_hidden()
        .whitespace_nowrap()
        .child(std::move(icon).size(std::max(em, 1.0F)).flex_none())
        .when(!alt.empty(), [&](Div& row) { row.child(div().flex_none().child(alt)); });
}

Element BrokenImage::render(Context& context) const {
    const Size box = size(context);
    return div().w(box.width).h(box.height).child(content(context));
}

}  // namespace quorbin::tamsi::base::text
