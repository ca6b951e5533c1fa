#pragma once

#include "latex/editing/edit.h"
#include "os/path.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Whether a document loads the package that its figures or links need, and adding the `\usepackage` line
// when it does not.

namespace quorbin::latex::figures {

enum class Package { Graphicx, Hyperref };

/// The text of a project file, given its name as a document writes it; nothing if there is none.
using FileReader = FunctionRef<std::optional<std::string>(std::string_view name)>;

/// The (command, package) pairs of every `\usepackage`, `\RequirePackage` and `\documentclass` of `text`, in
/// order. The views point into `text`.
std::vector<std::pair<std::string_view, std::string_view>> packages(std::string_view text);

/// `text` with every comment cut off, and each line ending in LF.
std::string without_comments(std::string_view text);

/// Whether the preamble, a file that it inputs, or a local package that it loads provides `package`.
bool loads_package(Package package, std::string_view preamble, FileReader read);

struct PackageLoaded {};
struct NoDocument {};
/// The edit that adds the `\usepackage` line.
using PackageNeed = std::variant<PackageLoaded, editing::Edit, NoDocument>;

/// What it takes for `text`, whose selection is `selection`, to load `package`.
PackageNeed need(Package package, std::string_view text, Range selection, FileReader read);

/// Adds the `\usepackage` line to the file at `path` if it lacks it, keeping its encoding and line breaks;
/// true if it did. Additions from any thread run one after another.
Result<bool> add_package(Package package, const Path& path, FileReader read);

}  // namespace quorbin::latex::figures
