#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorbin {

/// Used for its lexical operations only. What touches the disk is in os/files.h, and does not throw.
using Path = std::filesystem::path;

}  // namespace quorbin

namespace quorbin::os {

/// `path` as text for people: bytes that are not UTF-8 become U+FFFD.
std::string display(const Path& path);

/// The last component, whatever slashes follow it. None for a root, an empty path or one ending in "..".
std::optional<std::string> file_name(const Path& path);

/// `path` without "." components or a trailing slash, each ".." having removed the component before it.
Path normalized(const Path& path);

/// What follows `folder` in `path`, comparing whole components. Empty for `folder` itself.
std::optional<Path> strip_prefix(const Path& path, const Path& folder);

/// Whether `path` is `folder` or lies below it, comparing whole components.
bool starts_with(const Path& path, const Path& folder);

/// `path` with `suffix` added to its last component: "a.pdf" and ".prev" give "a.pdf.prev".
Path with_suffix(Path path, std::string_view suffix);

/// The bytes of `path`, percent-encoded as the path of a URL.
std::string percent_encoded(const Path& path);

/// The file URL of an absolute path.
std::string file_url(const Path& path);

/// The path that a file URL names, unless it lies on another host.
std::optional<Path> path_of_file_url(std::string_view url);

}  // namespace quorbin::os

/// Paths format as `os::display` shows them, without quotes.
template <>
struct fmt::formatter<quorbin::Path> : fmt::formatter<std::string_view> {
    auto format(const quorbin::Path& path, format_context& context) const {
        return formatter<std::string_view>::format(quorbin::os::display(path), context);
    }
};
