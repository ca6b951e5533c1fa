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

namespace quorbin::desktop {
namespace {

constexpr const char* opener = os::is_macos ? "open" : "xdg-open";

/// `target` must not look like an option.
Result<void> open_with_default_program(const std::string& target) {
    return os::spawn_detached({.program = opener, .arguments = {target}}, [](os::ExitStatus status) {
        if (!status.success())
            log::warn("{} exited with {}", opener, status.to_string());
    });
}

Path made_absolute(const Path& path) {
    std::error_code error;
    Path whole = std::filesystem::absolute(path, error);
    return error ? "." / path : whole;
}

}  // namespace

std::vector<Display> DesktopServices::displays() const {
    std::vector<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.push_back(
            {display_id(*screen), to_bounds(screen->geometry()), to_bounds(screen->availableGeometry())});
    return displays;
}

std::string DesktopServices::locale() const {
    const QString language = QLocale::system().uiLanguages().value(0);
    return language.isEmpty() || language == "C" ? "en" : language.toStdString();
}

std::optional<ClipboardItem> DesktopServices::read_clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? to_clipboard_item(*data) : std::nullopt;
}

void DesktopServices::write_clipboard(ClipboardItem item) {
    QGuiApplication::clipboard()->setMimeData(to_mime_data(item).release());
}

void DesktopServices::prompt_for_paths(PathPromptOptions options, PathsCallback done) {
    show_open_panel(panel_owner_, options, std::move(done));
}

void DesktopServices::prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) {
    show_save_panel(panel_owner_, folder, suggested_name, std::move(done));
}

Result<void> DesktopServices::open_url(const std::string& url) {
    // Addresses come from documents. Without a scheme, one would be taken for an option or for a file.
    if (url.starts_with('-') || QUrl(to_qt(url)).scheme().isEmpty())
        return fail("{} is not a complete address", url);
    return open_with_default_program(url);
}

Result<void> DesktopServices::open_path(const Path& path) {
    return open_with_default_program(made_absolute(path).native());
}

void DesktopServices::reveal_path(const Path& path) {
    const Path whole = os::normalized(made_absolute(path));
    bus_.show_in_file_manager(whole, [this, whole] { log::if_failed(open_path(whole.parent_path())); });
}

void DesktopServices::activate() {
    // Qt lists the newest window first, so the main window ends up in front.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            bring_to_front(*window);
    }
}

DisplayId display_id(const QScreen& screen) {
    return qHash(screen.name());
}

void bring_to_front(QWindow& window) {
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.raise();
    window.requestActivate();
}

}  // namespace quorbin::desktop
