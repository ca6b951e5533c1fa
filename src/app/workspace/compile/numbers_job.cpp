/*
 * Builds Numbers from the aux file beside a PDF and decides whether they start out stale. A given
 * file set is compared with the files' present contents; without one, the document is walked now
 * and its files' modification times are compared with the aux file's. The walked set goes into the
 * result, so that later checks have one to ask.
 */
#include "app/workspace/compile/numbers_job.h"

#include "latex/document/document_files.h"
#include "latex/labels/labels.h"
#include "os/files.h"

#include <algorithm>

namespace quorbin::application::compile {

namespace {

std::optional<os::FileTime> modified(const Path& path) {
    auto metadata = os::metadata(path);
    return metadata ? std::optional(metadata->modified) : std::nullopt;
}

/// Whether a file of the document was saved after the aux file was written.
bool any_newer(const latex::DocumentFiles& files, const core::Project& project,
               std::optional<os::FileTime> aux) {
    // Without a time to compare with, nothing counts as newer; a file whose own time cannot be
    // read is passed over below.
    if (!aux)
        return false;
    return std::ranges::any_of(files.files, [&](const auto& entry) {
        auto time = modified(project.root() / entry.first);
        return time && *time > *aux;
    });
}

std::vector<std::string> paths_of(const latex::DocumentFiles& files) {
    std::vector<std::string> paths;
    paths.reserve(files.files.size());
    for (const auto& [path, hash] : files.files)
        paths.push_back(path);
    return paths;
}

}  // namespace

std::optional<latex::labels::Numbers> load_numbers_from(const std::optional<Path>& pdf,
                                                        std::shared_ptr<const latex::DocumentFiles> files,
                                                        const DocumentReader& reader, std::stop_token stop) {
    if (!pdf)
        return std::nullopt;
    auto aux_file = Path(*pdf).replace_extension("aux");
    auto labels = latex::labels::Labels::read(aux_file);
    if (!labels)
        return std::nullopt;

    const auto aux_time = modified(aux_file);
    const auto pdf_time = modified(*pdf);
    // With an aux file of 10:00:00, a PDF of 10:01:00 still passes and one of 10:01:01 makes the
    // numbers too old. If either time is missing, age does not count.
    const bool too_old = aux_time && pdf_time && *pdf_time > *aux_time + numbers_age_limit;

    // Stays false when no set was given and the walk yields none; the result then has no file set,
    // and belongs takes any file for part of the document.
    bool changed = false;
    if (files) {
        const latex::FileReader read = [&](std::string_view path) { return reader.read(path); };
        changed = files->changed(paths_of(*files), read);
    } else if (auto walked = reader.files(std::move(stop))) {
        changed = any_newer(*walked, reader.project(), aux_time);
        files = std::make_shared<const latex::DocumentFiles>(std::move(*walked));
    }
    return latex::labels::Numbers{
        .labels = std::make_shared<const latex::labels::Labels>(std::move(*labels)),
        .files = std::move(files),
        .stale = changed || too_old,
    };
}

}  // namespace quorbin::application::compile
