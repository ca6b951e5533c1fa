#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorbin::pdf {

/// The contents of a PDF file. The pointer tells one loaded document from the next.
using Bytes = std::shared_ptr<const std::string>;

/// Whether pages are shown as printed, or as light ink on dark paper.
enum class Shade : std::uint8_t { Light, Dark };

/// The raster of a page: red, green, blue and an alpha of 255, row by row from the top, without padding.
struct PageImage {
    static constexpr size_t bytes_per_pixel = 4;

    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    size_t bytes_per_row() const { return width * bytes_per_pixel; }
};

}  // namespace quorbin::pdf
