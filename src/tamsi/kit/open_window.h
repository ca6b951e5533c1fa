#pragma once

#include "platform/window/app.h"

namespace quorbin::tamsi {

template <typename V>
struct OpenedWindow {
    WindowHandle window;
    Entity<V> view;
};

/// Opens a window whose `Root` shows the view that `build` makes.
Result<WindowHandle> open_root_window(const WindowOptions& options, FunctionRef<AnyView(Context&)> build);

/// The same for a view that is made as `V(args..., context)`.
template <typename V, typename... Args>
Result<OpenedWindow<V>> open_window(const WindowOptions& options, Args&&... args) {
    Entity<V> view;
    auto build = [&](Context& context) {
        return view = make_entity<V>(std::forward<Args>(args)..., context);
    };
    const WindowHandle window = TRY(open_root_window(options, build));
    return OpenedWindow<V>{window, view};
}

}  // namespace quorbin::tamsi
