/*
 * Works on the text of paths alone, without touching the disk. Prefixes and last names are judged
 * on one shared split into components, and file URLs are turned to and from paths by percent
 * coding.
 */
#include "os/path.h"

#include "support/codec.h"
#include "support/utf8.h"

#include <algorithm>
#include <vector>

namespace quorbin::os {

namespace {

// "a/./b/" gives "a" and "b". A root stays a component, so "/a" never matches "a"; ".." is kept
// unresolved.
std::vector<Path> components(const Path& path) {
    std::vector<Path> result;
    for (const auto& component : path) {
        if (!component.empty() && component != ".")
            result.push_back(component);
    }
    return result;
}

}  // namespace

std::string display(const Path& path) {
    return utf8::decode_lossy(path.native());
}

std::optional<std::string> file_name(const Path& path) {
    auto parts = components(path.relative_path());
    if (parts.empty() || parts.back() == "..")
        return std::nullopt;
    return parts.back().string();
}

Path normalized(const Path& path) {
    auto result = path.lexically_normal();
    // "a/b/.." normalizes to "a/", whose parent path is "a"; "/" is its own parent and survives.
    return result.has_filename() ? result : result.parent_path();
}

std::optional<Path> strip_prefix(const Path& path, const Path& folder) {
    auto parts = components(path);
    auto prefix = components(folder);
    auto [rest, unmatched] = std::ranges::mismatch(parts, prefix);
    // With "/a/bc" and "/a/b", "b" is left unmatched, so a shared beginning of a name is not
    // enough.
    if (unmatched != prefix.end())
        return std::nullopt;
    Path result;
    for (; rest != parts.end(); ++rest)
        result /= *rest;
    return result;
}

bool starts_with(const Path& path, const Path& folder) {
    return strip_prefix(path, folder).has_value();
}

Path with_suffix(Path path, std::string_view suffix) {
    path += suffix;
    return path;
}

std::string percent_encoded(const Path& path) {
    return percent_encode(path.native(), "/");
}

std::string file_url(const Path& path) {
    return "file://" + percent_encoded(path);
}

std::optional<Path> path_of_file_url(std::string_view url) {
    for (std::string_view prefix : {"file://localhost/", "file:///", "file:/"}) {
        if (!url.starts_with(prefix) || url.substr(prefix.size()).starts_with('/'))
            continue;
        // Keeps the prefix's last slash as the root. The query is cut before decoding, so an
        // encoded "%3F" remains part of the name.
        url = url.substr(0, url.find_first_of("?#")).substr(prefix.size() - 1);
        std::string bytes = percent_decode(url);
        if (bytes.contains('\0'))
            return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

}  // namespace quorbin::os
