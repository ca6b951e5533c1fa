#pragma once

#include "app/workspace/review/live.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/todos.h"
#include "core/review/store.h"
#include "core/review/thread.h"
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

// The review's own state, which only the sources of this folder see; the others go through `review.h`.
namespace quorbin::application::review {

/// A thread of the project as the panel lists it.
struct Listed {
    Thread thread;
    /// Where its place starts in its file as it was on disk, counting from 1.
    std::optional<std::uint32_t> line;
    /// The text its anchor was captured in, once fetched, for later placements.
    BaseText base;
    /// Its place on disk is a guess of the fuzzy search.
    bool fuzzy = false;
};

/// What a thread says, for tooltips over its text.
struct CommentNote {
    SharedString heading;
    SharedString body;

    bool operator==(const CommentNote&) const = default;
};

/// What the tooltips over commented text read: the threads' places, which follow every edit by themselves,
/// and what each thread says, by its id, written again only when the threads change.
struct CommentNotes {
    std::weak_ptr<const std::vector<Tracked>> places;
    std::shared_ptr<const std::unordered_map<std::string, CommentNote>> texts =
        std::make_shared<const std::unordered_map<std::string, CommentNote>>();
};

/// The open file's notes in the source, with the edit generation of `Live` they were found at.
struct OpenTodos {
    std::uint64_t generation = std::numeric_limits<std::uint64_t>::max();
    std::shared_ptr<const std::vector<std::pair<std::uint32_t, Todo>>> list;
};

/// A row of the review panel, whose list draws only the rows in view: a thread is a row for its top, one for
/// each message and one for its bottom.
struct PanelRow {
    enum class Kind : std::uint8_t { Draft, Empty, File, Top, Message, Bottom, Unreadable, Notes, Note };

    Kind kind = Kind::Empty;
    /// The thread in `Review::threads`, the file that could not be read, the note, or the group's file.
    std::size_t index = 0;
    /// The thread's message.
    std::size_t part = 0;

    bool operator==(const PanelRow&) const = default;
};

/// The review comments of one open project. Main thread only.
struct Review {
    Review(const Path& root, std::string user_name);

    core::review::Store store;
    Author author;
    /// Sorted by thread id.
    std::vector<Listed> threads;
    std::vector<core::review::Unreadable> unreadable;
    std::vector<FileTodo> todos;
    Live live;
    std::optional<ThreadId> selected;
    /// The tracked thread whose text holds the source editor's caret.
    std::optional<ThreadId> at_caret;
    /// Where a comment or a reply is written.
    Entity<tamsi::base::input::InputBaseState> composer;
    tamsi::base::input::RangeDecorationCollection decorations;
    /// Only while some thread of the project is open.
    std::optional<tamsi::base::input::GutterDecorationCollection> gutter;
    Task<> reload_task;
    Task<> follow_task;
    Task<> place_task;
    Task<> name_task;
    OpenTodos open_todos;
    /// Shared with the comment hover.
    std::shared_ptr<CommentNotes> notes = std::make_shared<CommentNotes>();
    /// Grows whenever `threads` changes, so that the notes' texts are written again only then.
    std::uint64_t threads_version = 0;
    /// The marks as last given to the editor. It moves them through edits itself, so an edit that moved
    /// them the same way needs no new ones.
    std::vector<tamsi::base::input::RangeDecoration> painted_ranges;
    std::vector<tamsi::base::input::GutterDecoration> painted_marks;
    /// The `threads_version` that the notes' texts were written for.
    std::uint64_t note_texts_version = std::numeric_limits<std::uint64_t>::max();
    /// The threads whose marks were painted last, in order, for `painted_version` of the threads.
    std::vector<ThreadId> painted_ids;
    std::uint64_t painted_version = std::numeric_limits<std::uint64_t>::max();
    /// Marks were asked for while the places had yet to follow the editor's last change: they are painted
    /// once they have.
    bool paint_due = false;
    std::vector<Subscription> subscriptions;
    /// Grows with every local change of a thread, so that an older read from disk is not installed.
    std::uint64_t revision = 0;
    /// The panel's rows as last drawn, and their list.
    std::vector<PanelRow> panel_rows;
    ListState panel_list;
    /// The selected thread when the panel was last drawn.
    std::optional<ThreadId> panel_selected;
    bool show_resolved = false;
    bool place_alerted = false;
    bool save_alerted = false;
};

}  // namespace quorbin::application::review
