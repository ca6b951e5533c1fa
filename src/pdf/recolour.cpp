#include "pdf/recolour.h"

#include "support/range.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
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

/// Where text on a ground goes on the dark page: lighter or darker than the ground's dark form, and the most
/// that it is made to stand out from it.
struct TextSide {
    bool lighter = false;
    float most_contrast = 1;
};

/// A colour of a page's grounds, such as a coloured box, with its dark form and how bright the two look, and
/// where the text lighter and the text darker than it go.
struct Ground {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;
    float light_luminance = 0;
    float dark_luminance = 0;
    TextSide lighter_text;
    TextSide darker_text;
};
using Grounds = std::vector<Ground>;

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

/// The dark forms of the colours of text on the paper, each worked out once for a page: a page has few
/// colours, mostly the greys of its letters' edges.
template <ChannelOrder order>
class PaperColours {
public:
    std::uint32_t dark_of(std::uint32_t colour) {
        Entry& entry = entries_[(colour * 0x9E37'79B1U) >> (32 - index_bits)];
        if (entry.light != colour) {
            Block block{};
            std::memcpy(&block, &colour, pixel_size);
            const auto light = std::bit_cast<std::array<std::uint8_t, block_size>>(block);
            auto shown = std::bit_cast<std::array<std::uint8_t, block_size>>(dark_block(block));
            keep_contrast(light.data(), shown.data(), order);
            std::uint32_t dark = 0;
            std::memcpy(&dark, shown.data(), pixel_size);
            entry = {colour, dark & colour_bits};
        }
        return entry.dark;
    }

    void convert(std::span<std::uint8_t> pixels) {
        const auto converted = [&](std::uint32_t before) {
            return dark_of(before & colour_bits) | (before & ~colour_bits);
        };
        // Most of a page is bare paper, so most blocks are the same as the one before.
        BlockPixels input{};
        BlockPixels output{};
        size_t at = 0;
        for (; at + block_size <= pixels.size(); at += block_size) {
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): lanes of 32 bits leave no padding.
            if (at == 0 || std::memcmp(&input, &pixels[at], block_size) != 0) {
                std::memcpy(&input, &pixels[at], block_size);
                for (size_t lane = 0; lane < block_size / pixel_size; ++lane)
                    output[lane] = converted(input[lane]);
            }
            std::memcpy(&pixels[at], &output, block_size);
        }
        for (; at + pixel_size <= pixels.size(); at += pixel_size) {
            std::uint32_t value = 0;
            std::memcpy(&value, &pixels[at], pixel_size);
            value = converted(value);
            std::memcpy(&pixels[at], &value, pixel_size);
        }
    }

private:
    static constexpr unsigned index_bits = 12;
    struct Entry {
        /// No colour has the bits of an alpha.
        std::uint32_t light = ~colour_bits;
        std::uint32_t dark = 0;
    };
    std::array<Entry, size_t{1} << index_bits> entries_{};
};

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
/// in so many rows, or past the end of a row, as a page of one colour does. The edges of a wide box, where
/// its colour and the paper's mix, run long in a row or two.
constexpr size_t ground_run = 16;
constexpr size_t ground_rows = 3;
/// A page has few grounds; past this many, the others are taken for text.
constexpr size_t most_grounds = 16;
/// A column lies on a ground from a run this long of its colour down to one as long of another colour: the
/// rows of a box above its letters, and its ground between words, have such runs, and a line of text on the
/// paper has the paper's above it.
constexpr size_t lying_run = 16;
/// Text stands out from the ground that it lies on at least this much, as readable text must (4.5 to 1), with
/// a margin for the rounding of levels.
constexpr float readable_contrast = 4.6f;
/// A level is worth about this much luminance: a pixel so close is left, and one moved is taken past it.
constexpr float level_luminance = 0.002f;

std::uint32_t colour_at(std::span<const std::uint8_t> pixels, size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, &pixels[at], pixel_size);
    return value & colour_bits;
}

float contrast_of(float one, float other) {
    return (std::max(one, other) + 0.05f) / (std::min(one, other) + 0.05f);
}

