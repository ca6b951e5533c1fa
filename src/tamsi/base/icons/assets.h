#pragma once

#include "support/result.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::tamsi {

/// The component library's icon files, by paths such as "icons/check.svg". All views last as long as the
/// program.
struct Assets {
    /// A backslash counts as a slash.
    static std::optional<std::string_view> get(std::string_view path);
    /// Nothing for an empty path, and an error for one that is not there.
    static Result<std::optional<std::string_view>> load(std::string_view path);
    /// In byte order.
    static std::vector<std::string_view> list(std::string_view prefix);
};

/// A global: where icons are loaded from. An application with icons of its own replaces it.
struct AssetSource {
    std::function<Result<std::optional<std::string_view>>(std::string_view path)> load = Assets::load;
};

}  // namespace quorbin::tamsi
