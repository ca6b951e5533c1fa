#pragma once

#include "platform/paint/color.h"
#include "platform/paint/image.h"
#include "platform/paint/shapes.h"
#include "platform/text/font.h"

#include <optional>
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

/// Text as a frame to come will paint it: characters it may show in one font at one size, in its colour, and
/// the opaque colour under it when it lies on one.
struct TextAhead {
    std::string text;
    Font font;
    float font_size = 0;
    Hsla color;
    std::optional<Hsla> backdrop;
};

/// Has the window's host draw the glyphs of `texts` where nobody sees them, at every place across a pixel
/// that a glyph may stand at, keeping them in the caches its frames draw from: the first frame with text in
/// these fonts and sizes then finds them ready. What such a frame shows is the same as without.
void draw_ahead(Context& context, std::span<const TextAhead> texts);

}  // namespace quorbin
