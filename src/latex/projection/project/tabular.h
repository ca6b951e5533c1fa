#pragma once

#include "latex/projection/view.h"
#include "syntax/node.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin::latex::projection::project {

/// The text to typeset for a placed formula: a cell of a math column, which carries no delimiters of its
/// own, is wrapped in dollar signs, the closing one on a line of its own; for any other construct, none, and
/// the source is typeset as it stands.
std::optional<std::string> formula_source(const Occurrence& occurrence, std::string_view source);

/// Whether a syntax error lies wholly inside a cell's content or the column specification of the innermost
/// environment around it that reads as a table.
bool tolerated_in_table(syntax::Node node, std::string_view text);

}  // namespace quorbin::latex::projection::project
