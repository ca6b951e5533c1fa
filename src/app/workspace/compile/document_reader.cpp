/*
 * Reads a project's files by project path and walks the main document on top of that. The walks
 * hand read to the latex code as a callback, so its size limit and error codes hold for the files
 * they ask for. Those that use the shared link cache keep its mutex locked for their whole length,
 * so jobs that share the cache take turns.
 */
#include "app/workspace/compile/document_reader.h"

#include "app/workspace/compile/compile_state.h"
#include "core/text_file.h"
#include "latex/document/body_before.h"
#include "latex/document/document_files.h"
#include "os/files.h"

namespace quorbin::application::compile {

DocumentReader::DocumentReader(std::optional<SharedString> main, core::Project project,
                               std::shared_ptr<SharedLinks> links)
    : main_(std::move(main)), project_(std::move(project)), links_(std::move(links)) {}

Result<std::string> DocumentReader::read(std::string_view path) const {
    auto resolved = project_.resolve(path);
    // A path that does not resolve gets an I/O error code, so it does not pass for a missing file.
    if (!resolved)
        return fail(Error(resolved.error().chain(), std::make_error_code(std::errc::io_error)));
    auto metadata = TRY(os::metadata(*resolved));
    if (metadata.size > core::text_file::size_limit)
        return fail(Error("too large to read as text", std::make_error_code(std::errc::file_too_large)));
    // The limit is passed again because the file may have grown since its size was looked up.
    return os::read_file(*resolved, core::text_file::size_limit);
}

std::optional<latex::DocumentFiles> DocumentReader::files(std::stop_token stop) const {
    if (!main_)
        return std::nullopt;
    const latex::FileReader reader = [this](std::string_view path) { return read(path); };
    std::scoped_lock lock(links_->mutex);
    return latex::document_files(*main_, reader, *links_->links, std::move(stop));
}

std::vector<std::string> DocumentReader::image_chapters(std::string_view path, std::stop_token stop) const {
    if (!main_)
        return {};
    const latex::FileReader reader = [this](std::string_view path) { return read(path); };
    std::scoped_lock lock(links_->mutex);
    return latex::image_chapters(*main_, path, reader, *links_->links, std::move(stop));
}

std::optional<std::string> DocumentReader::body_before(std::string_view path, std::stop_token stop) const {
    if (!main_)
        return std::nullopt;
    const latex::FileReader reader = [this](std::string_view path) { return read(path); };
    // No link cache is passed here, so this walk takes no lock.
    return latex::body_before(*main_, path, reader, std::move(stop));
}

}  // namespace quorbin::application::compile
