#pragma once

#include "os/path.h"
#include "support/result.h"

#include <cstdint>
#include <string>
#include <string_view>

/// How projects are named, dated and found in a list. None of this touches the disk.
namespace quorbin::core::projects {

/// The folder's own name; the whole path if it has none.
std::string display_name(const Path& folder);

/// A name that the user typed for a project, trimmed. The error is a sentence.
Result<std::string> check_folder_name(std::string_view typed);

/// Such as "5m ago", or the local date once a week has passed. Both times are Unix seconds.
std::string format_relative_time(uint64_t now, uint64_t then);

/// Whether every word of `search` occurs somewhere in the path, in any case.
bool matches(const Path& folder, std::string_view search);

}  // namespace quorbin::core::projects
