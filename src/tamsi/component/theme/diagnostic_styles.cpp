/*
 * Chooses the colours of a diagnostic from the current theme at each call. A colour set in the
 * highlight theme wins; otherwise the text uses a base colour, the border follows the text, and
 * the background is a tint of it.
 */
#include "tamsi/component/theme/diagnostic_styles.h"

#include "tamsi/component/theme/highlight_theme.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

using base::input::DiagnosticSeverity;

namespace {

struct SeverityColors {
    // Refers into the current theme's highlight theme, so use it at once and don't store it.
    const StatusColor& status;
    Hsla fallback;
};

SeverityColors colors_of(DiagnosticSeverity severity) {
    const StatusColors& status = theme().highlight_theme->highlight.status;
    const ThemeColor& colors = theme().colors;
    switch (severity) {
    case DiagnosticSeverity::Error: return {status.error, colors.base_red};
    case DiagnosticSeverity::Warning: return {status.warning, colors.base_yellow};
    case DiagnosticSeverity::Info: return {status.info, colors.base_blue};
    case DiagnosticSeverity::Hint: return {status.hint, colors.base_cyan};
    }
    // Reached only by a value outside the four severities, which would be undefined behaviour; a
    // new severity needs its own case.
    std::unreachable();
}

}  // namespace

Hsla diagnostic_foreground(DiagnosticSeverity severity) {
    const auto [status, fallback] = colors_of(severity);
    return status.text.value_or(fallback);
}

Hsla diagnostic_border(DiagnosticSeverity severity) {
    return colors_of(severity).status.border.value_or(diagnostic_foreground(severity));
}

// The fallback lays the text colour, at alpha 0.2, over the theme's background. It follows a text
// colour set by the highlight theme too.
Hsla diagnostic_background(DiagnosticSeverity severity) {
    return colors_of(severity).status.background.value_or(
        theme().colors.background.blend(diagnostic_foreground(severity).alpha(0.2f)));
}

}  // namespace quorbin::tamsi
