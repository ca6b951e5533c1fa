#pragma once

#include "platform/element/image_source.h"
#include "platform/element/interactive.h"

namespace quorbin {

/// How a picture is put into a box of another shape. All but `Fill` keep its shape and centre it.
enum class ObjectFit : std::uint8_t { Contain, Fill, Cover, ScaleDown };

/// Where a picture of `natural` size is painted in `box`.
Bounds fit_object(ObjectFit fit, Size natural, Bounds box);

/// A picture. A side that its style leaves open follows from the other, or is its natural size.
class ImageElement : public InteractiveNode, public Styled, public Interactive {
public:
    explicit ImageElement(ImageSource source) : source_(std::move(source)) {}

    QUORBIN_BUILDER(object_fit, (ObjectFit fit), self.fit_ = fit)
    /// How the picture is scaled when it is drawn at another size than its own.
    QUORBIN_BUILDER(scaling, (Scaling scaling), self.scaling_ = scaling)
    /// Makes what is shown inside the box if the picture cannot be loaded.
    QUORBIN_BUILDER(with_fallback, (std::move_only_function<Element()> fallback),
                    self.fallback_ = std::move(fallback))

private:
    LayoutId request_content_layout(Context& context) override;
    void prepaint_content(Bounds bounds, Point scroll_offset, Context& context) override;
    void paint_content(Bounds bounds, Context& context) override;

    ImageSource source_;
    ObjectFit fit_ = ObjectFit::Contain;
    Scaling scaling_ = Scaling::Kept;
    std::move_only_function<Element()> fallback_;
    SharedImage image_;
    Element replacement_;
};

inline ImageElement img(ImageSource source) {
    return ImageElement(std::move(source));
}

}  // namespace quorbin
