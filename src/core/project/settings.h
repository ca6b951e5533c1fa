#pragma once

#include "core/compiler/engine.h"
#include "support/result.h"

#include <optional>
#include <string>

namespace quorbin {
class Json;
}

namespace quorbin::core {

/// The settings that travel with a project's folder. "Not set" is kept apart from false and from empty.
struct ProjectSettings {
    std::optional<std::string> display_name;
    std::optional<std::string> main_document;  ///< A project path; guessed if not set.
    std::optional<TeXEngine> engine;           ///< Chosen from the main document if not set.
    std::optional<bool> auto_compile;
    std::optional<bool> draft;
    std::optional<bool> stop_on_first_error;
    /// Carried along and never obeyed: a project must not be able to allow itself to run commands.
    std::optional<bool> shell_escape;

    /// Always with all keys.
    Json to_json() const;
    /// Unknown keys are ignored; a value of the wrong type is an error.
    static Result<ProjectSettings> from_json(const Json& json);

    bool operator==(const ProjectSettings&) const = default;
};

}  // namespace quorbin::core
