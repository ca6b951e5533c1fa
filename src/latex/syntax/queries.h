#pragma once

#include <string_view>

// The sources of the queries with which the editor highlights and folds `syntax::Language::latex()`.

namespace quorbin::latex {

std::string_view highlight_query();
/// Captures what folds as `@fold`.
std::string_view fold_query();

}  // namespace quorbin::latex
