/*
 * Carries out what the user does with comment threads, from writing one to applying its
 * suggestion. A command that writes goes to the store first and changes the shared review state
 * only once the store has accepted; applying a suggestion is the exception, as it edits the text
 * first. The list entry is then refreshed or removed, and marks and panel are repainted. One
 * composer serves new comments and replies: a draft range means a new comment, otherwise the text
 * answers the selected thread.
 */
#include "app/common/dialogs.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <algorithm>

namespace quorbin::application::review {

namespace {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

void tell(Context& window, std::string message) {
    tamsi::push_notification(window, std::move(message));
}

void not_saved(Context& window, const Error& error) {
    tell(window, fmt::format("Couldn't save the comment: {}", error.chain()));
}

Range selection_of(const Workspace& workspace) {
    return workspace.source->selections().active_range();
}

// The pointer leads into `review.threads`, so it must not be used after an entry is added, erased
// or sorted; `refresh_thread` may do the first and the last.
Listed* listed(Review& review, const ThreadId& id) {
    auto found = std::ranges::find(review.threads, id, [](const Listed& entry) { return entry.thread.id; });
    return found == review.threads.end() ? nullptr : &*found;
}

void clear_composer(Review& review) {
    review.composer.update([](InputBaseState& box) {
        box.change_text(TextReplacement::whole(""), ChangeOptions::start_over());
    });
}

void focus_composer(Review& review, Context& window) {
    window.focus(review.composer->focus_handle());
}

std::string without_crlf(std::string_view text) {
    return replace_all(text, "\r\n", "\n");
}

/// Marks and panel follow a change of the threads.
void repaint(Workspace& workspace) {
    paint_comments(workspace);
    workspace.notify();
}

}  // namespace

std::optional<std::string> comment_file(const Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !core::review::is_commentable(open->path.view()))
        return std::nullopt;
    return open->path.str();
}

void add_comment(Workspace& workspace, Context& window) {
    const auto file = comment_file(workspace);
    if (!file)
        return tell(window, "Comments go on LaTeX files (.tex, .sty, .cls, .ltx).");
    const Range selection = selection_of(workspace);
    if (selection.empty())
        return tell(window, fmt::format("Select the text in {} to comment on first.", *file));
    Review& review = *workspace.review;
    review.live.draft = selection;
    // A new comment and a selected thread exclude each other here, so that the composer's text has
    // one destination.
    review.selected.reset();
    // Toggling a panel that is already open would close it and drop the draft just set.
    if (workspace.side_panel() != SidePanel::Review)
        toggle_review(workspace, window);
    clear_composer(review);
    focus_composer(review, window);
    repaint(workspace);
}

void submit_comment(Workspace& workspace, Context& window) {
    Review& review = *workspace.review;
    // Text of nothing but blanks counts as empty and posts nothing.
    const std::string text(trim(review.composer->value()));
    if (text.empty())
        return;
    std::optional<ThreadId> posted;
    const auto file = comment_file(workspace);
    if (review.live.draft && file) {
        const Range range = *review.live.draft;
        // The anchor is taken from the text as it is now, since the draft range has followed the
        // edits made while the comment was written. If it can't be captured, the draft goes but
        // the typed words stay in the box.
        const auto anchor = Anchor::capture(workspace.source->value(), range);
        if (!anchor) {
            review.live.draft.reset();
            tell(window, "The text to comment on is gone. Select it again.");
            return repaint(workspace);
        }
        auto opened = review.store.open(review.author, *file, *anchor, text);
        // Returning here leaves both draft and composer as they were, so the user can submit
        // again.
        if (!opened)
            return not_saved(window, opened.error());
        review.live.draft.reset();
        review.live.insert(*opened, range);
        posted = *opened;
    } else if (review.selected) {
        if (auto replied = review.store.reply(*review.selected, review.author, text); !replied)
            return not_saved(window, replied.error());
        posted = review.selected;
    } else {
        return;
    }
    sync_written(workspace);
    refresh_thread(workspace, *posted);
    review.selected = posted;
    clear_composer(review);
    repaint(workspace);
}

