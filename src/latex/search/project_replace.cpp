/*
 * Replaces matches in project files on disk, one file after another in sorted order. Paths and
 * texts come through the same searchable_files and read that the search uses, and replace_text
 * builds the new text. A file is written only if it had a match, its encoding can hold the result,
 * and a second read agrees with the first. Files that cannot be read the first time are passed
 * over without a record.
 */
#include "latex/search/project_replace.h"

#include "core/files.h"
#include "core/project/project.h"
#include "latex/search/project_search.h"

#include <algorithm>

namespace quorbin::latex::search {

namespace text_file = core::text_file;

namespace {

std::optional<text_file::Encoding> declared_by_main(const core::Project& project,
                                                    const RewriteRequest& request) {
    // A given encoding wins without touching the disk; with no main document either, the result is
    // none.
    if (request.main_encoding || !request.main_document)
        return request.main_encoding;
    const Result<Path> main = project.resolve(*request.main_document);
    return main ? text_file::declared_encoding(*main) : std::nullopt;
}

}  // namespace

Result<Rewritten> rewrite_files(const core::Project& project, const Matcher& matcher,
                                std::span<const std::string> files, const RewriteRequest& request) {
    const std::optional<text_file::Encoding> main_encoding = declared_by_main(project, request);
    std::vector<std::string> paths = searchable_files(files);
    std::ranges::sort(paths);
    Rewritten rewritten;
    for (const std::string& path : paths) {
        if (path == request.excluded)
            continue;
        const auto fallback = core::files::is_tex(path) ? main_encoding : std::nullopt;
        const std::optional<text_file::Decoded> first = read(project, path, fallback);
        if (!first)
            continue;
        const Replaced replaced = replace_text(first->text, matcher, request.replacement);
        if (replaced.count == 0)
            continue;
        // Encoding comes before the second read, so only the comparison stands between that read
        // and the write.
        auto bytes = text_file::encode(replaced.text, first->encoding);
        if (!bytes) {
            rewritten.unrepresentable.emplace_back(path, bytes.error());
            continue;
        }
        // Another program may have written it since; its text wins.
        const std::optional<text_file::Decoded> second = read(project, path, fallback);
        // The encoding is compared as well, because the bytes were made for the first one.
        if (!second || second->text != first->text || second->encoding != first->encoding) {
            rewritten.changed.push_back(path);
            continue;
        }
        // On failure the caller gets the error alone, without the counts gathered so far.
        TRY(project.write(path, *bytes));
        rewritten.matches += replaced.count;
        ++rewritten.files;
    }
    return rewritten;
}

}  // namespace quorbin::latex::search
