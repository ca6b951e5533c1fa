/*
 * Parses the embedded default themes on first use and keeps them for the rest of the run. Each
 * mode holds its configuration, derived colours and highlight theme, which the accessors below
 * hand out from one shared map. Unreadable theme data or a missing mode ends in a panic.
 */
#include "support/embedded.h"
#include "support/verify.h"
#include "tamsi/component/theme/derive_tokens.h"
#include "tamsi/component/theme/theme_config.h"

#include <map>

namespace quorbin::embedded {
extern const EmbeddedFiles default_theme;
}

namespace quorbin::tamsi {
namespace {

struct DefaultTheme {
    SharedThemeConfig config;
    ThemeColor colors;
    std::shared_ptr<const HighlightTheme> highlight;
};

std::map<ThemeMode, DefaultTheme> read_default_themes() {
    auto set = with_context(ThemeSet::parse(*embedded::default_theme.find("default.json")),
                            "Failed to parse themes/default.json");
    if (!set)
        panic(set.error().chain());

    std::map<ThemeMode, DefaultTheme> themes;
    for (const ThemeConfig& config : set->themes) {
        // The base passed to derive_tokens is an empty ThemeColor. ThemeColor::light() or dark()
        // can't serve here, as they would re-enter the initialisation of the map being built. If
        // two themes share a mode, the later one replaces the earlier.
        themes[config.mode] = {
            std::make_shared<ThemeConfig>(config),
            derive_tokens(config.colors, config.mode, {}).colors(),
            std::make_shared<HighlightTheme>(config.name, config.mode,
                                             config.highlight.value_or(HighlightThemeStyle{})),
        };
    }
    return themes;
}

const DefaultTheme& default_theme(ThemeMode mode) {
    // Initialised once and never changed, so references into it stay valid after the call.
    static const auto themes = read_default_themes();
    auto found = themes.find(mode);
    if (found == themes.end())
        panic("no entry found for key");
    return found->second;
}

}  // namespace

const SharedThemeConfig& default_theme_config(ThemeMode mode) {
    return default_theme(mode).config;
}

const ThemeColor& ThemeColor::light() {
    return default_theme(ThemeMode::Light).colors;
}

const ThemeColor& ThemeColor::dark() {
    return default_theme(ThemeMode::Dark).colors;
}

std::shared_ptr<const HighlightTheme> HighlightTheme::default_light() {
    return default_theme(ThemeMode::Light).highlight;
}

}  // namespace quorbin::tamsi
