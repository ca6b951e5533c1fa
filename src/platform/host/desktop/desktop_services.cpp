/*
 * Carries out what the application asks of the desktop as a whole, through Qt, the session bus or
 * a separately started program. Addresses and paths both end in open_with_default_program, after
 * steps that keep the target from reading as an option. Revealing a path goes to the bus first and
 * falls back to opening the parent folder. A program that exits with a failure is reported later,
 * through the main queue.
 */
#include "platform/host/desktop/desktop_services.h"

#include "os/process.h"
#include "os/system.h"
#include "platform/host/desktop/clipboard.h"
#include "platform/host/desktop/conversions.h"
#include "platform/host/desktop/dialogs.h"
#include "support/log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <fmt/format.h>

namespace quorbin::desktop {
namespace {

constexpr const char* opener = os::is_macos ? "open" : "xdg-open";

// The outcome starts with a slash or a dot, so that a relative name is not read as an option: -n
// becomes ./-n even when absolute() fails.
Path made_absolute(const Path& path) {
    std::error_code error;
    Path whole = std::filesystem::absolute(path, error);
    return error ? "." / path : whole;
}

}  // namespace

/// `target` must not look like an option.
Result<void> DesktopServices::open_with_default_program(const std::string& target, FailedCallback failed) {
    // The exit handler holds its own reference to the queue rather than `this`, so it does not
    // need this object to be there still when the program ends.
    return os::spawn_detached(
        {.program = opener, .arguments = {target}},
        [queue = queue_, failed = std::move(failed)](os::ExitStatus status) mutable {
            if (status.success())
                return;
            // For open_url, which passes no callback, the log is the one trace of a failed exit.
            log::warn("{} exited with {}", opener, status.to_string());
            if (failed)
                queue->post([failed = std::move(failed), status]() mutable {
                    failed(Error(fmt::format("{} exited with {}", opener, status.to_string())));
                });
        });
}

std::vector<Display> DesktopServices::displays() const {
    std::vector<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.push_back(
            {display_id(*screen), to_bounds(screen->geometry()), to_bounds(screen->availableGeometry())});
    return displays;
}

// value(0) gives an empty string for an empty list; that and the C locale, which names no
// language, become en.
std::string DesktopServices::locale() const {
    const QString language = QLocale::system().uiLanguages().value(0);
    return language.isEmpty() || language == "C" ? "en" : language.toStdString();
}

std::optional<ClipboardItem> DesktopServices::read_clipboard() {
    // The data still belongs to the clipboard, so it is converted at once and the pointer is not
    // kept.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? to_clipboard_item(*data) : std::nullopt;
}

void DesktopServices::write_clipboard(ClipboardItem item) {
    QGuiApplication::clipboard()->setMimeData(to_mime_data(item).release());
}

void DesktopServices::prompt_for_paths(PathPromptOptions options, PathsCallback done) {
    show_open_panel(panel_owner_, options, std::move(done),
                    [this](const Keystroke& keystroke) { return key_in_panel(keystroke); });
}

void DesktopServices::prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) {
    show_save_panel(panel_owner_, folder, suggested_name, std::move(done),
                    [this](const Keystroke& keystroke) { return key_in_panel(keystroke); });
}

void DesktopServices::raise_panel() {
    raise_pending_panel();
}

// Refuses -x for its dash and notes.txt for its missing scheme, while mailto:someone passes.
Result<void> DesktopServices::open_url(const std::string& url) {
    // Addresses come from documents. Without a scheme, one would be taken for an option or for a file.
    if (url.starts_with('-') || QUrl(to_qt(url)).scheme().isEmpty())
        return fail("{} is not a complete address", url);
    return open_with_default_program(url, {});
}

Result<void> DesktopServices::open_path(const Path& path, FailedCallback failed) {
    return open_with_default_program(made_absolute(path).native(), std::move(failed));
}

void DesktopServices::reveal_path(const Path& path, FailedCallback failed) {
    const Path whole = os::normalized(made_absolute(path));
    // Without a bus this is called at once, so even a failure to start the program comes later.
    auto otherwise = [this, whole, failed = std::make_shared<FailedCallback>(std::move(failed))] {
        // Copied for two routes: open_path takes one for a failed exit, and the queue gets the
        // other for a failed start. The shared pointer lets both reach the same callback.
        auto tell = [failed](Error error) {
            if (*failed)
                (*failed)(std::move(error));
        };
        if (Result<void> started = open_path(whole.parent_path(), tell); !started) {
            log::warn("{}", started.error().chain());
            queue_->post([tell, error = std::move(started).error()]() mutable { tell(std::move(error)); });
        }
    };
    bus_.show_in_file_manager(whole, std::move(otherwise));
}

void DesktopServices::activate() {
    // Qt lists the newest window first, so the main window ends up in front.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            bring_to_front(*window);
    }
}

// Hashes the name alone, so displays() and DesktopWindow::display give the same id for a screen,
// wherever it is placed.
DisplayId display_id(const QScreen& screen) {
    return qHash(screen.name());
}

void bring_to_front(QWindow& window) {
    // Clears just the minimised bit: a window that was maximised as well comes back maximised.
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.raise();
    window.requestActivate();
}

}  // namespace quorbin::desktop
