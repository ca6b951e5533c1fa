#include "pdf/recolour.h"

#include "support/range.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace quorbin::pdf {
namespace {

constexpr size_t pixel_size = PageImage::bytes_per_pixel;
constexpr int dark_span = dark_ink_level - dark_paper_level;

/// Recolouring works on several pixels at once, in the vector registers.
constexpr size_t block_size = 4 * pixel_size;
using Block = std::uint8_t __attribute__((vector_size(block_size)));
using BlockPixels = std::uint32_t __attribute__((vector_size(block_size)));
static_assert(std::endian::native == std::endian::little);

constexpr std::uint32_t colour_bits = 0x00FF'FFFF;

/// Colours of a page's grounds, each with its dark form.
using Grounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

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

/// Inverted levels between the paper and the ink, and back. Half a level of a light page is taken past half
/// of the way to the ink: the edges of thin strokes, which are never all ink, then stand out from the dark
/// paper as much as from white, and body text does not turn thin and grey.
class Levels {
public:
    Levels() {
        for (size_t level = 0; level < 256; ++level) {
            const double share = static_cast<double>(level) / 255;
            dark_[level] =
                static_cast<std::uint8_t>(std::lround(dark_paper_level + dark_span * std::pow(share, lift)));
            const double above_paper = std::clamp(
                static_cast<double>(static_cast<int>(level) - dark_paper_level) / dark_span, 0.0, 1.0);
            light_[level] = static_cast<std::uint8_t>(std::lround(255 * std::pow(above_paper, 1 / lift)));
        }
    }

    Block dark(Block block) const { return through(dark_, block); }
    Block light(Block block) const { return through(light_, block); }

private:
    static constexpr double lift = 2.0 / 3;

    static Block through(const std::array<std::uint8_t, 256>& table, Block block) {
        auto bytes = std::bit_cast<std::array<std::uint8_t, block_size>>(block);
        for (std::uint8_t& byte : bytes)
            byte = table[byte];
        return std::bit_cast<Block>(bytes);
    }

