/*
 * Looks icon files up in a table embedded in the program; `load` is `get` with a missing file
 * turned into an error, and `list` scans the whole table.
 */
#include "tamsi/base/icons/assets.h"

#include "support/embedded.h"
#include "support/strings.h"

namespace quorbin::embedded {
extern const EmbeddedFiles icons;
}

namespace quorbin::tamsi {

std::optional<std::string_view> Assets::get(std::string_view path) {
    return embedded::icons.find(replace_all(path, "\\", "/"));
}

Result<std::optional<std::string_view>> Assets::load(std::string_view path) {
    auto bytes = get(path);
    if (!bytes && !path.empty())
        return fail("could not find asset at path \"{}\"", path);
    return bytes;
}

std::vector<std::string_view> Assets::list(std::string_view prefix) {
    std::vector<std::string_view> paths;
    for (const EmbeddedFile& file : embedded::icons) {
        // The prefix is compared as it stands: unlike in `get`, a backslash here does not match a
        // slash.
        if (file.path.starts_with(prefix))
            paths.push_back(file.path);
    }
    return paths;
}

}  // namespace quorbin::tamsi
