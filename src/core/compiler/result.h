#pragma once

#include "core/compiler/engine.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::core {

enum class DiagnosticKind { Error, Warning, BadBox };

struct TeXError {
    DiagnosticKind kind = DiagnosticKind::Error;
    std::string message;
    std::optional<std::string> file;  ///< As the log names it; a project path after `relativize_compilation`.
    std::optional<uint32_t> line;     ///< Counting from 1.

    Json to_json() const;
    static Result<TeXError> from_json(const Json& json);

    auto operator<=>(const TeXError&) const = default;
};

struct CompilationResult {
    TeXEngine engine = TeXEngine::PdfLaTeX;
    bool success = false;              ///< There is a new PDF, and no error.
    std::optional<int32_t> exit_code;  ///< Of the last run; none if a signal ended it.

    // Each only if the file exists. After a compile that made no PDF, that is the earlier one.
    std::optional<Path> pdf_path;
    std::optional<Path> log_path;
    std::optional<Path> synctex_path;

    std::chrono::milliseconds duration{};
    std::string standard_output;  ///< What the tools printed, with our own notes, which begin "[quorbin] ".
    std::string standard_error;
    std::vector<TeXError> errors;
    std::vector<TeXError> warnings;  ///< With the bad boxes among them, in the log's order.

    Json to_json() const;
    static Result<CompilationResult> from_json(const Json& json);

    bool operator==(const CompilationResult&) const = default;
};

}  // namespace quorbin::core