/// Moves the colours of `pixel`, which looks `shown` bright, towards white or black until it looks `wanted`
/// bright, keeping its hue.
void move_to(std::uint8_t* pixel, float shown, float wanted) {
    const Luminance& table = luminance();
    wanted = std::clamp(wanted, 0.0f, 1.0f);
    if (wanted > shown) {
        const float towards_white = std::min(1.0f, (wanted - shown) / (1 - shown));
        for (size_t channel = 0; channel < 3; ++channel) {
            const float value = table.linear(pixel[channel]);
            pixel[channel] = to_level(value + towards_white * (1 - value));
        }
    } else {
        const float kept = shown > 0 ? wanted / shown : 0;
        for (size_t channel = 0; channel < 3; ++channel)
            pixel[channel] = to_level(table.linear(pixel[channel]) * kept);
    }
}

/// How bright the paper and the ink of a dark page look.
float paper_luminance() {
    return luminance().linear(dark_paper_level);
}
float ink_luminance() {
    return luminance().linear(dark_ink_level);
}

/// The most that text can stand out from a ground that looks `on` bright, lighter or darker than it: as much
/// as the ink or the paper do, or as readable text must, where there is room for it.
float most_contrast(float on, bool lighter) {
    if (lighter)
        return std::min(contrast_of(1, on), std::max(contrast_of(ink_luminance(), on), readable_contrast));
    return std::min(contrast_of(on, 0), std::max(contrast_of(on, paper_luminance()), readable_contrast));
}

/// Text of the light page with this contrast or more is meant to be read, as large text is at least.
constexpr float meant_contrast = 3;

/// Brings `pixel` from `shown` to a luminance within the narrow `from`..`to`: a level of some colours is
/// worth more than the room there, so once the hue is kept, the colour that counts least is moved a level at
/// a time.
void settle(std::uint8_t* pixel, float shown, float from, float to, ChannelOrder order) {
    move_to(pixel, shown, (from + to) / 2);
    // Blue weighs least in luminance, then red.
    const std::array<size_t, 3> channels =
        order == ChannelOrder::Rgb ? std::array<size_t, 3>{2, 0, 1} : std::array<size_t, 3>{0, 2, 1};
    for (size_t step = 0; step < 32; ++step) {
        const float now = luminance().of(pixel, order);
        if (now >= from && now <= to)
            return;
        const bool up = now < from;
        const auto channel =
            std::ranges::find_if(channels, [&](size_t at) { return up ? pixel[at] < 255 : pixel[at] > 0; });
        if (channel == channels.end())
            return;
        pixel[*channel] = static_cast<std::uint8_t>(pixel[*channel] + (up ? 1 : -1));
    }
}

/// The dark form of a ground keeps its hue and leaves room for the text on it, which turns the other way. A
/// light ground holds dark text, which turns light: the ground turns dark enough for the ink to stand out
/// from it. A dark ground holds light text, which turns dark: the ground turns light enough for the paper to
/// stand out from it, and so does text of its colour elsewhere on the page. A ground between the two, such as
/// a mid grey, can hold both: it keeps the lightness that black and white both stand out from as readable
/// text must.
template <ChannelOrder order>
Ground ground_of(std::uint32_t colour) {
    const Luminance& table = luminance();
    Block light{};
    std::memcpy(&light, &colour, pixel_size);
    auto dark = std::bit_cast<std::array<std::uint8_t, block_size>>(dark_block(light));
    const float before = table.of(std::bit_cast<std::array<std::uint8_t, block_size>>(light).data(), order);
    const float shown = table.of(dark.data(), order);
    const float to_black = contrast_of(before, 0);
    const float to_white = contrast_of(before, 1);
    if (to_black >= meant_contrast && to_white >= meant_contrast) {
        // Black and white stand out from this one as much, just over what readable text must.
        const float balanced = std::sqrt(0.05f * 1.05f) - 0.05f;
        settle(dark.data(), shown, balanced - level_luminance, balanced + level_luminance, order);
    } else if (to_black >= to_white) {
        const float darkest = (ink_luminance() + 0.05f) / readable_contrast - 0.05f;
        if (shown > darkest)
            move_to(dark.data(), shown, darkest - level_luminance);
    } else {
        const float lightest = readable_contrast * (paper_luminance() + 0.05f) - 0.05f;
        if (shown < lightest)
            move_to(dark.data(), shown, lightest + level_luminance);
    }
    std::uint32_t value = 0;
    std::memcpy(&value, dark.data(), pixel_size);
    Ground ground{colour, value & colour_bits, before, table.of(dark.data(), order)};
    // Text turns the other way from its ground, unless only its own way leaves room to read it.
    const auto side = [&](bool lighter) {
        const float turned = most_contrast(ground.dark_luminance, lighter);
        const float kept = most_contrast(ground.dark_luminance, !lighter);
        constexpr float about_as_much = 0.98f;
        return turned >= readable_contrast || turned >= kept * about_as_much ? TextSide{lighter, turned}
                                                                             : TextSide{!lighter, kept};
    };
    ground.lighter_text = side(false);
    ground.darker_text = side(true);
    return ground;
}

