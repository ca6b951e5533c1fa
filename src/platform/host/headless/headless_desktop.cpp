/*
 * Keeps each request in a public container in the order of asking and calls no callback itself, so
 * panels stay open and openings succeed until a test acts.
 */
#include "platform/host/headless/headless_desktop.h"

namespace quorbin {

void HeadlessDesktop::prompt_for_paths(PathPromptOptions options, PathsCallback done) {
    open_panels.push_back({std::move(options), std::move(done)});
}

void HeadlessDesktop::prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) {
    save_panels.push_back({std::move(folder), std::move(suggested_name), std::move(done)});
}

Result<void> HeadlessDesktop::open_url(const std::string& url) {
    opened_urls.push_back(url);
    return {};
}

Result<void> HeadlessDesktop::open_path(const Path& path, FailedCallback failed) {
    opened_paths.push_back(path);
    // Shared with `reveal_path`, so its indexes are not those of `opened_paths`: after one opening
    // and one reveal, `openers[1]` belongs to `revealed_paths[0]`.
    openers.push_back(std::move(failed));
    return {};
}

void HeadlessDesktop::reveal_path(const Path& path, FailedCallback failed) {
    revealed_paths.push_back(path);
    openers.push_back(std::move(failed));
}

void HeadlessDesktop::show_notification(SystemNotification notification) {
    // One identifier is held once, and a repeat moves to the back. This comes before the move,
    // which would empty the identifier.
    dismiss_notification(notification.identifier);
    notifications.push_back(std::move(notification));
}

void HeadlessDesktop::dismiss_notification(const std::string& identifier) {
    std::erase_if(notifications,
                  [&](const SystemNotification& shown) { return shown.identifier == identifier; });
}

}  // namespace quorbin
