#include "pdf/recolour.h"

#include "support/range.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace quorbin::pdf {
namespace {

constexpr size_t pixel_size = PageImage::bytes_per_pixel;
constexpr int dark_span = dark_ink_level - dark_paper_level;

/// Recolouring works on several pixels at once, in the vector registers.
constexpr size_t block_size = 4 * pixel_size;
using Block = std::uint8_t __attribute__((vector_size(block_size)));
using WideBlock = std::uint16_t __attribute__((vector_size(block_size * 2)));
using BlockPixels = std::uint32_t __attribute__((vector_size(block_size)));
static_assert(std::endian::native == std::endian::little);

constexpr std::uint32_t colour_bits = 0x00FF'FFFF;

Block inverted_lightness(Block block) {
    const auto shifted = [&](int bits) {
        return std::bit_cast<Block>(std::bit_cast<BlockPixels>(block) >> bits);
    };
    const Block highest =
        __builtin_elementwise_max(block, __builtin_elementwise_max(shifted(8), shifted(16)));
    const Block lowest = __builtin_elementwise_min(block, __builtin_elementwise_min(shifted(8), shifted(16)));
    // The sum wraps around, but the result fits a byte, so the difference wraps back.
    const BlockPixels sum = std::bit_cast<BlockPixels>(highest + lowest) & 0xFF;
    return ~std::bit_cast<Block>(sum | sum << 8 | sum << 16) + block;
}

Block dark_block(Block block) {
    const WideBlock wide = __builtin_convertvector(inverted_lightness(block), WideBlock);
    return __builtin_convertvector(wide * dark_span / 255 + dark_paper_level, Block);
}

Block light_block(Block block) {
    block = __builtin_elementwise_max(block, Block{} + dark_paper_level);
    block = __builtin_elementwise_min(block, Block{} + dark_ink_level);
    const WideBlock wide = __builtin_convertvector(block - dark_paper_level, WideBlock);
    return inverted_lightness(__builtin_convertvector(wide * 255 / dark_span, Block));
}

template <Block (*convert)(Block)>
void convert_pixels(std::span<std::uint8_t> pixels) {
    const auto converted = [](BlockPixels before) {
        const auto after = std::bit_cast<BlockPixels>(convert(std::bit_cast<Block>(before)));
        return (after & colour_bits) | (before & ~colour_bits);
    };
    // Most of a page is bare paper, so most blocks are the same as the one before.
    BlockPixels input{};
    BlockPixels output = converted(input);
    size_t at = 0;
    for (; at + block_size <= pixels.size(); at += block_size) {
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): lanes of 32 bits leave no padding.
        if (std::memcmp(&input, &pixels[at], block_size) != 0) {
            std::memcpy(&input, &pixels[at], block_size);
            output = converted(input);
        }
        std::memcpy(&pixels[at], &output, block_size);
    }
    if (const size_t rest = pixels.size() - at; rest > 0) {
        std::memcpy(&input, &pixels[at], rest);
        output = converted(input);
        std::memcpy(&pixels[at], &output, rest);
    }
}

std::uint8_t coverage_at(const ImageMask& mask, double x, double y) {
    const double column = mask.from_raster.x_of(x, y);
    const double row = mask.from_raster.y_of(x, y);
    const bool inside = column >= 0 && row >= 0 && column < static_cast<double>(mask.width) &&
                        row < static_cast<double>(mask.height);
    return inside ? mask.alpha[static_cast<size_t>(row) * mask.width + static_cast<size_t>(column)] : 0;
}

/// Raises `coverage` for the pixels of the row at `y` whose centres lie in the picture.
void cover(std::span<std::uint8_t> coverage, const PlacedImage& picture, float y) {
    const auto column_from = [&](float x) {
        return std::min(saturating_cast<size_t>(std::ceil(x - 0.5f)), coverage.size());
    };
    const size_t end = column_from(picture.rect.x1);
    for (size_t x = column_from(picture.rect.x0); x < end; ++x) {
        const std::uint8_t covered =
            picture.mask ? coverage_at(*picture.mask, static_cast<double>(x) + 0.5, y) : 255;
        coverage[x] = std::max(coverage[x], covered);
    }
}

/// Mixes `original` back into `row`, as far as each pixel is covered.
void restore(std::span<std::uint8_t> row, std::span<const std::uint8_t> original,
             std::span<const std::uint8_t> coverage) {
    for (size_t x = 0; x < coverage.size(); ++x) {
        const unsigned covered = coverage[x];
        const size_t pixel = x * pixel_size;
        if (covered == 255) {
            std::memcpy(&row[pixel], &original[pixel], pixel_size);
        } else if (covered > 0) {
            for (size_t i = pixel; i < pixel + pixel_size; ++i)
                row[i] = static_cast<std::uint8_t>((original[i] * covered + row[i] * (255 - covered)) / 255);
        }
    }
}

}  // namespace

void recolour(std::span<std::uint8_t> pixels, Shade to) {
    if (to == Shade::Dark)
        convert_pixels<dark_block>(pixels);
    else
        convert_pixels<light_block>(pixels);
}

void darken(PageImage& image, std::span<const PlacedImage> pictures) {
    std::vector<std::uint8_t> coverage(image.width);
    std::vector<std::uint8_t> original;
    for (size_t index = 0; index < image.height; ++index) {
        const auto row =
            std::span(image.pixels).subspan(index * image.bytes_per_row(), image.bytes_per_row());
        const float y = static_cast<float>(index) + 0.5f;
        const auto crosses = [&](const PlacedImage& picture) {
            return picture.rect.y0 <= y && y < picture.rect.y1;
        };
        if (std::ranges::none_of(pictures, crosses)) {
            recolour(row, Shade::Dark);
            continue;
        }
        std::ranges::fill(coverage, 0);
        for (const PlacedImage& picture : pictures) {
            if (crosses(picture))
                cover(coverage, picture, y);
        }
        original.assign(row.begin(), row.end());
        recolour(row, Shade::Dark);
        restore(row, original, coverage);
    }
}

Shade shade_of(PageColours colours, Shade theme) {
    if (colours == PageColours::FollowTheme)
        return theme;
    return colours == PageColours::Dark ? Shade::Dark : Shade::Light;
}

PageColours toggled(PageColours colours, Shade theme) {
    if (shade_of(colours, theme) != theme)
        return PageColours::FollowTheme;
    return theme == Shade::Dark ? PageColours::Light : PageColours::Dark;
}

}  // namespace quorbin::pdf
