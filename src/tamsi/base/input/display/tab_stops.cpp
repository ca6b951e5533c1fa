/*
 * Moves the glyphs after each tab of a shaped line onto tab stops, in a copy of the layout that
 * replaces the old one last.
 */
#include "tamsi/base/input/display/tab_stops.h"

#include "platform/text/text_system.h"

#include <cmath>

namespace quorbin::tamsi::base::input {

float tab_stop_width(const Font& font, float font_size, size_t tab_size) {
    return text_system().advance(font, font_size, ' ') * float(tab_size);
}

double next_tab_stop(double x, double tab_width) {
    // At x = 31.995 and a width of 32 this is 0.01, so the tab ends at 64, not 32.
    const double tolerance = std::clamp(x * 0.0001, 0.01, 0.5);
    return (std::floor((x + tolerance) / tab_width) + 1) * tab_width;
}

void expand_tabs(ShapedLine& line, float tab_width) {
    if (!(tab_width > 0) || !line.text().contains('\t'))
        return;
    const GlyphLayout& shaped = *line.layout;
    auto expanded = std::make_shared<GlyphLayout>(shaped);
    double shift = 0;
    for (size_t index = 0; index < shaped.glyphs.size(); ++index) {
        const double x = shaped.glyphs[index].x + shift;
        expanded->glyphs[index].x = float(x);
        // Replaces the earlier shift rather than adding to it, as `x` already includes that one
        // and `shaped` keeps the unmoved positions.
        if (shaped.text[shaped.glyphs[index].index] == '\t')
            shift = next_tab_stop(x, tab_width) - shaped.x_of_glyph(index + 1);
    }
    expanded->width = float(shaped.width + shift);
    line.layout = std::move(expanded);
}

}  // namespace quorbin::tamsi::base::input