    std::array<std::uint8_t, 256> dark_{};
    std::array<std::uint8_t, 256> light_{};
};

const Levels& levels() {
    static const Levels table;
    return table;
}

Block dark_block(Block block) {
    return levels().dark(inverted_lightness(block));
}

/// How bright a colour looks, from 0 for black to 1 for white, as the contrast of text is measured.
class Luminance {
public:
    Luminance() {
        for (size_t level = 0; level < linear_.size(); ++level) {
            const double value = static_cast<double>(level) / 255;
            linear_[level] =
                static_cast<float>(value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
        }
    }

    float linear(std::uint8_t level) const { return linear_[level]; }
    float of(const std::uint8_t* pixel, ChannelOrder order) const {
        const float red = linear_[pixel[order == ChannelOrder::Rgb ? 0 : 2]];
        const float blue = linear_[pixel[order == ChannelOrder::Rgb ? 2 : 0]];
        return 0.2126f * red + 0.7152f * linear_[pixel[1]] + 0.0722f * blue;
    }

private:
    std::array<float, 256> linear_{};
};

const Luminance& luminance() {
    static const Luminance table;
    return table;
}

std::uint8_t to_level(float linear) {
    const double value = linear <= 0.0031308f ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::clamp(std::lround(value * 255), 0L, 255L));
}

/// Brightens `dark`, the dark form of `light`, towards white until it stands out from the paper as `light`
/// did from white, or as the ink does if that is less.
void keep_contrast(const std::uint8_t* light, std::uint8_t* dark, ChannelOrder order) {
    const Luminance& table = luminance();
    const float paper = table.linear(dark_paper_level) + 0.05f;
    const float ink = table.linear(dark_ink_level) + 0.05f;
    const float contrast = std::min(1.05f / (table.of(light, order) + 0.05f), ink / paper);
    const float wanted = contrast * paper - 0.05f;
    const float shown = table.of(dark, order);
    // A level is worth about this much: a pixel so close is left, and one brightened is taken past it.
    constexpr float level = 0.002f;
    if (shown >= wanted - level || shown >= 1)
        return;
    const float towards_white = std::min(1.0f, (wanted + level - shown) / (1 - shown));
    for (size_t channel = 0; channel < 3; ++channel) {
        const float value = table.linear(dark[channel]);
        dark[channel] = to_level(value + towards_white * (1 - value));
    }
}

template <ChannelOrder order>
Block readable_dark_block(Block block) {
    const Block dark = dark_block(block);
    auto light = std::bit_cast<std::array<std::uint8_t, block_size>>(block);
    auto shown = std::bit_cast<std::array<std::uint8_t, block_size>>(dark);
    for (size_t pixel = 0; pixel < block_size; pixel += pixel_size)
        keep_contrast(&light[pixel], &shown[pixel], order);
    return std::bit_cast<Block>(shown);
}

Block light_block(Block block) {
    return inverted_lightness(levels().light(block));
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

/// A colour is a ground, such as a coloured box, rather than text, once it has run this many pixels at a time
/// in so many rows, or as many pixels as those rows at once, as a page of one colour does.
constexpr size_t ground_run = 64;
constexpr size_t ground_rows = 4;
/// A page has few grounds; past this many, the others are taken for text.
constexpr size_t most_grounds = 8;

std::uint32_t colour_at(std::span<const std::uint8_t> pixels, size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, &pixels[at], pixel_size);
    return value & colour_bits;
}

/// The colours of the long runs of `pixels` that brightening would change: grounds, whose pixels take the
/// dark mapping alone wherever they are, also between the letters on them.
template <ChannelOrder order>
Grounds grounds_of(std::span<const std::uint8_t> pixels) {
    Grounds grounds;
    const size_t end = pixels.size() - pixels.size() % pixel_size;
    size_t run = 0;
    // Bare paper is the long run of most rows, and never a ground.
    std::uint32_t not_ground = colour_bits;
    // How many long runs each colour has had; a rule under a heading has one.
    std::vector<std::pair<std::uint32_t, size_t>> runs;
    const auto take = [&](size_t run_end) {
        const size_t length = (run_end - run) / pixel_size;
        if (length < ground_run || grounds.size() == most_grounds)
            return;
        const std::uint32_t colour = colour_at(pixels, run);
        if (colour == not_ground ||
            std::ranges::find(grounds, colour, &Grounds::value_type::first) != grounds.end())
            return;
        auto counted = std::ranges::find(runs, colour, &decltype(runs)::value_type::first);
        if (counted == runs.end())
            counted = runs.insert(runs.end(), {colour, 0});
        counted->second += length >= ground_run * ground_rows * ground_rows ? ground_rows : 1;
        if (counted->second < ground_rows)
            return;
        Block light{};
        std::memcpy(&light, &colour, pixel_size);
        const Block plain = dark_block(light);
        const Block readable = readable_dark_block<order>(light);
        std::uint32_t dark = 0;
        std::memcpy(&dark, &plain, pixel_size);
        if (std::memcmp(&plain, &readable, pixel_size) != 0)
            grounds.emplace_back(colour, dark & colour_bits);
        else
            not_ground = colour;
    };
    std::uint32_t run_colour = end > 0 ? colour_at(pixels, 0) : 0;
    BlockPixels run_block = run_colour + BlockPixels{};
    for (size_t at = 0; at < end;) {
        // Most of a page is the same colour for a block at a time.
        BlockPixels block{};
        if (at + block_size <= end) {
            std::memcpy(&block, &pixels[at], block_size);
            if (!__builtin_reduce_or((block & colour_bits) != run_block)) {
                at += block_size;
                continue;
            }
        }
        if (const std::uint32_t colour = colour_at(pixels, at); colour != run_colour) {
            take(at);
            run = at;
            run_colour = colour;
            run_block = run_colour + BlockPixels{};
        }
        at += pixel_size;
    }
    take(end);
    return grounds;
}

/// Text is brightened until it stands out from the dark paper, but a ground only takes the dark mapping:
/// brightened, it would lose the text on it, as a cover's lettering on a coloured box.
template <ChannelOrder order>
void darken_readably(std::span<std::uint8_t> pixels, const Grounds& grounds) {
    if (grounds.empty())
        return convert_pixels<readable_dark_block<order>>(pixels);
    const size_t end = pixels.size() - pixels.size() % pixel_size;
    const auto ground_at = [&](size_t at) {
        return std::ranges::find(grounds, colour_at(pixels, at), &Grounds::value_type::first);
    };
    // The text between grounds is converted a stretch at a time, as a page without grounds is.
    size_t text = 0;
    for (size_t at = 0; at < end; at += pixel_size) {
        const auto ground = ground_at(at);
        if (ground == grounds.end())
            continue;
        if (at > text)
            convert_pixels<readable_dark_block<order>>(pixels.subspan(text, at - text));
        std::uint32_t value = 0;
        std::memcpy(&value, &pixels[at], pixel_size);
        value = ground->second | (value & ~colour_bits);
        std::memcpy(&pixels[at], &value, pixel_size);
        text = at + pixel_size;
    }
    if (text < pixels.size())
        convert_pixels<readable_dark_block<order>>(pixels.subspan(text));
}

template <ChannelOrder order>
void darken_all(std::span<std::uint8_t> pixels) {
    darken_readably<order>(pixels, grounds_of<order>(pixels));
}

}  // namespace

void recolour(std::span<std::uint8_t> pixels, Shade to, ChannelOrder order) {
    if (to == Shade::Light)
        convert_pixels<light_block>(pixels);
    else if (order == ChannelOrder::Rgb)
        darken_all<ChannelOrder::Rgb>(pixels);
    else
        darken_all<ChannelOrder::Bgr>(pixels);
}

void darken(PageImage& image, std::span<const PlacedImage> pictures) {
    const Grounds grounds = grounds_of<ChannelOrder::Rgb>(image.pixels);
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
            darken_readably<ChannelOrder::Rgb>(row, grounds);
            continue;
        }
        std::ranges::fill(coverage, 0);
        for (const PlacedImage& picture : pictures) {
            if (crosses(picture))
                cover(coverage, picture, y);
        }
        original.assign(row.begin(), row.end());
        darken_readably<ChannelOrder::Rgb>(row, grounds);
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
