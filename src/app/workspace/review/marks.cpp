/*
 * Draws the comment threads of the open file as tints and gutter marks in the source editor and as
 * tints with tips in the visual one. Places come from the review's live tracking, so
 * paint_comments and paint draw nothing and set paint_due while that tracking does not follow the
 * current text. What was painted last stays in the review and is compared with what is wanted, so
 * source decorations are set again only when they differ. The texts of the notes are rebuilt only
 * when the version of the threads changes.
 */
#include "app/visual/editor/editor.h"
#include "app/visual/tips/tips.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "support/numbers.h"
#include "support/range.h"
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

// The thread must hold at least one message: front() needs it, and size() - 1 would wrap around on
// zero. Three messages count as two replies.
CommentNote note_of(const Thread& thread) {
    const auto& opening = thread.messages.front();
    std::string heading = opening.by.name;
    if (opening.by.kind == core::review::AuthorKind::Agent)
        heading += " (agent)";
    const size_t replies = thread.messages.size() - 1;
    if (replies > 0)
        heading += " · " + counted(replies, "reply", "replies");
    std::string body = note(opening.body, opening_note_chars);
    // Only the last reply is quoted, so a thread of five messages shows its first and its fifth.
    if (replies > 0) {
        const auto& last = thread.messages.back();
        body += fmt::format("\n{}: {}", last.by.name, note(last.body, reply_note_chars));
    }
    if (thread.suggestion && !thread.suggestion->applied)
        body += fmt::format("\nSuggests: {}", note(thread.suggestion->text, reply_note_chars));
    return {SharedString(std::move(heading)), SharedString(std::move(body))};
}

/// Writes the texts of the notes again after the threads changed.
void write_notes(Review& review) {
    // The places are shared anew on each call, ahead of the version check, because that check
    // covers only the texts.
    review.notes->places = review.live.shared_tracked();
    if (review.note_texts_version == review.threads_version)
        return;
    std::unordered_map<std::string, CommentNote> texts;
    for (const Listed& entry : review.threads)
        texts.emplace(entry.thread.id.text(), note_of(entry.thread));
    // A new map replaces the old one instead of changing it, so whoever still holds the old
    // pointer keeps reading a map that stays as it was.
    review.notes->texts =
        std::make_shared<const std::unordered_map<std::string, CommentNote>>(std::move(texts));
    review.note_texts_version = review.threads_version;
}

/// From the place's start to the end of its first line, and never empty.
Range gutter_range(const Rope& text, Range place) {
    // Walks the rope chunk by chunk until a line feed or the end of the place. A place from 10 to
    // 30 with a line feed at 14 gives 10 to 14.
    size_t end = place.start;
    while (end < place.end) {
        const Rope::Chunk chunk = text.chunk_at(end);
        // An empty chunk would leave `end` where it is and the loop would never finish.
        if (chunk.text.empty())
            break;
        // Offsets are absolute and the chunk's text starts at zero, hence the subtraction. With a
        // chunk from 100 to 150, `end` at 120 and the place ending at 130, the slice is 20 to 30.
        const std::string_view rest =
            slice(chunk.text, Range{end, std::min(place.end, chunk.end())} - chunk.start);
        const size_t feed = rest.find('\n');
        if (feed != rest.npos) {
            end += feed;
            break;
        }
        end += rest.size();
    }
    // A place that begins on a line feed at 10 would come out empty, so it becomes 10 to 11.
    return {place.start, std::max(place.start + 1, end)};
}

/// Whether the collection, which moved `painted` through the edits since, now holds `wanted`.
template <typename Decoration>
bool still_holds(const input::DecorationCollection<Decoration>& collection,
                 const std::vector<Decoration>& painted, const std::vector<Decoration>& wanted) {
    if (painted.size() != wanted.size())
        return false;
    // `painted` keeps the ranges as they were when set, so the moved ones are put in before
    // comparing. The collection may hold another number of ranges by now, and the loop indexes
    // both lists alike.
    const auto moved = collection.get_ranges();
    if (moved.size() != wanted.size())
        return false;
    for (size_t index = 0; index < wanted.size(); ++index) {
        Decoration now = painted[index];
        now.range = moved[index];
        if (now != wanted[index])
            return false;
    }
    return true;
}

}  // namespace

void paint_comments(Workspace& workspace) {
    Review& review = *workspace.review;
    // Checked here as well as in paint, because the visual editor must also be left alone while
    // the tracked places lag behind the text.
    if (!review.live.follows(workspace.source->text())) {
        review.paint_due = true;
        return;
    }
    paint(review, workspace.source);
    paint_visual_comments(workspace);
}

