#pragma once

#include "platform/layout/style.h"

#include <array>

namespace quorbin::tamsi {

/// How large a control is: one of four steps, or a number of pixels.
class ControlSize {
public:
    enum Step : std::uint8_t { Custom, XSmall, Small, Medium, Large };

    constexpr ControlSize(Step step = Medium) : step_(step) {}
    static constexpr ControlSize custom(float pixels) {
        ControlSize size(Custom);
        size.pixels_ = pixels;
        return size;
    }

    constexpr Step step() const { return step_; }
    /// Of a `Custom` size.
    constexpr float pixels() const { return pixels_; }
    constexpr bool is_small() const { return step_ == XSmall || step_ == Small; }

    /// The value for this size: `size.pick(custom, xsmall, small, medium, large)`.
    template <typename T>
    constexpr T pick(std::type_identity_t<T> custom, T xsmall, T small, T medium, T large) const {
        return std::array{custom, xsmall, small, medium, large}[step_];
    }

    bool operator==(const ControlSize&) const = default;

private:
    Step step_;
    float pixels_ = 0;
};

/// Gives a control its size. (`size` is the style method that sets a box's width and height.)
class Sizable {
public:
    QUORBIN_BUILDER(with_size, (ControlSize size), self.size_ = size)
    QUORBIN_BUILDER(xsmall, (), self.size_ = ControlSize::XSmall)
    QUORBIN_BUILDER(small, (), self.size_ = ControlSize::Small)
    QUORBIN_BUILDER(large, (), self.size_ = ControlSize::Large)

    ControlSize control_size() const { return size_; }

protected:
    ControlSize size_;
};

}  // namespace quorbin::tamsi
