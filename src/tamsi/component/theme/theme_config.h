#pragma once

#include "tamsi/component/theme/highlight_theme.h"
#include "tamsi/component/theme/theme_color.h"
#include "tamsi/component/theme/theme_mode.h"

#include <memory>
#include <vector>

namespace quorbin::tamsi {

/// One theme as its file describes it. Sizes and radii are in pixels.
struct ThemeConfig {
    static Result<ThemeConfig> from_json(const Json& json);

    bool is_default = false;
    std::string name;
    ThemeMode mode = ThemeMode::Light;
    std::optional<float> font_size;
    std::optional<std::string> font_family;
    std::optional<std::string> mono_font_family;
    std::optional<float> mono_font_size;
    std::optional<std::size_t> radius;
    std::optional<std::size_t> radius_lg;
    std::optional<std::size_t> window_radius;
    std::optional<bool> shadow;
    ThemeConfigColors colors;
    std::optional<HighlightThemeStyle> highlight;
};

/// Configurations never change once read, and are told apart by identity.
using SharedThemeConfig = std::shared_ptr<const ThemeConfig>;

/// A theme file.
struct ThemeSet {
    /// One mistake anywhere refuses the whole file. Only the texts under "colors" are not looked at yet.
    static Result<ThemeSet> parse(std::string_view text);

    std::string name;
    std::optional<std::string> author;
    std::optional<std::string> url;
    std::vector<ThemeConfig> themes;
};

/// "Default Light" or "Default Dark", from the program's own data.
const SharedThemeConfig& default_theme_config(ThemeMode mode);

}  // namespace quorbin::tamsi
