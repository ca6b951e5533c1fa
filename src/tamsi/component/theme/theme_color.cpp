/*
 * Converts between the plain colours and the fills of a theme and keeps the two in step. Each loop
 * runs over the one list of colour keys, so a colour added there is covered everywhere.
 */
#include "tamsi/component/theme/theme_color.h"

namespace quorbin::tamsi {

std::span<const NamedColorKey> color_keys() {
#define X(field, key) {ColorKey::field, key},
    static constexpr NamedColorKey keys[] = {TAMSI_THEME_COLORS(X)};
#undef X
    return keys;
}

ThemeTokens ThemeTokens::from(const ThemeColor& colors) {
    ThemeTokens tokens;
    for (auto [key, name] : color_keys())
        tokens[key] = colors[key];
    return tokens;
}

ThemeColor ThemeTokens::colors() const {
    ThemeColor colors;
    for (auto [key, name] : color_keys())
        colors[key] = (*this)[key].color;
    return colors;
}

void ThemeTokens::reconcile(ThemeColor& colors, const ThemeColor& colors_before,
                            const ThemeTokens& tokens_before) {
    for (auto [key, name] : color_keys()) {
        ThemeToken& token = (*this)[key];
        if (colors[key] != colors_before[key]) {
            // A token that already stands for the new colour is kept, so a gradient set together
            // with its plain colour is not flattened into a solid.
            if (token.color != colors[key])
                token = colors[key];
        } else if (token != tokens_before[key]) {
            colors[key] = token.color;
        }
    }
}

}  // namespace quorbin::tamsi
