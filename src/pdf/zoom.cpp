/*
 * Turns a zoom choice into a page scale, and steps that scale along a ladder of factors. Both
 * steps return a manual zoom, so stepping from a fitted view ends the fitting.
 */
#include "pdf/zoom.h"

#include "pdf/page_layout.h"

#include <fmt/format.h>

#include <cmath>

namespace quorbin::pdf {
namespace {

// Must stay in ascending order, since both steps search it by halves.
constexpr std::array ladder{0.25f, 0.33f, 0.5f,  0.67f, 0.75f, 0.8f, 0.9f, 1.0f, 1.1f,
                            1.25f, 1.5f,  1.75f, 2.0f,  2.5f,  3.0f, 4.0f, 5.0f};

/// A rung nearer than this to the factor shown would not be seen as a step.
constexpr float least_step = 1.02f;
constexpr float preset_tolerance = 0.005f;
constexpr float max_raster_scale = 6;

}  // namespace

float Zoom::factor(PageSize largest, float view_width, float view_height) const {
    if (mode == ZoomMode::Manual)
        return manual_zoom;
    // Keeps a zero page width out of the division below.
    if (std::min(view_width, largest.width) <= 0)
        return 1;
    float fit = (view_width - 2 * PageLayout::padding) / largest.width;
    if (mode == ZoomMode::FitPage)
        fit = std::fmin(fit, (view_height - 2 * PageLayout::padding) / largest.height);
    return std::clamp(fit, min_zoom, max_zoom);
}

bool Zoom::is_preset(float preset) const {
    return mode == ZoomMode::Manual && std::abs(manual_zoom - preset) < preset_tolerance;
}

Zoom zoomed_in(float factor) {
    // From 1.0 the search starts at 1.02 and finds 1.1; from 1.09 it starts at about 1.11 and
    // skips to 1.25. Past the last rung the factor stays.
    const auto above = std::ranges::upper_bound(ladder, factor * least_step);
    return Zoom::manual(above == ladder.end() ? factor : *above);
}

Zoom zoomed_out(float factor) {
    const auto not_below = std::ranges::lower_bound(ladder, factor / least_step);
    return Zoom::manual(not_below == ladder.begin() ? factor : *std::prev(not_below));
}

std::string zoom_label(float factor) {
    return fmt::format("{:.0f}%", factor * 100);
}

float raster_scale(float zoom, float scale_factor) {
    return std::min(zoom * scale_factor, max_raster_scale);
}

}  // namespace quorbin::pdf
