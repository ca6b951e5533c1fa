/*
 * Builds the review panel, a list of rows for the draft, the threads by file, the files that could
 * not be read and the notes in the source. Each render gathers the rows anew, splices them into
 * the list that the review keeps, and scrolls to a newly selected thread. The list then draws
 * single rows by index through a callback that owns the gathered data. Thread rows carry indexes,
 * not content, so they are looked up in the review again when drawn. Click handlers keep copies of
 * ids, offsets or notes, since they run after the render is over.
 */
#include "app/common/key_tips.h"
#include "app/common/panel_header.h"
#include "app/common/workspace_actions.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "platform/element/div.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <compare>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace quorbin::application::review {

namespace {

using tamsi::Button;

constexpr Length small_text = 0.75_rem;
constexpr Length body_text = 0.875_rem;
constexpr size_t quoted_chars = 160;
constexpr std::uint32_t quoted_rows = 3;
constexpr float resolved_opacity = 0.65f;

/// Where a listed thread stands. The order is that of the list.
struct Spot {
    // The kinds are declared in sorting order. The defaulted comparison goes by kind first and by
    // line second, so a Line at 90 comes ahead of a Reworded at 3, and Gone comes last.
    enum class Kind : std::uint8_t { Line, Reworded, Updating, Gone };

    Kind kind = Kind::Gone;
    std::uint32_t line = 0;

    auto operator<=>(const Spot&) const = default;

    std::string text() const {
        switch (kind) {
        case Kind::Line: return fmt::format("Line {}", line);
        case Kind::Reworded: return fmt::format("Line {} · reworded? Check", line);
        case Kind::Updating: return "Updating…";
        case Kind::Gone: return "Text deleted";
        }
        return {};
    }
    // Updating does not count as doubtful, so such a thread gets neither the warning colour nor
    // the Re-attach button.
    bool is_doubtful() const { return kind == Kind::Reworded || kind == Kind::Gone; }
};

/// Where the open file's threads stand in it, looked up once for all of them.
class OpenPlaces {
public:
    // Keeps a reference to the text, and views and pointers into the live tracking, so it is good
    // only while neither changes. gather_rows makes one for each call and drops it at the end.
    explicit OpenPlaces(const Workspace& workspace) : text_(workspace.source->text()) {
        const Live& live = workspace.review->live;
        for (const Tracked& thread : live.tracked()) {
            // A thread whose range has become empty is left out here, and spot then reports it as
            // Gone.
            if (!thread.range.empty())
                placed_.try_emplace(thread.id.text(), &thread);
        }
        if (live.pending()) {
            for (const auto& batch : live.pending()->batches) {
                for (const Tracked& thread : batch.threads)
                    updating_.insert(thread.id.text());
            }
        }
    }

