#pragma once

#include "tamsi/base/text/inline/flow_item.h"

namespace quorbin::tamsi::base::text {

/// The size of an image that asks for `width` and `height`. `intrinsic` is that of its pixels, once known.
Size image_size(std::optional<Length> width, std::optional<Length> height, std::optional<Size> intrinsic,
                float line_height, float rem_size);

/// The size of `image` in the present text style. It may change when the image has loaded.
Size measure_image_size(const FlowImage& image, Context& context);

/// Stands for an image that could not be loaded: an icon and the alt text, in the present text style.
struct BrokenImage {
    SharedString alt;

    Size size(const Context& context) const;
    /// Fills the box that it is put in.
    Element content(const Context& context) const;
    /// The content in a box of its own size.
    Element render(Context& context) const;
};

}  // namespace quorbin::tamsi::base::text
