#pragma once

#include "os/path.h"
#include "pdf/page_image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// What a typeset picture inked, without its paper and without a fixed colour, so that it can be drawn in any
// text colour. Masks are kept in small files too, so that a later run shows a formula without TeX.
namespace quorbin::math::mask {

using Rgb = std::array<std::uint8_t, 3>;
using Rgba = std::array<std::uint8_t, 4>;

/// How a mask stores its pixels.
enum class Paint : std::uint8_t {
    Alpha,   ///< A byte of ink coverage a pixel: black or grey ink only.
    Colour,  ///< Red, green, blue and a straight alpha a pixel: the picture has coloured ink.
};

/// An immutable value; copies share their bytes. Its pixels are width × height of `paint`'s kind, row by row
/// from the top, held with the runs of blank bytes between the ink counted rather than stored: a formula is
/// mostly paper, and a book's masks are all held while it is open, a few of them drawn at a time.
struct Mask {
    Paint paint = Paint::Alpha;
    /// Heights of the equation numbers, in pixels of the raster, in the order of the page's text.
    std::shared_ptr<const std::vector<float>> marks = std::make_shared<std::vector<float>>();
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    /// The mask of dark ink on white paper. The raster's own alpha is not looked at; marks are left empty.
    static Mask of(const pdf::PageImage& page);

    /// The pixels, one byte each for `Paint::Alpha`, four for `Paint::Colour`.
    std::vector<std::uint8_t> pixels() const;
    /// Takes `pixels` in place of its own; `width`, `height` and `paint` are the caller's to keep in step.
    void set_pixels(std::span<const std::uint8_t> pixels);
    /// The bytes that its pixels are held in.
    size_t held_bytes() const { return packed_->size(); }

    /// Four bytes a pixel, straight alpha. Black and grey ink take `colour`; coloured ink keeps its own, so
    /// that a red formula stays red on a dark theme.
    std::vector<std::uint8_t> tinted(Rgb colour) const;

    bool operator==(const Mask& other) const;

private:
    /// In turns: a count of blank bytes, a count of bytes that follow as they are, and those bytes; each
    /// count in 7-bit groups, the lowest first, with the high bit set on all but the last.
    std::shared_ptr<const std::vector<std::uint8_t>> packed_ = std::make_shared<std::vector<std::uint8_t>>();
};

/// A pixel of ink printed on white paper, taken back off it: white becomes transparent, and the colour is
/// what would give the pixel over white at the coverage left.
Rgba off_paper(Rgba pixel);

/// The name of a key's file: 16 lower-case hexadecimal digits and ".ink".
std::string file_name(std::uint64_t key);

/// Writes the mask's file in `folder`, atomically. A failure is ignored: the formula is typeset again.
void store(const Path& folder, std::uint64_t key, const Mask& mask);

/// None when the file is missing, unreadable, or its header does not fit its length.
std::optional<Mask> load(const Path& folder, std::uint64_t key);

/// The mask of a file's bytes, as `load` reads them.
std::optional<Mask> parse(std::span<const std::uint8_t> bytes);

}  // namespace quorbin::math::mask