    // For the open file the live tracking decides, since it knows the text as it is being edited.
    // For other files the line stored with the listed thread is used, and a thread without one is
    // Gone.
    Spot spot(const Listed& entry, const std::optional<std::string>& open_file) const {
        if (open_file && entry.thread.file == *open_file) {
            const std::string_view id = entry.thread.id.text();
            // Asked before the placed threads, so a thread that is in a pending batch reads as
            // Updating even when it also has a place.
            if (updating_.contains(id))
                return {Spot::Kind::Updating};
            if (const auto found = placed_.find(id); found != placed_.end()) {
                const auto line =
                    static_cast<std::uint32_t>(text_.offset_to_row(found->second->range.start) + 1);
                return {found->second->fuzzy ? Spot::Kind::Reworded : Spot::Kind::Line, line};
            }
            return {Spot::Kind::Gone};
        }
        if (!entry.line)
            return {Spot::Kind::Gone};
        return {entry.fuzzy ? Spot::Kind::Reworded : Spot::Kind::Line, *entry.line};
    }

private:
    const Rope& text_;
    std::unordered_map<std::string_view, const Tracked*> placed_;
    std::unordered_set<std::string_view> updating_;
};

Div small_muted() {
    return div().text_size(small_text).text_color(tamsi::theme().colors.muted_foreground);
}

Div card(ElementId id, Hsla border) {
    const auto& theme = tamsi::theme();
    return v_flex()
        .id(id)
        .p(0.5_rem)
        .rounded(px(theme.radius))
        .border()
        .border_color(border)
        .bg(theme.colors.background);
}

Element quote_line(std::string_view text, bool struck) {
    const auto& colors = tamsi::theme().colors;
    // Two limits apply. The text goes through note with a limit of 160 characters, and the layout
    // then shows at most three rows of the result, which matters in a narrow panel.
    Div quote = div()
                    .ps(0.5_rem)
                    .border_s(2_px)
                    .border_color(colors.base_yellow)
                    .text_size(small_text)
                    .text_color(colors.muted_foreground)
                    .line_clamp(quoted_rows)
                    .child(note(text, quoted_chars));
    if (struck)
        quote.line_through();
    return quote;
}

/// The author's name, with a badge when a program wrote it.
Div byline(const Author& author, Div row) {
    // Appends to the row it is given, so words that the caller put in first, such as "Resolved
    // by", stand ahead of the name.
    row.child(div().child(author.name));
    if (author.kind == core::review::AuthorKind::Agent) {
        const auto& theme = tamsi::theme();
        row.child(div()
                      .px(0.25_rem)
                      .rounded(px(theme.radius))
                      .border()
                      .border_color(theme.colors.border)
                      .text_color(theme.colors.muted_foreground)
                      .font_weight(FontWeight::Normal)
                      .child("Agent"));
    }
    return row;
}

Button panel_button(ElementId id, SharedString label) {
    return std::move(Button(id).xsmall().label(std::move(label)));
}

/// The text to quote for a source range: what the visual editor shows of it while it is shown and the range
/// still holds that source.
std::string quote_shown(const Workspace& workspace, std::string_view source_text,
                        std::optional<Range> range) {
    // The source text is returned as it is in three cases: there is no range, the source editor is
    // the one shown, or the visual editor has nothing drawn for the range.
    if (range && !workspace.source_shown()) {
        if (auto shown = workspace.visual_editor->drawn(range->start, range->end, source_text))
            return std::move(*shown);
    }
    return std::string(source_text);
}

// The draft must be set, since it is dereferenced without a check. render_row looks before it
// calls.
Element render_draft(Workspace& workspace) {
    Review& review = *workspace.review;
    const Rope& text = workspace.source->text();
    const Range range = *review.live.draft;
    // The rope is sliced only when the range lies within the text and both ends fall on character
    // boundaries. Otherwise the quote starts from an empty string.
    const bool fits =
        range.end <= text.size() && text.is_boundary(range.start) && text.is_boundary(range.end);
    const std::string quoted = fits ? text.slice(range) : std::string();
    return card("review-draft", tamsi::theme().colors.base_yellow)
        .gap(0.375_rem)
        .child(quote_line(quote_shown(workspace, quoted, range), false))
        .child(tamsi::Input(review.composer).small())
        .child(h_flex()
                   .flex_row_dir()
                   .justify_end()
                   .gap(0.25_rem)
                   .child(panel_button("review-cancel", "Cancel")
                              .subtle()
                              .on_click(Context::listener(&workspace, &cancel_draft)))
                   .child(panel_button("review-submit", "Comment")
                              .primary()
                              .on_click(Context::listener(&workspace, &submit_comment))));
}

Element render_suggestion(Workspace& workspace, const Thread& thread) {
    const auto& colors = tamsi::theme().colors;
    const auto& suggestion = *thread.suggestion;
    // The target may be missing. When present, its first part is the text that the suggestion
    // would replace, and its second tells whether the suggestion already stands in the text.
    const auto target = suggestion_target(workspace, thread.id, suggestion.text);
    const bool applied = target && target->second;
    Div block =
        v_flex()
            .gap(0.25_rem)
            .p(0.375_rem)
            .rounded(px(tamsi::theme().radius))
            .bg(colors.muted_background)
            .child(byline(suggestion.by, small_muted().flex_row_dir().gap(0.25_rem).child("Suggested by")));
    // Shows the old text struck through above the new one. Without a target it falls back to the
    // words the thread was anchored to. An applied suggestion has no old text to show.
    if (!applied) {
        block.child(div()
                        .text_size(body_text)
                        .text_color(colors.muted_foreground)
                        .line_through()
                        .child(target ? target->first : thread.anchor.exact));
    }
    block.child(div().text_size(body_text).text_color(colors.success_background).child(suggestion.text));
    // Holds the word Applied, or the Apply button, or nothing. It stays empty when the target is
    // missing or the thread is resolved.
    Div actions = h_flex().flex_row_dir().justify_end();
    if (applied) {
        actions.child(small_muted().child("Applied"));
    } else if (target && thread.is_open()) {
        actions.child(
            panel_button(ElementId(fmt::format("review-apply-{}", thread.id.text())), "Apply")
                .primary()
                .tooltip("Replace the text with this suggestion")
                .on_click(Context::listener(&workspace, [id = thread.id](Workspace& self, Context& window) {
                    apply_suggestion(self, id, window);
                })));
    }
    return std::move(block).child(std::move(actions));
}

/// A thread's card is drawn in rows of the list, a message each, so that a long thread costs only what is in
/// view: its top, with its place and quote, its messages, and its bottom, with the rest.
enum class Piece : std::uint8_t { Top, Message, Bottom };

// Each piece draws the side borders, but only Top has the upper edge and only Bottom the lower
// one. Stacked without a gap they look like one card, which is why render_row puts no space above
// the Message and Bottom rows.
Div card_piece(const Review& review, const Thread& thread, Piece piece) {
    const auto& theme = tamsi::theme();
    const bool selected = review.selected == thread.id;
    Div part = v_flex()
                   .px(0.5_rem)
                   .gap(0.25_rem)
                   .border_x()
                   .border_color(selected ? theme.colors.base_yellow : theme.colors.border)
                   .bg(theme.colors.background);
    if (piece == Piece::Top)
        part.id(ElementId(fmt::format("review-{}", thread.id.text())))
            .pt(0.5_rem)
            .border_t()
            .rounded_t(px(theme.radius));
    else
        part.pt(0.25_rem);
    if (piece == Piece::Bottom)
        part.pb(0.5_rem).border_b().rounded_b(px(theme.radius));
    // Set on each piece, because the rows of a card have no common parent that could fade them
    // together.
    if (!thread.is_open())
        part.opacity(resolved_opacity);
    return part;
}

/// Pressing a thread's place, quote or messages selects it.
Div selecting(Workspace& workspace, const ThreadId& id, Div part) {
    // The id is captured by value because the click comes after this render. render_thread_bottom
    // does not use this wrapper, so a press on its buttons or its answer box does not go through
    // select_thread.
    return std::move(part.cursor_pointer().on_click(Context::listener(
        &workspace, [id](Workspace& self, Context& window) { select_thread(self, id, window); })));
}

Element render_thread_top(Workspace& workspace, const Listed& entry, Spot spot) {
    const auto& colors = tamsi::theme().colors;
    Review& review = *workspace.review;
    const Thread& thread = entry.thread;
    const bool open = thread.is_open();
    std::optional<Range> tracked_range;
    // A thread without a live place, such as one with no entry in the tracking, leaves the range
    // unset. quote_shown then gives the anchor's own words.
    if (const Tracked* tracked = review.live.placed(thread.id))
        tracked_range = tracked->range;
    // A resolved thread shows the word Resolved where an open one shows its place. It is also
    // spared the warning colour and the struck quote, whatever its spot says.
    Div head = v_flex()
                   .id(ElementId(fmt::format("review-head-{}", thread.id.text())))
                   .gap(0.25_rem)
                   .child(small_muted()
                              .flex_row_dir()
                              .gap(0.25_rem)
                              .text_color(open && spot.is_doubtful() ? colors.warning_background
                                                                     : colors.muted_foreground)
                              .child(open ? spot.text() : std::string("Resolved")))
                   .child(quote_line(quote_shown(workspace, thread.anchor.exact, tracked_range),
                                     open && spot.kind == Spot::Kind::Gone));
    return card_piece(review, thread, Piece::Top).child(selecting(workspace, thread.id, std::move(head)));
}

Element render_message(Workspace& workspace, const Thread& thread, size_t index) {
    const auto& message = thread.messages[index];
    Div body =
        v_flex()
            .id(ElementId(fmt::format("review-message-{}-{}", thread.id.text(), index)))
            .gap(0.25_rem)
            .child(byline(
                message.by,
                div().flex_row_dir().gap(0.25_rem).text_size(small_text).font_weight(FontWeight::Semibold)))
            .child(div().text_size(body_text).child(message.body));
    return card_piece(*workspace.review, thread, Piece::Message)
        .child(selecting(workspace, thread.id, std::move(body)));
}

Element render_thread_bottom(Workspace& workspace, const Thread& thread, Spot spot) {
    Review& review = *workspace.review;
    // A copy, since the handlers below outlive the reference to the thread.
    const ThreadId id = thread.id;
    const bool open = thread.is_open();
    Div body = card_piece(review, thread, Piece::Bottom);
    if (thread.suggestion)
        body.child(render_suggestion(workspace, thread));
    if (thread.resolved)
        body.child(
            byline(thread.resolved->by, small_muted().flex_row_dir().gap(0.25_rem).child("Resolved by")));
    // Any other card ends here. What follows uses the review's one composer, so it may appear on
    // the selected card only.
    if (review.selected != id)
        return body;

    auto on = [&](auto act) { return Context::listener(&workspace, std::move(act)); };
    Div actions = h_flex().flex_row_dir().justify_end().gap(0.25_rem).flex_wrap();
    // The ids of these buttons are fixed, which works because only the selected thread gets them.
    // The Apply button can stand on several cards at once and so carries the thread's id.
    actions.child(
        panel_button("review-delete", "Delete")
            .subtle()
            .tooltip("Delete this thread")
            .on_click(on([id](Workspace& self, Context& window) { delete_comment(self, id, window); })));
    actions.child(panel_button("review-resolve", open ? "Resolve" : "Reopen")
                      .subtle()
                      .on_click(on([id, open](Workspace& self, Context& window) {
                          // `open` is passed as the resolved state to set: true on an open thread
                          // resolves it, false on a resolved one opens it again. It is the state
                          // at the time of drawing, so the click does what the label said.
                          set_comment_resolved(self, id, open, window);
                      })));
    // A Reworded thread gets both this button and Re-attach, a Gone one gets only Re-attach, and
    // Line and Updating get neither. A Gone thread has no text left to be kept on.
    if (open && spot.kind == Spot::Kind::Reworded) {
        actions.child(
            panel_button("review-confirm", "Keep here")
                .subtle()
                .tooltip("Its words were reworded; keep the thread on this text")
                .on_click(on([id](Workspace& self, Context& window) { confirm_comment(self, id, window); })));
    }
    if (open && spot.is_doubtful()) {
        actions.child(panel_button("review-reattach", "Re-attach")
                          .subtle()
                          .tooltip("Attach this thread to the selected text")
                          .on_click(on([id](Workspace& self, Context& window) {
                              reattach_comment(self, id, window);
                          })));
    }
    // Replying goes through the same composer and the same submit_comment as a new draft.
    actions.child(panel_button("review-reply", "Reply").primary().on_click(on(&submit_comment)));
    return std::move(body).child(tamsi::Input(review.composer).small()).child(std::move(actions));
}

Element todo_row(Workspace& workspace, size_t index, const FileTodo& note, bool of_open_file) {
    const auto& colors = tamsi::theme().colors;
    const bool command = note.todo.kind == Todo::Kind::Command;
    Div row = card(ElementId(fmt::format("review-todo-{}", index)), colors.border)
                  .gap(0.25_rem)
                  .cursor_pointer()
                  .on_click(Context::listener(
                      &workspace,
                      [note, of_open_file](Workspace& self, Context& window) {
                          // A note of the open file comes from a scan of the current text, so its
                          // offset can be used directly. For another file the stored line number
                          // is used to open it.
                          if (of_open_file) {
                              self.show_in_editor(JumpTarget(Range::at(note.todo.start)), window);
                          } else {
                              self.open_at(SharedString(note.path), JumpTarget(jump::Line{note.line}), false,
                                           window);
                          }
                      }))
                  .child(small_muted().child(
                      fmt::format("{} · {}:{}", command ? "\\todo" : "% TODO", note.path, note.line)))
                  .child(div().text_size(body_text).child(note.todo.text.empty() ? std::string("(empty)")
                                                                                 : note.todo.text));
    // Offered for the open file only, because convert_todo scans and edits the text of the
    // workspace's source editor.
    if (of_open_file) {
        row.child(h_flex().flex_row_dir().justify_end().child(
            panel_button(ElementId(fmt::format("review-convert-{}", index)), "Convert to comment")
                .subtle()
                .tooltip("Open a comment thread with this note and remove it from the source")
                .on_click(Context::listener(&workspace,
                                            [start = note.todo.start](Workspace& self, Context& window) {
                                                convert_todo(self, start, window);
                                            }))));
    }
    return row;
}

/// The notes to list: the open file's, as it stands, then those of the other files.
std::vector<std::pair<FileTodo, bool>> listed_todos(Workspace& workspace,
                                                    const std::optional<std::string>& open_file) {
    std::vector<std::pair<FileTodo, bool>> notes;
    if (open_file) {
        // The list lives on in the review's cache while the loop runs, so nothing inside the loop
        // may cause a new scan.
        for (const auto& [line, todo] : *open_file_todos(workspace))
            notes.push_back({FileTodo{*open_file, todo, line}, true});
    }
    for (const FileTodo& note : workspace.review->todos) {
        // The stored notes of the open file are skipped. They would list each note a second time,
        // and perhaps at a line that edits have since moved.
        if (!open_file || note.path != *open_file)
            notes.push_back({note, false});
    }
    return notes;
}

std::string empty_text(const Review& review) {
    // The row with this text is added only when no thread is listed. If the review has threads all
    // the same, they are all resolved and hidden.
    if (!review.threads.empty())
        return "No open comments.";
    // Without a key bound to the action, its name is given in place of the shortcut.
    const auto keys = shortcuts::keys_for(AddComment{});
    return fmt::format("No comments yet. Select text and press {} to add one.",
                       keys.empty() ? std::string("Add Review Comment") : keys.front());
}

}  // namespace

