/*
 * Answers from the project's index, where there is one, which labels are taken and what the files
 * named by a preamble hold.
 */
#include "app/workspace/attach/labels.h"

#include "core/files.h"
#include "core/text_file.h"
#include "latex/index/index.h"
#include "latex/scanner/scanner.h"

namespace quorbin::application::attach {

LabelSet DocumentLabels::taken(std::string_view text) const {
    // Stands in when there is no index, so that the names then come from `text`.
    static const latex::Index empty;
    const auto tokens = latex::scan(text);
    const auto names = (index ? *index : empty).overlay_names(file, text, tokens).label_names();
    return LabelSet(names.begin(), names.end());
}

std::optional<std::string> PreambleFiles::operator()(std::string_view name) const {
    auto path = core::files::as_project(main_folder_, name);
    // A name the index does not know ends here, before the file is opened; each failure gives
    // none, without a reason.
    if (!path || (index_ && !index_->files.contains(*path)))
        return std::nullopt;
    auto resolved = project_.resolve(*path);
    if (!resolved)
        return std::nullopt;
    auto read = core::text_file::read(*resolved);
    return read ? std::optional(std::move(read->text)) : std::nullopt;
}

}  // namespace quorbin::application::attach
