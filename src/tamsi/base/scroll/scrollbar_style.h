#pragma once

#include "platform/paint/color.h"

#include <cstdint>
#include <optional>

namespace quorbin::tamsi::base {

enum class ScrollbarVisibility : std::uint8_t { AutoHide, RevealOnHover, AlwaysShown };

struct ScrollbarTrackStyle {
    std::optional<Hsla> background;
    std::optional<Hsla> border;
    std::optional<float> width;
};

struct ScrollbarThumbStyle {
    /// Its thickness.
    std::optional<float> width;
    /// The gap to the track's outer edge and to its ends.
    std::optional<float> inset;
    std::optional<float> radius;
    std::optional<float> min_length;
    std::optional<Background> background;
};

}  // namespace quorbin::tamsi::base
