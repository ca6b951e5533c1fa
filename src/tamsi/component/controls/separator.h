#pragma once

#include "platform/element/element.h"
#include "platform/layout/style.h"

namespace quorbin::tamsi {

/// A thin rule as long as its parent, perhaps broken by a label.
class Separator : public WithStyle {
public:
    static Separator horizontal() { return Separator(Axis::Horizontal).w_full(); }
    static Separator vertical() { return Separator(Axis::Vertical).h_full(); }

    QUORBIN_BUILDER(label, (SharedString text), self.label_ = std::move(text))
    QUORBIN_BUILDER(color, (Hsla color), self.color_ = color)
    QUORBIN_BUILDER(dashed, (bool dashed = true), self.dashed_ = dashed)

    Element render(Context& context);

private:
    explicit Separator(Axis axis) : axis_(axis) {}

    Axis axis_;
    SharedString label_;
    std::optional<Hsla> color_;
    bool dashed_ = false;
};

}  // namespace quorbin::tamsi
