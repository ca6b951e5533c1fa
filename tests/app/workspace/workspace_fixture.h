#pragma once

#include "../shell/application_fixture.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

/// The application with a project open in its workspace.
class WorkspaceFixture : public ApplicationFixture {
protected:
    WorkspaceFixture()
        : made_(observe_new<Workspace>([this](const Entity<Workspace>& made) { workspace_ = made.weak(); })) {
    }

    /// Opens the project `name` of `folder`, whose main document is main.tex unless it exists already.
    void open_project(std::string_view name = "paper") {
        if (!os::exists(folder / name / "main.tex"))
            folder.write(fmt::format("{}/main.tex", name), "\\documentclass{article}\n");
        launch(folder / name);
        EXPECT_TRUE(loaded());
    }

    Entity<Workspace> workspace() const { return workspace_.upgrade(); }
    const Workspace& ws() const { return *workspace(); }
    /// What the source editor holds.
    std::string text() const { return ws().source->value(); }
    std::optional<std::string> open_path() const {
        const auto path = path_of(ws().document());
        return path ? std::optional(path->str()) : std::nullopt;
    }
    const disk_sync::Document& open_text() const { return *ws().text_document(); }
    std::string on_disk(std::string_view name) const {
        return os::read_file(ws().project->root() / name).value_or("<missing>");
    }

    void open_file(std::string_view path, std::optional<JumpTarget> place = {}, bool keep_focus = false) {
        run([&](Workspace& open, Context& window) {
            open.open_at(SharedString(path), place, keep_focus, window);
        });
        EXPECT_TRUE(loaded());
    }

    /// Calls `command(workspace, arguments..., window)` in the window, as a menu item or a key does.
    /// `command` may be a member of `Workspace`.
    template <typename Command, typename... Arguments>
    void run(Command&& command, Arguments&&... arguments) {
        update([&](Context& window) { workspace().update(command, arguments..., window); });
    }

    /// Selects `range` in the source editor.
    void select(Range range) {
        workspace()->source.update([&](tamsi::base::input::InputBaseState& editor) {
            tamsi::base::input::set_selected_range_with_direction(editor, range);
        });
    }
    void focus_source() {
        update([&](Context& window) { window.focus(ws().source->focus_handle()); });
    }
    /// Puts `typed` in place of the source editor's selection, as typing would, and lets the edit's jobs run.
    void type_into_source(std::string_view typed) {
        workspace()->source.update([&](tamsi::base::input::InputBaseState& editor) {
            editor.change_text(tamsi::base::input::TextReplacement::selections(typed),
                               tamsi::base::input::ChangeOptions::program());
        });
        settle();
    }

    /// How many underlines the source editor draws.
    size_t underlines() const {
        size_t count = 0;
        for (const auto layer : ws().source->display().decorations.text.layers())
            count += layer.size();
        return count;
    }
    /// Frames come at the pace of the display, so time must pass for a result to be drawn.
    [[nodiscard]] bool appears(std::string_view part) {
        return wait_until([&] {
            advance(std::chrono::milliseconds(20));
            return shows(part);
        });
    }

    /// Waits until the project's watcher has settled a batch of outside changes since this was called, after
    /// which `condition` holds; the changes that the watcher reports apart make one batch, as in the program.
    /// A batch comes only for a change to a watched folder made once the watch was set up and since the last
    /// wait (the clock stands still between waits, so none settles meanwhile): without one, this waits for
    /// ever, so wait on the state itself where the change may have come before.
    [[nodiscard]] bool watcher_settles(FunctionRef<bool()> condition) {
        const auto settled = ws().disk_sync->batches_settled();
        return wait_in_real_time([&] { return ws().disk_sync->batches_settled() > settled && condition(); });
    }
    [[nodiscard]] bool watcher_settles() {
        return watcher_settles([] { return true; });
    }
    /// Waits for the watcher's next batch with the clock standing still but for the batch's own delay, so
    /// that however long the system takes to bring the changes, no pause that the program times, in the
    /// typing or before an autosave, passes meanwhile.
    [[nodiscard]] bool watcher_settles_in_a_batch_delay() {
        const auto begun = ws().disk_sync->batches_begun();
        const auto settled = ws().disk_sync->batches_settled();
        if (!wait_until([&] { return ws().disk_sync->batches_begun() > begun; }))
            return false;
        advance(disk_sync::DiskSync::batch_delay);
        return wait_until([&] { return ws().disk_sync->batches_settled() > settled; });
    }

    /// Waits for the save that precedes a load, which lands off the main thread.
    [[nodiscard]] bool loaded() {
        return wait_until([&] { return !ws().opening && !ws().disk_sync->is_starting_watch(); });
    }

private:
    WeakEntity<Workspace> workspace_;
    Subscription made_;
};

}  // namespace quorbin::application
