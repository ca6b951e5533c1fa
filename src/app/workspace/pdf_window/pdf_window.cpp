/*
 * Moves the PDF view between the main window and a window of its own, as the workspace's layout
 * asks. `sync_pdf_window` compares the layout with the slot's state and starts what is needed; the
 * slot goes from embedded through opening to open, and through closing back to embedded. Opening
 * may wait for a frame and closing is deferred, so both end up consulting the layout again. `join`
 * must come first, as it creates the placement the rest relies on.
 */
#include "app/workspace/pdf_window/pdf_window.h"

#include "app/pdf_view/pdf_view.h"
#include "app/workspace/pdf_window/placement_state.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/projects/listing.h"
#include "platform/window/host_window.h"
#include "support/log.h"
#include "support/strings.h"
#include "tamsi/component/window/window_ext.h"
#include "tamsi/kit/open_window.h"

#include <memory>
#include <variant>

namespace quorbin::application::pdf_window {

namespace {

bool is_detached(const Workspace& workspace) {
    return workspace.view().layout == ViewLayout::PdfWindow;
}

void set_host(Workspace& workspace, WindowHandle window) {
    workspace.pdf.update([&](pdf_view::PdfView& view) { view.set_host_window(window); });
}

void set_side_by_side(Workspace& workspace, Context& window) {
    auto view = workspace.view();
    view.layout = ViewLayout::SideBySide;
    workspace.set_view(view, window);
}

/// The workspace's PDF window has gone, whatever closed it: runs in the main window.
void close_window(Workspace& workspace, WindowHandle closing, Context& window) {
    // Deferred, so the window is not removed in the middle of the update that asked for it. The
    // weak reference keeps the pending call from holding the workspace alive.
    quorbin::defer([closing, weak = weak_from(&workspace), main = WindowHandle(window)] {
        if (!closing.update([](Context& pdf_window) {
                // The bounds are captured before the removal, while the window is still there to
                // ask.
                save_bounds(capture(pdf_window.host_window()));
                pdf_window.remove_window();
            }))
            log::warn("closing the PDF window: window not found");
        main.update(weak, [closing](Workspace& self, Context& window) {
            // Only a slot still closing this same window is reset; in any other state it has moved
            // on and is left alone.
            auto* state = std::get_if<Slot::Closing>(&self.pdf_window->slot.state);
            if (!state || state->window != closing)
                return;
            self.pdf_window->slot.state = Slot::Embedded{};
            // The layout may have gone back to the separate window meanwhile. A sync during the
            // closing opens nothing, so this one does.
            sync_pdf_window(self, window);
        });
    });
}

void open_window(Workspace& workspace, Context& window) {
    // Without a live token from `mark_drawn`, the attempt is repeated on the next frame. The slot
    // stays embedded until then, and going through the sync drops the attempt if the layout has
    // changed.
    auto token = workspace.pdf_window->on_screen.upgrade();
    if (!token) {
        window.on_next_frame([weak = weak_from(&workspace)](Context& window) {
            weak.update([&](Workspace& self) { sync_pdf_window(self, window); });
        });
        return;
    }
    // Set before the window is made, so that a sync arriving meanwhile doesn't open a second one
    // and notices are queued.
    workspace.pdf_window->slot.state = Slot::Opening{};
    // The view is about to leave this window, so the focus must not stay on it here.
    if (workspace.pdf->focus_handle().contains_focused(window))
        workspace.restore_editor_focus(window);
    WindowOptions options{
        .title = fmt::format("{} (PDF)", one_line(core::projects::display_name(workspace.project->root()))),
        .bounds = opening_bounds(window.host_window().display()),
    };
    const WindowHandle main = window;
    auto opened = tamsi::open_window<PdfWindow>(options, workspace.pdf, entity_from(&workspace), token, main,
                                                workspace.focus);
    // The old state is moved out whole, since `opening` points to its queued notices and they must
    // outlast the slot's next assignment.
    auto taken = std::exchange(workspace.pdf_window->slot.state, Slot::Embedded{});
    auto* opening = std::get_if<Slot::Opening>(&taken);
    ViewPrefs view = workspace.view();
    if (opened) {
        workspace.pdf_window->slot.state = Slot::Open{opened->window};
    } else {
        tamsi::push_notification(window,
                                 fmt::format("Couldn't open the PDF window: {}", opened.error().chain()));
        // Left on the separate window, the layout would make the next sync try to open it again.
        view.layout = ViewLayout::SideBySide;
    }
    workspace.set_view(view, window);
    // Delivered only now that the slot has left the opening state; earlier, `pdf_notice` would
    // queue them again.
    if (opening) {
        for (auto& notice : opening->notices)
            pdf_notice(workspace, notice, window);
    }
}

}  // namespace

void mark_drawn(Workspace& workspace, Context& window) {
    workspace.pdf_window->on_screen = mark_on_screen(window);
}

void join(Workspace& workspace, Context& window) {
    workspace.pdf_window = std::make_unique<Placement>();
    workspace.keep(workspace.subscribe_in<pdf_view::PdfEvent>(
        window, workspace.pdf, [](Workspace& self, const pdf_view::PdfEvent& event, Context& window) {
            if (const auto* notice = std::get_if<pdf_view::Notice>(&event))
                pdf_notice(self, notice->text, window);
        }));
    // A workspace can start with the layout already detached, so a first sync follows once the
    // current update is over.
    window.defer([weak = weak_from(&workspace)](Context& window) {
        weak.update([&](Workspace& self) { sync_pdf_window(self, window); });
    });
}

void sync_pdf_window(Workspace& workspace, Context& window) {
    const bool detached = is_detached(workspace);
    if (auto open = workspace.pdf_window->slot.open_window()) {
        if (detached) {
            set_host(workspace, *open);
            return;
        }
        // The view gets the main window as host before the other one goes, and the slot is marked
        // before the deferred closing, which checks for that mark.
        set_host(workspace, window);
        workspace.pdf_window->slot.state = Slot::Closing{*open};
        close_window(workspace, *open, window);
        return;
    }
    if (!detached) {
        set_host(workspace, window);
        return;
    }
    // Until a window of its own is open, the view has no host. Only an embedded slot starts an
    // opening; one that is opening or closing runs to its end.
    set_host(workspace, WindowHandle());
    if (std::holds_alternative<Slot::Embedded>(workspace.pdf_window->slot.state))
        open_window(workspace, window);
}

void pdf_notice(Workspace& workspace, SharedString text, Context& window) {
    if (auto* opening = std::get_if<Slot::Opening>(&workspace.pdf_window->slot.state)) {
        opening->notices.push_back(std::move(text));
        return;
    }
    const auto& pdf = *workspace.pdf;
    // A host other than the home window means the view is in its own window, so the notice shows
    // there. With no host, it falls to the window passed in.
    if (pdf.host_window() && pdf.host_window() != pdf.home_window()) {
        in_window(pdf.host_window(),
                  [text](Context& pdf_window) { tamsi::push_notification(pdf_window, text.str()); });
        return;
    }
    tamsi::push_notification(window, text.str());
}

void detach_pdf(Workspace& workspace, Context& window) {
    // Already open, the window is only brought to the front; the layout needs no change.
    if (auto open = workspace.pdf_window->slot.open_window()) {
        in_window(*open, [](Context& pdf_window) { pdf_window.host_window().activate(); });
        return;
    }
    auto view = workspace.view();
    view.layout = ViewLayout::PdfWindow;
    workspace.set_view(view, window);
}

void attach_pdf(Workspace& workspace, Context& window) {
    // Other layouts stay as they are, so attaching twice does nothing more.
    if (is_detached(workspace))
        set_side_by_side(workspace, window);
}

void find_in_pdf(Workspace& workspace, Context& window) {
    const auto& pdf = *workspace.pdf;
    if (pdf.host_window() && pdf.host_window() != pdf.home_window()) {
        in_window(pdf.host_window(), [pdf = workspace.pdf](Context& pdf_window) {
            pdf_window.host_window().activate();
            pdf.update([&](pdf_view::PdfView& view) { view.open_find(pdf_window); });
        });
        return;
    }
    // Hidden, the find bar would take the keys unseen.
    show_beside_editor(workspace, window);
    workspace.pdf.update([&](pdf_view::PdfView& view) { view.open_find(window); });
}

void show_beside_editor(Workspace& workspace, Context& window) {
    // Only the editor-only layout is changed; one that shows the PDF alone is kept.
    if (workspace.view().layout == ViewLayout::Editor)
        set_side_by_side(workspace, window);
}

void raise_pdf_window(Workspace& workspace) {
    const auto& pdf = *workspace.pdf;
    if (pdf.host_window() && pdf.host_window() != pdf.home_window())
        in_window(pdf.host_window(), [](Context& pdf_window) { pdf_window.host_window().activate(); });
}

void closed_by_user(Workspace& workspace, WindowHandle closed, Context& window) {
    auto open = workspace.pdf_window->slot.open_window();
    // The handles are compared so that news of an earlier window doesn't clear the slot of a newer
    // one. Emptying the slot before the layout changes means a later sync finds no window to
    // close.
    if (open && *open == closed)
        workspace.pdf_window->slot.state = Slot::Embedded{};
    attach_pdf(workspace, window);
}

}  // namespace quorbin::application::pdf_window
