#include "latex/rules/table.h"

#include "latex/editing/blocks.h"
#include "latex/projection/table/body.h"

#include <algorithm>
#include <ranges>

namespace quorbin::latex::rules::table {
namespace {

constexpr std::string_view does_not_fit = "The selection does not fit in one cell of a table.";

bool blank(std::string_view line) {
    return std::ranges::all_of(line, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

/// Whether a line other than the first and the last is blank: a paragraph break, which no cell can hold.
bool holds_paragraph_break(std::string_view selected) {
    std::vector<std::string_view> lines;
    for (const auto line : selected | std::views::split('\n'))
        lines.emplace_back(line.begin(), line.end());
    return lines.size() > 2 &&
           std::ranges::any_of(lines | std::views::drop(1) | std::views::take(lines.size() - 2), blank);
}

}  // namespace

Result<editing::Edit> wrap(std::string_view text, Range selection, std::size_t rows, std::size_t columns,
                           editing::FloatEnv environment) {
    const Range within{std::min(selection.start, text.size()), std::min(selection.end, text.size())};
    if (holds_paragraph_break(text.substr(within.start, within.end - within.start)))
        return fail("{}", does_not_fit);

    editing::Edit edit =
        editing::placed(text, within, editing::table(rows, columns, environment), editing::BlockKind::Float);
    const size_t begin = edit.text.find("\\begin{tabular}");
    constexpr std::string_view end_tag = "\\end{tabular}";
    const size_t end = begin == std::string::npos ? std::string::npos : edit.text.find(end_tag, begin);
    if (end == std::string::npos)
        return fail("{}", does_not_fit);
    const auto grid =
        projection::table::read(std::string_view(edit.text).substr(begin, end + end_tag.size() - begin));
    if (!grid || grid->rows.size() != rows || grid->columns.size() != columns)
        return fail("{}", does_not_fit);
    return edit;
}

}  // namespace quorbin::latex::rules::table
