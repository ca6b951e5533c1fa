#pragma once

#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <string_view>

namespace quorbin::zotero::database {

inline constexpr std::string_view zotero_file = "zotero.sqlite";
inline constexpr std::string_view better_bibtex_file = "better-bibtex.sqlite";

/// Where Zotero keeps its list of profiles on this system.
Path profiles_folder(const Path& home);

/// The folder with Zotero's database: the one that its default profile names, else "Zotero" in `home`.
/// Fails, with a message for the user, if that folder holds no database.
Result<Path> locate(const Path& home);

/// The value of a preference in the text of a prefs.js, as written: a string keeps its quotes.
std::optional<std::string_view> pref(std::string_view text, std::string_view name);

}  // namespace quorbin::zotero::database