/// Makes `dark`, the dark form of `light`, stand out from the dark form of the ground that it lies on, on the
/// side that the ground's text of its kind goes to, as much as `light` stood out from the ground, raised:
/// text that was meant to be read stands out as much as readable text must, or as the ink or the paper do if
/// that is more, also where the edges of small letters are all that is drawn of them, and fainter pixels,
/// such as those edges, are raised alike, so that a letter keeps its shape.
void keep_contrast_on(const std::uint8_t* light, std::uint8_t* dark, const Ground& ground,
                      ChannelOrder order) {
    const Luminance& table = luminance();
    const float before = table.of(light, order);
    const float shown = table.of(dark, order);
    const float on = ground.dark_luminance;
    const TextSide& side = before > ground.light_luminance ? ground.lighter_text : ground.darker_text;
    constexpr float raised = (readable_contrast - 1) / (meant_contrast - 1);
    const float contrast = 1 + (contrast_of(before, ground.light_luminance) - 1) * raised;
    const float wanted_contrast = std::min(contrast, side.most_contrast);
    // Just past the contrast wanted, so that the rounding of levels leaves it there.
    const float wanted = side.lighter ? wanted_contrast * (on + 0.05f) - 0.05f + level_luminance
                                      : (on + 0.05f) / wanted_contrast - 0.05f - level_luminance;
    if (std::abs(shown - wanted) > level_luminance)
        move_to(dark, shown, wanted);
}

/// Black and the colours next to it, which text is printed in.
template <ChannelOrder order>
bool is_ink(std::uint32_t colour) {
    std::array<std::uint8_t, pixel_size> pixel{};
    std::memcpy(pixel.data(), &colour, pixel_size);
    return luminance().of(pixel.data(), order) < 0.01f;
}

