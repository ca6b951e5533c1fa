#pragma once

#include "platform/task/task.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/component/window/sheet.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::tamsi {

class NotificationList;

struct ActiveDialog {
    DialogId id;
    DialogBuilder builder;
    WeakFocusHandle previous_focus;
    FocusHandle focus_handle = FocusHandle::create();
    base::TextSelectionScopeId selection_scope = base::TextSelectionScopeId::create();
    /// As of the last frame.
    bool animated = false;
    bool initial_focus_pending = true;
    /// It stays in the stack until its exit has played.
    bool closing = false;
};

struct ActiveSheet {
    std::function<void(Sheet&, Context&)> builder;
    /// Mirrored where the layout runs from right to left.
    SheetPlacement placement = SheetPlacement::Right;
    WeakFocusHandle previous_focus;
    FocusHandle focus_handle = FocusHandle::create();
    base::TextSelectionScopeId selection_scope = base::TextSelectionScopeId::create();
};

enum class FocusReturn {
    AtOnce,
    /// And only if nothing else has taken the focus by then, as a confirmed action often does.
    AfterExit,
};

/// A window's dialogs, sheet and notifications, and where the focus goes as they come and go. It also gives
/// the window the theme's look and its frame. Most code uses it through "window_ext.h".
class WindowState final : public base::RootPlugin {
public:
    explicit WindowState(Context& context);

    /// Ends the program if the window has none.
    static Entity<WindowState> of(const Context& context);
    /// Empty if the window has none.
    static Entity<WindowState> find(const Context& context);

    DialogId open_dialog(DialogBuilder builder, Context& context);
    /// Closes nothing if there is no such dialog, or it is closing already.
    void close_dialog(std::optional<DialogId> id, FocusReturn focus_return, Context& context);
    /// Of those that are not closing.
    std::optional<DialogId> topmost_dialog() const;
    /// The dialogs that would give the focus back to `from` will give it to `to`.
    void redirect_focus_return(const FocusHandle& from, const FocusHandle& to);

    /// Replaces the sheet that is there, and takes the focus.
    void show_sheet(ActiveSheet sheet, Context& context);
    void close_sheet(Context& context);

    const Entity<NotificationList>& notifications() const { return notifications_; }

    void prepare(Context& context) override;
    void style(Div& root, Context& context) override;
    Element wrap_root(Element root, Context& context) override;
    bool has_open_layers() const override;
    Element render(Context& context) override;

private:
    friend class WindowStateLayers;

    const ActiveDialog* top_entry() const;
    /// That of the topmost dialog, else of the sheet. Empty if there is neither.
    FocusHandle top_layer_focus() const;
    /// Focuses `target`, or the topmost layer if there is one and `target` is not drawn in it.
    void focus_within_top_layer(const FocusHandle& target, Context& context) const;
    void return_focus(const FocusHandle& target, FocusReturn focus_return, Context& context);
    void restore_modal_focus(Context& context);
    void remove_dialog(DialogId id);
    void layers_changed(Context& context);

    /// The bottom one first. Shared with the frame, since a builder may open or close dialogs.
    std::vector<std::shared_ptr<ActiveDialog>> dialogs_;
    std::size_t next_dialog_id_ = 0;
    std::optional<ActiveSheet> sheet_;
    Entity<NotificationList> notifications_;
    FocusHandle pending_focus_restore_;
    Task<> focus_restore_timer_;
};

}  // namespace quorbin::tamsi
