#pragma once

#include "app/workspace/review/live.h"
#include "app/workspace/review/todos.h"
#include "core/review/store.h"
#include "core/review/thread.h"
#include "platform/element/element.h"
#include "platform/element/list.h"
#include "platform/entity/entity.h"
#include "platform/entity/subscription.h"
#include "platform/task/task.h"
#include "support/shared_string.h"
#include "tamsi/base/input/display/decoration_handles.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorbin::tamsi::base::input {
class InputBaseState;
class HoverProvider;
}  // namespace quorbin::tamsi::base::input

namespace quorbin::core {
class Project;
}
namespace quorbin::application {
class Workspace;
}

// Review comments in the workspace: threads anchored on the source text, followed through every edit,
// answered, resolved and applied from the review panel, and marked in the editor.
namespace quorbin::application::review {

using core::review::Author;
using core::review::Thread;

struct Listed;
struct Review;

/// Builds the review state of the workspace, listening to its source editor, and starts reading the threads.
void join(Workspace& workspace, Context& window);

/// The source editor's hover over commented text: it answers at once from the painted notes.
std::shared_ptr<tamsi::base::input::HoverProvider> hovers(const Review& review);
std::shared_ptr<tamsi::base::input::HoverProvider> hovers(const Workspace& workspace);

// What the others ask of the review, whose state is its own.

/// The places of the open file's threads, for an edit that carries them itself.
Live& live_places(Workspace& workspace);
/// The threads are placed again in `text`, which is about to replace the whole open text, as after a reload,
/// and not carried through the one edit that replaces everything.
void expect_whole_text(Workspace& workspace, std::string text);
/// Drops the comment being written, and its mark.
void drop_draft(Workspace& workspace);
/// Keeps the threads on the file or folder at `from` on it after it moved to `to`.
Result<> move_threads(Workspace& workspace, std::string_view from, std::string_view to);

// Loading.

/// Reads every thread and every note of the project in the background, and installs them.
void reload_comments(Workspace& workspace);
/// Every thread of the store with its place in its file as it is on disk. Never fails. Blocks.
std::pair<std::vector<Listed>, std::vector<core::review::Unreadable>>
read_threads(const core::review::Store& store, const core::Project& project);
/// The notes of every source file of the project. Blocks.
std::vector<FileTodo> read_todos(const core::Project& project);

// Live places.

void place_open_file_threads(Workspace& workspace);
/// Another file, or none, became the open one.
void comments_file_changed(Workspace& workspace);
void comments_follow_edits(Workspace& workspace, std::span<const EditRecord> edits);
/// Carries the threads of `review` through an edit of `source`, tells each thread whose guessed place it
/// confirmed, and then marks the threads again unless it reached none: the editor moves their marks itself.
void follow_source_edits(Review& review, const Entity<tamsi::base::input::InputBaseState>& source,
                         std::span<const EditRecord> edits, FunctionRef<void(const ThreadId&)> confirmed);
/// The open file's text was just replaced by what is on disk.
void comments_follow_reload(Workspace& workspace);
/// The open file was just written.
void comments_saved_text(Workspace& workspace);
/// Stores where the thread stands now as its anchor.
Result<> keep_comment_place(Workspace& workspace, const ThreadId& id);
void ranges_landed(Workspace& workspace);
/// The tracked thread whose text holds `caret`: the one at the caret until now while it still does.
std::optional<ThreadId> thread_at(const Review& review, size_t caret);

// Commands.

/// The open file's project path, if it takes comments.
std::optional<std::string> comment_file(const Workspace& workspace);
void add_comment(Workspace& workspace, Context& window);
void submit_comment(Workspace& workspace, Context& window);
void delete_comment(Workspace& workspace, const ThreadId& id, Context& window);
void set_comment_resolved(Workspace& workspace, const ThreadId& id, bool resolved, Context& window);
void reattach_comment(Workspace& workspace, const ThreadId& id, Context& window);
void confirm_comment(Workspace& workspace, const ThreadId& id, Context& window);
void apply_suggestion(Workspace& workspace, const ThreadId& id, Context& window);
/// The text at the thread's place, and whether it already reads as `suggestion`.
std::optional<std::pair<std::string, bool>> suggestion_target(const Workspace& workspace, const ThreadId& id,
                                                              std::string_view suggestion);
void select_comment_at_caret(Workspace& workspace);
/// Reads one thread again from the store into the list.
void refresh_thread(Workspace& workspace, const ThreadId& id);
/// After a write to the store: leaves it to a worker to wait until the threads are on stable storage, which
/// would hold up typing, and tells if they cannot be.
void sync_written(Workspace& workspace);
void toggle_review(Workspace& workspace, Context& window);
/// Selects a thread from its card, and shows its text.
void select_thread(Workspace& workspace, const ThreadId& id, Context& window);
/// Ends the writing of a new comment, keeping what the box holds.
void cancel_draft(Workspace& workspace, Context& window);

// Notes in the source.

/// The open file's notes with their lines, scanned again only after an edit.
std::shared_ptr<const std::vector<std::pair<std::uint32_t, Todo>>> open_file_todos(Workspace& workspace);
/// Turns the open file's note at `start` into a thread on the text beside it.
void convert_todo(Workspace& workspace, size_t start, Context& window);

// Marks.

/// Sets the highlights, outlines, gutter marks and tooltips of the open file's threads.
void paint_comments(Workspace& workspace);
/// The same for any editor of the text that `review` follows.
void paint(Review& review, const Entity<tamsi::base::input::InputBaseState>& source);
/// The visual editor's tints and tooltips alone. It holds plain offsets, which, unlike the source editor's
/// marks, do not follow edits by themselves.
void paint_visual_comments(Workspace& workspace);

// The panel.

Element render_review(Workspace& workspace, Context& window);

// Text helpers.

/// The first `limit` characters of `text`, with "…" when that cut something.
std::string note(std::string_view text, size_t limit);
/// Whether the first line of `text` ends with CR LF.
bool uses_crlf(std::string_view text);
/// `text` escaped so that Markdown shows it literally, line by line.
std::string markdown(std::string_view text);

}  // namespace quorbin::application::review