void paint_visual_comments(Workspace& workspace) {
    Review& review = *workspace.review;
    write_notes(review);
    // The visual editor tints the text once where threads overlap or touch.
    std::vector<Range> shown;
    std::vector<visual::tips::CommentNote> notes;
    // Taken after write_notes, which may swap in a new map and free the one an earlier reference
    // pointed into.
    const auto& texts = *review.notes->texts;
    for (const Tracked& thread : review.live.tracked()) {
        if (thread.range.empty())
            continue;
        shown.push_back(thread.range);
        if (const auto found = texts.find(thread.id.text()); found != texts.end())
            notes.push_back({std::string(found->second.heading), std::string(found->second.body),
                             thread.range.start, thread.range.end});
    }
    std::vector<std::pair<latex::projection::At, latex::projection::At>> merged;
    // Only the tints are merged. Threads at 5 to 10 and 8 to 15 give one tint from 5 to 15 but
    // keep two notes with their own ranges.
    for (const Range range : union_of(std::move(shown)))
        merged.emplace_back(latex::projection::At{range.start}, latex::projection::At{range.end});
    const Hsla faint = tamsi::theme().colors.base_yellow.opacity(faint_opacity);
    workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
        editor.set_comment_ranges(std::move(merged), faint);
        visual::tips::set_comment_notes(editor, std::move(notes));
    });
}

void paint(Review& review, const Entity<tamsi::base::input::InputBaseState>& source) {
    // The editor would not move marks given after its change through that change.
    if (!review.live.follows(source->text())) {
        review.paint_due = true;
        return;
    }
    review.paint_due = false;
    const Hsla colour = tamsi::theme().colors.base_yellow;
    const Hsla faint = colour.opacity(faint_opacity);
    // The tracked threads with text, without copying them.
    std::vector<const Tracked*> shown;
    shown.reserve(review.live.tracked().size());
    for (const Tracked& thread : review.live.tracked()) {
        if (!thread.range.empty())
            shown.push_back(&thread);
    }
    const Rope& text = source->text();
    write_notes(review);

    const bool same_threads = review.painted_version == review.threads_version &&
                              std::ranges::equal(shown, review.painted_ids, {}, &Tracked::id);
    std::vector<input::RangeDecoration> ranges;
    std::vector<input::GutterDecoration> marks;
    // The two extra places are for the stronger ranges of the selected thread and the draft.
    ranges.reserve(shown.size() + 2);
    marks.reserve(shown.size());
    // A place that the editor moved as we did, keeping its size, keeps its gutter mark as the editor moved
    // it.
    const auto moved_fills = review.decorations.get_ranges();
    const auto moved_marks = review.gutter ? review.gutter->get_ranges() : std::vector<Range>();
    // Index by index reuse needs the same threads in the same order. The fills may be longer than
    // `shown`, since the selected thread and the draft follow the threads there.
    const bool marks_aligned =
        same_threads && moved_marks.size() == shown.size() && review.painted_marks.size() == shown.size() &&
        moved_fills.size() >= shown.size() && review.painted_ranges.size() >= shown.size();
    for (size_t index = 0; index < shown.size(); ++index) {
        const Range range = shown[index]->range;
        ranges.push_back({range, faint, false});
        // If a place painted at 10 to 20 is now at 15 to 25 in both the tracking and the editor,
        // its mark is kept. If typing inside made it 12 long, the mark is worked out again from
        // the text.
        const bool kept = marks_aligned && moved_fills[index] == range &&
                          review.painted_ranges[index].range.size() == range.size();
        marks.push_back({kept ? moved_marks[index] : gutter_range(text, range), colour, std::nullopt});
    }
    if (!same_threads) {
        review.painted_ids.clear();
        for (const Tracked* thread : shown)
            review.painted_ids.push_back(thread->id);
        review.painted_version = review.threads_version;
    }
    // Added after all the thread ranges, so that the first entries of painted_ranges still match
    // the threads by index at the next paint.
    for (const Tracked* thread : shown) {
        if (thread->id == review.selected)
            ranges.push_back({thread->range, colour, true});
    }
    if (review.live.draft)
        ranges.push_back({*review.live.draft, colour, true});
    if (!still_holds(review.decorations, review.painted_ranges, ranges)) {
        (void)review.decorations.set(ranges);
        review.painted_ranges = std::move(ranges);
    }

    // This looks at the threads of the whole list, while the marks are those of the open file. The
    // collection is therefore disposed only when no listed thread is open and there is nothing to
    // mark here.
    const bool any_open =
        std::ranges::any_of(review.threads, [](const Listed& entry) { return entry.thread.is_open(); });
    if (!any_open && marks.empty()) {
        if (review.gutter)
            (void)std::exchange(review.gutter, std::nullopt)->dispose();
        review.painted_marks.clear();
    } else if (!review.gutter) {
        source.update([&](input::InputBaseState& editor) {
            review.gutter = input::create_gutter_decorations_collection(editor, marks);
        });
        review.painted_marks = std::move(marks);
    } else if (!still_holds(*review.gutter, review.painted_marks, marks)) {
        (void)review.gutter->set(marks);
        review.painted_marks = std::move(marks);
    }
}

}  // namespace quorbin::application::review