/// The colours of the long runs of `pixels` that are neither the paper nor the ink: grounds, whose pixels
/// take their own dark form wherever they are, also between the letters on them.
template <ChannelOrder order>
Grounds grounds_of(std::span<const std::uint8_t> pixels, size_t width) {
    const size_t row = width > 0 ? width : ground_run * ground_rows * ground_rows - 1;
    Grounds grounds;
    const size_t end = pixels.size() - pixels.size() % pixel_size;
    size_t run = 0;
    // How many rows each colour has had long runs in, and whether two of them were next to each other. A
    // rule under a heading has one row, and the rules of a table a row or two each, which the crossing rules
    // cut into a run for each cell; a ground lies over rows next to each other, at least above or below the
    // letters on it.
    struct Rows {
        std::uint32_t colour = 0;
        size_t count = 0;
        size_t last = 0;
        bool adjoining = false;
    };
    std::vector<Rows> runs;
    const auto take = [&](size_t run_end) {
        const size_t length = (run_end - run) / pixel_size;
        if (length < ground_run || grounds.size() == most_grounds)
            return;
        const std::uint32_t colour = colour_at(pixels, run);
        // Bare paper is the long run of most rows, and never a ground; nor is the ink, which the paper's
        // colour on it already stands out from as much as it can.
        if (colour == colour_bits || is_ink<order>(colour) ||
            std::ranges::find(grounds, colour, &Ground::light) != grounds.end())
            return;
        const size_t first_row = run / pixel_size / row;
        auto counted = std::ranges::find(runs, colour, &Rows::colour);
        if (counted == runs.end())
            counted = runs.insert(runs.end(), {colour, 0, first_row});
        if (counted->count == 0 || first_row != counted->last) {
            counted->adjoining = counted->adjoining || (counted->count > 0 && first_row == counted->last + 1);
            ++counted->count;
        }
        counted->last = (run_end - pixel_size) / pixel_size / row;
        if (length > row || (counted->count >= ground_rows && counted->adjoining))
            grounds.push_back(ground_of<order>(colour));
    };
    std::uint32_t run_colour = end > 0 ? colour_at(pixels, 0) : 0;
    BlockPixels run_block = run_colour + BlockPixels{};
    for (size_t at = 0; at < end;) {
        // Most of a page is the same colour for a block at a time, and for several blocks; a block that is
        // not is gone through a pixel at a time.
        constexpr size_t stride = 4 * block_size;
        for (; at + stride <= end; at += stride) {
            std::array<BlockPixels, stride / block_size> blocks{};
            std::memcpy(blocks.data(), &pixels[at], stride);
            BlockPixels differs{};
            for (const BlockPixels& block : blocks)
                differs |= (block & colour_bits) != run_block;
            if (__builtin_reduce_or(differs))
                break;
        }
        if (at >= end)
            break;
        const size_t block_end = std::min(at + block_size, end);
        if (block_end - at == block_size) {
            BlockPixels block{};
            std::memcpy(&block, &pixels[at], block_size);
            if (!__builtin_reduce_or((block & colour_bits) != run_block)) {
                at = block_end;
                continue;
            }
        }
        for (; at < block_end; at += pixel_size) {
            if (const std::uint32_t colour = colour_at(pixels, at); colour != run_colour) {
                take(at);
                run = at;
                run_colour = colour;
            }
        }
        run_block = run_colour + BlockPixels{};
    }
    take(end);
    return grounds;
}

/// Converts the pixels of a page a row at a time. Text on the paper is brightened until it stands out from
/// the dark paper; a ground takes its own dark form, and the text that lies on it is kept standing out from
/// that.
template <ChannelOrder order>
class Darkener {
public:
    Darkener(const Grounds& grounds, size_t width) : grounds_(grounds), lying_on_(width, nullptr) {}

    void row(std::span<std::uint8_t> pixels) {
        if (grounds_.empty())
            return paper_.convert(pixels);
        const size_t end =
            std::min(pixels.size() - pixels.size() % pixel_size, lying_on_.size() * pixel_size);
        follow_runs(pixels.first(end));
        // Runs of pixels that are converted alike: grounds, text on one ground, or text on the paper.
        size_t from = 0;
        const Ground* run_ground = nullptr;
        const Ground* run_on = nullptr;
        const auto flush = [&](size_t to) {
            if (to == from)
                return;
            const auto stretch = pixels.subspan(from, to - from);
            if (run_ground != nullptr)
                fill(stretch, run_ground->dark);
            else if (run_on != nullptr)
                darken_on(stretch, *run_on);
            else
                darken_on_paper(stretch);
        };
        for (size_t at = 0; at < end; at += pixel_size) {
            const Ground* ground = ground_at(colour_at(pixels, at));
            const Ground* on = ground != nullptr ? nullptr : lying_on_[at / pixel_size];
            if (ground == run_ground && on == run_on)
                continue;
            flush(at);
            from = at;
            run_ground = ground;
            run_on = on;
        }
        flush(end);
        if (end < pixels.size())
            paper_.convert(pixels.subspan(end));
    }

private:
    const Ground* ground_at(std::uint32_t colour) const {
        const auto found = std::ranges::find(grounds_, colour, &Ground::light);
        return found == grounds_.end() ? nullptr : &*found;
    }

