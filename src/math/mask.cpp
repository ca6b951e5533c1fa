/*
 * Turns a page raster into a mask of its ink, holds that mask packed by runs, tints it for
 * drawing, and writes and reads it as a small file. `Mask::of` and `parse` both hand plain pixels
 * to `set_pixels`, the one place where a packing is built; `pixels` and `tinted` walk it again
 * through `for_each_run`. Files hold the pixels unpacked, so `store` expands them and `parse`
 * packs them anew, and packed bytes never come from disk.
 */
#include "math/mask.h"

#include "os/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace quorbin::math::mask {

namespace {

// Three 32-bit numbers: width, height and the count of marks. The marks follow at this offset,
// then the paint up to the end of the file.
constexpr size_t header_size = 12;
/// The widest mask whose tinted pixels, four bytes each, a row of a drawable image can hold.
constexpr std::uint32_t widest = std::numeric_limits<std::int32_t>::max() / 4;
constexpr std::uint32_t tallest = std::numeric_limits<std::int32_t>::max();
/// Above it a pixel counts as coloured ink; at it, as grey.
constexpr int grey_chroma = 32;

// 0 for a pure grey and 255 for a pure red; (200, 180, 170) gives 30, which still passes for grey.
int chroma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::max({r, g, b}) - std::min({r, g, b});
}

// 300 becomes 0xAC 0x02: its low seven bits, 44, with the high bit set, then 300 >> 7 = 2. The
// cast drops what lies above the eighth bit, and a count of 0 still takes one byte.
void put_count(std::vector<std::uint8_t>& out, size_t count) {
    for (; count >= 0x80; count >>= 7)
        out.push_back(static_cast<std::uint8_t>(count | 0x80));
    out.push_back(static_cast<std::uint8_t>(count));
}

// Leaves `at` just past the count. The end of `packed` is not tested, so it must be a packing that
// `set_pixels` built.
size_t get_count(std::span<const std::uint8_t> packed, size_t& at) {
    size_t count = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = packed[at++];
        count |= size_t{byte & 0x7FU} << shift;
        if ((byte & 0x80) == 0)
            return count;
    }
}

/// Calls `blank(count)` and `ink(bytes)` for the runs of `packed`, in order.
template <typename Blank, typename Ink>
void for_each_run(std::span<const std::uint8_t> packed, Blank&& blank, Ink&& ink) {
    for (size_t at = 0; at < packed.size();) {
        blank(get_count(packed, at));
        const size_t kept = get_count(packed, at);
        ink(packed.subspan(at, kept));
        at += kept;
    }
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Reads back what `put_u32` wrote, on a host of either byte order. Each byte is widened before its
// shift, since one promoted to `int` could reach the sign bit when shifted by 24.
std::uint32_t get_u32(std::span<const std::uint8_t> bytes, size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

/// `a × b × c`, or none when it does not fit.
std::optional<std::uint64_t> product(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t ab = 0;
    std::uint64_t abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return std::nullopt;
    return abc;
}

}  // namespace

// (255, 128, 128) has 128 as its least channel, so coverage is 127 and the colour lifts to (255,
// 0, 0). The incoming alpha is not used.
Rgba off_paper(Rgba pixel) {
    const auto [r, g, b, a] = pixel;
    const unsigned least = std::min({r, g, b});
    // White has no coverage, and `lift` would divide by zero.
    if (least == 255)
        return {0, 0, 0, 0};
    const unsigned coverage = 255 - least;
    auto lift = [&](unsigned channel) {
        return static_cast<std::uint8_t>((channel - least) * 255 / coverage);
    };
    return {lift(r), lift(g), lift(b), static_cast<std::uint8_t>(coverage)};
}

Mask Mask::of(const pdf::PageImage& page) {
    const auto& pixels = page.pixels;
    const size_t count = pixels.size() / pdf::PageImage::bytes_per_pixel;
    // A single coloured pixel gives the whole mask four bytes a pixel.
    bool coloured = false;
    for (size_t i = 0; i < count && !coloured; ++i) {
        const auto* p = &pixels[i * 4];
        coloured = chroma(p[0], p[1], p[2]) > grey_chroma;
    }
    std::vector<std::uint8_t> bytes;
    if (coloured) {
        bytes.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            const auto* p = &pixels[i * 4];
            const auto lifted = off_paper({p[0], p[1], p[2], p[3]});
            std::memcpy(&bytes[i * 4], lifted.data(), 4);
        }
    } else {
        bytes.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const auto* p = &pixels[i * 4];
            // Coverage is the darkness of the mean channel: (100, 110, 120) has mean 110 and gives
            // 145. The sum is taken in `unsigned`, as it can pass 255.
            bytes[i] = static_cast<std::uint8_t>(255 - (unsigned{p[0]} + p[1] + p[2]) / 3);
        }
    }
    Mask mask;
    mask.paint = coloured ? Paint::Colour : Paint::Alpha;
    mask.set_pixels(bytes);
    mask.width = page.width;
    mask.height = page.height;
    return mask;
}

// Growing the vector appends zeros, which are the blank bytes themselves.
std::vector<std::uint8_t> Mask::pixels() const {
    std::vector<std::uint8_t> out;
    for_each_run(
        *packed_, [&](size_t blank) { out.resize(out.size() + blank); },
        [&](std::span<const std::uint8_t> ink) { out.insert(out.end(), ink.begin(), ink.end()); });
    return out;
}