void delete_comment(Workspace& workspace, const ThreadId& id, Context& window) {
    ConfirmPrompt prompt{
        .title = "Delete this comment thread?",
        .message =
            "It leaves the review, also for those who share the project. Its messages stay in its file "
            "in .quorbin/comments.",
        .ok_label = "Delete",
        .destructive = true,
    };
    // The answer comes later, when the workspace may be gone and the caller's `id` too: hence the
    // weak reference and the copied id.
    confirm(prompt, window, [weak = weak_from(&workspace), id](Context& window) {
        weak.update([&](Workspace& workspace) {
            Review& review = *workspace.review;
            if (auto removed = review.store.remove(id, review.author); !removed)
                return tell(window, fmt::format("Couldn't delete the comment: {}", removed.error().chain()));
            sync_written(workspace);
            // The entry is taken out by hand because `refresh_thread` only updates or adds
            // entries. Both counters go up as they do there.
            ++review.revision;
            std::erase_if(review.threads, [&](const Listed& entry) { return entry.thread.id == id; });
            ++review.threads_version;
            review.live.forget(id);
            repaint(workspace);
        });
    });
}

void set_comment_resolved(Workspace& workspace, const ThreadId& id, bool resolved, Context& window) {
    Review& review = *workspace.review;
    if (auto written = review.store.set_resolved(id, review.author, resolved); !written)
        return not_saved(window, written.error());
    sync_written(workspace);
    refresh_thread(workspace, id);
    // A resolved thread is no longer followed through edits. Reopening it has to find its place in
    // the open file again, as its range was forgotten.
    if (resolved)
        review.live.forget(id);
    else
        place_open_file_threads(workspace);
    repaint(workspace);
}

void reattach_comment(Workspace& workspace, const ThreadId& id, Context& window) {
    Review& review = *workspace.review;
    const Range selection = selection_of(workspace);
    const auto anchor = Anchor::capture(workspace.source->value(), selection);
    const Listed* entry = listed(review, id);
    const auto file = comment_file(workspace);
    // A thread can be attached anew only within its own file. `entry` is last used here, before
    // `refresh_thread` may move the list's entries.
    if (!entry || !file || entry->thread.file != *file || !anchor)
        return tell(window, "Select the text in this file to attach the comment to.");
    if (auto written = review.store.reattach(id, *anchor); !written)
        return not_saved(window, written.error());
    sync_written(workspace);
    refresh_thread(workspace, id);
    // Replaces the earlier place together with its guess and detached flags, since `insert`
    // forgets the thread first.
    review.live.insert(id, selection);
    repaint(workspace);
}

void confirm_comment(Workspace& workspace, const ThreadId& id, Context& window) {
    if (auto kept = keep_comment_place(workspace, id); !kept)
        return not_saved(window, kept.error());
    repaint(workspace);
}

// Gives the text the thread covers now, and whether it already equals the suggestion. Nothing is
// returned for a thread without a placed range, or with one that runs past the end of the text.
std::optional<std::pair<std::string, bool>> suggestion_target(const Workspace& workspace, const ThreadId& id,
                                                              std::string_view suggestion) {
    const Tracked* thread = workspace.review->live.placed(id);
    if (!thread || thread->range.end > workspace.source->text().size())
        return std::nullopt;
    std::string current = workspace.source->text().slice(thread->range);
    // Line ends don't count as a difference: "a\r\nb" in the file equals "a\nb" in the suggestion.
    const bool same = without_crlf(current) == without_crlf(suggestion);
    return std::pair{std::move(current), same};
}

void apply_suggestion(Workspace& workspace, const ThreadId& id, Context& window) {
    Review& review = *workspace.review;
    const Listed* entry = listed(review, id);
    if (!entry || !entry->thread.suggestion)
        return;
    const Tracked* thread = review.live.placed(id);
    if (!thread)
        return tell(window, "Open the commented text to apply the suggestion.");
    // Copied, because `refresh_thread` below overwrites the entry it comes from.
    const std::string suggestion = entry->thread.suggestion->text;
    const auto target = suggestion_target(workspace, id, suggestion);
    if (!target || target->second)
        return;
    // In a CRLF file the suggestion is first brought to plain "\n". Otherwise a "\r\n" already in
    // it would become "\r\r\n".
    const std::string replacement = uses_crlf(workspace.source->value())
                                        ? replace_all(without_crlf(suggestion), "\n", "\r\n")
                                        : suggestion;
    // Copied before the edit, which may move the tracked range.
    const Range range = thread->range;
    // Must come before the edit. Following recognises the old and new text by this pair and lets
    // the range take over the replacement, even one of a single character, and also when it is
    // undone.
    review.live.applying(id, target->first, replacement);
    workspace.source.update([&](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, range);
        editor.change_text(TextReplacement::selections(replacement), ChangeOptions::program());
    });
    // The text has already changed by now, so a failed write is only reported and the edit stays.
    if (auto written = review.store.applied(id, review.author); !written)
        not_saved(window, written.error());
    else
        sync_written(workspace);
    refresh_thread(workspace, id);
    // The notes lose the suggestion now that it is applied.
    paint_comments(workspace);
    workspace.restore_editor_focus(window);
    workspace.notify();
}

