#pragma once

#include "platform/paint/image.h"
#include "platform/paint/shapes.h"
#include "platform/text/font.h"

#include <span>
#include <string>

namespace quorbin {

class Context;

/// An icon as a frame to come will paint it: its drawing, and its box in logical pixels.
struct IconAhead {
    Svg drawing;
    Size size;
};

/// Has the window's host draw `icons` where nobody sees them, keeping what that took in the caches its frames
/// draw from, so that the first frame that shows them at these sizes finds them ready. What such a frame
/// shows is the same as without. For the time a window is idle, before a change that will show what it has
/// not yet drawn.
void draw_ahead(Context& context, std::span<const IconAhead> icons);

/// Text as a frame to come will paint it: in one font, size and colour.
struct TextAhead {
    std::string text;
    Font font;
    /// In logical pixels.
    float font_size = 0;
    Hsla color;

    bool operator==(const TextAhead&) const = default;
};

/// As `draw_ahead` for icons: shapes `text` and draws its glyphs where nobody sees them, at every subpixel
/// place that a frame may put each of them. Those that the text of a frame to come shares with it are then
/// ready, and the fonts it takes loaded. What a glyph comes to on the colour it lies on is left to the frame:
/// it takes four times the memory, and is quick to make from the glyph.
void draw_ahead(Context& context, const TextAhead& text);

}  // namespace quorbin
