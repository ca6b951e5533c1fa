/*
 * Turns pixels between straight RGBA bytes and the premultiplied words an image holds, and keeps
 * one copy of each piece of icon markup. Both factories end in the `Image` constructor, which
 * checks the byte count and takes a fresh id. Ids and markup are shared between threads, through
 * an atomic counter and a mutex.
 */
#include "platform/paint/image.h"

#include "platform/paint/pixel.h"
#include "support/string_map.h"
#include "support/verify.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace quorbin {

namespace {

std::uint64_t next_image_id() {
    static std::atomic<std::uint64_t> last = 0;
    return ++last;
}

}  // namespace

Image::Image(Format format, int width, int height, std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes)), id_(next_image_id()), width_(width), height_(height), format_(format) {
    VERIFY(width >= 0 && height >= 0);
    VERIFY(bytes_.size() == static_cast<std::size_t>(bytes_per_row()) * static_cast<std::size_t>(height));
}

SharedImage Image::from_rgba(int width, int height, std::vector<std::uint8_t> bytes) {
    // The alphas are anded together, so this stays 255 only if every pixel is opaque: 255 & 128 is
    // 128.
    unsigned common_alpha = 255;
    for (std::size_t at = 0; at + sizeof(Pixel) <= bytes.size(); at += sizeof(Pixel)) {
        std::uint8_t* channels = bytes.data() + at;
        const unsigned alpha = channels[3];
        const Pixel opaque = 0xFF000000 | channels[0] << 16 | channels[1] << 8 | channels[2];
        // Half-transparent red, with the bytes 255, 0, 0, 128, becomes 0x80800000.
        const Pixel pixel = alpha == 255 ? opaque : scaled(opaque, alpha);
        std::memcpy(channels, &pixel, sizeof pixel);
        common_alpha &= alpha;
    }
    return std::make_shared<Image>(common_alpha == 255 ? Format::OpaqueColor : Format::Color, width, height,
                                   std::move(bytes));
}

SharedImage Image::from_alpha(int width, int height, std::vector<std::uint8_t> coverage) {
    return std::make_shared<Image>(Format::Alpha, width, height, std::move(coverage));
}

std::vector<std::uint8_t> Image::to_rgba() const {
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(count * 4);
    for (std::size_t index = 0; index < count; ++index) {
        Pixel pixel = 0;
        if (format_ == Format::Alpha)
            pixel = Pixel{bytes_[index]} << 24;
        else
            std::memcpy(&pixel, &bytes_[index * sizeof pixel], sizeof pixel);
        const unsigned alpha = alpha_of(pixel);
        // Undoes the premultiplying, rounded: 128 at alpha 128 gives (32640 + 64) / 128 = 255. At
        // alpha 0 there is no colour to restore, and the division must not run.
        for (const int shift : {16, 8, 0})
            rgba.push_back(static_cast<std::uint8_t>(
                alpha == 0 ? 0 : ((pixel >> shift & 0xFF) * 255 + alpha / 2) / alpha));
        rgba.push_back(static_cast<std::uint8_t>(alpha));
    }
    return rgba;
}

Svg::Svg(std::string_view markup) {
    static std::mutex mutex;
    static StringSet known;
    // `markup_` stays null, which makes this equal to a default `Svg`.
    if (markup.empty())
        return;
    const std::scoped_lock lock(mutex);
    // Equality and `id()` go by address, so an entry must neither move nor be erased once it is
    // handed out.
    const auto found = known.find(markup);
    markup_ = found != known.end() ? &*found : &*known.emplace(markup).first;
}

}  // namespace quorbin
