#pragma once

#include "platform/text/font.h"

// A theme starts with two names that only stand for fonts. These give families that are really installed, and
// leave any other name alone.
namespace quorbin::tamsi {

FontFamily resolve_default_font(FontFamily family);
FontFamily resolve_default_mono_font(FontFamily family);

}  // namespace quorbin::tamsi
