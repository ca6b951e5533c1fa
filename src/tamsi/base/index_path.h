#pragma once

#include <compare>
#include <cstddef>
#include <string>

namespace quorbin::tamsi::base {

/// Where an item lies in a list or grid that may have sections.
struct IndexPath {
    std::size_t section = 0;
    std::size_t row = 0;
    std::size_t column = 0;

    auto operator<=>(const IndexPath&) const = default;
};

/// Rows take their element ids from this text.
std::string to_string(const IndexPath& path);

}  // namespace quorbin::tamsi::base
