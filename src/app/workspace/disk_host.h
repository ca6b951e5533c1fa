/*
 * Adapts the workspace to the disk sync: calls read or replace the open file's text, and news from
 * the disk goes out as events that the workspace emits.
 */
#pragma once

#include "app/workspace/disk_sync/host.h"

namespace quorbin::application {

class Workspace;

/// The workspace as its disk sync sees it, for the length of one update of the workspace.
class DiskHost final : public disk_sync::Host {
public:
    explicit DiskHost(Workspace& workspace) : workspace_(workspace) {}

    disk_sync::DiskSync& disk_sync() override;
    // The result holds the workspace weakly and builds a new host for each call, so it may outlive
    // this one.
    disk_sync::Reach reach() override;
    WindowHandle window() override;
    disk_sync::Document* document() override;
    std::string text() override;
    Rope text_snapshot() override;
    std::uint64_t text_generation() override;
    void redraw() override;
    void alert(std::string message) override;
    void notify_user(std::string message) override;
    void notify_unreadable(std::string message) override;
    void file_readable() override;
    void wrote(std::string_view path, const disk_sync::Bytes& bytes) override;
    void edited() override;
    void asking_which_version() override;
    void replace_text(std::string text) override;
    // Unlike `replace_text`, starts the editor's history over and emits `Reloaded`.
    void show_disk_text(std::string text) override;
    void comments_changed() override;
    void repository_changed() override;
    void files_changed(const disk_sync::Paths& paths) override;
    void watch_began() override;
    // Closes the shown image only if `paths` has it and its file is gone.
    void shown_file_changed(const disk_sync::Paths& paths) override;
    void pdf_changed() override;

private:
    Workspace& workspace_;
};

}  // namespace quorbin::application
