#pragma once

#include "core/compiler/engine.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorbin::core::hints {

/// What the user can do about one message of a compile log.
struct Hint {
    std::string text;
    std::optional<std::string> file;  ///< A missing file that the package manager may be able to install.
    std::optional<TeXEngine> engine;  ///< The engine to switch to.
};

/// `required` is what `required_engine` says of the main document, and `paths` are the project's files.
std::optional<Hint> hint_for(std::string_view message, TeXEngine engine, std::optional<TeXEngine> required,
                             std::span<const std::string> paths);

/// The name as its makers write it, such as "pdfLaTeX".
std::string_view display_name(TeXEngine engine);

}  // namespace quorbin::core::hints
