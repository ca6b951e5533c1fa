#pragma once

#include "platform/window/desktop.h"

#include <deque>

namespace quorbin {

/// A desktop that only remembers what it was asked, and answers what a test has set.
class HeadlessDesktop final : public Desktop {
public:
    struct OpenPanel {
        PathPromptOptions options;
        PathsCallback done;
    };

    struct SavePanel {
        Path folder;
        std::string suggested_name;
        PathCallback done;
    };

    std::vector<Display> displays() const override { return screens; }
    DesktopSettings settings() const override { return chosen_settings; }
    std::string locale() const override { return language; }

    std::optional<ClipboardItem> read_clipboard() override {
        ++clipboard_reads;
        return clipboard;
    }
    void write_clipboard(ClipboardItem item) override { clipboard = std::move(item); }

    void prompt_for_paths(PathPromptOptions options, PathsCallback done) override;
    void prompt_for_new_path(Path folder, std::string suggested_name, PathCallback done) override;
    void raise_panel() override { ++panel_raises; }

    Result<void> open_url(const std::string& url) override;
    Result<void> open_path(const Path& path, FailedCallback failed) override;
    void reveal_path(const Path& path, FailedCallback failed) override;

    void show_notification(SystemNotification notification) override;
    void dismiss_notification(const std::string& identifier) override;
    void activate() override {}

    std::vector<Display> screens{{1, {{}, {1600, 1000}}, {{}, {1600, 1000}}}};
    DesktopSettings chosen_settings;
    std::string language = "en-US";
    std::optional<ClipboardItem> clipboard;
    std::size_t clipboard_reads = 0;
    /// The panels that wait for an answer, the oldest first.
    std::deque<OpenPanel> open_panels;
    std::deque<SavePanel> save_panels;
    std::size_t panel_raises = 0;
    std::vector<std::string> opened_urls;
    std::vector<Path> opened_paths;
    std::vector<Path> revealed_paths;
    /// What hears of a failure of each path that was opened or revealed, in the order of asking; a test calls
    /// one, outside any update, to make that program fail.
    std::vector<FailedCallback> openers;
    std::vector<SystemNotification> notifications;
};

}  // namespace quorbin
