#pragma once

#include "app/preferences/prefs.h"
#include "platform/paint/color.h"

namespace quorbin::application::appearance {

// Makes the theme follow the preferences.

/// At start-up, after the components' own and before the first window. From then on the theme also follows
/// the desktop, while that is the user's choice, and its faint colours are kept readable.
void apply_saved();

/// These three store the choice and apply it.
void change(FunctionRef<void(Appearance&)> edit);
void set_mode(ThemeChoice choice);
/// Chooses the mode that is not shown.
void toggle_mode();

/// The editor's font for that preference.
std::string effective_font(const std::optional<std::string>& family);
/// The default first, then the well-known monospace fonts that are installed.
std::vector<std::string> font_names();

enum class Towards : std::uint8_t { Darker, Lighter };

/// `color` with its lightness changed until text of it reads well on all `backgrounds`, or it can go no
/// further.
Hsla readable(Hsla color, std::initializer_list<Hsla> backgrounds, Towards direction);

}  // namespace quorbin::application::appearance
