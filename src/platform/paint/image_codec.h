#pragma once

// Image files. Any thread may call these; host/raster, which every host links, defines them.

#include "platform/paint/image.h"
#include "support/result.h"

#include <string>
#include <string_view>

namespace quorbin {

/// Decodes PNG, JPEG, GIF (its first frame), WebP, BMP, TIFF, ICO or SVG, told apart by content. A photograph
/// is turned upright. With `longest_side`, a larger picture is scaled down to it.
Result<SharedImage> decode_image(std::string_view bytes, int longest_side = 0);

/// The bytes of a PNG file.
Result<std::string> encode_png(const Image& image);

/// The bytes of any picture that `decode_image` reads, as a PNG file. PNG bytes come back unchanged.
Result<std::string> to_png(std::string_view bytes);

}  // namespace quorbin
