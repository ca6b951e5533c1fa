#pragma once

#include "platform/host/desktop/accessibility_bridge.h"
#include "platform/host/desktop/input_method.h"
#include "platform/host/desktop/pointer.h"
#include "platform/host/desktop/presenter.h"
#include "platform/host/desktop/touch.h"
#include "platform/window/host_window.h"

#include <QTimer>
#include <QWindow>

#include <chrono>

namespace quorbin::desktop {

class DesktopWindow final : public QWindow, public HostWindow {
public:
    DesktopWindow(const WindowOptions& options, WindowBounds bounds, HostWindowDelegate& delegate,
                  Rasterizer& rasterizer);

    void request_frame() override;
    void present(const Scene& scene, const Scene& previous) override;
    void draw_ahead(const Scene& scene) override { presenter_.draw_ahead(scene); }

    Size content_size() const override;
    float scale_factor() const override;
    Bounds bounds() const override;
    WindowBounds window_bounds() const override;
    std::optional<DisplayId> display() const override;
    bool is_active() const override { return active_; }

    void set_title(std::string_view title) override;
    void set_min_size(Size size) override;
    void set_cursor(CursorStyle style) override;
    void set_text_content_type(std::string_view token) override { input_method_.set_content_type(token); }
    void show_keyboard() override;
    void activate() override;
    void minimize() override;
    void zoom() override;
    void prompt(Prompt prompt, PromptCallback done) override;

    Decorations decorations() const override;
    bool is_resizable() const override { return minimumSize() != maximumSize(); }
    Tiling tiling() const override;
    void set_client_inset(float inset) override;
    void start_resize(ResizeEdge edge) override;

    bool accessibility_active() const override { return QAccessible::isActive(); }
    void update_accessibility(AccessibilityTree tree) override { accessibility_.update(std::move(tree)); }

private:
    using Clock = std::chrono::steady_clock;

    bool event(QEvent* event) override;
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override;
    QAccessibleInterface* accessibleRoot() const override { return accessibility_.root(); }

    void handle_key(const QKeyEvent& event);
    void handle_touch(const QTouchEvent& event);
    void set_modifiers(Modifiers modifiers);
    void set_active(bool active);
    void exposed();
    void geometry_changed();
    void mode_changed();
    WindowMode mode() const;
    void schedule_frame();
    void draw_if_requested();
    void sent();
    void answered();

    HostWindowDelegate& delegate_;
    Presenter presenter_;
    Pointer pointer_;
    TouchGestures touch_;
    InputMethod input_method_;
    AccessibilityBridge accessibility_;

    QTimer frame_timer_;
    QTimer long_press_timer_;
    bool frame_requested_ = false;
    /// The number of the last question to the server after pixels were sent, and whether its answer is still
    /// to come: the next frame waits for it.
    std::uint32_t asked_ = 0;
    bool awaiting_answer_ = false;
    QTimer answer_deadline_;
    /// Whether the presenter is to settle once the events that wait have had their turn.
    bool settle_posted_ = false;
    /// Destroyed from outside: nothing is drawn any more.
    bool lost_ = false;
    std::optional<Clock::time_point> last_frame_;

    /// The frame's origin and the content's size when last windowed, and the same before the changes of the
    /// last moment.
    QRect windowed_;
    QRect settled_windowed_;
    Clock::time_point windowed_changed_;

    Modifiers modifiers_;
    CursorStyle cursor_ = CursorStyle::Arrow;
    std::uint32_t client_inset_ = 0;
    bool active_ = false;
};

}  // namespace quorbin::desktop
