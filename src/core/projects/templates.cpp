/*
 * Holds the table of project templates and writes a chosen one to disk. A template's `assets`
 * names a folder among the embedded files, and `create` picks out the files under that folder and
 * rebuilds their layout in the new project.
 */
#include "core/projects/templates.h"

#include "os/files.h"
#include "support/embedded.h"

namespace quorbin::embedded {
// A const object at namespace scope is local to its source file by default, so `extern` is needed
// to reach the definition elsewhere.
extern const EmbeddedFiles templates;
}

namespace quorbin::core::templates {

std::span<const Template> all() {
    // Static, since the span returned points into the table and outlives the call.
    static constexpr Template table[] = {
        {"Blank article", "An empty article with a title and one section.", "article", "article"},
        {"Report", "Chapters in their own files, with a table of contents.", "report", "report"},
        {"Beamer presentation", "Slides with a title page, outline and a few frames.", "beamer",
         "presentation"},
        {"Letter", "A formal letter with sender, recipient and signature.", "letter", "letter"},
        {"CV", "A one-page curriculum vitae with ruled sections.", "article", "cv"},
        {"Thesis", "Chapter files, a bibliography and theorem environments.", "report", "thesis"},
        {"Lab report / homework", "Numbered problems with solutions and aligned math.", "article",
         "homework"},
        {"Example project", "A tour for new users: math, a figure, a table and references.", "article",
         "example"},
    };
    return table;
}

Result<> create(const Path& folder, const Template& from) {
    TRY(with_context(os::create_folder(folder), "creating {}", folder));
    for (const auto& file : embedded::templates) {
        // For the assets folder `report`, a file `report/a/b.tex` would become `a/b.tex`. Files of
        // other templates give nothing and are skipped.
        auto relative = os::strip_prefix(file.path, from.assets);
        if (!relative)
            continue;
        auto path = folder / *relative;
        // Files may lie in subfolders, which must exist before the write.
        TRY(with_context(os::create_folders(path.parent_path()), "creating {}", path.parent_path()));
        TRY(with_context(os::write_file(path, file.bytes), "writing {}", path));
    }
    return {};
}

}  // namespace quorbin::core::templates
