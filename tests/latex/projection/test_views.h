#pragma once

#include "latex/projection/view_builder.h"

// A view builder that is simple enough to predict: each chunk is one paragraph whose `\command{` prefixes
// and their closing braces are hidden, whose `$...$` formulas are atoms until the caret touches them, and
// whose trailing blank lines are hidden.
namespace quorbin::latex::projection::testing {

const ViewBuilder& simple_views();

}  // namespace quorbin::latex::projection::testing
