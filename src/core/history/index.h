#pragma once

#include "core/history/version.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The text of index.jsonl: one JSON record a line, each a version or a label on an earlier one. A line that
/// cannot be read, such as one that a crash cut short, costs only itself.
namespace quorbin::core::history::index {

/// One record with its line feed. A version's own record does not hold its labels.
std::string version_line(const Version& version);
std::string label_line(std::string_view label, VersionId on);

std::string write(std::span<const Version> versions);
std::vector<Version> read(std::string_view text);

/// The files of the last version, found without parsing the others; none if there is no version.
std::optional<Files> last_files(std::string_view text);

}  // namespace quorbin::core::history::index