namespace {

/// What the rows of the panel's list are drawn from, as of the render that laid them out.
struct Rows {
    std::vector<PanelRow> rows;
    /// By the thread's index in the review's list.
    std::vector<Spot> spots;
    // The flag is true for a note of the open file. A Note row's index points into this list, and
    // a File row's index into `files`.
    std::vector<std::pair<FileTodo, bool>> notes;
    std::vector<std::string> files;
};

Element render_row(Workspace& workspace, const Rows& rows, size_t index) {
    const auto& colors = tamsi::theme().colors;
    const Review& review = *workspace.review;
    const PanelRow& row = rows.rows[index];
    // The rows were gathered in this frame's render, from the threads as they still are.
    const bool thread_row = row.index < review.threads.size() && row.index < rows.spots.size();
    const Listed* entry = thread_row ? &review.threads[row.index] : nullptr;
    Element content;
    switch (row.kind) {
    case PanelRow::Kind::Draft:
        // The draft belongs to the review and not to the gathered rows, so it is looked up again.
        // If it is gone, the row stays empty.
        if (review.live.draft)
            content = render_draft(workspace);
        break;
    case PanelRow::Kind::Empty: content = small_muted().child(empty_text(review)); break;
    case PanelRow::Kind::File:
        content = small_muted()
                      .pt(0.25_rem)
                      .font_weight(FontWeight::Semibold)
                      .child(one_line(rows.files[row.index]));
        break;
    case PanelRow::Kind::Top:
        if (entry)
            content = render_thread_top(workspace, *entry, rows.spots[row.index]);
        break;
    case PanelRow::Kind::Message:
        // The part is the number of the message, and render_message indexes with it unchecked.
        if (entry && row.part < entry->thread.messages.size())
            content = render_message(workspace, entry->thread, row.part);
        break;
    case PanelRow::Kind::Bottom:
        if (entry)
            content = render_thread_bottom(workspace, entry->thread, rows.spots[row.index]);
        break;
    case PanelRow::Kind::Unreadable:
        // Unreadable files are read from the review, so the index is checked. Files and notes come
        // from the gathered rows that this row belongs to and need no check.
        if (row.index < review.unreadable.size()) {
            const auto& file = review.unreadable[row.index];
            content = div()
                          .text_size(small_text)
                          .text_color(colors.danger_background)
                          .child(fmt::format("Can't read {}: {}",
                                             one_line(utf8::decode_lossy(file.path.filename().native())),
                                             file.message));
        }
        break;
    case PanelRow::Kind::Notes:
        content = small_muted().pt(0.5_rem).font_weight(FontWeight::Semibold).child("NOTES IN THE SOURCE");
        break;
    case PanelRow::Kind::Note: {
        const auto& [note, of_open_file] = rows.notes[row.index];
        content = todo_row(workspace, row.index, note, of_open_file);
        break;
    }
    }
    // The pieces of a card join; everything else stands apart.
    const bool joins = row.kind == PanelRow::Kind::Message || row.kind == PanelRow::Kind::Bottom;
    Div item = div().px(0.5_rem).pt(joins ? 0_px : 0.5_rem);
    if (index + 1 == rows.rows.size())
        item.pb(0.5_rem);
    return std::move(item.child(std::move(content)));
}

/// The rows of the panel: the draft, then the threads grouped by file, the open one first, and in each the
/// open threads by place, then the resolved ones; then the files that could not be read and the notes.
std::shared_ptr<const Rows> gather_rows(Workspace& workspace, const std::optional<std::string>& open_file) {
    const Review& review = *workspace.review;
    // Shared, because the list's callback goes on using the rows after the render that gathered
    // them has returned.
    auto gathered = std::make_shared<Rows>();
    Rows& rows = *gathered;
    if (review.live.draft)
        rows.rows.push_back({PanelRow::Kind::Draft});

    // The keys are views into the review's threads and hold only during this call. The paths that
    // the rows need later are copied into `files`.
    std::map<std::string_view, std::vector<size_t>> by_file;
    const OpenPlaces places(workspace);
    // Sized for all threads, hidden ones too, so that a thread's index in the review is also its
    // index here. A hidden thread keeps the default spot, which no row reads.
    rows.spots.resize(review.threads.size());
    for (size_t index = 0; index < review.threads.size(); ++index) {
        const Listed& entry = review.threads[index];
        if (!entry.thread.is_open() && !review.show_resolved)
            continue;
        by_file[entry.thread.file].push_back(index);
        rows.spots[index] = places.spot(entry, open_file);
    }
    // Says only that there is neither a listed thread nor a draft. Unreadable files and notes may
    // still follow below it.
    if (by_file.empty() && !review.live.draft)
        rows.rows.push_back({PanelRow::Kind::Empty});
    std::vector<std::pair<std::string_view, std::vector<size_t>>> groups(by_file.begin(), by_file.end());
    // The map gave the files in the order of their paths, and a stable partition keeps that order
    // among the rest. With a, b and c listed and b open, the result is b, a, c.
    std::ranges::stable_partition(groups,
                                  [&](const auto& group) { return open_file && group.first == *open_file; });
    for (auto& [path, threads] : groups) {
        std::ranges::stable_sort(threads, {}, [&](size_t index) {
            return std::pair(!review.threads[index].thread.is_open(), rows.spots[index]);
        });
        // The size is read before the path is added below, so it is the index the path is about to
        // get.
        rows.rows.push_back({PanelRow::Kind::File, rows.files.size()});
        rows.files.emplace_back(path);
        for (const size_t index : threads) {
            rows.rows.push_back({PanelRow::Kind::Top, index});
            // A thread with two messages takes four rows: its top, the two messages and its
            // bottom.
            for (size_t message = 0; message < review.threads[index].thread.messages.size(); ++message)
                rows.rows.push_back({PanelRow::Kind::Message, index, message});
            rows.rows.push_back({PanelRow::Kind::Bottom, index});
        }
    }
    for (size_t index = 0; index < review.unreadable.size(); ++index)
        rows.rows.push_back({PanelRow::Kind::Unreadable, index});
    rows.notes = listed_todos(workspace, open_file);
    if (!rows.notes.empty())
        rows.rows.push_back({PanelRow::Kind::Notes});
    for (size_t index = 0; index < rows.notes.size(); ++index)
        rows.rows.push_back({PanelRow::Kind::Note, index});
    return gathered;
}

/// Gives the list the new rows, keeping the heights of the unchanged ones at either end, so that it stays
/// where it was scrolled to. Every row is measured again as it comes into view, since a thread may have
/// changed under the same row.
void splice_rows(Review& review, const std::vector<PanelRow>& rows) {
    const auto& old = review.panel_rows;
    const size_t most = std::min(old.size(), rows.size());
    size_t same_start = 0;
    while (same_start < most && old[same_start] == rows[same_start])
        ++same_start;
    size_t same_end = 0;
    // Stops short of the rows already matched at the start, so that none is counted twice. Going
    // from D E F to D X E F matches one row at the start and two at the end, and the splice puts
    // one row in at position 1.
    while (same_end < most - same_start && old[old.size() - 1 - same_end] == rows[rows.size() - 1 - same_end])
        ++same_end;
    // If the list does not hold as many items as the old rows, positions in the one say nothing
    // about the other, and the list starts afresh.
    if (review.panel_list.item_count() != old.size())
        review.panel_list.reset(rows.size());
    else if (same_start + same_end < old.size() || old.size() != rows.size())
        review.panel_list.splice({same_start, old.size() - same_end}, rows.size() - same_start - same_end);
    review.panel_list.remeasure();
    // Must come last, because `old` refers to this same vector.
    review.panel_rows = rows;
}

/// A thread that became the selected one shows its card down to its answer box.
void reveal_selected(Review& review) {
    // Scrolls once for each change of selection. Without this, every render would pull the list
    // back to the selected thread while the user scrolls elsewhere.
    if (review.panel_selected == review.selected)
        return;
    // Remembered even when no row is found below, for instance when the thread is resolved and
    // hidden, so showing it later does not scroll to it.
    review.panel_selected = review.selected;
    const auto bottom = std::ranges::find_if(review.panel_rows, [&](const PanelRow& row) {
        // The thread index is used unchecked, which relies on splice_rows having stored this
        // render's rows just before.
        return row.kind == PanelRow::Kind::Bottom && review.threads[row.index].thread.id == review.selected;
    });
    if (bottom != review.panel_rows.end())
        review.panel_list.scroll_to_reveal_item(static_cast<size_t>(bottom - review.panel_rows.begin()));
}

}  // namespace

