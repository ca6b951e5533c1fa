#pragma once

#include "latex/document/document_files.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorbin::latex {

/// The body text that TeX reads before it reaches `target` through the `\input`s and `\include`s of the main
/// document at project path `main`, with each project file that it reads on the way put in place of the
/// command that reads it. None for the main document itself, for a file that the body does not reach, and
/// when a file is too deep or the text too long to follow. Blocks.
std::optional<std::string> body_before(std::string_view main, std::string_view target,
                                       const FileReader& reader, std::stop_token stop = {});

}  // namespace quorbin::latex
