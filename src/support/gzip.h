#pragma once

#include "support/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbin::gzip {

/// One member at level 6. Its header names no file, time or system, so equal bytes give equal files.
std::string compress(std::string_view bytes);

/// The contents of all members. A stream that is cut short or damaged, or that unpacks to more than `limit`
/// bytes, is an error.
Result<std::string> decompress(std::string_view compressed, size_t limit = 1 << 30);

}  // namespace quorbin::gzip
