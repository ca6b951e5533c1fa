#pragma once

#include "platform/element/div.h"

namespace quorbin::application {

/// Small text in the theme's muted colour, for what stands beside the main text: hints, counts, dates.
Div muted_text(SharedString text);

}  // namespace quorbin::application
