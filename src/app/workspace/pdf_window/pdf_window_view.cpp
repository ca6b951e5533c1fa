/*
 * Fills the PDF window and carries what happens there back to the main window. Actions on the PDF
 * run on the shared view, while relayed ones are deferred and dispatched to the workspace in the
 * main window. The constructor wires up closing, loss of the window, the on-screen token, bounds
 * and quitting. Moves and resizes collect in one pending state, which is written after a pause, at
 * quit or on destruction.
 */
#include "app/common/app_actions.h"
#include "app/common/debounce.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/pdf_view/colours.h"
#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/workspace.h"
#include "platform/ui.h"
#include "platform/window/host_window.h"
#include "support/log.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::pdf_window {

using pdf_view::PdfView;

namespace {

/// A burst of moves and resizes ends in one save, this long after the last.
constexpr auto bounds_save_delay = std::chrono::milliseconds(500);

}  // namespace

Entity<OnScreen> mark_on_screen(Context& window) {
    return window.keyed_entity<OnScreen>("workspace-on-screen");
}

std::optional<WindowHandle> Slot::open_window() const {
    const auto* open = std::get_if<Open>(&state);
    return open ? std::optional(open->window) : std::nullopt;
}

void in_window(WindowHandle window, std::move_only_function<void(Context&)> f) {
    // The closure must be mutable because calling a move-only function needs non-const access. If
    // the window has gone by then, `f` never runs and only a warning is logged.
    quorbin::defer([window, f = std::move(f)]() mutable {
        if (!window.update([&](Context& context) { f(context); }))
            log::warn("the PDF window: window not found");
    });
}

PdfWindow::PdfWindow(Entity<PdfView> pdf, const Entity<Workspace>& workspace, const Entity<OnScreen>& token,
                     WindowHandle main_window, FocusHandle workspace_focus, Context& context)
    : workspace_focus_(std::move(workspace_focus)),
      save_task_(Task<>::ready()),
      pdf_(std::move(pdf)),
      workspace_(workspace.weak()),
      main_window_(main_window) {
    const WindowHandle own = context;
    // Captures handles and a weak workspace but not `this`, since the deferred call may run after
    // this view is destroyed. `own` tells `closed_by_user` which window went.
    auto give_back = [workspace = workspace_, main_window, own](Context&) {
        quorbin::defer([workspace, main_window, own] {
            main_window.update(
                workspace, [own](Workspace& self, Context& window) { closed_by_user(self, own, window); });
        });
    };
    context.on_should_close([give_back](Context& window) {
        give_back(window);
        // True lets the window go on closing; handing the PDF back does not hold it up.
        return true;
    });
    context.on_lost(give_back);

    // Once the workspace is no longer drawn its token is released, and this window removes itself
    // after the update in which that happened.
    subscriptions_.push_back(observe_release(token, [own](OnScreen&) {
        quorbin::defer([own] { own.update([](Context& window) { window.remove_window(); }); });
    }));
    subscriptions_.push_back(
        subscribe<pdf_view::PdfEvent>(pdf_, [main_window](const pdf_view::PdfEvent& event) {
            if (std::holds_alternative<pdf_view::OpenSource>(event))
                in_window(main_window, [](Context& window) { window.host_window().activate(); });
        }));
    subscriptions_.push_back(context.observe_bounds(context.listener(this, &PdfWindow::bounds_changed)));
    // A save still waiting for its pause would otherwise be lost at quit.
    subscriptions_.push_back(app().on_quit(callback([](PdfWindow& self) { self.flush_bounds(); })));
    context.defer([focus = pdf_->focus_handle()](Context& window) { window.focus(focus); });
}

PdfWindow::~PdfWindow() {
    flush_bounds();
}

void PdfWindow::bounds_changed(Context& context) {
    // Each change overwrites the pending state and replaces the waiting task: changes at 0, 200
    // and 400 ms give one save at about 900 ms, with the last bounds.
    pending_ = capture(context.host_window());
    save_task_ = debounce::after(bounds_save_delay, *this, [](PdfWindow& self) { self.flush_bounds(); });
}

void PdfWindow::flush_bounds() {
    // Emptying `pending_` in the same step keeps the timer, quit and the destructor from saving
    // the same bounds twice.
    if (auto state = std::exchange(pending_, std::nullopt))
        save_bounds(*state);
}

template <typename A>
Handler<A> PdfWindow::relay() const {
    // Copies the handles and the action, because the dispatch happens after this handler has
    // returned.
    return [main_window = main_window_, focus = workspace_focus_](const A& action) {
        quorbin::defer([main_window, focus, action] {
            main_window.update([&](Context& window) { window.dispatch_action(action, focus); });
        });
    };
}

Element PdfWindow::render(Context& context) {
    auto attach = [workspace = workspace_, main_window = main_window_] {
        quorbin::defer([workspace, main_window] {
            main_window.update(workspace, [](Workspace& self, Context& window) { attach_pdf(self, window); });
        });
    };
    auto notify = [](const Result<>& result, Context& context) {
        if (!result)
            tamsi::push_notification(context, result.error().message());
    };
    Div root = div()
                   .size_full()
                   .bg(tamsi::theme().colors.background)
                   .on_action<pdf_view::FindInPdf>([pdf = pdf_](Context& context) {
                       pdf.update([&](PdfView& view) { view.open_find(context); });
                   })
                   .on_action<pdf_view::SavePdfAs>([pdf = pdf_] { pdf.update(&PdfView::save_as); })
                   .on_action<pdf_view::ToggleDarkPages>([] { pdf_view::colours::toggle_dark_pages(); })
                   .on_action<CloseFile>(attach)
                   .on_action<AttachPdf>(attach)
                   .on_action<SideBySide>(relay<SideBySide>())
                   .on_action<EditorOnly>(relay<EditorOnly>())
                   .on_action<PdfOnly>(relay<PdfOnly>())
                   .on_action<Recompile>(relay<Recompile>())
                   .on_action<SaveAndRecompile>(relay<SaveAndRecompile>())
                   .on_action<StopCompile>(relay<StopCompile>())
                   .on_action<RecompileFromScratch>(relay<RecompileFromScratch>())
                   .on_action<GoToCode>([pdf = pdf_, notify](Context& context) {
                       notify(pdf.update(&PdfView::go_to_code), context);
                   })
                   .on_action<GoToPdf>([workspace = workspace_, notify](Context& context) {
                       workspace.update([&](Workspace& self) {
                           // The PDF window comes forward only if the cursor's place could be
                           // shown; a failure is reported in this window instead.
                           const Result<> shown = compile::show_cursor_in_pdf(self);
                           if (shown)
                               raise_pdf_window(self);
                           notify(shown, context);
                       });
                   });
    // This window draws the view only while the view names it as its host. Otherwise the root
    // stays empty, yet still takes actions.
    if (pdf_->host_window() == WindowHandle(context))
        root.child(pdf_);
    return root;
}

}  // namespace quorbin::application::pdf_window
