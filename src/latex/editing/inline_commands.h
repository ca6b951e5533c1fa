#pragma once

#include "latex/editing/edit.h"
#include "support/result.h"

// Commands that work within a line. An error is a sentence for the user.

namespace quorbin::latex::editing {

/// Replaces the selection with `\href`, or with `\url` if `label` is blank.
Edit link(Range selection, std::string_view address, std::string_view label);

/// Makes the selection the argument of `command`, and keeps it selected.
Edit wrap(std::string_view text, Range selection, std::string_view command);

/// `wrap` for a reference or citation command: refuses what cannot be a key.
Result<Edit> wrap_key(std::string_view text, Range selection, std::string_view command);

/// Refuses text that opens math or an environment.
Result<void> check_fits_in_math(std::string_view text);

/// Puts `$` around the selection, or `\(` and `\)` where dollars would read as `$$`.
Result<Edit> inline_math(std::string_view text, Range selection);

}  // namespace quorbin::latex::editing
