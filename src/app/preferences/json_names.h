#pragma once

#include "support/json.h"

#include <algorithm>
#include <array>

namespace quorbin::application {

/// The texts under which the values of an enumeration are stored, in the order of the values.
template <typename Enum, std::size_t count>
struct JsonNames {
    std::array<std::string_view, count> names;

    Json write(Enum value) const { return names[static_cast<std::size_t>(value)]; }

    /// Anything unknown gives `fallback`.
    Enum read(const Json& json, Enum fallback = {}) const {
        const auto found = std::ranges::find(names, json.as_string());
        return found == names.end() ? fallback : static_cast<Enum>(found - names.begin());
    }
};

}  // namespace quorbin::application
