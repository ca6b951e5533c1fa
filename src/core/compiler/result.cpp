/*
 * Converts compile results and their diagnostics to JSON and back. Each from_json reads the keys
 * that its to_json writes, so the two must change together. It returns the error of the first
 * field that fails instead of a partly filled result.
 */
#include "core/compiler/result.h"

#include "support/json.h"

#include <algorithm>

namespace quorbin::core {

namespace {

// In the order of DiagnosticKind's values, as to_json uses a kind as an index here and from_json
// turns a position back into a kind: `warning` stands at 1 and is read as the kind whose value is
// 1.
constexpr std::array<std::string_view, 3> kind_names{"error", "warning", "bad_box"};

// Without a path this gives a default Json and not an empty string, so that no path and an empty
// one stay apart.
Json path_to_json(const std::optional<Path>& path) {
    return path ? Json(os::display(*path)) : Json();
}

}  // namespace

Json TeXError::to_json() const {
    return Json::object({{"kind", kind_names[std::to_underlying(kind)]},
                         {"message", message},
                         {"file", file},
                         {"line", line}});
}

Result<TeXError> TeXError::from_json(const Json& json) {
    auto name = std::ranges::find(kind_names, TRY(json.field<std::string>("kind")));
    // An unknown name must stop here: its position would be 3, which is past the last name.
    if (name == kind_names.end())
        return fail(json["kind"].type_error("one of error, warning, bad_box"));
    TeXError diagnostic{.kind = static_cast<DiagnosticKind>(name - kind_names.begin())};
    diagnostic.message = TRY(json.field<std::string>("message"));
    diagnostic.file = TRY(json.field<std::optional<std::string>>("file"));
    diagnostic.line = TRY(json.field<std::optional<uint32_t>>("line"));
    return diagnostic;
}

Json CompilationResult::to_json() const {
    return Json::object({
        {"engine", engine},
        {"success", success},
        {"exit_code", exit_code},
        {"pdf_path", path_to_json(pdf_path)},
        {"log_path", path_to_json(log_path)},
        {"synctex_path", path_to_json(synctex_path)},
        {"duration_ms", duration.count()},
        {"stdout", standard_output},
        {"stderr", standard_error},
        {"errors", errors},
        {"warnings", warnings},
    });
}

Result<CompilationResult> CompilationResult::from_json(const Json& json) {
    CompilationResult result;
    result.engine = TRY(json.field<TeXEngine>("engine"));
    result.success = TRY(json.field<bool>("success"));
    result.exit_code = TRY(json.field<std::optional<int32_t>>("exit_code"));
    result.pdf_path = TRY(json.field<std::optional<Path>>("pdf_path"));
    result.log_path = TRY(json.field<std::optional<Path>>("log_path"));
    result.synctex_path = TRY(json.field<std::optional<Path>>("synctex_path"));
    // The JSON holds a bare count, so its unit is put back here.
    result.duration = std::chrono::milliseconds(TRY(json.field<uint64_t>("duration_ms")));
    result.standard_output = TRY(json.field<std::string>("stdout"));
    result.standard_error = TRY(json.field<std::string>("stderr"));
    result.errors = TRY(json.field<std::vector<TeXError>>("errors"));
    result.warnings = TRY(json.field<std::vector<TeXError>>("warnings"));
    return result;
}

}  // namespace quorbin::core
