#pragma once

#include "os/path.h"
#include "platform/input/clipboard.h"
#include "platform/window/window_options.h"
#include "support/result.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorbin {

enum class WindowAppearance : std::uint8_t { Light, Dark };

/// What the user has chosen for all programs.
struct DesktopSettings {
    WindowAppearance appearance = WindowAppearance::Light;
    bool reduce_motion = false;
    std::string interface_font;  ///< A family name, or empty if the desktop names none.

    bool operator==(const DesktopSettings&) const = default;
};

struct PathPromptOptions {
    bool files = true;
    bool directories = false;
    bool multiple = false;
    std::string prompt;  ///< The label of the confirming button. Empty for the usual one.
    /// The folder that the panel shows first. Empty for the one where the last panel was answered.
    Path folder;
};

struct SystemNotification {
    std::string identifier;  ///< Showing another with the same identifier replaces this one.
    std::string title;
    std::string body;
};

struct SystemNotificationResponse {
    std::string identifier;
    std::optional<std::string> action;  ///< None for a click on the notification itself.
};

/// The services of the user's desktop. For the main thread only. No call runs the event loop or calls back
/// before it returns, so all of them may be made in the middle of an update.
class Desktop {
public:
    /// The chosen paths; none if the user cancelled.
    using PathsCallback = std::move_only_function<void(Result<std::vector<Path>>)>;
    using PathCallback = std::move_only_function<void(Result<std::optional<Path>>)>;
    /// Why the program that was handed a file did not show it, called on the main thread once it has ended.
    using FailedCallback = std::move_only_function<void(Error)>;

    virtual ~Desktop() = default;

    /// The connected screens, the primary one first.
    virtual std::vector<Display> displays() const = 0;
    virtual DesktopSettings settings() const = 0;
    /// The language of the user's interface, as in "pt-BR".
    virtual std::string locale() const = 0;

    /// Nothing if the clipboard is empty or holds no form that we know.
    virtual std::optional<ClipboardItem> read_clipboard() = 0;
    virtual void write_clipboard(ClipboardItem item) = 0;

    /// Shows the open panel.
    virtual void prompt_for_paths(PathPromptOptions options, PathsCallback done) = 0;
    /// Shows the save panel, which itself asks before a file is replaced. `folder` may be empty.
    virtual void prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) = 0;
    /// Brings the panel that waits for its answer in front of our windows and gives it the keyboard.
    virtual void raise_panel() = 0;

    /// Hands an address, or a file, to the program that the user has for it. Does not wait for that program,
    /// but fails if it cannot be started; `failed`, which may be empty, hears of it if it ends in failure.
    virtual Result<void> open_url(const std::string& url) = 0;
    virtual Result<void> open_path(const Path& path, FailedCallback failed) = 0;
    /// Shows `path` selected in the file manager, or failing that opens its folder. `failed`, which may be
    /// empty, hears if neither could be done.
    virtual void reveal_path(const Path& path, FailedCallback failed) = 0;

    virtual void show_notification(SystemNotification notification) = 0;
    virtual void dismiss_notification(const std::string& identifier) = 0;

    /// Brings all our windows in front of those of other programs.
    virtual void activate() = 0;
};

}  // namespace quorbin
