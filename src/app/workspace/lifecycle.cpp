#include "app/workspace/compile/numbers.h"
#include "app/workspace/review/review.h"
#include "app/workspace/workspace.h"
#include "core/files.h"

namespace quorbin::application {

void Workspace::follow_rename(std::string_view from, std::string_view to) {
    OpenDocument moved = std::move(document_);
    auto follow = [&](SharedString& path) {
        if (auto renamed = core::files::renamed(path, from, to))
            path = SharedString(std::move(*renamed));
    };
    if (auto* text = application::text_document(moved))
        follow(text->path);
    else if (auto* image = std::get_if<ImageDocument>(&moved))
        follow(image->path);
    set_doc(std::move(moved));
    if (auto carried = review::move_threads(*this, from, to); !carried)
        alert(fmt::format("Couldn't move the comments on {}: {}", from, carried.error().chain()));
    review::sync_written(*this);
    review::reload_comments(*this);
    compile::mark_numbers_stale_for(*this, from);
    compile::mark_numbers_stale_for(*this, to);
    notify();
}

}  // namespace quorbin::application
