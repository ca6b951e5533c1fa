/*
 * Loads embedded theme files into the ThemeRegistry on demand and answers from there. chosen
 * parses just the files that mention the wanted name, while theme_names goes through them all,
 * since it has to list them. Both rely on load_once to keep a file from being parsed twice.
 */
#include "app/preferences/bundled_themes.h"

#include "platform/entity/global.h"
#include "support/embedded.h"
#include "support/json.h"
#include "support/log.h"
#include "support/unicode.h"
#include "tamsi/component/theme/theme_registry.h"

#include <algorithm>
#include <set>

namespace quorbin::embedded {
extern const EmbeddedFiles bundled_themes;
}

namespace quorbin::application::appearance {

using tamsi::ThemeRegistry;

namespace {

struct BundledThemes {
    /// Also those that were refused, which are not tried again.
    std::set<std::string_view> loaded;
};

void load_once(const EmbeddedFile& file) {
    // The path is recorded before parsing, so a file that fails logs its warning once.
    if (!global_mut<BundledThemes>().loaded.insert(file.path).second)
        return;
    if (const auto result = ThemeRegistry::global_mut().load_themes_from_str(file.bytes); !result)
        log::warn("theme file {}: {}", file.path, result.error().chain());
}

tamsi::SharedThemeConfig ensure_bundled_theme(const std::string& name) {
    // With its JSON quotes, "Ash" is not found inside "Ash Light". A match may still be some other
    // text in the file, so the search goes on until the registry has the name.
    const std::string quoted = Json(name).to_compact();
    for (const EmbeddedFile& file : embedded::bundled_themes) {
        if (!ThemeRegistry::global().find(name) && file.bytes.contains(quoted))
            load_once(file);
    }
    return ThemeRegistry::global().find(name);
}

}  // namespace

tamsi::SharedThemeConfig chosen(const std::optional<std::string>& name, tamsi::ThemeMode mode) {
    const auto config = name ? ensure_bundled_theme(*name) : nullptr;
    return config && config->mode == mode ? config : tamsi::default_theme_config(mode);
}

std::vector<std::string> theme_names(tamsi::ThemeMode mode) {
    UpdateScope update;
    std::ranges::for_each(embedded::bundled_themes, load_once);
    std::vector<std::string> names{tamsi::default_theme_config(mode)->name};
    for (const auto& [name, config] : ThemeRegistry::global().themes()) {
        if (config->mode == mode && name != names.front())
            names.push_back(name);
    }
    // Sorting starts after the default to keep it first, and ignores case.
    std::ranges::stable_sort(names.begin() + 1, names.end(), {},
                             [](const std::string& name) { return unicode::to_lower(name); });
    return names;
}

}  // namespace quorbin::application::appearance
