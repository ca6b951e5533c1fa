/*
 * Turns the library's `longjmp` errors into `Result` values and builds the loading and playing of
 * pages on that. `record_page` makes a bare device, lets the caller set its callbacks, and passes
 * it to `run_page`.
 */
#include "pdf/engine/library.h"

#include "support/saturating.h"

namespace quorbin::pdf::engine {

Result<> attempt(fz_context* context, FunctionRef<void()> calls) {
    fz_try(context) {
        calls();
    }
    fz_catch(context) {
        return fail(Error(fz_caught_message(context)));
    }
    return {};
}

Result<> load_page(fz_context* context, pdf_document* document, size_t index, Page& page) {
    return attempt(context,
                   [&] { page.reset(fz_load_page(context, &document->super, saturating_cast<int>(index))); });
}

void run_page(fz_context* context, fz_page* page, fz_device* device, float scale) {
    std::ignore =
        attempt(context, [&] { fz_run_page(context, page, device, fz_scale(scale, scale), nullptr); });
    // Closing is an attempt of its own, so a page that fails halfway still has its device closed.
    std::ignore = attempt(context, [&] { fz_close_device(context, device); });
}

void record_page(fz_context* context, fz_page* page, float scale, void* recorder,
                 FunctionRef<void(fz_device&)> listen) {
    Device device(context);
    if (!attempt(context, [&] { device.reset(fz_new_device_of_size(context, sizeof(fz_device))); }))
        return;
    listen(*device);
    // This must come before the run, because the callbacks fetch the recorder from the context.
    fz_set_user_context(context, recorder);
    run_page(context, page, device, scale);
}

}  // namespace quorbin::pdf::engine
