/*
 * Finds bytes by exact path with a binary search, which gives wrong answers unless the files are
 * sorted.
 */
#include "support/embedded.h"

#include <algorithm>

namespace quorbin {

std::optional<std::string_view> EmbeddedFiles::find(std::string_view path) const {
    auto file = std::ranges::lower_bound(files_, path, {}, &EmbeddedFile::path);
    if (file == files_.end() || file->path != path)
        return std::nullopt;
    return file->bytes;
}

}  // namespace quorbin
