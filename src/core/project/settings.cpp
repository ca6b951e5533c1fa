/*
 * Turns the settings record into a JSON object and back, using the same keys in both directions.
 */
#include "core/project/settings.h"

#include "support/json.h"

namespace quorbin::core {

Json ProjectSettings::to_json() const {
    return Json::object({
        {"displayName", display_name},
        {"mainDocument", main_document},
        {"engine", engine},
        {"autoCompile", auto_compile},
        {"draft", draft},
        {"stopOnFirstError", stop_on_first_error},
        {"shellEscape", shell_escape},
    });
}

// A new field has to be added here and in `to_json`, or it is lost when settings are loaded and
// saved again. The first field of the wrong type ends the read, so a caller gets a complete record
// or an error.
Result<ProjectSettings> ProjectSettings::from_json(const Json& json) {
    ProjectSettings settings;
    settings.display_name = TRY(json.field<std::optional<std::string>>("displayName"));
    settings.main_document = TRY(json.field<std::optional<std::string>>("mainDocument"));
    settings.engine = TRY(json.field<std::optional<TeXEngine>>("engine"));
    settings.auto_compile = TRY(json.field<std::optional<bool>>("autoCompile"));
    settings.draft = TRY(json.field<std::optional<bool>>("draft"));
    settings.stop_on_first_error = TRY(json.field<std::optional<bool>>("stopOnFirstError"));
    settings.shell_escape = TRY(json.field<std::optional<bool>>("shellEscape"));
    return settings;
}

}  // namespace quorbin::core
