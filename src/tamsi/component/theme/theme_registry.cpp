/*
 * Keeps the known themes by name and ties them to the theme in use. `init` registers the two
 * defaults and then starts to observe the registry, so that a change to it applies the active
 * theme again.
 */
#include "tamsi/component/theme/theme_registry.h"

#include "platform/entity/global.h"
#include "support/log.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

void reload_active_theme() {
    if (!has_global<Theme>())
        return;
    Theme& current = global_mut<Theme>();
    // Both slots must be filled, as they are once `Theme::change` has run. A theme whose name is
    // not registered keeps its present configuration.
    for (SharedThemeConfig* config : {&current.light_theme, &current.dark_theme}) {
        if (auto registered = ThemeRegistry::global().find((*config)->name))
            *config = registered;
    }
    log::info("Reload active theme: \"{}\"...", current.active_config()->name);
    // Applies the configuration although the mode is the same, and so overwrites colours edited by
    // hand.
    Theme::change(current.mode);
}

}  // namespace

void ThemeRegistry::init() {
    auto& registry = quorbin::global_mut<ThemeRegistry>();
    for (const auto& config : {registry.default_light_theme(), registry.default_dark_theme()})
        registry.themes_[config->name] = config;
    observe_global<ThemeRegistry>(reload_active_theme).detach();
}

const ThemeRegistry& ThemeRegistry::global() {
    return quorbin::global<ThemeRegistry>();
}

ThemeRegistry& ThemeRegistry::global_mut() {
    return *update_global<ThemeRegistry>([](ThemeRegistry& registry) { return &registry; });
}

Result<void> ThemeRegistry::load_themes_from_str(std::string_view text) {
    // Parsed in full before anything is stored, so a faulty text leaves the registry as it was.
    auto set = TRY(ThemeSet::parse(text));
    for (const ThemeConfig& config : set.themes) {
        // The first theme of a name wins, within one file too, so a file cannot replace a
        // registered default.
        if (!themes_.contains(config.name))
            themes_[config.name] = std::make_shared<ThemeConfig>(config);
    }
    return {};
}

SharedThemeConfig ThemeRegistry::find(std::string_view name) const {
    auto found = themes_.find(name);
    return found == themes_.end() ? nullptr : found->second;
}

}  // namespace quorbin::tamsi
