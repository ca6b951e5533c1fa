#include "app/common/debounce.h"
#include "app/workspace/disk_events.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "app/workspace/history/panel.h"
#include "app/workspace/workspace.h"
#include "core/history/store.h"
#include "core/text_file.h"

#include <fmt/format.h>

namespace quorbin::application::history {

using namespace std::chrono_literals;
using core::history::Before;
using core::history::Store;
using Taken = Result<std::optional<Version>>;

namespace {

/// Saves bring at most one "edited" version in this time.
constexpr Duration edit_interval = 300s;

/// Tells of the first of a run of failures, and has the view show a new version.
void recorded(Workspace& workspace, const Taken& taken) {
    History& history = *workspace.history;
    if (!taken && !history.failing)
        workspace.alert(fmt::format("History couldn't record a version: {}", taken.error().chain()));
    history.failing = !taken;
    if (taken && *taken)
        reload_versions(workspace);
}

Task<> follow(WeakEntity<Workspace> workspace, Task<Taken> take) {
    const Taken taken = co_await std::move(take);
    workspace.update([&](Workspace& self) { recorded(self, taken); });
}

}  // namespace

History::History(const Path& root) : store(std::make_shared<const Store>(root)) {}

History::~History() = default;

Task<> record(Workspace& workspace, Reason why) {
    History& history = *workspace.history;
    history.last_recorded = now();
    history.pending.cancel();
    history.saved.clear();
    // The store's lock may keep it waiting, for another recording of this project or another program's.
    auto take = in_blocking_pool(
        [store = history.store, why](std::stop_token stop) { return store->take(why, {}, stop); });
    return follow(weak_from(&workspace), std::move(take));
}

void join(Workspace& workspace) {
    workspace.keep(
        workspace.subscribe<Written>(entity_from(&workspace), [](Workspace& self, const Written& written) {
            // Local history keeps no file that the editor could not open again.
            if (written.bytes->size() <= core::text_file::size_limit)
                wrote(self, written.path.view(), written.bytes);
        }));
    workspace.keep(workspace.subscribe<ChangedOnDisk>(entity_from(&workspace),
                                                      [](Workspace& self, const ChangedOnDisk& changed) {
                                                          record_outside_change(self, changed.paths);
                                                          refresh_diff(self);
                                                      }));
}

void wrote(Workspace& workspace, std::string_view path, WrittenBytes bytes) {
    History& history = *workspace.history;
    if (bytes->size() <= core::text_file::size_limit)
        history.saved.insert_or_assign(std::string(path), std::move(bytes));
    if (history.pending.is_pending())
        return;
    Duration delay{};
    if (history.last_recorded) {
        const Duration since = now() - *history.last_recorded;
        delay = since >= edit_interval ? Duration{} : edit_interval - since;
    }
    history.pending = debounce::after(delay, workspace, [](Workspace& self) {
        // The recording drops the task that runs this, which goes on to its end.
        record(self, Reason::Edited).detach();
    });
}

namespace {

/// Records the outside changes that are waiting: the project just before them, then as it is.
void record_waiting_changes(Workspace& workspace) {
    History& history = *workspace.history;
    if (history.recording_outside || !history.outside)
        return;
    auto outside = std::move(*std::exchange(history.outside, std::nullopt));
    history.recording_outside = true;
    Before before{.changed = {outside.changed.begin(), outside.changed.end()}, .saved = {}};
    for (const auto& [path, bytes] : outside.saved)
        before.saved.emplace(path, *bytes);
    auto take = in_blocking_pool(
        [store = history.store, before = std::move(before),
         after = outside.restored ? Reason::Restored : Reason::Edited](std::stop_token stop) -> Taken {
            auto first = TRY(store->take(Reason::Edited, before, stop));
            auto second = TRY(store->take(after, {}, stop));
            return second ? std::move(second) : std::move(first);
        });
    spawn([workspace = weak_from(&workspace), take = std::move(take)]() mutable -> Task<> {
        const Taken taken = co_await std::move(take);
        workspace.update([&](Workspace& self) {
            self.history->recording_outside = false;
            recorded(self, taken);
            record_waiting_changes(self);
        });
    }).detach();
}

}  // namespace

void record_outside_change(Workspace& workspace, const Paths& changed) {
    History& history = *workspace.history;
    history.last_recorded = now();
    history.pending.cancel();
    auto& waiting = history.outside ? *history.outside : history.outside.emplace();
    waiting.restored &= std::ranges::all_of(
        changed, [&](const std::string& path) { return history.restoring.contains(path); });
    waiting.changed.insert(changed.begin(), changed.end());
    // What the editor wrote last is what the project held just before the later change.
    for (auto& [path, bytes] : history.saved)
        waiting.saved.insert_or_assign(path, std::move(bytes));
    history.saved.clear();
    record_waiting_changes(workspace);
}

Result<> keep_unsaved(Workspace& workspace, std::string path, std::string bytes) {
    History& history = *workspace.history;
    history.last_recorded = now();
    history.pending.cancel();
    Before before{.changed = {}, .saved = {{std::move(path), std::move(bytes)}}};
    // It blocks, while another recording holds the store's lock too, since the program is about to end.
    TRY(history.store->take(Reason::Edited, before));
    return {};
}

}  // namespace quorbin::application::history
