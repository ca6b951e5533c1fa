#include "app/workspace/review/review.h"
#include "app/workspace/workspace.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>

namespace quorbin::application::review {

namespace {

namespace input = tamsi::base::input;

/// How strongly commented text is tinted.
constexpr float faint_opacity = 0.28f;
constexpr size_t opening_note_chars = 280;
constexpr size_t reply_note_chars = 160;

CommentNote note_of(const Thread& thread, Range range) {
    const auto& opening = thread.messages.front();
    std::string heading = opening.by.name;
    if (opening.by.kind == core::review::AuthorKind::Agent)
        heading += " (agent)";
    const size_t replies = thread.messages.size() - 1;
    if (replies > 0)
        heading += fmt::format(" · {} {}", replies, replies == 1 ? "reply" : "replies");
    std::string body = note(opening.body, opening_note_chars);
    if (replies > 0) {
        const auto& last = thread.messages.back();
        body += fmt::format("\n{}: {}", last.by.name, note(last.body, reply_note_chars));
    }
    if (thread.suggestion && !thread.suggestion->applied)
        body += fmt::format("\nSuggests: {}", note(thread.suggestion->text, reply_note_chars));
    return {std::move(heading), std::move(body), range};
}

const Thread* thread_of(const std::vector<Listed>& threads, const ThreadId& id) {
    auto found =
        std::ranges::lower_bound(threads, id, {}, [](const Listed& entry) { return entry.thread.id; });
    return found != threads.end() && found->thread.id == id ? &found->thread : nullptr;
}

/// From the place's start to the end of its first line, and never empty.
Range gutter_range(const Rope& text, Range place) {
    const size_t line_end = text.line_end_offset(text.offset_to_row(place.start));
    return {place.start, std::max(place.start + 1, std::min(line_end, place.end))};
}

}  // namespace

void paint_comments(Workspace& workspace) {
    paint(*workspace.review, workspace.source);
}

void paint(Review& review, const Entity<tamsi::base::input::InputBaseState>& source) {
    const Hsla colour = tamsi::theme().colors.base_yellow;
    const Hsla faint = colour.opacity(faint_opacity);
    const auto shown = review.live.shown();
    const Rope& text = source->text();

    std::vector<input::RangeDecoration> ranges;
    std::vector<input::GutterDecoration> marks;
    std::vector<CommentNote> notes;
    for (const auto& [id, range] : shown) {
        ranges.push_back({range, faint, false});
        marks.push_back({gutter_range(text, range), colour, std::nullopt});
        if (const Thread* thread = thread_of(review.threads, id))
            notes.push_back(note_of(*thread, range));
    }
    for (const auto& [id, range] : shown) {
        if (id == review.selected)
            ranges.push_back({range, colour, true});
    }
    if (review.live.draft)
        ranges.push_back({*review.live.draft, colour, true});
    (void)review.decorations.set(std::move(ranges));
    *review.notes = std::make_shared<const std::vector<CommentNote>>(std::move(notes));

    const bool any_open =
        std::ranges::any_of(review.threads, [](const Listed& entry) { return entry.thread.is_open(); });
    if (!any_open && marks.empty()) {
        if (review.gutter)
            (void)std::exchange(review.gutter, std::nullopt)->dispose();
    } else if (review.gutter) {
        (void)review.gutter->set(std::move(marks));
    } else {
        source.update([&](input::InputBaseState& editor) {
            review.gutter = input::create_gutter_decorations_collection(editor, std::move(marks));
        });
    }
}

}  // namespace quorbin::application::review
