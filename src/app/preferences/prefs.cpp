/*
 * Carries out the operations on the user's preferences. The static ones go to a single
 * `PrefsStore` shared by the whole program, while the others search or change one `Prefs` in
 * memory. A change that is to last is therefore made inside `edit`, by calling `opened`, `moved`
 * and the like on the record that it hands over. Folders are compared through `is_folder`, so "/a"
 * and "/a/" count as one project.
 */
#include "app/preferences/prefs.h"

#include "app/preferences/prefs_store.h"
#include "core/projects/old_folders.h"
#include "os/system.h"

#include <chrono>
#include <cmath>

namespace quorbin::application {

namespace {

/// Null if there is nowhere to keep preferences.
PrefsStore* store() {
    static auto only = Prefs::path().transform([](Path path) { return PrefsStore(std::move(path)); });
    return only ? &*only : nullptr;
}

/// A trailing or doubled slash makes no other folder.
auto is_folder(const Path& folder) {
    return [wanted = folder / ""](const Path& other) { return other / "" == wanted; };
}

template <typename Projects>
auto* recent_entry(Projects& recent, const Path& project) {
    const auto found = std::ranges::find_if(recent, is_folder(project), &RecentProject::path);
    return found == recent.end() ? nullptr : &*found;
}

}  // namespace

float ViewPrefs::valid_font_size(double size) {
    // The limits are whole numbers, so rounding cannot leave them: 13.6 gives 14, and 40 gives 32.
    return static_cast<float>(std::round(std::clamp<double>(size, min_font_size, max_font_size)));
}

std::optional<Path> Prefs::path() {
    return core::old_folders::Folder::config().transform(
        [](const auto& folder) { return folder.in_use() / "prefs.json"; });
}

Prefs Prefs::current() {
    return store() ? store()->current() : Prefs();
}

// `change` runs before this returns and under the store's lock, so it must not call `current` or
// `edit` itself, which would lock the same mutex again. Without a store it is not run at all.
std::optional<Prefs> Prefs::edit(FunctionRef<void(Prefs&)> change) {
    return store() ? std::optional(store()->edit(change)) : std::nullopt;
}

std::optional<std::string> Prefs::take_damage_notice() {
    return store() ? store()->take_damage_notice() : std::nullopt;
}

bool Prefs::flush() {
    return !store() || store()->flush();
}

const RecentProject* Prefs::find_recent(const Path& project) const {
    return recent_entry(recent, project);
}

void Prefs::opened(const Path& project) {
    const RecentProject* before = find_recent(project);
    // Copied before `forget`, which may destroy what `before` points to, and `project` too if it
    // refers into the list.
    RecentProject entry{project, os::seconds_since_epoch(), before && before->visual};
    forget(entry.path);
    recent.insert(recent.begin(), std::move(entry));
    recent.resize(std::min(recent.size(), max_recent));
}

void Prefs::forget(const Path& project) {
    std::erase_if(recent, [is_project = is_folder(project)](const RecentProject& entry) {
        return is_project(entry.path);
    });
}

void Prefs::moved(const Path& from, const Path& to) {
    if (is_folder(from)(to))
        return;
    if (allows_shell_escape(from)) {
        set_shell_escape(from, false);
        set_shell_escape(to, true);
    }
    // A new folder that is already listed keeps its own entry and the old one goes, so the move
    // lists no folder twice.
    if (find_recent(to))
        forget(from);
    else if (RecentProject* entry = recent_entry(recent, from))
        entry->path = to;
}

void Prefs::set_visual(const Path& project, bool visual) {
    if (RecentProject* entry = recent_entry(recent, project))
        entry->visual = visual;
}

void Prefs::set_shell_escape(const Path& project, bool allowed) {
    std::erase_if(shell_escape, is_folder(project));
    if (allowed)
        shell_escape.push_back(project);
}

bool Prefs::allows_shell_escape(const Path& project) const {
    return std::ranges::any_of(shell_escape, is_folder(project));
}

}  // namespace quorbin::application
