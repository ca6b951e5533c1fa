/*
 * Reads the theme at each call, so a style kept through a theme change keeps its old colour.
 */
#include "app/common/misspelling.h"

#include "tamsi/component/theme/theme.h"

namespace quorbin::application {

HighlightStyle misspelling_style() {
    HighlightStyle style;
    style.underline =
        UnderlineStyle{.thickness = 1, .color = tamsi::theme().colors.danger_background, .wavy = true};
    return style;
}

}  // namespace quorbin::application
