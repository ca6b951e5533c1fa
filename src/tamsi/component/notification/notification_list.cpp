/*
 * Keeps a window's notifications from push until they have left, and hands them to the desktop
 * where the delivery asks for it. toasts_ holds the entries and their phases, and a repeating
 * one-shot timer moves them on through advance. Closing only starts the exit; advance later
 * reports the removal and has on_close called. render groups the entries by anchor, and anchors_
 * keeps each stack's expansion and focus between renders, which advance reads to decide whether
 * time stands still.
 */
#include "tamsi/component/notification/notification_list.h"

#include "platform/ui.h"
#include "tamsi/component/notification/notification_surface.h"
#include "tamsi/component/notification/system_notifications.h"

namespace quorbin::tamsi {
namespace {

using base::ToastPhase;

constexpr Duration display_time = std::chrono::seconds(5);
// Sets only how finely phases are followed, as advance works with the current time: the 5 seconds
// take about 100 ticks.
constexpr Duration tick = std::chrono::milliseconds(50);

Style stack_position(Anchor anchor) {
    const Edges margin = theme().notification.margins;
    const float width = theme().notification.width;
    const Style stack = Style().absolute().flex_col().w(width);
    // The left edge goes to the middle and back by half the width: in a window 1000 wide, a stack
    // of 400 starts at 500 - 200 = 300.
    auto centered = [&] { return Style(stack).left(relative(0.5f)).ml(-width / 2); };
    // Pinned to top and bottom, the stack is centred by its automatic margins.
    auto middle = [&] { return Style(stack).top(0_px).bottom(0_px).my(auto_length); };
    switch (anchor) {
    case Anchor::TopLeft: return Style(stack).top(margin.top).left(margin.left);
    case Anchor::TopCenter: return centered().top(margin.top);
    case Anchor::TopRight: return Style(stack).top(margin.top).right(margin.right);
    case Anchor::LeftCenter: return middle().left(margin.left);
    case Anchor::RightCenter: return middle().right(margin.right);
    case Anchor::BottomLeft: return Style(stack).bottom(margin.bottom).left(margin.left);
    case Anchor::BottomCenter: return centered().bottom(margin.bottom);
    case Anchor::BottomRight: break;
    }
    return Style(stack).bottom(margin.bottom).right(margin.right);
}

}  // namespace

NotificationList::NotificationList(WindowHandle window)
    : window_(window), toasts_(NotificationSurface::enter_duration, NotificationSurface::exit_duration) {}

void NotificationList::push(Notification notification) {
    const NotificationDelivery delivery = notification.delivery_.value_or(theme().notification.delivery);
    // Has to come before the push below, which moves the notification away. A delivery that is
    // neither InWindow nor System does both.
    if (delivery != NotificationDelivery::InWindow)
        push_system(notification);
    if (delivery == NotificationDelivery::System)
        return;
    const NotificationId id = notification.id_;
    const auto time = notification.autohide_ ? std::optional(display_time) : std::nullopt;
    // The new serial is part of the element's key in render, so a replacement with an equal id
    // still counts as a new element.
    toasts_.push(id, {std::move(notification), next_serial_++}, now(), time);
    start_advancing();
    notify();
}

void NotificationList::push_system(const Notification& notification) {
    auto respond = [close = callback([this, id = notification.id_] { this->close(id); }),
                    on_click = notification.on_click_](Context& context) mutable {
        // Closing comes first, so that a notification which the handler pushes under the same id
        // is not closed along with this one.
        close();
        on_click({}, context);
    };
    SystemNotificationRegistry::get().show({window_, notification.id_, respond}, notification.title_,
                                           notification.message_);
}

void NotificationList::close(const NotificationId& id) {
    // Done even if the list has no such entry, as a notification with System delivery exists only
    // on the desktop.
    SystemNotificationRegistry::get().dismiss_matching(
        window_, [&](const NotificationId& other) { return other == id; });
    begin_close(id);
}

void NotificationList::close_by_type(TypeId marker) {
    SystemNotificationRegistry::get().dismiss_matching(
        window_, [&](const NotificationId& id) { return id.marker == marker; });
    // begin_close runs while the loop is going over toasts_, so dismissing must leave entries in
    // place until advance removes them.
    for (const auto& toast : toasts_) {
        if (toast.id.marker == marker)
            begin_close(toast.id);
    }
}

void NotificationList::begin_close(const NotificationId& id) {
    if (!toasts_.dismiss(id, now()))
        return;
    start_advancing();
    notify();
}

void NotificationList::start_advancing() {
    // One pending tick serves all entries; several pushes in a row share it.
    if (!ticker_)
        ticker_ = after(tick, callback(&NotificationList::advance));
}

void NotificationList::advance() {
    // A single expanded stack holds up the time of all of them.
    const bool paused =
        std::ranges::any_of(anchors_, [](const auto& anchor) { return anchor.second.state->is_expanded(); });
    const auto changes = toasts_.advance(now(), paused);
    // Deferred, so that a handler which pushes or closes notifications does not change the list in
    // the middle of this step. It captures copies, as the removed entries are gone by then.
    for (const auto& [id, queued] : changes.removed)
        quorbin::defer(
            [window = window_, on_close = queued.notification.on_close_] { window.update(on_close); });
    if (changes.changed())
        notify();
    // An empty list is not rendered, which is what drops the other stacks that are out of use.
    if (toasts_.empty())
        anchors_.clear();

    // ticker_ still holds the timer that called this, and start_advancing would take it for a
    // pending one. If all that is left is visible and has no countdown, the timer rests until the
    // next push or close.
    ticker_.cancel();
    if (std::ranges::any_of(
            toasts_, [](const auto& toast) { return toast.phase != ToastPhase::Visible || toast.remaining; }))
        start_advancing();
}

auto NotificationList::shown_by_anchor() const -> std::map<Anchor, std::vector<const Toasts::ManagedToast*>> {
    auto stays = [](const auto& toast) { return toast.phase != ToastPhase::Leaving; };
    // Signed, since it is negative below the limit. With a limit of 3 and five entries that stay,
    // it is 2: the first two are skipped and the last three shown. The limit holds across all
    // anchors together.
    auto surplus =
        std::ranges::count_if(toasts_, stays) - static_cast<std::ptrdiff_t>(theme().notification.max_visible);
    std::map<Anchor, std::vector<const Toasts::ManagedToast*>> groups;
    for (const auto& toast : toasts_) {
        // Leaving entries are still shown and do not use up the surplus, so their exit can play
        // out.
        if (stays(toast) && surplus-- > 0)
            continue;
        const Anchor anchor = toast.view.notification.anchor();
        // Mirrored before grouping, so the key is already the side on which the stack appears.
        groups[is_right_to_left() ? flipped(anchor, Axis::Horizontal) : anchor].push_back(&toast);
    }
    return groups;
}

Element NotificationList::render(Context& context) {
    const auto groups = shown_by_anchor();
    // A stack dropped while expanded would otherwise keep its state and go on pausing the others.
    std::erase_if(anchors_, [&](const auto& anchor) { return !groups.contains(anchor.first); });

    Div stacks = div().size_full();
    for (const auto& [anchor, toasts] : groups) {
        // Created on first use and then found again, so expansion and focus outlast a render.
        const AnchorStack& kept = anchors_[anchor];
        auto stack = base::ToastStack({"notification-list", std::to_underlying(anchor)}, kept.state)
                         .anchor(anchor)
                         .focus_handle(kept.focus)
                         .refine_style(stack_position(anchor))
                         .max_h(context.fully_visible_bounds().height());
        for (const auto* toast : toasts) {
            // Captures the id by value, because the toast pointers are good only until the list
            // changes.
            auto dismiss = context.listener(this, [this, id = toast->id] { close(id); });
            stack.item({"toast", toast->view.serial},
                       NotificationSurface(toast->view.notification, toast->phase, dismiss));
        }
        stacks.child(std::move(stack));
    }
    return stacks;
}

}  // namespace quorbin::tamsi
