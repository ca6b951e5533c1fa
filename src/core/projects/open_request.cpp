#include "core/projects/open_request.h"

#include "core/project/migrate.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/user.h"
#include "support/strings.h"

namespace quorbin::core {

namespace {

/// Whether the document's class makes it a piece of a larger one.
bool is_subdocument(std::string_view text) {
    auto after = [&](std::string_view marker) {
        return trim_start(split_once(text, marker).value_or(StringHalves()).second);
    };
    text = after("\\documentclass");
    if (text.starts_with('['))
        text = after("]");
    auto halves = consume_prefix(text, "{") ? split_once(text, "}") : std::nullopt;
    return halves && (trim(halves->first) == "standalone" || trim(halves->first) == "subfiles");
}

bool holds_whole_document(const Path& folder) {
    auto project = Project::open(folder);
    auto main = project ? project->main_document() : std::nullopt;
    return main && !is_subdocument(text_file::read_text(folder / *main).value_or(""));
}

/// Whether the file opened is a document of its own. Only its head is read: a book too large to be guessed as
/// its folder's main document still names its class on its first lines.
bool is_whole_document(const Path& file) {
    auto head = os::read_part(file, 0, text_file::size_limit).value_or("");
    return head.contains("\\documentclass") && !is_subdocument(head);
}

/// A folder that we have opened before wins over a nearer one that merely looks like a project. A whole
/// document makes its own folder a project even when that folder's main document can't be told, so that the
/// walk never settles on an unrelated folder further up that happens to hold some other document.
Path project_folder_of(const Path& file) {
    std::optional<Path> candidate;
    for (auto folder = file.parent_path(); !open_request::too_broad(folder); folder = folder.parent_path()) {
        if (os::is_folder(folder / state_folder) || os::is_folder(folder / migrate::earlier_folder))
            return folder;
        if (!candidate &&
            (holds_whole_document(folder) || (folder == file.parent_path() && is_whole_document(file))))
            candidate = folder;
        if (os::exists(folder / ".git"))
            break;
    }
    return candidate.value_or(file.parent_path());
}

}  // namespace

OpenRequest OpenRequest::for_path(const Path& path) {
    auto file = os::canonical(path);
    if (!file || !os::is_file(*file))
        return {.folder = path};
    auto folder = project_folder_of(*file);
    return {folder, os::display(file->lexically_relative(folder))};
}

bool open_request::too_broad(const Path& folder) {
    auto resolved = os::canonical(folder).value_or(folder);
    if (!resolved.has_relative_path())
        return true;
    auto home = os::home_folder();
    return home && os::canonical(*home).value_or(Path()) == resolved;
}

std::optional<Path> open_request::first_file(std::span<const std::string> urls) {
    for (const auto& url : urls) {
        if (auto path = os::path_of_file_url(url))
            return path;
    }
    return std::nullopt;
}

}  // namespace quorbin::core
