#pragma once

#include "platform/host/headless/headless_host.h"
#include "platform/host/headless/headless_window.h"
#include "platform/host/raster/rasterizer.h"

#include <cstdint>
#include <vector>

// For benchmarks that link the headless host and the rasterizer.

namespace quorbin::bench {

/// The pixels of a headless window of 1600 by 1000, which its frames are turned into as the desktop's are.
class WindowPixels {
public:
    static constexpr int width = 1600;
    static constexpr int height = 1000;

    /// Draws each frame that is due and turns it into pixels.
    void draw_due(HeadlessWindow& window) {
        const PixelBuffer target{reinterpret_cast<uint8_t*>(pixels_.data()), width, height, width * 4};
        while (window.draw_if_due())
            rasterizer_.paint(window.delegate.presented_scene(), target, window.last_damage);
    }
    /// The same, running what falls due on the host in between, until no frame is due by its clock.
    void draw_until_idle(HeadlessWindow& window, HeadlessHost& host) {
        do {
            draw_due(window);
            host.run_due();
        } while (window.frame_due && *window.frame_due <= host.now());
    }

private:
    Rasterizer rasterizer_;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t{width} * height);
};

}  // namespace quorbin::bench
