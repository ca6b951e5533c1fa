/*
 * Draws a picture inside a styled box. Layout asks for the picture anew in each frame and keeps
 * either its pixels or a fallback element in members, which prepaint and paint then use. A picture
 * that is still loading leaves both empty, so its box takes part in layout but shows no content.
 */
#include "platform/element/image_element.h"

#include "platform/paint/scene.h"
#include "platform/window/context.h"

namespace quorbin {

Bounds fit_object(ObjectFit fit, Size natural, Bounds box) {
    if (fit == ObjectFit::Fill || natural.is_empty())
        return box;
    // A 200x100 picture in a 100x100 box gives ratios 0.5 and 1: `Contain` paints it at 100x50,
    // `Cover` at 200x100, which overhangs the box.
    const auto [inside, covering] = std::minmax({box.width() / natural.width, box.height() / natural.height});
    const float scale = fit == ObjectFit::Cover       ? covering
                        : fit == ObjectFit::ScaleDown ? std::min(inside, 1.0F)
                                                      : inside;
    return Bounds::centered_at(box.center(), natural * scale);
}

LayoutId ImageElement::request_content_layout(Context& context) {
    const LoadedImage loaded = load_image(source_, context);
    LayoutStyle layout = style().layout;
    if (loaded.failed && fallback_) {
        replacement_ = fallback_();
        const LayoutId child = replacement_.request_layout(context);
        return context.request_layout(layout, {&child, 1});
    }

    image_ = loaded.image;
    if (image_ && !image_->size().is_empty()) {
        const Size natural = image_->size();
        // A ratio set in the style wins. With both sides open, fixing the width is enough, as the
        // height follows from the ratio.
        layout.aspect_ratio = layout.aspect_ratio.value_or(natural.width / natural.height);
        if (layout.size.width.value_or(auto_length).is_auto() &&
            layout.size.height.value_or(auto_length).is_auto())
            layout.size.width = natural.width;
    }
    return context.request_layout(layout);
}

void ImageElement::prepaint_content(Bounds, Point, Context& context) {
    if (replacement_)
        replacement_.prepaint(context);
}

void ImageElement::paint_content(Bounds bounds, Context& context) {
    if (!image_)
        return replacement_.paint(context);
    // The mask cuts off what `Cover` paints beyond the box.
    const Bounds box = content_bounds(bounds, context);
    context.with_content_mask(box, [&] {
        context.scene().paint_image(fit_object(fit_, image_->size(), box), image_,
                                    style().box.corner_radii.to_pixels(context.rem_size()), scaling_);
    });
}

}  // namespace quorbin
