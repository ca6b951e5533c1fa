#pragma once

#include "support/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {

namespace includes {
struct Link;
}

/// The bytes of the file at a project path. A missing file gives an error that `is_not_found`.
using FileReader = std::function<Result<std::string>(std::string_view path)>;

/// Comparable only within one run of the program.
using ContentHash = std::uint64_t;

/// The links of the files that earlier walks parsed. One walk at a time may use it.
struct FileLinks {
    struct Entry {
        ContentHash hash = 0;
        std::shared_ptr<const std::vector<includes::Link>> links;
    };

    std::map<std::string, Entry, std::less<>> files;
};

/// The files that make up a document.
struct DocumentFiles {
    /// Every project path that the document asks for, with no hash where there is no such file.
    std::map<std::string, std::optional<ContentHash>, std::less<>> files;
    /// False if some include could not be worked out or read.
    bool complete = true;

    bool operator==(const DocumentFiles&) const = default;

    /// The keys of `files` that are, or lie in, one of `paths`, whatever their case. Nothing if a path has
    /// none while the set is incomplete, since the document may hold it all the same.
    std::optional<std::vector<std::string_view>> held(std::span<const std::string> paths) const;

    /// Whether any of `paths` is unknown, unreadable, or not what the walk saw.
    bool changed(std::span<const std::string> paths, const FileReader& reader) const;
};

/// Follows the includes from `main`, and leaves in `links` only this document's files. Blocks; once `stop` is
/// requested the result is incomplete.
DocumentFiles document_files(std::string_view main, const FileReader& reader, FileLinks& links,
                             std::stop_token stop = {});

/// The folders of the subfiles and imports that enclose `target`, innermost first. Blocks.
std::vector<std::string> image_chapters(std::string_view main, std::string_view target,
                                        const FileReader& reader, FileLinks& links,
                                        std::stop_token stop = {});

}  // namespace quorbin::latex
