/*
 * Sends notifications to the desktop and routes clicks on them back to the window they came from.
 * The link between the two is a tag computed from the notification's id: `show` sends it, and
 * `handle_response` recomputes it for the remembered entries to find the match. `init` has to run
 * before responses can arrive here.
 */
#include "tamsi/component/notification/system_notifications.h"

#include "platform/ui.h"
#include "platform/window/host.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::tamsi {
namespace {

constexpr std::string_view tag_prefix = "tamsi-component/notification/";
constexpr std::size_t max_entries = 100;

std::string system_tag(const NotificationId& id) {
    if (id.name.empty())
        return fmt::format("{}Id({})", tag_prefix, fmt::ptr(id.marker));
    return fmt::format("{}IdAndElementId({}, {})", tag_prefix, fmt::ptr(id.marker), id.name);
}

}  // namespace

void SystemNotificationRegistry::init() {
    app().host().callbacks.notification_response = [](const SystemNotificationResponse& response) {
        get().handle_response(response);
    };
}

SystemNotificationRegistry& SystemNotificationRegistry::get() {
    return global_mut<SystemNotificationRegistry>();
}

void SystemNotificationRegistry::show(Entry entry, std::string_view title, std::string_view message) {
    if (title.empty())
        std::swap(title, message);
    if (title.empty())
        return;
    app().desktop().show_notification({system_tag(entry.id), std::string(title), std::string(message)});
    // An id has at most one entry, whichever window it came from, and showing it again makes it
    // the newest. An entry pushed out by the limit is only forgotten, not withdrawn from the
    // desktop.
    std::erase_if(entries_, [&](const Entry& other) { return other.id == entry.id; });
    entries_.push_back(std::move(entry));
    if (entries_.size() > max_entries)
        entries_.pop_front();
}

void SystemNotificationRegistry::dismiss_matching(WindowHandle window,
                                                  FunctionRef<bool(const NotificationId&)> matches) {
    // This runs twice for an entry, once to withdraw and once to erase, so `matches` must give the
    // same answer both times.
    auto is_meant = [&](const Entry& entry) { return entry.window == window && matches(entry.id); };
    for (const Entry& entry : entries_) {
        if (is_meant(entry))
            app().desktop().dismiss_notification(system_tag(entry.id));
    }
    std::erase_if(entries_, is_meant);
}

void SystemNotificationRegistry::handle_response(const SystemNotificationResponse& response) {
    if (!response.identifier.starts_with(tag_prefix))
        return;
    app().desktop().dismiss_notification(response.identifier);
    app().desktop().activate();

    const auto found = std::ranges::find(entries_, response.identifier,
                                         [](const Entry& entry) { return system_tag(entry.id); });
    if (found == entries_.end())
        return;
    // Taken out of the deque before the handler runs, since the handler may show or dismiss
    // notifications and so invalidate `found`.
    const Entry entry = std::move(*found);
    entries_.erase(found);
    entry.window.update([&](Context& context) {
        context.host_window().activate();
        entry.on_response(context);
    });
}

}  // namespace quorbin::tamsi
