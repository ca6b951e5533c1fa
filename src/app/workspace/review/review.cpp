/*
 * Sets up the review state of a workspace and connects it to the editor, file and theme events
 * that drive it. `join` fills a `Review`, subscribes the handlers, and hands it to the workspace
 * before the author lookup starts. Blocking work, such as asking git for a name or waiting for
 * storage, runs on a worker and returns through a weak workspace handle. The hover provider reads
 * notes shared with the `Review`, so it needs no access to the workspace. The text helpers at the
 * end prepare strings for display.
 */
#include "app/workspace/review/review.h"

#include "app/workspace/disk_events.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "core/git/repo.h"
#include "core/project/project.h"
#include "os/system.h"
#include "platform/entity/global.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/features/providers.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::application::review {

namespace input = tamsi::base::input;

namespace {

constexpr size_t composer_rows = 8;

// Ignores the text it is given and compares the offset with the shared places, which already
// follow the edits. It answers at once in every case, with nothing when no commented text is hit.
class CommentHover final : public input::HoverProvider {
public:
    explicit CommentHover(std::shared_ptr<CommentNotes> notes) : notes_(std::move(notes)) {}

    input::Answer<std::optional<input::lsp::Hover>> hover(const Rope&, size_t offset, Context&) override {
        // The places are held weakly, so they may be gone or not yet set; the lock keeps the list
        // alive during the loop.
        const auto places = notes_->places.lock();
        if (!places)
            return input::Answer<std::optional<input::lsp::Hover>>::ready();
        // A copy of the pointer, so this map stays alive even if the notes are given a new one.
        const auto texts = notes_->texts;
        std::vector<std::string> pieces;
        for (const Tracked& thread : *places) {
            // An empty range covers no text to hover over. Overlapping threads each add a piece,
            // joined below with a rule between them; a thread without a note adds none.
            if (thread.range.empty() || !thread.range.contains(offset))
                continue;
            if (const auto note = texts->find(thread.id.text()); note != texts->end())
                pieces.push_back(
                    fmt::format("**{}**\n\n{}", markdown(note->second.heading), markdown(note->second.body)));
        }
        if (pieces.empty())
            return input::Answer<std::optional<input::lsp::Hover>>::ready();
        input::lsp::Hover hover{{quorbin::join(pieces, "\n\n---\n\n"), input::lsp::MarkupKind::Markdown},
                                std::nullopt};
        return input::Answer<std::optional<input::lsp::Hover>>::ready(std::move(hover));
    }

private:
    std::shared_ptr<CommentNotes> notes_;
};

/// Whoever the environment says is logged in, until git or the account tell a name.
std::string user_from_environment() {
    const auto user = os::environment_variable("USER");
    // An unset, empty or non-UTF-8 variable falls back to "Me", so the author's name is never
    // empty at the start.
    return user && !user->empty() && utf8::is_valid(*user) ? *user : "Me";
}

Task<> look_up_author(WeakEntity<Workspace> workspace, Path root) {
    auto name = co_await in_blocking_pool([root] { return core::git::user_name(root); });
    // A failed lookup or a blank name leaves the name from the environment in place.
    if (!name || trim(*name).empty())
        co_return;
    workspace.update([&](Workspace& self) { self.review->author.name = std::string(trim(*name)); });
}

Task<> wait_for_storage(WeakEntity<Workspace> workspace, core::review::Store store) {
    // The worker gets its own copy of the store, so it does not reach into the `Review` from
    // another thread. Only a failure returns to the workspace.
    const Result<> synced = co_await in_blocking_pool([store] { return store.sync_written(); });
    if (!synced) {
        workspace.update([&](Workspace& self) {
            self.alert(fmt::format("Couldn't save the comment: {}", synced.error().chain()));
        });
    }
}

}  // namespace

void sync_written(Workspace& workspace) {
    // Detached rather than kept in a field, so a second write does not replace the wait of the
    // first.
    wait_for_storage(weak_from(&workspace), workspace.review->store).detach();
}

Review::Review(const Path& root, std::string user_name)
    : store(root), author{core::review::AuthorKind::Person, std::move(user_name)} {}

