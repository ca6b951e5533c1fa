#pragma once

#include "platform/layout/geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {

/// How a picture drawn at another size than its own is scaled.
enum class Scaling : std::uint8_t {
    /// Smoothly, once for each size, and kept for the frames after.
    Kept,
    /// Only the part that a frame repaints, with a quicker filter, and nothing kept: for a picture that
    /// stands in for a sharper one at its size that is on its way, such as a page's while the page is being
    /// rendered again at a new zoom.
    Passing,
};

class Image;
using SharedImage = std::shared_ptr<const Image>;

/// Pixels that never change, row by row from the top. Any thread may make or read one.
class Image {
public:
    enum class Format : std::uint8_t {
        Color,        ///< A 32-bit word 0xAARRGGBB a pixel, in the machine's byte order, premultiplied.
        OpaqueColor,  ///< The same, with every alpha 255.
        Alpha,        ///< A byte of coverage a pixel. It takes its colour when painted.
    };

    /// From four bytes a pixel: red, green, blue and a straight alpha. They are converted in place.
    static SharedImage from_rgba(int width, int height, std::vector<std::uint8_t> bytes);
    static SharedImage from_alpha(int width, int height, std::vector<std::uint8_t> coverage);

    /// `bytes` must be exactly what `format` and the size call for.
    Image(Format format, int width, int height, std::vector<std::uint8_t> bytes);

    Format format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    int bytes_per_row() const { return format_ == Format::Alpha ? width_ : width_ * 4; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    /// No other image of this process has had or will have it.
    std::uint64_t id() const { return id_; }

    /// Four bytes a pixel: red, green, blue and a straight alpha. Coverage comes out as black.
    std::vector<std::uint8_t> to_rgba() const;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t id_;
    int width_;
    int height_;
    Format format_;
};

/// The markup of an icon. Equal markup is kept once, for the life of the process, so copies cost nothing.
class Svg {
public:
    /// Paints nothing.
    constexpr Svg() = default;
    explicit Svg(std::string_view markup);

    std::string_view markup() const { return markup_ ? std::string_view(*markup_) : std::string_view(); }
    std::uint64_t id() const { return reinterpret_cast<std::uintptr_t>(markup_); }

    bool operator==(const Svg&) const = default;

private:
    const std::string* markup_ = nullptr;
};

}  // namespace quorbin
