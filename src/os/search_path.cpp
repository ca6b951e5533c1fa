/*
 * Splits and joins colon-separated folder lists, and finds a program by trying the folders of PATH
 * in order.
 */
#include "os/search_path.h"

#include "os/files.h"
#include "os/system.h"

namespace quorbin::os {

namespace {

constexpr char separator = ':';

}  // namespace

std::vector<Path> split_search_path(std::string_view value) {
    std::vector<Path> folders;
    while (true) {
        auto end = value.find(separator);
        folders.emplace_back(value.substr(0, end));
        // The piece after the last separator ends the loop, even when empty: "a::b" gives "a", ""
        // and "b", and an empty value gives one empty folder.
        if (end == std::string_view::npos)
            return folders;
        value.remove_prefix(end + 1);
    }
}

std::optional<std::string> join_search_path(std::span<const Path> folders) {
    std::string value;
    for (const auto& folder : folders) {
        if (folder.native().contains(separator))
            return std::nullopt;
        if (&folder != folders.data())
            value += separator;
        value += folder.native();
    }
    // No folders give an empty value, which `split_search_path` reads back as one empty folder.
    return value;
}

std::vector<Path> search_path() {
    auto value = environment_variable("PATH");
    return value ? split_search_path(*value) : std::vector<Path>();
}

std::optional<Path> find_in_path(std::string_view name) {
    for (const auto& folder : search_path()) {
        auto candidate = folder / name;
        if (auto about = metadata(candidate); about && about->is_executable())
            return candidate;
    }
    return std::nullopt;
}

}  // namespace quorbin::os
