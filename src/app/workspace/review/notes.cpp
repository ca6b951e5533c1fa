#include "app/workspace/review/review.h"
#include "app/workspace/review/review_state.h"
#include "app/workspace/workspace.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <algorithm>

namespace quorbin::application::review {

std::shared_ptr<const std::vector<std::pair<std::uint32_t, Todo>>> open_file_todos(Workspace& workspace) {
    OpenTodos& cached = workspace.review->open_todos;
    const std::uint64_t generation = workspace.review->live.edit_generation();
    if (cached.list && cached.generation == generation)
        return cached.list;
    const Rope& text = workspace.source->text();
    auto list = std::make_shared<std::vector<std::pair<std::uint32_t, Todo>>>();
    for (Todo& todo : todos::scan(text.to_string())) {
        const auto line = static_cast<std::uint32_t>(text.offset_to_row(todo.start) + 1);
        list->emplace_back(line, std::move(todo));
    }
    cached = {generation, std::move(list)};
    return cached.list;
}

void convert_todo(Workspace& workspace, size_t start, Context& window) {
    const auto file = comment_file(workspace);
    if (!file)
        return;
    const std::string text = workspace.source->value();
    const std::vector<Todo> all = todos::scan(text);
    // The text is scanned afresh and the note found by its start. If no note starts there any
    // more, nothing happens.
    const auto todo = std::ranges::find(all, start, &Todo::start);
    if (todo == all.end())
        return;
    const Result<todos::Cut> conversion = todos::conversion(text, all, *todo);
    if (!conversion)
        return tamsi::push_notification(window, conversion.error().message());
    const todos::Cut& cut = *conversion;

    // The anchor must describe the text as it will read after the cut. Removing 10 to 25 moves a
    // comment at 30 to 40 to 15 to 25, while one ahead of the cut stays.
    const std::string after = text.substr(0, cut.remove.start) + text.substr(cut.remove.end);
    Range comment = cut.comment;
    if (comment.start >= cut.remove.end)
        comment = comment - cut.remove.size();
    const auto anchor = Anchor::capture(after, comment);
    if (!anchor)
        return tamsi::push_notification(window, "There is no text near the note to put a comment on.");
    Review& review = *workspace.review;
    auto opened = review.store.open(review.author, *file, *anchor, todo->text.empty() ? "TODO" : todo->text);
    if (!opened) {
        return tamsi::push_notification(window,
                                        fmt::format("Couldn't save the comment: {}", opened.error().chain()));
    }
    sync_written(workspace);
    // Takes the range as it was before the cut, because the edit below has not been made yet.
    review.live.insert(*opened, cut.comment);
    workspace.source.update([&](tamsi::base::input::InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, cut.remove);
        editor.change_text(tamsi::base::input::TextReplacement::selections(""),
                           tamsi::base::input::ChangeOptions::program());
    });
    refresh_thread(workspace, *opened);
    review.selected = *opened;
    paint_comments(workspace);
    workspace.notify();
}

}  // namespace quorbin::application::review
