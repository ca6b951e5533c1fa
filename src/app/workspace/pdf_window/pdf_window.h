#pragma once

#include "app/workspace/pdf_window/placement.h"
#include "platform/entity/model.h"
#include "platform/task/task.h"
#include "platform/window/context.h"
#include "platform/window/window_handle.h"
#include "support/shared_string.h"

#include <variant>
#include <vector>

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::pdf_view {
class PdfView;
}

namespace quorbin::application::pdf_window {

/// Lives exactly as long as a workspace is drawn in the main window: its PDF window goes with it.
struct OnScreen final : Model {};

/// Makes the workspace's placement of its PDF, which shows the PDF's notices, and puts the PDF where the
/// layout wants it once the window is drawn.
void join(Workspace& workspace, Context& window);

/// The token of the workspace that the main window draws now. Its render calls this on every frame.
Entity<OnScreen> mark_on_screen(Context& window);
/// Tells the PDF window that the workspace is on screen in this frame of the main window.
void mark_drawn(Workspace& workspace, Context& window);

/// Where a workspace's PDF view lives.
struct Slot {
    /// In the main window. No PDF window exists or is being opened.
    struct Embedded {};
    /// A PDF window is being opened; notices about the PDF wait here, in the order they came.
    struct Opening {
        std::vector<SharedString> notices;
    };
    /// The PDF window is open.
    struct Open {
        WindowHandle window;
    };
    /// The PDF window was told to close, and has not yet.
    struct Closing {
        WindowHandle window;
    };

    std::variant<Embedded, Opening, Open, Closing> state;

    /// The PDF window, if it is open.
    std::optional<WindowHandle> open_window() const;
};

struct Placement;

/// Runs `f(window)` in the window once the present update has ended, if that window still exists.
void in_window(WindowHandle window, std::move_only_function<void(Context&)> f);

// What the workspace does about its PDF window. Each runs in the main window.

/// Opens or closes the PDF window to match the layout, and tells the PDF view which window shows it.
void sync_pdf_window(Workspace& workspace, Context& window);
/// Shows a notice about the PDF in the window that shows the PDF.
void pdf_notice(Workspace& workspace, SharedString text, Context& window);
/// Brings the PDF window to the front, or opens it.
void detach_pdf(Workspace& workspace, Context& window);
/// Gives the PDF back to the main window.
void attach_pdf(Workspace& workspace, Context& window);
/// Opens the PDF's find bar where the PDF is.
void find_in_pdf(Workspace& workspace, Context& window);
/// Brings the PDF window to the front if the PDF is in it.
void raise_pdf_window(Workspace& workspace);
/// Shows the PDF beside the editor if the editor fills the window alone, so that what was asked of the PDF
/// can be seen.
void show_beside_editor(Workspace& workspace, Context& window);
/// The user closed the PDF window `closed`: the PDF goes back to the main window.
void closed_by_user(Workspace& workspace, WindowHandle closed, Context& window);

/// The root view of the PDF window: the workspace's PDF view, and the actions pressed there, some handled
/// here and the rest relayed to the workspace.
class PdfWindow final : public View {
public:
    PdfWindow(Entity<pdf_view::PdfView> pdf, const Entity<Workspace>& workspace,
              const Entity<OnScreen>& token, WindowHandle main_window, FocusHandle workspace_focus,
              Context& context);
    ~PdfWindow() override;

    Element render(Context& context) override;

private:
    /// Dispatches the action to the workspace in the main window.
    template <typename A>
    Handler<A> relay() const;
    void bounds_changed(Context& context);
    /// Saves the bounds not saved yet.
    void flush_bounds();

    std::vector<Subscription> subscriptions_;
    FocusHandle workspace_focus_;
    Task<> save_task_;
    Entity<pdf_view::PdfView> pdf_;
    WeakEntity<Workspace> workspace_;
    WindowHandle main_window_;
    std::optional<WindowState> pending_;
};

}  // namespace quorbin::application::pdf_window
