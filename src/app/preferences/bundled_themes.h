#pragma once

#include "tamsi/component/theme/theme_config.h"

namespace quorbin::application::appearance {

// The themes that come with the program. A file is parsed only once one of its themes is wanted.

/// The theme of that name if there is one for `mode`, and otherwise the default of that mode.
tamsi::SharedThemeConfig chosen(const std::optional<std::string>& name, tamsi::ThemeMode mode);

/// The default first, then all others in alphabetical order.
std::vector<std::string> theme_names(tamsi::ThemeMode mode);

}  // namespace quorbin::application::appearance
