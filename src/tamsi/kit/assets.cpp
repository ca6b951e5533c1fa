/*
 * Puts an application's embedded files in front of the component library's, both for single
 * lookups and for listings.
 */
#include "tamsi/kit/assets.h"

#include "platform/entity/global.h"
#include "tamsi/base/icons/assets.h"

namespace quorbin::tamsi::kit {

Result<std::optional<std::string_view>> load_asset(const EmbeddedFiles& own, std::string_view path) {
    if (auto bytes = own.find(path))
        return bytes;
    return Assets::load(path);
}

std::vector<std::string_view> list_assets(const EmbeddedFiles& own, std::string_view prefix) {
    std::vector<std::string_view> paths;
    for (const EmbeddedFile& file : own) {
        if (file.path.starts_with(prefix))
            paths.push_back(file.path);
    }
    // A path that both sides have is listed twice.
    std::ranges::copy(Assets::list(prefix), std::back_inserter(paths));
    return paths;
}

void use_assets(const EmbeddedFiles& own) {
    // The source holds `own` by reference, so the files must outlive every lookup made through it.
    set_global(AssetSource{[&own](std::string_view path) { return load_asset(own, path); }});
}

}  // namespace quorbin::tamsi::kit
