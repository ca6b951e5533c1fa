#pragma once

#include "core/project/settings.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core {

struct CompilationResult;

// Where we keep a project's own state, as project paths.
inline constexpr std::string_view state_folder = ".quorbin";
inline constexpr std::string_view build_folder = ".quorbin/build";
inline constexpr std::string_view comments_folder = ".quorbin/comments";
inline constexpr std::string_view settings_file = ".quorbin/settings.json";

/// One entry of a project's file tree. A link counts as a file, whatever it points to.
struct FileNode {
    std::string name;
    std::string path;  ///< A project path (see core/files.h).
    bool is_folder = false;
    std::vector<FileNode> children;  ///< Folders first, then by name without regard to case.

    bool operator==(const FileNode&) const = default;
};

/// The main document, with its text where finding it read the file whole.
struct FoundMainDocument {
    std::string path;
    std::optional<text_file::Decoded> text;
};

/// A file put in place whose new name is yet to reach stable storage.
struct Placed {
    /// The folder whose names are to be synced.
    Path folder;
    /// The file as it was written, while nothing else writes to it, if it was asked for and can be told.
    std::optional<os::FileStamp> stamp;
};

/// Whether a write tells the stamp of the file it wrote, which can cost it a tick of the file system's clock.
enum class Stamp { No, Yes };

/// An open project. It holds only its root and reads everything else afresh, so it is a plain value that any
/// thread may use. All calls but `root` and `relative` touch the disk.
class Project {
public:
    static Result<Project> open(const Path& folder);

    /// Absolute and free of links.
    const Path& root() const { return root_; }

    /// The root's entries, without ignored names and without the top-level folders named in `skip`.
    /// Only an unreadable root is an error.
    Result<std::vector<FileNode>> tree(std::span<const std::string_view> skip = {}) const;
    /// What `tree` would give now, where `earlier` is what it gave and only the entries at the project paths
    /// `changed` may differ since: it lists afresh just the folders that hold those, or are those.
    Result<std::vector<FileNode>> tree_again(std::span<const FileNode> earlier,
                                             const std::set<std::string, std::less<>>& changed,
                                             std::span<const std::string_view> skip = {}) const;

    /// The place on disk that a project path, or an absolute one, leads to; it need not exist. Every access
    /// to a project's files starts here, since this refuses what lies outside the root or in a .git folder.
    Result<Path> resolve(std::string_view path) const;
    /// Like `resolve`, but where `path` names a link, gives the link itself: the thing to move or to delete.
    Result<Path> resolve_entry(std::string_view path) const;
    /// The project path of an absolute path. One outside the root stays absolute.
    std::string relative(const Path& path) const;

    /// Creates or replaces a file, and the folders above it. A failure leaves the file as it was.
    Result<> write(std::string_view path, std::string_view bytes) const;
    /// Like `write`, but returns once the new file stands under its name with its bytes on stable storage,
    /// before the name itself is: a power cut before `os::sync_folder` of the folder returned may bring back
    /// the old file, whole, never a part of either.
    Result<Placed> place(std::string_view path, std::string_view bytes, Stamp stamp = Stamp::No) const;
    /// Moves a file or a folder, creating the folders above `to`. Nothing is ever replaced.
    Result<> rename(std::string_view from, std::string_view to) const;

    /// The settings file's record. A missing file, or a file where its folder should be, is a not-found
    /// error, which callers may take for defaults.
    Result<ProjectSettings> load_settings() const;
    Result<> save_settings(const ProjectSettings& settings) const;

    /// The file that the settings name if it exists, else the guess.
    std::optional<std::string> main_document() const;
    /// The same, with the text that a guess read, so that a caller who needs it reads a book only once.
    std::optional<FoundMainDocument> find_main_document() const;
    /// The same for a caller who has read the settings already.
    std::optional<FoundMainDocument> find_main_document(const ProjectSettings& settings) const;
    /// Of the .tex files in the root folder that have a `\documentclass`: main.tex, else the first by name.
    std::optional<std::string> guess_main_document() const;

    /// `result` with project paths throughout. A diagnostic from no file of the project goes to
    /// `main_document`, the absolute path that was compiled, and loses its line if that belongs to another
    /// file.
    CompilationResult relativize_compilation(const Path& main_document, CompilationResult result) const;

    bool operator==(const Project&) const = default;

private:
    explicit Project(Path root) : root_(std::move(root)) {}

    struct Rewalk;
    std::optional<FoundMainDocument> guess() const;
    struct Listed {
        FileNode node;
        Path path;
    };

    Result<std::vector<FileNode>> walk(const Path& folder, std::span<const std::string_view> skip,
                                       int depth) const;
    /// One folder's entries in their order, folders without their children, each with its place on disk.
    Result<std::vector<Listed>> list(const Path& folder, std::span<const std::string_view> skip) const;
    /// Reads the children of the folder `node`, found at `folder`, which lies at `depth`.
    void descend(FileNode& node, const Path& folder, int depth) const;

    Path root_;
};

/// The paths of all files in a tree, depth first.
std::vector<std::string> file_paths(std::span<const FileNode> nodes);
/// The paths of all files of a project; none if its root cannot be read.
std::vector<std::string> project_files(const Project& project);

}  // namespace quorbin::core
