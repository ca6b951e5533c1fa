#pragma once

#include "pdf/geometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorbin::pdf {

inline constexpr float min_zoom = 0.1f;
inline constexpr float max_zoom = 5.0f;
inline constexpr std::array zoom_presets{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

enum class ZoomMode : std::uint8_t { FitWidth, FitPage, Manual };

/// The user's choice of zoom.
struct Zoom {
    ZoomMode mode = ZoomMode::FitWidth;
    float manual_zoom = 1;  ///< Counts in `Manual` mode only.

    /// `factor`, brought within the limits.
    static Zoom manual(float factor) { return {ZoomMode::Manual, std::clamp(factor, min_zoom, max_zoom)}; }

    /// The factor for pages of up to `largest` in a view of that size. With nothing to fit, it is 1.
    float factor(PageSize largest, float view_width, float view_height) const;
    /// Whether a menu ticks that preset.
    bool is_preset(float preset) const;

    bool operator==(const Zoom&) const = default;
};

/// The next step of the zoom buttons from the factor shown.
Zoom zoomed_in(float factor);
Zoom zoomed_out(float factor);

/// "125%".
std::string zoom_label(float factor);

/// The pixels a point to render at, in a window with that display scale.
float raster_scale(float zoom, float scale_factor);

}  // namespace quorbin::pdf