// The handlers use `self.review`, which is set only near the end, so nothing before that may rely
// on it. The subscriptions are kept in the `Review` itself and end with it.
void join(Workspace& workspace, Context& window) {
    auto review = std::make_unique<Review>(workspace.project->root(), user_from_environment());
    review->composer = input::make_textarea(window, {.placeholder = "Comment",
                                                     .auto_grow = input::AutoGrowLayout{1, composer_rows},
                                                     .submit_on_enter = true});
    auto& kept = review->subscriptions;
    kept.push_back(workspace.subscribe<input::InputEditsEvent>(
        workspace.source, [](Workspace& self, const input::InputEditsEvent& event) {
            comments_follow_edits(self, event.edits);
        }));
    kept.push_back(
        workspace.observe(workspace.source, [](Workspace& self) { select_comment_at_caret(self); }));
    kept.push_back(workspace.subscribe<Reloaded>(entity_from(&workspace), &comments_follow_reload));
    // The places follow the text: the open file moving with its folder keeps them.
    kept.push_back(workspace.subscribe<Opened>(entity_from(&workspace), [](Workspace& self) {
        // Opening a file resets the places only when `Live` follows a different text.
        if (!self.review->live.follows(self.source->text()))
            comments_file_changed(self);
    }));
    kept.push_back(workspace.subscribe<EntryMoved>(
        entity_from(&workspace), [](Workspace& self, const EntryMoved& moved) {
            if (auto carried = move_threads(self, moved.from, moved.to); !carried)
                self.alert(
                    fmt::format("Couldn't move the comments on {}: {}", moved.from, carried.error().chain()));
            // Runs after a failed move too, and the reload then brings the list back in line with
            // what the store holds.
            sync_written(self);
            reload_comments(self);
        }));
    kept.push_back(workspace.subscribe<CommentsChangedOnDisk>(entity_from(&workspace), &reload_comments));
    kept.push_back(workspace.subscribe_in<input::InputEvent>(
        window.handle(), review->composer,
        [](Workspace& self, const input::InputEvent& event, Context& window) {
            // Enter submits; Shift+Enter does not.
            if (event.kind == input::InputEvent::PressEnter && !event.shift)
                submit_comment(self, window);
        }));
    kept.push_back(
        observe_global<tamsi::Theme>(workspace.callback([](Workspace& self) { paint_comments(self); })));
    workspace.source.update([&](input::InputBaseState& editor) {
        review->decorations = input::create_range_decorations_collection(editor, {});
    });
    // Gives `Live` the current text up front, so the first edit or `Opened` event is measured
    // against it.
    review->live.reset(workspace.source->text());
    workspace.review = std::move(review);
    // `review` was moved from above, so the lookup goes through `workspace.review`. It starts last
    // because its result is written there.
    workspace.review->name_task = look_up_author(weak_from(&workspace), workspace.project->root());
}

// The provider shares the notes object instead of copying it, so later paints reach it without a
// new provider.
std::shared_ptr<input::HoverProvider> hovers(const Review& review) {
    return std::make_shared<CommentHover>(review.notes);
}

std::shared_ptr<input::HoverProvider> hovers(const Workspace& workspace) {
    return hovers(*workspace.review);
}

Live& live_places(Workspace& workspace) {
    return workspace.review->live;
}

void expect_whole_text(Workspace& workspace, std::string text) {
    workspace.review->live.expect(std::move(text));
}

void drop_draft(Workspace& workspace) {
    // Tolerates a workspace whose review is not set up yet, and repaints only if there was a draft
    // to drop.
    if (Review* review = workspace.review.get(); review && review->live.draft) {
        review->live.draft.reset();
        paint_comments(workspace);
    }
}

// Only changes the store; the caller has to wait for storage and reload the list, as the
// `EntryMoved` handler does.
Result<> move_threads(Workspace& workspace, std::string_view from, std::string_view to) {
    return workspace.review->store.moved(from, to);
}

// The limit counts characters, not bytes, so no character is split. "héllo" with limit 5 is
// returned whole despite its 6 bytes; with limit 3 it becomes "hél…", one character over the
// limit.
std::string note(std::string_view text, size_t limit) {
    if (utf8::char_count(text) <= limit)
        return std::string(text);
    return fmt::format("{}…", utf8::first_chars(text, limit));
}

// Only the first line feed decides: "a\r\nb\n" gives true. Text without a line feed, or starting
// with one, gives false; the `feed > 0` check keeps the index from wrapping.
bool uses_crlf(std::string_view text) {
    const size_t feed = text.find('\n');
    return feed != text.npos && feed > 0 && text[feed - 1] == '\r';
}

// Each line feed gets two spaces before it, which Markdown shows as a line break, so "a*b\nc"
// becomes "a\*b  \nc". Going byte by byte is fine for UTF-8, since the bytes of a multibyte
// character never equal an ASCII one.
std::string markdown(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') {
            escaped += "  \n";
            continue;
        }
        if (std::string_view("#*<>[\\]_`").contains(c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace quorbin::application::review
