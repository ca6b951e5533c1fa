/*
 * Plain values grouped by kind and gathered in `SemanticThemeTokens`, whose members all have
 * defaults, so a theme need only set what differs.
 */
#pragma once

#include "platform/paint/color.h"
#include "platform/paint/shapes.h"
#include "platform/text/font.h"

#include <vector>

// The few values that unstyled components draw with. Lengths are in pixels.
namespace quorbin::tamsi::base {

/// The defaults are a light theme.
struct ColorTokens {
    Hsla background = colors::white;
    // A saturation of zero makes a grey, so the third value, the lightness, sets the shade alone:
    // 0.039 is nearly black.
    Hsla foreground{0, 0, 0.039f, 1};
    Hsla popover = colors::white;
    Hsla popover_foreground{0, 0, 0.039f, 1};
    Hsla primary{0, 0, 0.09f, 1};
    Hsla primary_foreground{0, 0, 0.98f, 1};
    Hsla secondary{0, 0, 0.898f, 1};
    Hsla secondary_foreground{0, 0, 0.09f, 1};
    Hsla muted{0, 0, 0.961f, 1};
    Hsla muted_foreground{0, 0, 0.451f, 1};
    Hsla accent{0, 0, 0.961f, 1};
    Hsla accent_foreground{0, 0, 0.09f, 1};
    Hsla danger{0, 0.842f, 0.602f, 1};
    Hsla danger_foreground{0, 0, 0.98f, 1};
    Hsla border{0, 0, 0.898f, 1};
    Hsla input{0, 0, 0.898f, 1};
    Hsla ring{0, 0, 0.639f, 1};
    Hsla selection = rgba(0x55a0fc4d);
};

// The size and line height have no defaults: a variable declared without an initialiser leaves
// them undefined.
struct TextStyleToken {
    float size;
    float line_height;
    FontWeight weight = FontWeight::Normal;
};

struct TypographyTokens {
    FontFamily ui_font_family;
    FontFamily mono_font_family = "Menlo";
    TextStyleToken xs{12, 16};
    TextStyleToken sm{14, 20};
    TextStyleToken base{16, 24};
    TextStyleToken lg{18, 28};
    TextStyleToken xl{20, 28};
    TextStyleToken code{13, 20};
};

/// Three heights above the window. By default nothing casts a shadow.
struct ShadowTokens {
    // Each height gets a single shadow of the same colour, whose downward offset grows from 1 to 4
    // to 12.
    static ShadowTokens elevations(Hsla color) {
        return {{{color, {0, 1}, 2, 0}}, {{color, {0, 4}, 8, -2}}, {{color, {0, 12}, 24, -4}}};
    }

    std::vector<BoxShadow> sm, md, lg;
};

struct RadiusTokens {
    float none = 0;
    float sm = 3;
    float md = 6;
    float lg = 8;
    float xl = 12;
    // More than half the side of any usual box, for ends that are fully round.
    float full = 9999;
};

struct SpacingTokens {
    float xs = 2;
    float sm = 4;
    float md = 8;
    float lg = 12;
    float xl = 16;
    float xxl = 24;
    float xxxl = 32;
};

struct SemanticThemeTokens {
    ShadowTokens shadows;
    TypographyTokens typography;
    ColorTokens colors;
    RadiusTokens radius;
    SpacingTokens spacing;
};

}  // namespace quorbin::tamsi::base
