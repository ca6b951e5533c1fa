/*
 * Turns the name in a link into project paths, and tracks the folders that names resolve from as
 * one file leads to the next. A caller gets a `Reach` from a `Place`, tries the `tex_paths` of its
 * base and name until one exists, and hands that path to `place_of` for the place of the links
 * inside.
 */
#include "latex/document/place.h"

#include "core/files.h"

namespace quorbin::latex::includes {

std::vector<std::string> tex_paths(std::string_view base, std::string_view name) {
    std::vector<std::string> paths;
    for (const std::string& candidate : core::files::tex_candidates(name)) {
        if (auto path = core::files::as_project(base, candidate))
            paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<Reach> Place::reach(const Link& link, std::string_view root) const {
    if (const auto* input = std::get_if<Link::Input>(&link.target))
        return Reach{folder, input->path, *this};
    if (const auto* subfile = std::get_if<Link::Subfile>(&link.target))
        return Reach{.base = chapters.empty() ? folder : chapters.front(),
                     .name = subfile->path,
                     .place = *this,
                     .subfile = true};

    const auto* imported = std::get_if<Link::Import>(&link.target);
    const auto imported_folder =
        imported ? core::files::as_project(imported->relative ? folder : root, imported->directory)
                 : std::nullopt;
    // Resources, packages and unresolved links end here too, with `imported` null.
    if (!imported_folder)
        return std::nullopt;
    Place inside{*imported_folder, chapters};
    // An import counts as a chapter, so a subfile named inside it resolves from the import's
    // folder.
    inside.chapters.insert(inside.chapters.begin(), *imported_folder);
    return Reach{*imported_folder, imported->file, std::move(inside)};
}

Place Reach::place_of(std::string_view path) const {
    Place reached = place;
    // `folder` stays as it was: only names of further subfiles resolve from the subfile's own
    // folder.
    if (subfile)
        reached.chapters.emplace(reached.chapters.begin(), core::files::parent(path));
    return reached;
}

}  // namespace quorbin::latex::includes
