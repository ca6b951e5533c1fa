#pragma once

#include "core/compiler/result.h"

#include <string_view>
#include <vector>

namespace quorbin::core {

/// Both lists are in the log's order and free of duplicates.
struct LogDiagnostics {
    std::vector<TeXError> errors;
    std::vector<TeXError> warnings;  ///< With the bad boxes.
};

/// Whether a message is about an overfull or underfull box.
bool is_bad_box(std::string_view text);

/// Reads the log of a LaTeX engine that ran in `folder` with -file-line-error, or tectonic's messages. `log`
/// can be any bytes, and should be the raw ones: TeX breaks its lines even inside a character.
LogDiagnostics parse_tex_log(std::string_view log, const Path& folder);

}  // namespace quorbin::core
