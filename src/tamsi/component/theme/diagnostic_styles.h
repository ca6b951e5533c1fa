#pragma once

#include "platform/paint/color.h"
#include "tamsi/base/input/display/diagnostics.h"

namespace quorbin::tamsi {

// The colours of a diagnostic: those of the highlight theme, or else made from a base colour.

Hsla diagnostic_foreground(base::input::DiagnosticSeverity severity);
Hsla diagnostic_border(base::input::DiagnosticSeverity severity);
Hsla diagnostic_background(base::input::DiagnosticSeverity severity);

}  // namespace quorbin::tamsi
