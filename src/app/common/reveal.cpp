/*
 * Checks that a path exists before handing it to the desktop, and reports either kind of failure
 * with the same message.
 */
#include "app/common/reveal.h"

#include "os/files.h"
#include "os/wording.h"
#include "platform/window/app.h"
#include "platform/window/window_handle.h"
#include "support/log.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application {

void reveal(const Path& path, Context& context) {
    const std::string failed = fmt::format(os::wording::reveal_failed, path);
    if (!os::exists(path))
        return tamsi::push_notification(context, failed);
    // The handler may run after this function has returned, so it owns copies of the texts and a
    // window handle, not `context`.
    app().desktop().reveal_path(path, [window = WindowHandle(context), failed, path](const Error& error) {
        log::warn("showing {}: {}", path, error.chain());
        window.update([&](Context& context) { tamsi::push_notification(context, failed); });
    });
}

}  // namespace quorbin::application
