/*
 * Turns a picture's source into pixels without holding up the frame. The first request for an
 * encoded source makes an entity that starts a background load, and returns a result with neither
 * pixels nor failure. When the load ends, the entity stores the outcome and notifies. Entities are
 * shared through a global bounded cache, while the elements that show them hold them in keyed
 * state.
 */
#include "platform/element/image_source.h"

#include "os/files.h"
#include "platform/entity/global.h"
#include "platform/paint/image_codec.h"
#include "platform/window/context.h"
#include "support/bounded.h"
#include "support/codec.h"
#include "support/log.h"

namespace quorbin {

namespace {

constexpr int longest_side = 4096;
constexpr std::size_t largest_file = std::size_t{256} << 20;
/// How many pictures stay decoded once no frame shows them.
constexpr std::size_t kept_pictures = 16;

using Encoded = ImageSource::Encoded;

Result<SharedImage> decode(const Encoded& source) {
    switch (source.kind) {
    case Encoded::Kind::File:
        return decode_image(TRY(os::read_file(source.text.view(), largest_file)), longest_side);
    case Encoded::Kind::Bytes: return decode_image(source.text, longest_side);
    case Encoded::Kind::Url: break;
    }
    // Only the `Url` kind gets here; file URLs were turned into `File` when the source was made.
    const auto data = parse_data_url(source.text);
    if (!data)
        return fail("its address is neither a file nor a data URL");
    return decode_image(data->bytes, longest_side);
}

// Empty for sources that are not files and for files whose metadata cannot be read. Two empty
// times compare equal, so such a cached entry stays valid.
std::optional<os::FileTime> modification_time(const Encoded& source) {
    if (source.kind != Encoded::Kind::File)
        return std::nullopt;
    const auto metadata = os::metadata(source.text.view());
    return metadata ? std::optional(metadata->modified) : std::nullopt;
}

/// Looks only at the two ends, since it runs in every frame and a source may be megabytes long.
struct SourceHash {
    std::size_t operator()(const Encoded& source) const {
        constexpr std::size_t sample = 256;
        const std::string_view text = source.text;
        // Long sources that differ only in the middle get the same hash if their lengths match, so
        // whoever uses it must also compare the sources themselves.
        return ElementId(slice_to(text, sample), slice_from(text, saturating_sub(text.size(), sample)))
            .child(text.size())
            .digest();
    }
};

class Picture : public Model {
public:
    explicit Picture(Encoded from)
        : source(std::move(from)),
          modified(modification_time(source)),
          loading_(load(weak_from(this), source)) {}

    const Encoded source;
    const std::optional<os::FileTime> modified;
    LoadedImage loaded;

private:
    // The source is taken by value because the coroutine goes on after the caller's argument may
    // be gone.
    static Task<> load(WeakEntity<Picture> picture, Encoded source) {
        const auto image = co_await in_background([source] { return decode(source); });
        if (!image)
            log::warn("cannot show a picture: {}", image.error().chain());
        picture.update([&](Picture& self) {
            self.loaded = {image.value_or(nullptr), !image};
            self.notify();
        });
    }

    Task<> loading_;
};

struct RecentPictures {
    Entity<Picture> get(const Encoded& source) {
        const auto* known = pictures.find(source);
        // A failed picture is kept as well, so a broken file is not read again at each lookup
        // until its time changes.
        if (known && (*known)->modified == modification_time(source))
            return *known;
        return pictures.insert(source, make_entity<Picture>(source));
    }

    Bounded<Encoded, Entity<Picture>, SourceHash> pictures{kept_pictures};
};

}  // namespace

ImageSource ImageSource::file(const Path& path) {
    return ImageSource(Encoded{Encoded::Kind::File, path.native()});
}

ImageSource ImageSource::bytes(SharedString encoded) {
    return ImageSource(Encoded{Encoded::Kind::Bytes, std::move(encoded)});
}

ImageSource ImageSource::url(SharedString address) {
    if (const auto path = os::path_of_file_url(address))
        return file(*path);
    return ImageSource(Encoded{Encoded::Kind::Url, std::move(address)});
}

LoadedImage load_image(const ImageSource& source, Context& context) {
    // A null image counts as failed, which lets a fallback appear.
    if (const auto* image = std::get_if<SharedImage>(&source.origin_))
        return {*image, *image == nullptr};

    // The frames that show a picture hold it, however many others pass through the cache meanwhile.
    const Encoded& encoded = std::get<Encoded>(source.origin_);
    // The key is only a hash, so one slot may hold several pictures, told apart by comparing
    // sources. A picture found here skips the cache and its check of the file's time.
    auto& shown = context.keyed_state<std::vector<Entity<Picture>>>(SourceHash()(encoded));
    for (const auto& picture : shown) {
        if (picture->source == encoded)
            return picture->loaded;
    }
    return shown.emplace_back(global_mut<RecentPictures>().get(encoded))->loaded;
}

}  // namespace quorbin
