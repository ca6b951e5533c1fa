#pragma once

#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/disk_sync/document.h"
#include "core/files.h"
#include "os/files.h"
#include "platform/entity/model.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorbin::application::disk_sync::test {

namespace text_file = core::text_file;

/// A workspace reduced to what the disk sync asks of it: one open file, an editor's text, and a log of
/// everything it was told to do.
class SyncHost : public Model, public Host {
public:
    SyncHost(core::Project project, WindowHandle window, SyncNames sync_names = os::sync_folder)
        : sync(project, std::move(sync_names)), project_(project), window_(window) {}

    /// Opens `path` as the file on disk holds it.
    void open(std::string path, text_file::Encoding encoding = text_file::Encoding::Utf8) {
        auto bytes = os::read_file(*project_.resolve(path)).value_or("");
        editor_text = text_file::decode(bytes, encoding).value().text;
        open_document = Document::opened(SharedString(path), bytes, encoding);
    }
    /// What typing does to the workspace.
    void type(std::string new_text) {
        editor_text = std::move(new_text);
        ++generation;
        edited();
    }

    DiskSync& disk_sync() override { return sync; }
    Reach reach() override {
        return [weak = weak_from(this)](FunctionRef<void(Host&)> f) {
            return weak.update([&](SyncHost& self) { f(self); });
        };
    }
    WindowHandle window() override { return window_; }
    Document* document() override { return open_document ? &*open_document : nullptr; }
    std::string text() override { return editor_text; }
    Rope text_snapshot() override {
        Rope snapshot(editor_text);
        if (on_snapshot)
            std::exchange(on_snapshot, {})(*this);
        return snapshot;
    }
    std::uint64_t text_generation() override { return generation; }
    void redraw() override {}
    void alert(std::string message) override { log("alert: " + message); }
    void notify_user(std::string message) override { log(message); }
    void notify_unreadable(std::string message) override {
        unreadable = true;
        log(message);
    }
    void file_readable() override {
        if (std::exchange(unreadable, false))
            log("readable");
    }
    void wrote(std::string_view path, const Bytes& bytes) override {
        log(fmt::format("wrote {}: {}", path, *bytes));
    }
    void edited() override {
        if (open_document)
            open_document->dirty = true;
        sync.edited(*this);
    }
    void asking_which_version() override { log("asking which version"); }
    void replace_text(std::string new_text) override { type(std::move(new_text)); }
    void show_disk_text(std::string new_text) override {
        editor_text = std::move(new_text);
        ++generation;
    }
    void comments_changed() override { log("comments changed"); }
    void repository_changed() override { log("repository changed"); }
    void files_changed(const Paths& paths) override { log(fmt::format("changed {}", fmt::join(paths, " "))); }
    void watch_began() override {}
    void shown_file_changed(const Paths&) override { log("shown file changed"); }
    void pdf_changed() override { log("pdf"); }

    std::vector<std::string> take_log() { return std::exchange(log_, {}); }
    const std::vector<std::string>& said() const { return log_; }

    DiskSync sync;
    std::optional<Document> open_document;
    std::string editor_text;
    std::uint64_t generation = 0;
    /// Runs once, just after a save takes its snapshot of the text: what happens while it is encoded.
    std::function<void(SyncHost&)> on_snapshot;
    /// Whether a notice of the open file being unreadable is up.
    bool unreadable = false;

private:
    void log(std::string line) { log_.push_back(std::move(line)); }

    core::Project project_;
    WindowHandle window_;
    std::vector<std::string> log_;
};

}  // namespace quorbin::application::disk_sync::test
