#pragma once

#include "platform/window/host_window.h"

#include <QInputMethodEvent>

namespace quorbin::desktop {

/// Connects a window's focused text field to input methods, dead keys and the Compose key.
class InputMethod {
public:
    explicit InputMethod(HostWindowDelegate& delegate) : delegate_(delegate) {}

    void apply(const QInputMethodEvent& event);
    void answer(QInputMethodQueryEvent& query);

    /// Tells the input method what has become of the field. For the active window, after each frame. Lists of
    /// candidates are placed on the screen, so they must also follow `window_origin`.
    void synchronize(QPoint window_origin);
    /// Keeps what has been composed so far, as the caret is about to be taken elsewhere.
    void finish_composition();

    void set_content_type(std::string_view token);

private:
    /// What the input method was last told.
    struct Field {
        Utf16Selection selection;
        QRectF caret_on_screen;
        Qt::InputMethodHints hints;

        bool operator==(const Field&) const = default;
    };

    /// Like the delegate's `with_input_handler`, but passes over a field that takes no text.
    void with_field(const std::function<void(const ActiveInput&)>& use);

    HostWindowDelegate& delegate_;
    Qt::InputMethodHints hints_;
    std::optional<Field> told_;
    bool composing_ = false;
};

}  // namespace quorbin::desktop
