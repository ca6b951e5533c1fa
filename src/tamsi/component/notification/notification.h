#pragma once

#include "tamsi/component/controls/button.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

/// Of two notifications with equal ids, the later replaces the earlier.
struct NotificationId {
    /// The type that a caller marks its notifications with.
    TypeId marker = nullptr;
    std::string name;

    /// Equal to no other, and marked with no caller's type.
    static NotificationId unique();

    bool operator==(const NotificationId&) const = default;
};

enum class NotificationKind : std::uint8_t { Info, Success, Warning, Error };

/// A short message for `push_notification`: `Notification("Could not save").kind(NotificationKind::Error)`.
class Notification : public WithStyle {
public:
    /// Called on every render. Calling `dismiss` later makes the notification leave.
    template <typename Part>
    using PartBuilder = std::function<Part(const Handler<>& dismiss, Context&)>;

    Notification() = default;
    template <std::convertible_to<SharedString> Text>
    Notification(Text&& message) : message_(std::forward<Text>(message)) {}

    /// Makes it the one notification of `Marker`, which `remove_notification<Marker>` finds.
    template <typename Marker, typename Self>
    Self&& id(this Self&& self) {
        self.id_ = {type_id<Marker>()};
        return static_cast<Self&&>(self);
    }

    QUORBIN_BUILDER(title, (SharedString title), self.title_ = std::move(title))
    QUORBIN_BUILDER(message, (SharedString message), self.message_ = std::move(message))
    /// Its icon wins over `icon`.
    QUORBIN_BUILDER(kind, (NotificationKind kind), self.kind_ = kind)
    QUORBIN_BUILDER(icon, (Icon icon), self.icon_ = std::move(icon))
    /// Shown after the text, and under it.
    QUORBIN_BUILDER(action, (PartBuilder<Button> build), self.action_ = std::move(build))
    QUORBIN_BUILDER(content, (PartBuilder<Element> build), self.content_ = std::move(build))
    /// With it, a click also dismisses the notification.
    QUORBIN_BUILDER(on_click, (Handler<ClickEvent> handler), self.on_click_ = std::move(handler))
    /// Once it has left; not if it is replaced.
    QUORBIN_BUILDER(on_close, (Handler<> handler), self.on_close_ = std::move(handler))
    /// Whether it leaves by itself after a few seconds.
    QUORBIN_BUILDER(autohide, (bool autohide), self.autohide_ = autohide)
    // The theme's if unset.
    QUORBIN_BUILDER(delivery, (NotificationDelivery delivery), self.delivery_ = delivery)
    QUORBIN_BUILDER(placement, (Anchor placement), self.placement_ = placement)

private:
    friend class NotificationList;
    friend class NotificationSurface;

    Anchor anchor() const { return placement_.value_or(theme().notification.anchor); }

    NotificationId id_ = NotificationId::unique();
    SharedString title_;
    SharedString message_;
    std::optional<NotificationKind> kind_;
    std::optional<Icon> icon_;
    PartBuilder<Button> action_;
    PartBuilder<Element> content_;
    Handler<ClickEvent> on_click_;
    Handler<> on_close_;
    bool autohide_ = true;
    std::optional<NotificationDelivery> delivery_;
    std::optional<Anchor> placement_;
};

}  // namespace quorbin::tamsi
