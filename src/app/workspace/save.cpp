#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

namespace text_file = core::text_file;

namespace {

/// Fails when someone else changed the file since we read or wrote it: writing now would lose their version.
Result<> refuse_outside_version(const core::Project& project, TextDocument& document) {
    const auto path = project.resolve(document.path);
    if (path && document.disk.would_clobber(*path))
        return fail("{} changed on disk after it was opened. Choose which version to keep first",
                    document.path);
    return {};
}

}  // namespace

Result<> Workspace::save_now() {
    TextDocument* open = text_document();
    // A write still in the queue must be waited for, or closing could outrun it.
    if (!open || (!open->dirty && open->disk.pending().empty()))
        return {};
    TRY(refuse_outside_version(*project, *open));

    auto encoded = text_file::encode(source->value(), open->encoding);
    if (!encoded) {
        open->refused = encoded.error();
        notify();
        return fail("{} is not saved: {}", open->path, encoded.error().message());
    }
    open->refused.reset();
    const auto bytes = std::make_shared<const std::string>(std::move(*encoded));
    open->disk.record_write(bytes);
    const Result<> written = project->write(open->path, *bytes);
    // The write ran on this thread, so nothing can have replaced the open file meanwhile.
    open->disk.finish_write(*bytes, written.has_value());
    if (!written) {
        notify();
        return written;
    }
    open->dirty = false;
    open->save_failed.reset();
    autosave_task = {};
    notify();
    return {};
}

Task<Result<>> Workspace::save() {
    return Task<Result<>>::ready(save_now());
}

}  // namespace quorbin::application