Element render_review(Workspace& workspace, Context&) {
    const auto& colors = tamsi::theme().colors;
    Review& review = *workspace.review;
    const auto open_file = comment_file(workspace);
    auto rows = gather_rows(workspace, open_file);
    // The order matters: reveal_selected searches the rows that splice_rows stores and scrolls a
    // list that must already have them.
    splice_rows(review, rows->rows);
    reveal_selected(review);

    // Counts the resolved threads of all files, whether or not they are shown at the moment.
    const auto resolved =
        std::ranges::count_if(review.threads, [](const Listed& entry) { return !entry.thread.is_open(); });
    Elements controls;
    controls.push_back(Button("review-resolved")
                           .xsmall()
                           .subtle()
                           .selected(review.show_resolved)
                           .label(fmt::format("Resolved {}", resolved))
                           .tooltip("Show resolved comments")
                           .on_click(Context::listener(&workspace, [](Workspace& self) {
                               // Only the flag changes here. The next render reads it in
                               // gather_rows and adds or drops the resolved threads.
                               self.review->show_resolved = !self.review->show_resolved;
                               self.notify();
                           })));
    controls.push_back(Button("review-close")
                           .xsmall()
                           .subtle()
                           .icon(tamsi::Icon(tamsi::IconName::Close))
                           .tooltip("Close")
                           .on_click(Context::listener(&workspace, &toggle_review)));

    return v_flex()
        .id("review-panel")
        .key_context("ReviewPanel")
        .size_full()
        .bg(colors.sidebar_background)
        .on_action<PostComment>(Context::listener(&workspace, &submit_comment))
        .child(panel_header("REVIEW", std::move(controls)))
        .child(list(review.panel_list, &workspace,
                    [rows = std::move(rows)](Workspace& self, size_t index, Context&) {
                        // The callback holds the gathered rows through its shared pointer, so they
                        // match the indexes it is given for as long as the element is drawn.
                        return render_row(self, *rows, index);
                    })
                   .flex_1()
                   .min_h(0_px));
}

}  // namespace quorbin::application::review
