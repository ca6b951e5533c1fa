#pragma once

#include "tamsi/component/window/window_state.h"

namespace quorbin::tamsi {

/// The sheet, the dialogs and the notifications of a window. Their builders run here rather than in the
/// state's own `render`, so that they are free to use the state.
class WindowStateLayers {
public:
    explicit WindowStateLayers(Entity<WindowState> state) : state_(std::move(state)) {}

    Element render(Context& context);

private:
    Element dialog_layer(Context& context) const;
    /// None once its exit has played.
    std::optional<Dialog> build_dialog(ActiveDialog& entry, Context& context) const;
    Element notification_layer(const StyleFields& beside_sheet, Context& context) const;

    Entity<WindowState> state_;
};

}  // namespace quorbin::tamsi
