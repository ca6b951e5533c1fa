/*
 * Builds the caller's view within the new window's context and wraps it in the `Root` that the
 * window shows.
 */
#include "tamsi/kit/open_window.h"

#include "tamsi/base/overlay/root.h"

namespace quorbin::tamsi {

Result<WindowHandle> open_root_window(const WindowOptions& options, FunctionRef<AnyView(Context&)> build) {
    return app().open_window(
        options, [&](Context& context) { return make_entity<base::Root>(build(context), context); });
}

}  // namespace quorbin::tamsi
