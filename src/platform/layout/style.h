#pragma once

#include "platform/layout/styled.h"

namespace quorbin {

/// How a box is laid out and looks. It is its own builder: `Style().bg(color).rounded(4_px)`.
struct Style : StyleFields, Styled {
    Style& style() { return *this; }

    bool operator==(const Style&) const = default;
};

/// Gives a component a style of its own, which its `render` hands to a box with `refine_style(style())`.
class WithStyle : public Styled {
public:
    Style& style() { return style_; }
    const Style& style() const { return style_; }

private:
    Style style_;
};

}  // namespace quorbin
