#pragma once

#include "os/path.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::os {

/// The folders of a value such as PATH's. An empty one stands for the working folder.
std::vector<Path> split_search_path(std::string_view value);

/// None if the name of a folder holds the separator.
std::optional<std::string> join_search_path(std::span<const Path> folders);

/// The folders of PATH; none if it is not set.
std::vector<Path> search_path();

/// The first executable regular file called `name` in the folders of PATH. Links are left unresolved, since
/// TeX's programs act by the name they are called by.
std::optional<Path> find_in_path(std::string_view name);

}  // namespace quorbin::os
