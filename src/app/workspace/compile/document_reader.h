#pragma once

#include "core/project/project.h"
#include "support/result.h"
#include "support/shared_string.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorbin::latex {
struct DocumentFiles;
}

namespace quorbin::application::compile {

struct SharedLinks;

/// Reads the files of a project for the workspace's background jobs, sharing one cache of parsed include
/// links among them. Built on the main thread and moved into a job; any thread may use it.
class DocumentReader {
public:
    DocumentReader(std::optional<SharedString> main, core::Project project,
                   std::shared_ptr<SharedLinks> links);

    /// The bytes of the file at a project path, as stored. A file above the size limit of text files is
    /// refused; one that does not exist gives an error that `is_not_found`.
    Result<std::string> read(std::string_view path) const;

    /// The files that the main document is made of; none without a main document. Blocks, and holds the
    /// link cache all the while.
    std::optional<latex::DocumentFiles> files(std::stop_token stop = {}) const;

    /// The image folders of the subfiles that enclose `path`; empty for the main document or without one.
    std::vector<std::string> image_chapters(std::string_view path, std::stop_token stop = {}) const;

    /// The body text that TeX reads before the file at `path`, with the files that it reads on the way in
    /// their places; none for the main document, without one, or for a file that the body does not reach.
    /// Blocks.
    std::optional<std::string> body_before(std::string_view path, std::stop_token stop = {}) const;

    const core::Project& project() const { return project_; }

private:
    std::optional<SharedString> main_;
    core::Project project_;
    std::shared_ptr<SharedLinks> links_;
};

}  // namespace quorbin::application::compile
