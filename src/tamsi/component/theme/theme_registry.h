#pragma once

#include "tamsi/component/theme/theme_config.h"

#include <map>

namespace quorbin::tamsi {

/// The themes that are known by name. It starts with the two default ones, and only grows.
class ThemeRegistry {
public:
    /// Installs the registry. From then on each change to it applies the current mode again.
    static void init();
    static const ThemeRegistry& global();
    /// For changing it. That counts as a change when the update ends, whatever is done.
    static ThemeRegistry& global_mut();

    /// Adds the themes of a theme file, except those whose names are taken. A file with a mistake adds none.
    Result<void> load_themes_from_str(std::string_view text);

    const std::map<std::string, SharedThemeConfig, std::less<>>& themes() const { return themes_; }
    /// Null if there is none of that name.
    SharedThemeConfig find(std::string_view name) const;
    SharedThemeConfig default_light_theme() const { return default_theme_config(ThemeMode::Light); }
    SharedThemeConfig default_dark_theme() const { return default_theme_config(ThemeMode::Dark); }

private:
    std::map<std::string, SharedThemeConfig, std::less<>> themes_;
};

}  // namespace quorbin::tamsi
