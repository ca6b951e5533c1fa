#pragma once

#include "platform/element/div.h"

namespace quorbin::tamsi::base {

/// A box that tells screen readers how far something has come. Its children show it.
class Progress : public WithDiv {
public:
    static constexpr float full = 100;

    explicit Progress(ElementId id) : WithDiv(id) {}

    /// In per cent. Kept within 0..100, and 0 if it is not a number.
    QUORBIN_BUILDER(value, (float percent), self.value_ = percent > 0 ? std::min(percent, full) : 0)
    QUORBIN_BUILDER(indeterminate, (bool indeterminate = true), self.indeterminate_ = indeterminate)
    QUORBIN_BUILDER(accessibility_label, (std::string_view label), self.aria_label(label))

    Element render(Context& context);

protected:
    float value_ = 0;
    bool indeterminate_ = false;
};

using ProgressTrack = Div;
using ProgressIndicator = Div;

}  // namespace quorbin::tamsi::base
