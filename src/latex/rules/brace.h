#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstddef>
#include <optional>
#include <string_view>

// Braces typed or deleted after a command name.

namespace quorbin::latex::rules::brace {

/// Whether a typed brace goes in as a pair (`{`), or steps over the brace at the caret (`}`).
bool pairs_brace(const projection::Projection& projection, Range selection, std::string_view text);
/// Whether `at` follows a command name, with an optional `*` and bracketed arguments after it.
bool after_command(std::string_view source, std::size_t at);
/// The same in the projection's text, read in the chunks around `at` unless an argument reaches past them.
bool after_command(const projection::Projection& projection, std::size_t at);
/// Backspace between the braces of an empty argument of a command shown as source removes both.
std::optional<Edit> empty_argument(const projection::Projection& projection, std::size_t caret);
/// Whether `at` lies in a formula, a `\verb`, a picture or verbatim text.
bool in_math_or_verbatim(const projection::Projection& projection, std::size_t at);
/// The source of the chunk that holds `at`.
std::string_view paragraph(const projection::Projection& projection, std::size_t at);

}  // namespace quorbin::latex::rules::brace
