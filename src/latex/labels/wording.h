#pragma once

#include "latex/labels/cref.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorbin::latex::labels {

/// What `\autoref` calls a counter, if it has a name for it.
std::optional<std::string_view> autoref_name(std::string_view kind);

std::string with_initial(std::string_view name, Initial initial);
/// "Figure 2"; without a name, the number alone.
std::string named(std::optional<std::string_view> name, Initial initial, std::string_view number);
/// "(2.1)".
std::string parenthesised(std::string_view number);
/// "A, B and C".
std::string conjoin(std::span<const std::string> items, std::string_view last_separator = " and ");

/// LaTeX from an aux file as plain text: without braces and control words.
std::string plain(std::string_view latex);

}  // namespace quorbin::latex::labels
