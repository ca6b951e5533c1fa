#pragma once

#include "platform/element/interactive.h"
#include "platform/paint/image.h"

namespace quorbin {

/// An icon in the text colour. Its size comes from its style alone.
class SvgElement : public InteractiveNode, public Styled, public Interactive {
public:
    explicit SvgElement(Svg shape) : shape_(shape) {}

    QUORBIN_BUILDER(with_transformation, (Transformation transformation),
                    self.transformation_ = transformation)

private:
    void paint_content(Bounds bounds, Context& context) override;

    Svg shape_;
    Transformation transformation_;
};

inline SvgElement svg(Svg shape) {
    return SvgElement(shape);
}

}  // namespace quorbin
