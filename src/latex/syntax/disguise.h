#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes that the grammar reads only written otherwise, and a copy of a text so written.

namespace quorbin::latex {

/// `text` as the grammar can read it, if it must be changed for that: the same length, and the same bytes
/// but for a misspelled command name here and there, an environment's default argument blanked and the
/// special characters of a verbatim argument, of the body of a verbatim environment that the grammar reads
/// as LaTeX, such as `Verbatim`, and of a label's name written as letters and full stops.
std::optional<std::string> disguised(std::string_view text);

}  // namespace quorbin::latex
