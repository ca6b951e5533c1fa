#pragma once

#include "platform/paint/scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorbin {

/// Memory to paint into: a premultiplied 32-bit word 0xAARRGGBB for each device pixel.
struct PixelBuffer {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytes_per_row = 0;
};

/// Turns scenes into pixels, keeping the glyphs, shadows, icons and scaled images it has drawn.
/// It needs no display. For the main thread only; one serves any number of windows.
class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();

    /// Paints the `damage` of `scene`, over `backdrop`, and leaves every other pixel of `target` alone.
    void paint(const Scene& scene, PixelBuffer target, std::span<const PixelRect> damage,
               Hsla backdrop = colors::white);

    /// All of `scene` as an image.
    SharedImage render(const Scene& scene, Hsla backdrop = colors::white);

    /// Paints `scene` for nobody, so that the glyphs and icons it holds are kept for the frames to come.
    void draw_ahead(const Scene& scene);

private:
    struct Caches;
    std::unique_ptr<Caches> caches_;
};

}  // namespace quorbin
