#pragma once

#include "os/path.h"
#include "platform/paint/image.h"
#include "support/shared_string.h"

#include <variant>

namespace quorbin {

class Context;
struct LoadedImage;

/// Where a picture comes from. Copies are cheap.
class ImageSource {
public:
    /// A picture that has yet to be decoded.
    struct Encoded {
        enum class Kind : std::uint8_t { File, Bytes, Url };

        Kind kind;
        SharedString text;

        bool operator==(const Encoded&) const = default;
    };

    /// Pixels that need no loading.
    ImageSource(SharedImage image) : origin_(std::move(image)) {}

    static ImageSource file(const Path& path);
    /// The contents of an image file.
    static ImageSource bytes(SharedString encoded);
    /// A data URL or a file URL. Any other address fails to load: nothing is ever fetched from the network.
    static ImageSource url(SharedString address);

    bool operator==(const ImageSource&) const = default;

private:
    friend LoadedImage load_image(const ImageSource& source, Context& context);

    explicit ImageSource(Encoded encoded) : origin_(std::move(encoded)) {}

    std::variant<SharedImage, Encoded> origin_;
};

/// How far a picture has come. It is still loading while it has neither pixels nor has failed.
struct LoadedImage {
    SharedImage image;
    bool failed = false;
};

/// The picture, while a frame is drawn. It is read and decoded on a worker and then kept for a while; the
/// view that asked is drawn again once that is done.
LoadedImage load_image(const ImageSource& source, Context& context);

}  // namespace quorbin
