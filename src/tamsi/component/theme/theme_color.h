#pragma once

#include "platform/paint/color.h"
#include "tamsi/component/theme/color_keys.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorbin::tamsi {

/// How a surface is filled, and the plain colour that stands for it where a gradient will not do.
struct ThemeToken {
    constexpr ThemeToken() = default;
    constexpr ThemeToken(Hsla solid) : background(solid), color(solid) {}
    constexpr ThemeToken(Background fill) : background(fill), color(fill.color()) {}

    bool operator==(const ThemeToken&) const = default;

    Background background;
    Hsla color;
};

/// Names one field of the records below.
enum class ColorKey {
#define X(field, key) field,
    TAMSI_THEME_COLORS(X)
#undef X
};

struct NamedColorKey {
    ColorKey key;
    /// As theme files write it, such as "list.active.border".
    std::string_view name;
};

std::span<const NamedColorKey> color_keys();

/// One `T` for each colour of a theme.
template <typename T>
struct PerThemeColor {
#define X(field, key) T field{};
    TAMSI_THEME_COLORS(X)
#undef X

    auto& operator[](this auto& self, ColorKey key) {
#define X(field, key) &PerThemeColor::field,
        static constexpr T PerThemeColor::* fields[] = {TAMSI_THEME_COLORS(X)};
#undef X
        return self.*fields[static_cast<std::size_t>(key)];
    }

    bool operator==(const PerThemeColor&) const = default;
};

/// The colour texts of a theme file, not yet parsed.
using ThemeConfigColors = PerThemeColor<std::optional<std::string>>;

/// The plain colours: for text, borders and mixing.
struct ThemeColor : PerThemeColor<Hsla> {
    /// The colours of the default themes, on which every other theme builds.
    static const ThemeColor& light();
    static const ThemeColor& dark();
};

/// The fills: for surfaces.
struct ThemeTokens : PerThemeColor<ThemeToken> {
    /// Every colour as a solid fill.
    static ThemeTokens from(const ThemeColor& colors);
    ThemeColor colors() const;

    /// Makes these tokens and `colors` agree again after either was edited. Where both were, the colour wins.
    void reconcile(ThemeColor& colors, const ThemeColor& colors_before, const ThemeTokens& tokens_before);
};

}  // namespace quorbin::tamsi
