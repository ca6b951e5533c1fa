#pragma once

#include "os/path.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>

/// Earlier versions kept a project's state in the folder .ketterel.
namespace quorbin::core::migrate {

inline constexpr std::string_view earlier_folder = ".ketterel";

enum class MigrateOutcome { Unchanged, Moved, BothExist };

/// Moves the earlier folder and renames it in .gitignore and .gitattributes. Where both folders exist,
/// nothing is touched. To be called whenever a project is opened.
Result<MigrateOutcome> project(const Path& root);

/// A line of those two files with the current folder's name, if it is a rule about the earlier folder.
std::optional<std::string> renamed_rule(std::string_view line);

/// `text` with each line replaced by what `rewrite` makes of it, and its line ends kept. None if `rewrite`
/// gave none for every line.
std::optional<std::string> rewrite_lines(std::string_view text,
                                         FunctionRef<std::optional<std::string>(std::string_view)> rewrite);

}  // namespace quorbin::core::migrate
