/*
 * Folds values one after another into a 64-bit state, so their order counts, and breaks geometry
 * types into integers first.
 */
#pragma once

#include "platform/layout/geometry.h"
#include "platform/paint/pixel_rect.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace quorbin {

/// A quick 64-bit hash of a few numbers, good enough to stand for them within one process.
class QuickHasher {
public:
    template <typename... Values>
    QuickHasher& add(const Values&... values) {
        (mix(values), ...);
        return *this;
    }

    std::uint64_t value() const { return state_; }

private:
    template <typename Integer>
        requires std::is_integral_v<Integer> || std::is_enum_v<Integer>
    void mix(Integer value) {
        // Folding the upper half of the 128-bit product into the lower lets the high bits of the
        // input reach the low bits of the state.
        constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15;
        const auto product =
            static_cast<__uint128_t>(state_ ^ static_cast<std::uint64_t>(value)) * golden_ratio;
        state_ = static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    // Goes by the bits, so 0.0 and -0.0 hash apart though they compare equal.
    void mix(float value) { mix(std::bit_cast<std::uint32_t>(value)); }
    // Stands for the address, not for what is stored there.
    void mix(const void* address) { mix(reinterpret_cast<std::uintptr_t>(address)); }
    void mix(Point point) { mix(std::bit_cast<std::uint64_t>(point)); }
    void mix(Size size) { mix(std::bit_cast<std::uint64_t>(size)); }
    void mix(Corners radii) {
        add(Point{radii.top_left, radii.top_right}, Point{radii.bottom_right, radii.bottom_left});
    }
    void mix(PixelRect rect) { add(rect.left, rect.top, rect.right, rect.bottom); }

    // From a state of zero, leading zeros would leave no trace: 0 would hash like 0, 0.
    std::uint64_t state_ = 0x243F6A8885A308D3;
};

template <typename... Values>
std::uint64_t quick_hash(const Values&... values) {
    return QuickHasher().add(values...).value();
}

}  // namespace quorbin
