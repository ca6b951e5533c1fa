#pragma once

#include "tamsi/base/input/view/tokens.h"

namespace quorbin::tamsi::base::input {

/// The chips of one input in one frame. The input must not be in an update during these calls.
class TokenChips {
public:
    explicit TokenChips(Entity<InputBaseState> input) : input_(std::move(input)) {}

    /// Lays out the chips in `visible` and those never measured, and has the wrapping leave room for all.
    /// Returns the width of the widest line, if there are chips.
    std::optional<float> measure(Range visible, float max_width, Context& context);
    /// Puts those in view where this frame's layout left room.
    void prepaint(Context& context);
    void paint(Context& context);

private:
    struct Chip {
        Element element;
        Size size;
    };

    Chip& laid_out_chip(const InlineTokenSpan& span, Context& context);

    Entity<InputBaseState> input_;
    float max_width_ = 1;
    /// By their start.
    std::map<size_t, Chip> chips_;
};

}  // namespace quorbin::tamsi::base::input