    /// Marks the columns of each long run of the row as lying on its ground, or on none.
    void follow_runs(std::span<const std::uint8_t> pixels) {
        size_t run = 0;
        const auto take = [&](size_t run_end) {
            if ((run_end - run) / pixel_size < lying_run)
                return;
            const Ground* ground = ground_at(colour_at(pixels, run));
            // A wide stroke, such as the bar of a large letter, lies on the ground that it is drawn on, which
            // shows on both sides of it and above it.
            if (ground == nullptr && run > 0 && run_end < pixels.size()) {
                const Ground* around = ground_at(colour_at(pixels, run - pixel_size));
                const auto above =
                    std::span(lying_on_).subspan(run / pixel_size, (run_end - run) / pixel_size);
                if (around != nullptr && around == ground_at(colour_at(pixels, run_end)) &&
                    std::ranges::all_of(above, [&](const Ground* on) { return on == around; }))
                    ground = around;
            }
            std::fill(lying_on_.begin() + static_cast<std::ptrdiff_t>(run / pixel_size),
                      lying_on_.begin() + static_cast<std::ptrdiff_t>(run_end / pixel_size), ground);
        };
        for (size_t at = pixel_size; at < pixels.size(); at += pixel_size) {
            if (colour_at(pixels, at) != colour_at(pixels, run)) {
                take(at);
                run = at;
            }
        }
        take(pixels.size());
    }

    static void fill(std::span<std::uint8_t> pixels, std::uint32_t colour) {
        for (size_t at = 0; at < pixels.size(); at += pixel_size) {
            std::uint32_t value = 0;
            std::memcpy(&value, &pixels[at], pixel_size);
            value = colour | (value & ~colour_bits);
            std::memcpy(&pixels[at], &value, pixel_size);
        }
    }

    /// Where the edge of a box mixes its ground with the paper, the dark forms of the two are mixed alike: as
    /// text, the edge of a light box would shine around it.
    void darken_on_paper(std::span<std::uint8_t> pixels) {
        original_.assign(pixels.begin(), pixels.end());
        paper_.convert(pixels);
        for (size_t at = 0; at < pixels.size(); at += pixel_size) {
            const std::uint32_t colour = colour_at(original_, at);
            if (colour == colour_bits)
                continue;
            if (colour != last_edge_light_) {
                last_edge_light_ = colour;
                last_edge_dark_.reset();
                // Of the grounds that it could mix, the one that it mixes most exactly.
                float least_off = 0;
                for (const Ground& ground : grounds_) {
                    const auto share = paper_share(colour, ground.light);
                    if (share && (!last_edge_dark_ || share->off < least_off)) {
                        last_edge_dark_ = mixed(ground.dark, share->paper);
                        least_off = share->off;
                    }
                }
            }
            if (last_edge_dark_) {
                std::uint32_t value = 0;
                std::memcpy(&value, &pixels[at], pixel_size);
                value = *last_edge_dark_ | (value & ~colour_bits);
                std::memcpy(&pixels[at], &value, pixel_size);
            }
        }
    }

    struct Share {
        float paper = 0;
        /// How far the colour is from that mix, in levels.
        float off = 0;
    };

    /// How much of `colour` is white paper, if it is the paper and `ground` mixed.
    static std::optional<Share> paper_share(std::uint32_t colour, std::uint32_t ground) {
        const auto channel_of = [](std::uint32_t value, size_t channel) {
            return static_cast<float>((value >> (8 * channel)) & 0xFF);
        };
        // A channel that the ground has almost as much of as the paper tells little.
        constexpr float telling = 48;
        float least = 1;
        float most = 0;
        bool told = false;
        for (size_t channel = 0; channel < 3; ++channel) {
            const float room = 255 - channel_of(ground, channel);
            if (room < telling)
                continue;
            const float share = (channel_of(colour, channel) - channel_of(ground, channel)) / room;
            least = std::min(least, share);
            most = std::max(most, share);
            told = true;
        }
        if (!told || least < -0.01f || most > 0.98f || most - least > 0.06f)
            return std::nullopt;
        const float paper = std::clamp((least + most) / 2, 0.0f, 1.0f);
        float off = 0;
        for (size_t channel = 0; channel < 3; ++channel) {
            const float of_ground = channel_of(ground, channel);
            off += std::abs(channel_of(colour, channel) - (of_ground + paper * (255 - of_ground)));
        }
        if (off > 12)
            return std::nullopt;
        return Share{paper, off};
    }

