#pragma once

#include <string_view>

namespace quorbin::latex {

/// Whether the end of `prefix` lies in source rather than prose: in a comment, or in an argument such as a
/// key, a path, an address or a definition.
bool in_source(std::string_view prefix);

/// Whether a `%` written at the end of `prefix` would start a comment: it stands neither in a comment already
/// nor where TeX takes it as itself, as in an address or the body of a `\verb`.
bool reads_comment_after(std::string_view prefix);
/// Whether `text` ends in a comment: a `%` that TeX reads as one, not one in an address or a `\verb`.
bool ends_in_comment(std::string_view text);

}  // namespace quorbin::latex
