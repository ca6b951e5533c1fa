/*
 * Asks for a line number in a prompt and puts the caret on that line. The lines are counted once,
 * when the prompt opens, and the entry is checked against that count when it is submitted.
 */
#include "app/workspace/goto_line/goto_line.h"

#include "app/common/dialogs.h"
#include "app/workspace/workspace.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace quorbin::application::goto_line {

Result<size_t> read_line(std::string_view entry, size_t line_count) {
    const std::string_view digits = trim(entry);
    if (digits.empty())
        return fail("Enter a line number.");
    // A sign, a point or an inner space is refused here, so from_chars below can only succeed or
    // overflow, and `end` needs no check.
    if (!std::ranges::all_of(digits, [](char c) { return ascii::is_digit(c); }))
        return fail("A line number is a whole number, like 42.");
    size_t line = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
    // On overflow from_chars leaves `line` at 0, which would clamp to the first line; a huge
    // number is meant to land on the last.
    if (error == std::errc::result_out_of_range)
        line = line_count;
    // With 10 lines, 0 gives 1 and 99 gives 10. The inner max keeps the bounds in order for a
    // count of 0, as clamp requires.
    return std::clamp<size_t>(line, 1, std::max<size_t>(line_count, 1));
}

void open(Workspace& workspace, Context& window) {
    if (!workspace.text_document())
        return;
    const size_t line_count = count_occurrences(workspace.source->value(), "\n") + 1;
    const TextPrompt prompt{
        .title = "Go to line", .placeholder = fmt::format("1 to {}", line_count), .ok_label = "Go"};
    prompt_text(prompt, window,
                [workspace = weak_from(&workspace), line_count](std::string typed, Context& window) {
                    const Result<size_t> line = read_line(typed, line_count);
                    if (!line) {
                        tamsi::push_notification(window, line.error().message());
                        return false;
                    }
                    // The history and the git view stay in place, and keep the keys.
                    workspace.update([&](Workspace& self) {
                        self.reveal(jump::Line{static_cast<std::uint32_t>(*line)});
                        self.restore_editor_focus(window);
                    });
                    return true;
                });
}

}  // namespace quorbin::application::goto_line
