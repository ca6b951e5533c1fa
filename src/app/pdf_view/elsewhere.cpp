/*
 * Takes the PDF on show out of the application, either as a saved copy or to the desktop's viewer.
 * Both methods need a document and otherwise only emit a notice.
 */
#include "app/pdf_view/pdf_view.h"
#include "os/user.h"
#include "os/wording.h"
#include "platform/window/app.h"
#include "support/log.h"

#include <fmt/format.h>

namespace quorbin::application::pdf_view {

void PdfView::save_as() {
    if (!loaded_) {
        emit_notice("Recompile first: there is no PDF to save yet.");
        return;
    }
    // Falls back from the downloads folder to the home folder, then to an empty path.
    const Path folder = os::downloads_folder().or_else(os::home_folder).value_or(Path());
    // The bytes on show, not the file: a compile may be rewriting it, and the user may choose the file
    // itself.
    auto save = [self = weak_from(this), bytes = loaded_->bytes, folder, name = title_ + ".pdf"]() -> Task<> {
        auto chosen = co_await app().prompt_for_new_path(folder, name);
        // An empty answer at either level ends the task with nothing written and no notice.
        if (!chosen || !*chosen)
            co_return;
        const Path destination = **chosen;
        auto written =
            co_await in_blocking_pool([destination, bytes] { return os::write_atomic(destination, *bytes); });
        self.update([&](PdfView& view) {
            view.emit_notice(
                written ? fmt::format("Saved {}", destination)
                        : fmt::format("Couldn't save {}: {}", destination, written.error().root_cause()));
        });
    };
    // The lambda itself is handed over, not the task that calling it would return: the coroutine
    // reads its captures through the lambda object.
    spawn(std::move(save)).detach();
}

void PdfView::open_in_preview() {
    if (!loaded_) {
        emit_notice("Recompile first: there is no PDF to open yet.");
        return;
    }
    // Takes the view weakly, as the report may come after this method has returned.
    auto failed = [self = weak_from(this)](const Error& error) {
        log::warn("opening the PDF: {}", error.chain());
        self.update([](PdfView& view) { view.emit_notice(std::string(os::wording::pdf_viewer_failed)); });
    };
    // The viewer gets the path, not the bytes on show, so it reads whatever the file holds by
    // then.
    if (Result<void> started = app().desktop().open_path(loaded_->path, failed); !started) {
        log::warn("opening the PDF: {}", started.error().chain());
        emit_notice(std::string(os::wording::pdf_viewer_failed));
    }
}

}  // namespace quorbin::application::pdf_view