void select_comment_at_caret(Workspace& workspace) {
    Review& review = *workspace.review;
    // Ranges mean something only for the text they were followed to. While the editor's text is a
    // different one, a lookup at the caret could hit the wrong thread.
    if (review.live.is_idle() || !review.live.follows(workspace.source->text()))
        return;
    const std::optional<ThreadId> found = thread_at(review, selection_of(workspace).start);
    // Only entering another thread counts. If the user picks thread B in the panel while the caret
    // stays in A, moving within A does not take the selection back.
    if (found == review.at_caret)
        return;
    review.at_caret = found;
    // A comment being written keeps the box and the selection, whatever the caret passes through.
    if (!found || review.live.draft || found == review.selected)
        return;
    review.selected = found;
    clear_composer(review);
    repaint(workspace);
}

void refresh_thread(Workspace& workspace, const ThreadId& id) {
    Review& review = *workspace.review;
    // Goes up even if the thread can't be read, whereas `threads_version` goes up only when the
    // list changes.
    ++review.revision;
    auto thread = review.store.thread(id);
    if (!thread)
        return;
    ++review.threads_version;
    // Only the thread itself is replaced; the other fields of the entry keep their values.
    if (Listed* entry = listed(review, id)) {
        entry->thread = std::move(*thread);
        return;
    }
    review.threads.push_back({std::move(*thread), std::nullopt, nullptr, false});
    // Keeps the list in id order after the new entry was put at its end.
    std::ranges::stable_sort(review.threads, {}, [](const Listed& entry) { return entry.thread.id; });
}

void toggle_review(Workspace& workspace, Context& window) {
    Review& review = *workspace.review;
    if (workspace.side_panel() == SidePanel::Review) {
        workspace.show_side_panel(SidePanel::None);
        // A draft can't outlive the panel that holds its composer. The marks are painted again
        // only if there was one.
        if (std::exchange(review.live.draft, std::nullopt))
            paint_comments(workspace);
        // Not the source editor's handle alone: with only the PDF shown it is not drawn, and the keys would
        // go nowhere.
        workspace.restore_editor_focus(window);
        workspace.notify();
        return;
    }
    // The panel it takes the place of may have had the keyboard.
    if (workspace.side_panel() != SidePanel::None)
        workspace.restore_editor_focus(window);
    workspace.show_side_panel(SidePanel::Review);
    reload_comments(workspace);
    workspace.notify();
}

void select_thread(Workspace& workspace, const ThreadId& id, Context& window) {
    Review& review = *workspace.review;
    // Selecting the same thread again keeps a reply that is half written.
    if (review.selected != id)
        clear_composer(review);
    review.selected = id;
    review.live.draft.reset();
    focus_composer(review, window);
    // A placed thread is revealed in the editor. One from another file has that file opened, at
    // its line if known. One from this file without a place only becomes selected.
    if (const Tracked* thread = review.live.placed(id)) {
        // Recorded here so that a caret landing in this thread is no news to
        // `select_comment_at_caret`.
        review.at_caret = id;
        workspace.reveal(JumpTarget(thread->range), jump::Landing::NearTop);
    } else if (const Listed* entry = listed(review, id);
               entry && comment_file(workspace) != entry->thread.file) {
        std::optional<JumpTarget> place;
        if (entry->line)
            place = jump::Line{*entry->line};
        workspace.open_at(SharedString(entry->thread.file), place, true, window, jump::Landing::NearTop);
    }
    repaint(workspace);
}

void cancel_draft(Workspace& workspace, Context& window) {
    workspace.review->live.draft.reset();
    workspace.restore_editor_focus(window);
    repaint(workspace);
}

}  // namespace quorbin::application::review
