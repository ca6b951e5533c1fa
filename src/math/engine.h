#pragma once

#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <stop_token>
#include <string>

// Running whichever TeX engine is installed over a document of pictures.
namespace quorbin::math {

inline constexpr std::string_view document_name = "eqs.tex";

struct EngineOutput {
    std::string pdf;
    /// Among other lines, one "error: <file>:<line>: <message>" for each error, whatever the engine.
    std::string errors;
};

/// Typesets `document` in `folder`, blocking, with no time limit. Errors in the document do not fail the run
/// as long as it gives a PDF.
Result<EngineOutput> run_engine(const Path& folder, std::string_view document, std::stop_token stop);

/// The TeX program that runs over a document of `preamble` would use, as its engine's name and its path; none
/// when none is installed.
std::optional<std::string> engine_program(std::string_view preamble);

/// An error for which `is_installation_problem` holds.
Error installation_problem(std::string message);

/// Whether a run failed for want of an engine or of a download, so that no other document would fare better.
bool is_installation_problem(const Error& error);

/// Whether any run is downloading packages right now.
bool is_fetching();

}  // namespace quorbin::math
