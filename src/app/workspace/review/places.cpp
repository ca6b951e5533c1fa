/*
 * Keeps the open file's comment threads at their places in its text while that text is opened,
 * edited, reloaded and saved. `Live` holds the places: edits are applied to it at once, while
 * searches for a place run in the background and hand their result back through the weak workspace
 * handle. Each result is installed in `Live` first, then the thread at the caret is worked out
 * again, and then the marks are painted. A save that comes in while a reload is still pending is
 * put off until that reload lands.
 */
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::review {

namespace {

Task<> run_placement(WeakEntity<Workspace> workspace, Place job) {
    Placement result = co_await in_background([job = std::move(job)] { return job.run(); });
    workspace.update([&](Workspace& self) {
        // When `finish_place` returns false, the caret's thread and the marks stay as they are and
        // nobody is notified.
        if (!self.review->live.finish_place(std::move(result)))
            return;
        ranges_landed(self);
        paint_comments(self);
        self.notify();
    });
}

Task<> run_reload(WeakEntity<Workspace> workspace, Reload job) {
    ReloadResult result = co_await in_background([job = std::move(job)] { return job.run(); });
    workspace.update([&](Workspace& self) {
        Live& live = self.review->live;
        if (!live.finish_reload(std::move(result)))
            return;
        ranges_landed(self);
        // The flag is cleared before the call because `comments_saved_text` may set it again if
        // places are still pending. A save made during the reload is thus written once, here, with
        // the places the reload found.
        if (std::exchange(live.save_deferred, false))
            comments_saved_text(self);
        place_open_file_threads(self);
        paint_comments(self);
        self.notify();
    });
}

}  // namespace

void place_open_file_threads(Workspace& workspace) {
    const auto file = comment_file(workspace);
    if (!file)
        return;
    Review& review = *workspace.review;
    std::vector<Candidate> candidates;
    // Only open threads of this file become candidates, so resolved ones are not searched for.
    // Each brings the text its anchor was captured in, if that was fetched.
    for (const Listed& entry : review.threads) {
        if (entry.thread.is_open() && entry.thread.file == *file)
            candidates.push_back({entry.thread.id, entry.thread.anchor, entry.base});
    }
    if (auto job = review.live.begin_place(candidates))
        review.place_task = run_placement(weak_from(&workspace), std::move(*job));
}

void comments_file_changed(Workspace& workspace) {
    Review& review = *workspace.review;
    // The new text must be in `Live` before placing starts, since the candidates are searched for
    // in it. `at_caret` is cleared because its thread was tracked in the previous text. Painting
    // right away does not wait for the background placement, which paints again when it lands.
    review.live.reset(workspace.source->text());
    review.at_caret.reset();
    place_open_file_threads(workspace);
    paint_comments(workspace);
    if (workspace.side_panel() == SidePanel::Review)
        reload_comments(workspace);
}

void follow_source_edits(Review& review, const Entity<tamsi::base::input::InputBaseState>& source,
                         std::span<const EditRecord> edits, FunctionRef<void(const ThreadId&)> confirmed) {
    // Read before `apply`, which may change what is tracked. With nothing tracked before the edit,
    // or with places that merely shifted, the editor has already moved its own marks and painting
    // is skipped, unless a paint was put off earlier.
    const bool was_idle = review.live.is_idle();
    for (const ThreadId& id : review.live.apply(edits))
        confirmed(id);
    if (review.paint_due || (!was_idle && !review.live.only_moved()))
        paint(review, source);
}

void comments_follow_edits(Workspace& workspace, std::span<const EditRecord> edits) {
    Review& review = *workspace.review;
    const bool was_idle = review.live.is_idle();
    follow_source_edits(review, workspace.source, edits, [&](const ThreadId& id) {
        if (auto kept = keep_comment_place(workspace, id); !kept) {
            // One alert stands for a whole run of failures: three failed threads in a row alert
            // once, and a success in between arms the alert again.
            if (!std::exchange(review.place_alerted, true))
                workspace.alert(
                    fmt::format("A comment's place in the text wasn't saved: {}", kept.error().chain()));
        } else {
            review.place_alerted = false;
        }
    });
    // The visual editor's offsets do not move by themselves, so they are painted even after an
    // edit that only shifted places.
    if (!was_idle)
        paint_visual_comments(workspace);
    // The caret was looked at when the editor changed, before its places had followed the change.
    select_comment_at_caret(workspace);
}

void comments_follow_reload(Workspace& workspace) {
    Review& review = *workspace.review;
    Live& live = review.live;
    // With nothing tracked, being placed, pending or drafted there is nothing to carry over, so
    // the text is taken as new and the threads are placed from their stored anchors.
    if (live.tracked().empty() && !live.placing() && !live.pending() && !live.draft) {
        live.reset(workspace.source->text());
        place_open_file_threads(workspace);
        return;
    }
    auto job = live.begin_reload(workspace.source->text(), [&](const ThreadId& id) -> std::optional<Anchor> {
        auto entry =
            std::ranges::find(review.threads, id, [](const Listed& listed) { return listed.thread.id; });
        // A thread that has left the list since it was tracked yields no anchor.
        return entry == review.threads.end() ? std::nullopt : std::optional(entry->thread.anchor);
    });
    paint_comments(workspace);
    review.follow_task = run_reload(weak_from(&workspace), std::move(job));
}

void comments_saved_text(Workspace& workspace) {
    const auto file = comment_file(workspace);
    if (!file)
        return;
    Review& review = *workspace.review;
    // Until the reload lands the places are not settled, so only the wish to save is recorded;
    // `run_reload` calls this function again.
    if (review.live.pending()) {
        review.live.save_deferred = true;
        return;
    }
    const auto places = review.live.to_save();
    if (places.empty())
        return;
    if (auto saved = review.store.follow_ranges(*file, workspace.source->value(), places); !saved) {
        if (!std::exchange(review.save_alerted, true))
            workspace.alert(
                fmt::format("The comments' places in the text weren't saved: {}", saved.error().chain()));
    } else {
        review.save_alerted = false;
        sync_written(workspace);
    }
}

// Succeeds without writing when the thread has no place or no anchor can be captured from its
// range. Otherwise the store is written first: if that fails, the function returns early and the
// thread stays marked as fuzzy, so the guess is not taken as confirmed.
Result<> keep_comment_place(Workspace& workspace, const ThreadId& id) {
    Review& review = *workspace.review;
    const Tracked* thread = review.live.placed(id);
    if (!thread)
        return {};
    const auto anchor = Anchor::capture(review.live.current().to_string(), thread->range);
    if (!anchor)
        return {};
    TRY(review.store.reattach(id, *anchor));
    sync_written(workspace);
    review.live.placed(id)->fuzzy = false;
    refresh_thread(workspace, id);
    return {};
}

void ranges_landed(Workspace& workspace) {
    Review& review = *workspace.review;
    // The start of the selection counts as the caret: a selection from 10 to 20 is looked up at
    // 10.
    review.at_caret = thread_at(review, workspace.source->selections().active_range().start);
}

std::optional<ThreadId> thread_at(const Review& review, size_t caret) {
    // Threads may cover the same text: the one already at the caret stays while the caret is in it, so
    // that choosing a card, which puts the caret in its text, does not choose the first of them instead.
    if (review.at_caret) {
        if (const Tracked* current = review.live.placed(*review.at_caret);
            current && current->range.contains(caret))
            return review.at_caret;
    }
    // The first match in tracked order wins. With A over 0 to 20 listed before B over 5 to 10, and
    // B at the caret, offset 7 keeps B, while offset 15 leaves B and falls through to A.
    for (const Tracked& thread : review.live.tracked()) {
        if (thread.range.contains(caret))
            return thread.id;
    }
    return std::nullopt;
}

}  // namespace quorbin::application::review
