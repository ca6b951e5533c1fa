/*
 * Renames a project in place, moves it into another folder or puts it in the Trash. A move checks
 * both ends first, then tries a plain rename, and falls back to copying, verifying and removing
 * when the target is on another volume. The source is removed last, so a failure before that
 * leaves it untouched.
 */
#include "core/projects/relocate.h"

#include "core/projects/listing.h"
#include "os/files.h"
#include "os/process.h"
#include "os/trash.h"

namespace quorbin::core::projects {

namespace {

std::unexpected<Error> name_taken(const Path& target) {
    return fail("{} already exists in {}.", display_name(target), target.parent_path());
}

Result<Moved> copy_then_remove(const Path& source, const Path& target, MoveProgress& progress) {
    auto name = display_name(source);
    // Planned before the target is created, so that a plan that fails returns without having made
    // the folder.
    auto copy = TRY(FolderCopy::plan(source, target));
    // Private until it gets the source's permissions, last of all.
    TRY(with_context(os::create_folder(target, 0700), "creating {}", target));
    auto copied = copy.write(progress);
    if (copied)
        copied = copy.verify(progress);
    // `copied` holds the first failure, of writing or of verifying. A cancel is passed on without
    // the sentence about a failed move.
    if (!copied) {
        copy.discard();
        if (os::is_cancelled(copied.error()))
            return fail(copied.error());
        return fail(copied.error().context(fmt::format("Couldn't move {}. It is still where it was.", name)));
    }
    Moved moved{.path = target};
    // The verified copy is the project from here on, so trouble with the old folder is a warning
    // in a successful result, not an error.
    if (auto removed = os::remove_all(source); !removed) {
        moved.warning = fmt::format("{} moved, but the old folder at {} could not be fully removed: {}", name,
                                    source, removed.error().chain());
    }
    return moved;
}

}  // namespace

Result<Path> rename_folder(const Path& folder, std::string_view typed_name) {
    auto name = TRY(check_folder_name(typed_name));
    // A path such as `/a/b/` has an empty file name. Its parent is `/a/b`, whose own parent is the
    // `/a` needed below.
    auto path = folder.has_filename() ? folder : folder.parent_path();
    if (!path.has_relative_path())
        return fail("this folder has no parent folder to rename it in");
    auto target = path.parent_path() / name;
    if (target == path)
        return target;
    auto own = os::link_metadata(path);
    if (!own || !os::is_folder(path))
        return fail("{} no longer exists.", path);
    // Where case is ignored, a name that differs only in case finds the folder itself.
    auto other = os::link_metadata(target);
    if (other && !other->is_same_file(*own))
        return name_taken(target);
    // If `other` is set here, it is the folder itself, as when `Paper` becomes `paper`, so a plain
    // rename replaces nothing. A name that was free goes through `rename_new`.
    TRY(with_context(other ? os::rename(path, target) : os::rename_new(path, target), "renaming {}", path));
    return target;
}

Result<Moved> move_project(const Path& project, const Path& into, MoveProgress& progress) {
    auto source = TRY(with_context(os::canonical(project), "{} no longer exists.", project));
    if (!os::is_folder(source))
        return fail("{} is not a folder.", source);
    auto destination = TRY(with_context(os::canonical(into), "{} does not exist.", into));
    if (!os::is_folder(destination))
        return fail("{} is not a folder.", destination);
    // Both paths are canonical by now, so a symbolic link that leads back into the project is
    // caught too.
    if (os::starts_with(destination, source))
        return fail("A project can't be moved into itself.");
    auto target = destination / source.filename();
    if (target == source)
        return fail("{} is already in {}.", display_name(source), destination);
    if (os::link_metadata(target))
        return name_taken(target);

    // Just the cross-device error leads to a copy. Other failures are reported as they are.
    auto renamed = os::rename_new(source, target);
    if (!renamed && renamed.error().code() == std::errc::cross_device_link)
        return copy_then_remove(source, target, progress);
    TRY(with_context(renamed, "moving {}", source));
    return Moved{.path = target};
}

Result<> move_to_trash(const Path& path) {
    return with_context(os::move_to_trash(path), "Couldn't move {} to the Trash", path);
}

}  // namespace quorbin::core::projects
