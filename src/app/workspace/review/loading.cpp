#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"

#include <algorithm>
#include <map>

namespace quorbin::application::review {

namespace {

using core::review::Store;
using core::review::Unreadable;

struct Loaded {
    std::vector<Listed> threads;
    std::vector<Unreadable> unreadable;
    std::vector<FileTodo> todos;
};

/// The text of a project file that takes comments, decoded as it is stored; none if that fails.
std::optional<std::string> source_text(const core::Project& project, std::string_view path) {
    if (!core::review::is_commentable(path))
        return std::nullopt;
    const auto resolved = project.resolve(path);
    if (!resolved)
        return std::nullopt;
    const auto bytes = core::text_file::read_bytes(*resolved);
    if (!bytes)
        return std::nullopt;
    auto decoded = core::text_file::decode(*bytes);
    return decoded ? std::optional(std::move(decoded->text)) : std::nullopt;
}

// Takes its arguments by value because the coroutine goes on after `reload_comments` has returned,
// when references to its locals would dangle.
Task<> install(WeakEntity<Workspace> workspace, Store store, std::shared_ptr<const core::Project> project,
               std::uint64_t revision) {
    Loaded loaded = co_await in_background([store, project] {
        auto [threads, unreadable] = read_threads(store, *project);
        return Loaded{std::move(threads), std::move(unreadable), read_todos(*project)};
    });
    workspace.update([&](Workspace& self) {
        Review& review = *self.review;
        review.todos = std::move(loaded.todos);
        // With a start at revision 4 and a thread changed since, 5 differs from 4 and the read
        // threads are dropped. The new reload is deferred because it assigns `reload_task`, which
        // holds this very coroutine.
        if (review.revision != revision) {
            // A thread changed here while the files were read: what they said may be older.
            self.defer([](Workspace& self) { reload_comments(self); });
            self.notify();
            return;
        }
        review.threads = std::move(loaded.threads);
        ++review.threads_version;
        review.unreadable = std::move(loaded.unreadable);
        place_open_file_threads(self);
        paint_comments(self);
        self.notify();
    });
}

}  // namespace

void reload_comments(Workspace& workspace) {
    Review& review = *workspace.review;
    review.reload_task = install(weak_from(&workspace), review.store, workspace.project, review.revision);
}

std::pair<std::vector<Listed>, std::vector<Unreadable>> read_threads(const Store& store,
                                                                     const core::Project& project) {
    auto all = store.threads();
    if (!all) {
        // A store that can't be listed yields no threads and one unreadable entry for the whole
        // comments directory, so the failure is still reported.
        return {{}, {Unreadable{project.root() / ".quorbin" / "comments", all.error().chain()}}};
    }
    // Each file is read once however many threads it has; a failed read is kept as an empty
    // optional and not tried again.
    std::map<std::string, std::optional<std::string>, std::less<>> texts;
    for (const Thread& thread : all->threads) {
        if (!texts.contains(thread.file))
            texts.emplace(thread.file, source_text(project, thread.file));
    }
    // Gives the file's text if the thread is open and its exact words no longer occur there,
    // otherwise null. It reads the thread, so it must run before the thread is moved from.
    const auto needs_base = [&](const Thread& thread) -> const std::string* {
        const auto& text = texts.at(thread.file);
        if (!thread.is_open() || !text || text->contains(thread.anchor.exact))
            return nullptr;
        return &*text;
    };
    std::vector<core::review::Anchor> wanted;
    for (const Thread& thread : all->threads) {
        if (needs_base(thread) && thread.anchor.base)
            wanted.push_back(thread.anchor);
    }
    if (!wanted.empty())
        store.read_bases(wanted);

    // Where each file's lines end, found once for all of its threads.
    std::map<std::string_view, std::vector<size_t>, std::less<>> line_ends;
    const auto line_of = [&](std::string_view file, const std::string& text, size_t offset) {
        auto [ends, added] = line_ends.try_emplace(file);
        if (added) {
            for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', end + 1))
                ends->second.push_back(end);
        }
        const auto before = std::ranges::lower_bound(ends->second, offset) - ends->second.begin();
        return static_cast<std::uint32_t>(before + 1);
    };
    std::vector<Listed> listed;
    for (Thread& thread : all->threads) {
        BaseText base = needs_base(thread) ? store.base_text(thread.anchor) : nullptr;
        Listed& entry = listed.emplace_back(Listed{.thread = std::move(thread), .base = base});
        if (const auto& text = texts.at(entry.thread.file)) {
            const auto placed = entry.thread.anchor.place_from(*text, [&] { return base; });
            if (placed) {
                // The key passed is the one owned by `texts`, since `line_ends` keeps only a view
                // of it; the name inside `entry` moves when `listed` grows.
                entry.line = line_of(texts.find(entry.thread.file)->first, *text, placed->range.start);
                entry.fuzzy = placed->kind == core::review::Placed::Kind::Fuzzy;
            }
        }
    }
    return {std::move(listed), std::move(all->unreadable)};
}

std::vector<FileTodo> read_todos(const core::Project& project) {
    std::vector<FileTodo> notes;
    for (const std::string& path : core::project_files(project)) {
        const auto text = source_text(project, path);
        if (!text)
            continue;
        for (Todo& todo : todos::scan(*text)) {
            const auto line = core::review::line_of(*text, todo.start);
            notes.push_back({path, std::move(todo), line});
        }
    }
    return notes;
}

}  // namespace quorbin::application::review