// The bytes 0 0 0 5 0 7 0 0 pack as 3 3 5 0 7, then 2 0: three blanks, three bytes kept, two
// blanks, none kept. Every round moves `at` on, because a round that starts on ink keeps at least
// that byte.
void Mask::set_pixels(std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> packed;
    // A lone blank byte inside the ink stays with it: a run of its own would take two bytes to count.
    const auto ink_ends = [&](size_t at) {
        return at + 1 < pixels.size() && pixels[at] == 0 && pixels[at + 1] == 0;
    };
    for (size_t at = 0; at < pixels.size();) {
        const size_t ink = std::find_if(pixels.begin() + ptrdiff_t(at), pixels.end(),
                                        [](std::uint8_t byte) { return byte != 0; }) -
                           pixels.begin();
        size_t end = ink;
        while (end < pixels.size() && !ink_ends(end))
            ++end;
        put_count(packed, ink - at);
        put_count(packed, end - ink);
        packed.insert(packed.end(), pixels.begin() + ptrdiff_t(ink), pixels.begin() + ptrdiff_t(end));
        at = end;
    }
    packed.shrink_to_fit();
    // A new vector rather than a change in place, so copies that share the old one keep their
    // pixels.
    packed_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(packed));
}

std::vector<std::uint8_t> Mask::tinted(Rgb colour) const {
    std::vector<std::uint8_t> out;
    if (paint == Paint::Alpha) {
        // The first walk only counts pixels, so that `out` is sized once. Each pixel then gets the
        // colour at alpha 0, and the second walk writes coverage where there is ink.
        size_t count = 0;
        for_each_run(
            *packed_, [&](size_t blank) { count += blank; },
            [&](std::span<const std::uint8_t> ink) { count += ink.size(); });
        out.resize(count * 4);
        for (size_t i = 0; i < count; ++i)
            std::copy(colour.begin(), colour.end(), out.begin() + static_cast<ptrdiff_t>(i * 4));
        size_t pixel = 0;
        for_each_run(
            *packed_, [&](size_t blank) { pixel += blank; },
            [&](std::span<const std::uint8_t> ink) {
                for (const std::uint8_t coverage : ink)
                    out[pixel++ * 4 + 3] = coverage;
            });
        return out;
    }
    out = pixels();
    for (size_t i = 0; i + 4 <= out.size(); i += 4) {
        // Judged on the colour lifted off the paper, not the page's: a pale (255, 235, 235) was
        // lifted to full red and keeps it. Only three bytes are replaced, so the alpha stays.
        if (chroma(out[i], out[i + 1], out[i + 2]) <= grey_chroma)
            std::copy(colour.begin(), colour.end(), out.begin() + static_cast<ptrdiff_t>(i));
    }
    return out;
}

bool Mask::operator==(const Mask& other) const {
    // One set of pixels has one packing.
    return paint == other.paint && width == other.width && height == other.height &&
           *packed_ == *other.packed_ && *marks == *other.marks;
}

std::string file_name(std::uint64_t key) {
    return fmt::format("{:016x}.ink", key);
}

// The paint kind is not written, as `parse` tells it from the length of the file.
void store(const Path& folder, std::uint64_t key, const Mask& mask) {
    const std::vector<std::uint8_t> pixels = mask.pixels();
    std::string out;
    out.reserve(header_size + mask.marks->size() * 4 + pixels.size());
    put_u32(out, mask.width);
    put_u32(out, mask.height);
    put_u32(out, static_cast<std::uint32_t>(mask.marks->size()));
    for (float mark : *mask.marks)
        put_u32(out, std::bit_cast<std::uint32_t>(mark));
    out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    // A file that cannot be written only costs typesetting the formula again in a later run.
    std::ignore = os::write_atomic(folder / file_name(key), out);
}

std::optional<Mask> parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < header_size)
        return std::nullopt;
    const std::uint32_t width = get_u32(bytes, 0);
    const std::uint32_t height = get_u32(bytes, 4);
    // Held in 64 bits so that `count * 4` cannot wrap before it is compared with `rest`.
    const std::uint64_t count = get_u32(bytes, 8);
    const std::uint64_t rest = bytes.size() - header_size;
    if (count * 4 > rest)
        return std::nullopt;
    const std::uint64_t paint_size = rest - count * 4;
    // A side of 2³¹ with the other 0 needs no paint at all, yet no image can be made that wide.
    if (width > widest || height > tallest)
        return std::nullopt;
    // Header fields are the file's to choose: 4 × 2³¹ × 2³¹ would wrap to 0 in 64 bits and pass for an
    // empty paint, so every product is checked.
    Mask mask;
    // For 10 × 5 pixels, 50 bytes of paint mean `Alpha` and 200 mean `Colour`. With no pixels both
    // products are 0, and the order of the tests makes it `Alpha`. A product that overflowed is
    // none, which equals no size.
    if (product(width, height, 1) == paint_size)
        mask.paint = Paint::Alpha;
    else if (product(width, height, 4) == paint_size)
        mask.paint = Paint::Colour;
    else
        return std::nullopt;
    std::vector<float> marks(count);
    for (size_t i = 0; i < count; ++i)
        marks[i] = std::bit_cast<float>(get_u32(bytes, header_size + i * 4));
    const auto paint = bytes.subspan(header_size + count * 4);
    mask.set_pixels(paint);
    mask.marks = std::make_shared<const std::vector<float>>(std::move(marks));
    mask.width = width;
    mask.height = height;
    return mask;
}

// The mask returned owns its data, since `parse` copies marks and pixels out of the buffer, which
// ends with this call.
std::optional<Mask> load(const Path& folder, std::uint64_t key) {
    auto read = os::read_file(folder / file_name(key));
    if (!read)
        return std::nullopt;
    const auto& text = *read;
    return parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace quorbin::math::mask
