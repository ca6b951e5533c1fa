#pragma once

#include "os/path.h"
#include "support/result.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Naming, testing and moving the files of a project. A project path is text relative to the project's root,
/// with "/" between components and none in front; the root itself is the empty text.
namespace quorbin::core::files {

/// `path` without empty, "." and ".." components; none if it climbs above its start.
std::optional<std::string> normalize(std::string_view path);
std::string join(std::string_view folder, std::string_view relative);
/// What precedes the last component, and that component.
std::string_view parent(std::string_view path);
std::string_view name(std::string_view path);

/// The project path that `written` means in `folder`; none if it is absolute or leaves the project.
std::optional<std::string> as_project(std::string_view folder, std::string_view written);
/// How `target` is written in `folder`, such as "../figures/a.png".
std::string as_written(std::string_view folder, std::string_view target);

/// Whether `relative` is empty or made of plain names, and so cannot leave its base.
bool is_inside(std::string_view relative);
/// Whether `path` is `folder` or lies below it.
bool is_under(std::string_view path, std::string_view folder);
/// Where `path` is after `from` was moved to `to`; none if the move does not concern it.
std::optional<std::string> renamed(std::string_view path, std::string_view from, std::string_view to);

inline constexpr std::string_view temporary_suffix = ".quorbin-tmp";

/// A new name beside `target` for its future contents. It ends with `temporary_suffix`.
Path temporary_beside(const Path& target);
/// Removes what saves that were cut short left below `root`: the files named by `temporary_beside` whose
/// process has ended. A running process's may be in use, and stay, as does every link.
void remove_stale_temporaries(const Path& root);

/// The names that are no part of a project: tools' folders, and the desktop's and our own scratch files.
bool is_ignored_folder(std::string_view name);
bool is_ignored_file(std::string_view name);
/// Whether `path` counts as project content: it is not the root, and none of its components is ignored.
bool is_project_path(std::string_view path);

/// A name that the user typed, trimmed; it may be nested, like "chapters/intro.tex". The error is a sentence.
Result<std::string> check_name(std::string_view typed);

/// Whether `path` is named as what TeX and its tools write beside a document for themselves, such as its log
/// or its aux file. The PDF is not among them.
bool is_build_output(std::string_view path);

/// In lower case and without the dot. A name such as ".latexmkrc" has none.
std::optional<std::string> extension(std::string_view path);

/// In the order in which they are tried.
inline constexpr std::array<std::string_view, 5> graphics_extensions{"pdf", "png", "jpg", "jpeg", "eps"};

/// Any LaTeX code, classes and packages too.
bool is_tex(std::string_view path);
bool is_tex_source(std::string_view path);
bool is_bib(std::string_view path);
/// What LaTeX can include as a graphic.
bool is_graphic(std::string_view path);
/// What we can show as a picture.
bool is_image(std::string_view path);

/// The files that the argument of `\input` and its like, or of `\includegraphics`, may mean, in order.
std::vector<std::string> tex_candidates(std::string_view name);
std::vector<std::string> graphics_candidates(std::string_view name);

/// Copies a file or a whole folder, skipping links and devices. A file is replaced only by a whole copy, and
/// nothing is written through a link at or below `destination`. It stops at the first error.
Result<> copy_recursive(const Path& source, const Path& destination);

/// Where `source` goes when it is moved into `folder`; none if it is there already. The error is a sentence.
Result<std::optional<std::string>> move_destination(std::string_view source, std::string_view folder,
                                                    const std::function<bool(std::string_view)>& exists);

struct Upload {
    Path source;
    std::string destination;

    bool operator==(const Upload&) const = default;
};

/// Where files from outside go in `folder`. Those without a usable name are left out.
std::vector<Upload> upload_plan(std::string_view folder, std::span<const Path> sources);

}  // namespace quorbin::core::files