    static std::uint32_t mixed(std::uint32_t dark_ground, float paper) {
        std::uint32_t value = 0;
        for (size_t channel = 0; channel < 3; ++channel) {
            const float of_ground = static_cast<float>((dark_ground >> (8 * channel)) & 0xFF);
            const float level = paper * dark_paper_level + (1 - paper) * of_ground;
            value |= static_cast<std::uint32_t>(std::lround(level)) << (8 * channel);
        }
        return value;
    }

    void darken_on(std::span<std::uint8_t> pixels, const Ground& ground) {
        for (size_t at = 0; at < pixels.size(); at += pixel_size) {
            std::uint32_t value = 0;
            std::memcpy(&value, &pixels[at], pixel_size);
            // The pixels of a stroke repeat, so the last conversion is kept.
            if (value != last_light_ || &ground != last_ground_) {
                std::array<std::uint8_t, pixel_size> light{};
                std::memcpy(light.data(), &value, pixel_size);
                const std::uint32_t on_paper = paper_.dark_of(value & colour_bits);
                std::array<std::uint8_t, pixel_size> dark{};
                std::memcpy(dark.data(), &on_paper, pixel_size);
                keep_contrast_on(light.data(), dark.data(), ground, order);
                std::memcpy(&last_dark_, dark.data(), pixel_size);
                last_dark_ = (last_dark_ & colour_bits) | (value & ~colour_bits);
                last_light_ = value;
                last_ground_ = &ground;
            }
            std::memcpy(&pixels[at], &last_dark_, pixel_size);
        }
    }

    const Grounds& grounds_;
    PaperColours<order> paper_;
    /// The ground that each column lies on, from the rows above.
    std::vector<const Ground*> lying_on_;
    std::uint32_t last_light_ = 0;
    std::uint32_t last_dark_ = 0;
    const Ground* last_ground_ = nullptr;
    std::vector<std::uint8_t> original_;
    std::uint32_t last_edge_light_ = colour_bits;
    std::optional<std::uint32_t> last_edge_dark_;
};

template <ChannelOrder order>
void darken_all(std::span<std::uint8_t> pixels, size_t width) {
    const Grounds grounds = grounds_of<order>(pixels, width);
    const size_t row_size = width > 0 ? width * pixel_size : pixels.size();
    if (row_size == 0)
        return;
    Darkener<order> darkener(grounds, row_size / pixel_size);
    for (size_t at = 0; at < pixels.size(); at += row_size)
        darkener.row(pixels.subspan(at, std::min(row_size, pixels.size() - at)));
}

}  // namespace

void recolour(std::span<std::uint8_t> pixels, Shade to, ChannelOrder order, size_t width) {
    if (to == Shade::Light)
        convert_pixels<light_block>(pixels);
    else if (order == ChannelOrder::Rgb)
        darken_all<ChannelOrder::Rgb>(pixels, width);
    else
        darken_all<ChannelOrder::Bgr>(pixels, width);
}

void darken(PageImage& image, std::span<const PlacedImage> pictures) {
    const Grounds grounds = grounds_of<ChannelOrder::Rgb>(image.pixels, image.width);
    Darkener<ChannelOrder::Rgb> darkener(grounds, image.width);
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
            darkener.row(row);
            continue;
        }
        std::ranges::fill(coverage, 0);
        for (const PlacedImage& picture : pictures) {
            if (crosses(picture))
                cover(coverage, picture, y);
        }
        original.assign(row.begin(), row.end());
        darkener.row(row);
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
