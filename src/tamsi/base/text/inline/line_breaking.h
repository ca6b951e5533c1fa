#pragma once

#include "tamsi/base/text/inline/measured_flow.h"

namespace quorbin::tamsi::base::text {

/// The lines of `flow`, each of which begins where the last ended, but for the line feeds between them.
///
/// Lines end where Unicode allows, and beside objects, images and stretches in a font family of their own.
/// A word that is wider than a line is broken. Spaces, and up to two closing marks before one, hang past
/// `width`. Each paragraph is shaped once.
std::vector<Range> line_ranges(const FlowItems& flow, std::optional<float> width);

}  // namespace quorbin::tamsi::base::text
