/*
 * Answers what the history view shows and whether it can be restored, and words its rows. Diff
 * moves between loading, ready and message; on_screen() reads that state, shown() matches it to
 * the selection, and restorable() narrows the result further.
 */
#include "app/workspace/history/panel.h"

#include "support/overloaded.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorbin::application::history {

using core::history::ChangeKind;

void Diff::reload(VersionId id, std::string_view path) {
    std::optional<Shown> kept;
    // The old diff is copied out first, since `shown` points into the `state` that is replaced
    // below.
    if (const Shown* shown = on_screen(); shown && shown->version == id && shown->path == path)
        kept = *shown;
    state = Loading{std::move(kept)};
}

// The pointer leads into `state` and is dangling once that is assigned.
const Shown* Diff::on_screen() const {
    if (const auto* ready = std::get_if<Ready>(&state))
        return &ready->shown;
    if (const auto* loading = std::get_if<Loading>(&state); loading && loading->previous)
        return &*loading->previous;
    return nullptr;
}

std::optional<Panel::Choice> Panel::shown() const {
    if (selected >= versions.size() || !file || std::holds_alternative<Diff::Message>(diff.state))
        return std::nullopt;
    const Entry& entry = versions[selected];
    const Shown* on_screen = diff.on_screen();
    const auto blob = entry.version.files.find(*file);
    // The selection can move on before its diff arrives, so the diff must match both version and
    // file.
    if (!on_screen || blob == entry.version.files.end() || on_screen->version != entry.version.id ||
        on_screen->path != *file)
        return std::nullopt;
    // Choice refers into this panel; copy what must outlast a change to it.
    return Choice{entry, *on_screen, blob->second};
}

std::optional<Panel::Choice> Panel::restorable() const {
    auto choice = shown();
    if (!choice || !std::holds_alternative<Diff::Ready>(diff.state) || !choice->shown.differs)
        return std::nullopt;
    return choice;
}

std::string summary(const Entry& entry, bool oldest) {
    const auto& changes = entry.changes;
    if (changes.empty())
        return "No changes";
    std::vector<std::string> parts;
    // A first version that only adds files reads "Starts with: a, b" instead of "+a, +b".
    if (oldest &&
        std::ranges::all_of(changes, [](const auto& change) { return change.kind == ChangeKind::Added; })) {
        for (const auto& change : changes)
            parts.push_back(change.path);
        return "Starts with: " + join(parts, ", ");
    }
    // Indexed by the value of ChangeKind, so the order must follow the enum.
    constexpr std::array<std::string_view, 3> marks{"+", "", "\u2212"};
    for (const auto& change : changes)
        parts.push_back(std::string(marks[std::to_underlying(change.kind)]) + change.path);
    return join(parts, ", ");
}

std::string_view reason_label(core::history::Reason why) {
    // Likewise in the order of Reason; a new reason needs a label here.
    constexpr std::array<std::string_view, 6> labels{"Opened",   "Compiled",         "Edited",
                                                     "Labelled", "Before a restore", "Restored"};
    return labels[std::to_underlying(why)];
}

}  // namespace quorbin::application::history
