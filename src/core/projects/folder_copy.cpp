/*
 * Copies a folder tree and then checks the copy against its source. `plan` records the source in a
 * snapshot, `write` works from that record, and `verify` compares both sides with it before and
 * after comparing the bytes, so the three must run in that order. `discard` uses the same record
 * to clear away a copy that is not wanted. The long loops look at the shared cancel flag as they
 * go and end with an error once it is set.
 */
#include "core/projects/folder_copy.h"

#include "os/descriptor.h"
#include "os/process.h"

#include <fcntl.h>

namespace quorbin::core::projects {

using os::FileKind;

namespace {

// Also the most that is copied or compared between two looks at the cancel flag.
constexpr size_t chunk_size = 1 << 20;

Result<> go_on(const MoveProgress& progress) {
    // Carries the code of `os::cancelled`, so that a caller can tell a cancelled move from a
    // failed one.
    if (progress.cancelled)
        return fail(Error("Move cancelled", os::cancelled().code()));
    return {};
}

Result<> copy_bytes(const Path& from, const Path& to, std::span<char> buffer, MoveProgress& progress) {
    // Without O_NONBLOCK, opening a named pipe that has taken the file's place since the plan
    // would wait for a writer.
    auto input = TRY(with_context(os::Descriptor::open(from, O_RDONLY | O_NONBLOCK), "reading {}", from));
    // O_EXCL makes this fail if anything, even a link, already stands at that name.
    auto output = TRY(os::Descriptor::open(to, O_WRONLY | O_CREAT | O_EXCL));
    while (true) {
        TRY(go_on(progress));
        auto count = TRY(with_context(input.read(buffer), "reading {}", from));
        if (count == 0)
            return {};
        TRY(output.write_all({buffer.data(), count}));
        progress.copied += count;
    }
}

Result<bool> have_same_bytes(const Path& a, const Path& b, const MoveProgress& progress) {
    for (uint64_t offset = 0;; offset += chunk_size) {
        TRY(go_on(progress));
        auto chunk = TRY(os::read_part(a, offset, chunk_size));
        if (chunk != TRY(os::read_part(b, offset, chunk_size)))
            return false;
        // Equal chunks have equal lengths, so a short one ends both files. A file of exactly one
        // chunk takes a second round, in which both sides are empty.
        if (chunk.size() < chunk_size)
            return true;
    }
}

}  // namespace

bool FolderCopy::Node::operator==(const Node& other) const {
    // Compared first, since the target has a meaning for links alone and the size is compared for
    // files alone.
    if (about.kind != other.about.kind)
        return false;
    if (about.kind == FileKind::Link)
        return target.native() == other.target.native();
    return about.permissions == other.about.permissions &&
           (about.is_folder() || (about.size == other.about.size && about.modified == other.about.modified));
}

Result<FolderCopy> FolderCopy::plan(const Path& source, Path destination) {
    FolderCopy copy;
    copy.source_ = source;
    copy.destination_ = std::move(destination);
    copy.nodes_ = TRY(with_context(snapshot(source), "reading {}", source));
    return copy;
}

Result<FolderCopy::Snapshot> FolderCopy::snapshot(const Path& root) {
    Snapshot nodes;
    TRY(walk(root, {}, nodes));
    return nodes;
}

Result<> FolderCopy::walk(const Path& path, const Path& relative, Snapshot& into) {
    Node node{.about = TRY(os::link_metadata(path))};
    // A socket, pipe or device anywhere in the tree fails the whole plan, before anything is
    // written.
    if (node.about.kind == FileKind::Other)
        return fail("{} is not a regular file, folder or link.", path);
    // A link is recorded by its target and not entered, so what it points to is not drawn into the
    // copy.
    if (node.about.kind == FileKind::Link)
        node.target = TRY(os::read_link(path));
    if (node.about.is_folder()) {
        auto entries = TRY(with_context(os::list_folder(path), "reading {}", path));
        for (const auto& entry : entries)
            TRY(walk(entry.path, relative / entry.name, into));
    }
    into.emplace(relative, std::move(node));
    return {};
}

Result<> FolderCopy::write(MoveProgress& progress) const {
    uint64_t total = 0;
    for (const auto& [relative, node] : nodes_)
        total += node.about.is_file() ? node.about.size : 0;
    progress.copied = 0;
    // A project of empty files adds up to 0, which in MoveProgress stands for a plain rename.
    progress.total = std::max<uint64_t>(total, 1);

    std::vector<char> buffer(chunk_size);
    // The map's order creates a before a/b, so each folder exists before its contents. The root is
    // passed over because the caller has already made it.
    for (const auto& [relative, node] : nodes_) {
        TRY(go_on(progress));
        auto copy = destination_ / relative;
        if (node.about.is_file())
            TRY(copy_bytes(source_ / relative, copy, buffer, progress));
        else if (node.about.kind == FileKind::Link)
            TRY(os::create_link(node.target, copy));
        else if (!relative.empty())
            TRY(os::create_folder(copy));
    }
    // From the inside out: a folder may be read-only, and the root must be the last to open up.
    for (auto entry = nodes_.rbegin(); entry != nodes_.rend(); ++entry) {
        const auto& about = entry->second.about;
        if (about.kind == FileKind::Link)
            continue;
        TRY(os::set_permissions(destination_ / entry->first, about.permissions));
        // Left to this second pass because creating an entry in a folder changes that folder's
        // modified time.
        TRY(os::set_times(destination_ / entry->first, about.accessed, about.modified));
    }
    return {};
}

Result<> FolderCopy::verify(const MoveProgress& progress) const {
    TRY(check_source_unchanged());
    // Finds missing, extra or altered entries cheaply, before the bytes of each file are read.
    if (TRY(snapshot(destination_)) != nodes_)
        return fail("The copy does not match the original.");
    for (const auto& [relative, node] : nodes_) {
        if (node.about.is_file() &&
            !TRY(have_same_bytes(source_ / relative, destination_ / relative, progress)))
            return fail("{} differs from the original.", relative);
    }
    // The comparison may have read only memory. A disk pulled out after the move must hold the project.
    TRY(os::sync_volume(destination_));
    // All that takes long enough for a file to have been saved meanwhile.
    TRY(check_source_unchanged());
    // A cancel that arrives during the sync still counts, even though the copy has passed.
    return go_on(progress);
}

Result<> FolderCopy::check_source_unchanged() const {
    if (TRY(snapshot(source_)) != nodes_)
        return fail("The project changed while it was being copied.");
    return {};
}

void FolderCopy::discard() const {
    for (const auto& [relative, node] : nodes_) {
        // The copy may already have read-only folders, whose entries could not be removed. Parents
        // come first, so that their subfolders can be reached; folders not yet created fail here
        // without harm.
        if (node.about.is_folder())
            std::ignore = os::set_permissions(destination_ / relative, 0700);
    }
    std::ignore = os::remove_all(destination_);
}

}  // namespace quorbin::core::projects
