#include "app/shell/shortcuts.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/actions/actions.h"
#include "app/workspace/review/review.h"
#include "app/workspace/sidebar/panel_header.h"
#include "app/workspace/workspace.h"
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
    bool is_doubtful() const { return kind == Kind::Reworded || kind == Kind::Gone; }
};

struct Shown {
    const Listed* entry;
    Spot spot;
};

Spot spot_of(const Workspace& workspace, const Listed& entry, const std::optional<std::string>& open_file) {
    const Live& live = workspace.review->live;
    const ThreadId& id = entry.thread.id;
    if (open_file && entry.thread.file == *open_file) {
        if (live.is_updating(id))
            return {Spot::Kind::Updating};
        if (const Tracked* thread = live.placed(id)) {
            const auto line =
                static_cast<std::uint32_t>(workspace.source->text().offset_to_row(thread->range.start) + 1);
            return {thread->fuzzy ? Spot::Kind::Reworded : Spot::Kind::Line, line};
        }
        return {Spot::Kind::Gone};
    }
    if (!entry.line)
        return {Spot::Kind::Gone};
    return {entry.fuzzy ? Spot::Kind::Reworded : Spot::Kind::Line, *entry.line};
}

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
    if (range && !workspace.source_shown()) {
        if (auto shown = workspace.visual_editor->drawn(range->start, range->end, source_text))
            return std::move(*shown);
    }
    return std::string(source_text);
}

