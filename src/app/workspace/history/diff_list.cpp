/*
 * Draws a line diff as a list that asks for its rows by index range. The list's callback owns the
 * rows, so they outlive the call that made the element. Each entry is either a diff line or a run
 * of skipped lines, and is matched to the function that builds its row.
 */
#include "app/workspace/history/diff_list.h"

#include "platform/element/div.h"
#include "platform/element/uniform_list.h"
#include "support/numbers.h"
#include "support/overloaded.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

namespace quorbin::application::history {

using core::history::DiffLine;
using core::history::LineKind;
using core::history::Skipped;

namespace {

// Both kinds of row use this height, because a uniform list places its items by index on the
// assumption that they are equally high.
constexpr Length row_height = 20_px;
constexpr Length number_width = 44_px;
constexpr Length mark_width = 16_px;
constexpr float tint_opacity = 0.18f;

struct Tints {
    Hsla added;
    Hsla removed;
};

Div number_cell(std::optional<size_t> number) {
    const auto& colors = tamsi::theme().colors;
    Div cell = div().flex_none().w(number_width).pr(0.5_rem).text_right().text_color(colors.muted_foreground);
    // A line without a number on this side leaves the cell empty but as wide as ever, so the
    // columns stay aligned.
    if (number)
        cell.child(fmt::format("{}", *number));
    return cell;
}

Element line_row(const DiffLine& line, const Tints& tints) {
    // Long lines are clipped, since a wrapped one would not fit the fixed height.
    Div row = h_flex().h(row_height).whitespace_nowrap().overflow_x_hidden();
    std::string_view mark;
    if (line.kind == LineKind::Added) {
        row.bg(tints.added);
        mark = "+";
    } else if (line.kind == LineKind::Removed) {
        row.bg(tints.removed);
        mark = "\u2212";
    }
    return std::move(row)
        .child(number_cell(line.old_number))
        .child(number_cell(line.new_number))
        .child(div().flex_none().w(mark_width).child(std::string(mark)))
        .child(div().child(line.text));
}

Element skip_row(const Skipped& skipped) {
    const auto& colors = tamsi::theme().colors;
    return div()
        .h(row_height)
        .px(0.75_rem)
        .flex()
        .items_center()
        .whitespace_nowrap()
        .bg(colors.muted_background)
        .text_color(colors.muted_foreground)
        .child(skipped_text(skipped.count));
}

}  // namespace

std::string skipped_text(std::size_t count) {
    return "\u22ef " + counted(count, "unchanged line");
}

Element diff_list(ElementId id, Rows rows) {
    // Read before `rows` is moved into the callback. Null rows count as 0, which leaves the
    // callback no index to look up.
    const size_t count = rows ? rows->size() : 0;
    return uniform_list(id, count,
                        [rows = std::move(rows)](Range range, Context&) {
                            const auto& colors = tamsi::theme().colors;
                            // Looked up at each build, so a changed theme shows at the next one,
                            // and shared by the rows of the range.
                            const Tints tints{colors.success_background.opacity(tint_opacity),
                                              colors.danger_background.opacity(tint_opacity)};
                            Elements built;
                            // The end is exclusive: a range of 40 to 65 builds 25 rows, 40 through
                            // 64.
                            for (size_t index = range.start; index < range.end; ++index)
                                built.push_back(
                                    match((*rows)[index],
                                          [&](const DiffLine& line) { return line_row(line, tints); },
                                          [](const Skipped& skipped) { return skip_row(skipped); }));
                            return built;
                        })
        .flex_1()
        .min_h(0_px)
        .text_xs()
        .font_family(tamsi::theme().mono_font_family);
}

}  // namespace quorbin::application::history