Element render_draft(Workspace& workspace) {
    Review& review = *workspace.review;
    const Rope& text = workspace.source->text();
    const Range range = *review.live.draft;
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
    const auto target = suggestion_target(workspace, thread.id, suggestion.text);
    const bool applied = target && target->second;
    Div block =
        v_flex()
            .gap(0.25_rem)
            .p(0.375_rem)
            .rounded(px(tamsi::theme().radius))
            .bg(colors.muted_background)
            .child(byline(suggestion.by, small_muted().flex_row_dir().gap(0.25_rem).child("Suggested by")));
    if (!applied) {
        block.child(div()
                        .text_size(body_text)
                        .text_color(colors.muted_foreground)
                        .line_through()
                        .child(target ? target->first : thread.anchor.exact));
    }
    block.child(div().text_size(body_text).text_color(colors.success_background).child(suggestion.text));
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

Element render_thread(Workspace& workspace, const Listed& entry, Spot spot) {
    const auto& colors = tamsi::theme().colors;
    Review& review = *workspace.review;
    const Thread& thread = entry.thread;
    const ThreadId id = thread.id;
    const bool selected = review.selected == id;
    const bool open = thread.is_open();

    std::optional<Range> tracked_range;
    if (const Tracked* tracked = review.live.placed(id))
        tracked_range = tracked->range;
    Div head =
        v_flex()
            .id(ElementId(fmt::format("review-head-{}", id.text())))
            .gap(0.25_rem)
            .cursor_pointer()
            .on_click(Context::listener(
                &workspace, [id](Workspace& self, Context& window) { select_thread(self, id, window); }))
            .child(small_muted()
                       .flex_row_dir()
                       .gap(0.25_rem)
                       .text_color(open && spot.is_doubtful() ? colors.warning_background
                                                              : colors.muted_foreground)
                       .child(open ? spot.text() : std::string("Resolved")))
            .child(quote_line(quote_shown(workspace, thread.anchor.exact, tracked_range),
                              open && spot.kind == Spot::Kind::Gone));
    for (const auto& message : thread.messages) {
        head
            .child(byline(
                message.by,
                div().flex_row_dir().gap(0.25_rem).text_size(small_text).font_weight(FontWeight::Semibold)))
            .child(div().text_size(body_text).child(message.body));
    }

    Div body =
        card(ElementId(fmt::format("review-{}", id.text())), selected ? colors.base_yellow : colors.border)
            .gap(0.25_rem)
            .child(std::move(head));
    if (!open)
        body.opacity(resolved_opacity);
    if (thread.suggestion)
        body.child(render_suggestion(workspace, thread));
    if (thread.resolved)
        body.child(
            byline(thread.resolved->by, small_muted().flex_row_dir().gap(0.25_rem).child("Resolved by")));
    if (!selected)
        return body;

    auto on = [&](auto act) { return Context::listener(&workspace, std::move(act)); };
    Div actions = h_flex().flex_row_dir().justify_end().gap(0.25_rem).flex_wrap();
    actions.child(
        panel_button("review-delete", "Delete")
            .subtle()
            .tooltip("Delete this thread")
            .on_click(on([id](Workspace& self, Context& window) { delete_comment(self, id, window); })));
    actions.child(panel_button("review-resolve", open ? "Resolve" : "Reopen")
                      .subtle()
                      .on_click(on([id, open](Workspace& self, Context& window) {
                          set_comment_resolved(self, id, open, window);
                      })));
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

Elements render_todos(Workspace& workspace, const std::optional<std::string>& open_file) {
    std::vector<std::pair<FileTodo, bool>> notes;
    if (open_file) {
        for (const auto& [line, todo] : *open_file_todos(workspace))
            notes.push_back({FileTodo{*open_file, todo, line}, true});
    }
    for (const FileTodo& note : workspace.review->todos) {
        if (!open_file || note.path != *open_file)
            notes.push_back({note, false});
    }
    Elements rows;
    if (notes.empty())
        return rows;
    rows.push_back(small_muted().pt(0.5_rem).font_weight(FontWeight::Semibold).child("NOTES IN THE SOURCE"));
    for (size_t index = 0; index < notes.size(); ++index)
        rows.push_back(todo_row(workspace, index, notes[index].first, notes[index].second));
    return rows;
}

std::string empty_text(const Review& review) {
    if (!review.threads.empty())
        return "No open comments.";
    const auto keys = shortcuts::keys_for(AddComment{});
    return fmt::format("No comments yet. Select text and press {} to add one.",
                       keys.empty() ? std::string("Add Review Comment") : keys.front());
}

}  // namespace

Element render_review(Workspace& workspace, Context&) {
    const auto& colors = tamsi::theme().colors;
    Review& review = *workspace.review;
    const auto open_file = comment_file(workspace);

    // Grouped by file, the open one first; in each, open threads by place, then resolved ones.
    std::vector<std::pair<std::string, std::vector<Shown>>> groups;
    for (const Listed& entry : review.threads) {
        if (!entry.thread.is_open() && !review.show_resolved)
            continue;
        auto group =
            std::ranges::find(groups, entry.thread.file, &std::pair<std::string, std::vector<Shown>>::first);
        if (group == groups.end())
            group = groups.insert(groups.end(), {entry.thread.file, {}});
        group->second.push_back({&entry, spot_of(workspace, entry, open_file)});
    }
    std::ranges::stable_sort(groups, {}, [&](const auto& group) {
        return std::pair(!open_file || group.first != *open_file, std::string_view(group.first));
    });
    for (auto& [path, shown] : groups) {
        std::ranges::stable_sort(
            shown, {}, [](const Shown& item) { return std::pair(!item.entry->thread.is_open(), item.spot); });
    }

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
                               self.review->show_resolved = !self.review->show_resolved;
                               self.notify();
                           })));
    controls.push_back(Button("review-close")
                           .xsmall()
                           .subtle()
                           .icon(tamsi::Icon(tamsi::IconName::Close))
                           .tooltip("Close")
                           .on_click(Context::listener(&workspace, &toggle_review)));

    Div body = v_flex().id("review-threads").flex_1().min_h(0_px).overflow_y_scroll().p(0.5_rem).gap(0.5_rem);
    if (review.live.draft)
        body.child(render_draft(workspace));
    if (groups.empty() && !review.live.draft)
        body.child(small_muted().child(empty_text(review)));
    for (const auto& [path, shown] : groups) {
        body.child(small_muted().pt(0.25_rem).font_weight(FontWeight::Semibold).child(one_line(path)));
        for (const Shown& item : shown)
            body.child(render_thread(workspace, *item.entry, item.spot));
    }
    for (const auto& file : review.unreadable) {
        body.child(div()
                       .text_size(small_text)
                       .text_color(colors.danger_background)
                       .child(fmt::format("Can't read {}: {}",
                                          one_line(utf8::decode_lossy(file.path.filename().native())),
                                          file.message)));
    }
    body.children(render_todos(workspace, open_file));

    return v_flex()
        .id("review-panel")
        .key_context("ReviewPanel")
        .size_full()
        .bg(colors.sidebar_background)
        .on_action<PostComment>(Context::listener(&workspace, &submit_comment))
        .child(sidebar::panel_header("REVIEW", std::move(controls)))
        .child(std::move(body));
}

}  // namespace quorbin::application::review
