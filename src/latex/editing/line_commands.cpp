#include "latex/editing/line_commands.h"

#include "latex/editing/brace_scan.h"
#include "latex/editing/lines.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "support/strings.h"

#include <fmt/core.h>

namespace quorbin::latex::editing {

namespace {

/// A line after its indentation, as views into it.
struct TitleLine {
    /// A heading's star and optional argument.
    std::string_view modifiers;
    std::string_view title;
    std::string_view rest;
};

/// Past the `[...]` at `position`, if there is one; the end of the line if it does not close.
size_t past_optional_argument(std::string_view line, size_t position) {
    if (byte_at(line, position) != '[')
        return position;
    size_t braces = 0;
    size_t brackets = 0;
    while (position < line.size()) {
        const char c = line[position++];
        if (c == '\\')
            ++position;
        else if (c == '{')
            ++braces;
        else if (c == '}')
            braces = saturating_sub(braces, 1);
        else if (braces == 0 && c == '[')
            ++brackets;
        else if (braces == 0 && c == ']' && --brackets == 0)
            break;
    }
    return position;
}

/// The title's group at `open`, as TeX reads it: a comment hides the braces in it up to its line's end, and a
/// blank line ends the paragraph before any brace closes it.
std::optional<latex::BraceGroup> title_group(std::string_view text, size_t open) {
    if (byte_at(text, open) != '{')
        return std::nullopt;
    size_t depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        switch (text[i]) {
        case '\\': ++i; break;
        case '%': i = std::min(text.find('\n', i), text.size()) - 1; break;
        case '\n':
            if (precedes_blank_line(text, i))
                return std::nullopt;
            break;
        case '{': ++depth; break;
        case '}':
            if (--depth == 0)
                return latex::BraceGroup{slice(text, {open + 1, i}), slice_from(text, i + 1)};
            break;
        default: break;
        }
    }
    return std::nullopt;
}

std::optional<TitleLine> read_heading(std::string_view line) {
    const auto name = leading_control_word(line);
    if (!sectioning_level(name))
        return std::nullopt;
    const size_t name_end = 1 + name.size();
    const size_t open = past_optional_argument(line, name_end + (byte_at(line, name_end) == '*' ? 1 : 0));
    const auto title = title_group(line, open);
    if (!title)
        return std::nullopt;
    return TitleLine{slice(line, {name_end, open}), title->inner, title->rest};
}

/// How many lines above the caret's a heading whose title is wrapped over lines is looked for.
constexpr int wrapped_lines = 8;

/// The lines of the heading that `at` lies in: the line around it, or, for a title wrapped over lines, from
/// the command's line to the one where the title closes.
Range heading_lines(std::string_view text, size_t at) {
    const Range line = line_at(text, at);
    Range above = line;
    for (int n = 0; n <= wrapped_lines && !is_blank(slice(text, above)); ++n) {
        if (const auto heading = read_heading(trim_start(slice_from(text, above.start), " \t"))) {
            const size_t title_end = static_cast<size_t>(heading->rest.data() - text.data());
            if (title_end >= line.start)
                return {above.start, std::max(line.end, line_at(text, title_end).end)};
            break;
        }
        if (above.start == 0)
            break;
        above = line_at(text, above.start - 1);
    }
    return line;
}

/// The length of the `\item` that opens a list item's line, with its label and the blanks after it; 0 on any
/// other line. It never goes inside a heading's braces.
size_t item_marker(std::string_view line) {
    constexpr std::string_view item = "item";
    if (leading_control_word(line) != item)
        return 0;
    const size_t name_end = 1 + item.size();
    size_t end = past_optional_argument(line, name_end);
    if (end > name_end && line[end - 1] != ']')
        return 0;
    while (byte_at(line, end) == ' ' || byte_at(line, end) == '\t')
        ++end;
    return end;
}

TitleLine read_plain(std::string_view line) {
    auto title = slice(line, without_final_comment(line, {0, line.size()}));
    const size_t last = trim_end(title, " \t").size();
    for (const BraceGroup& group : scan_latex(title).groups) {
        if (group.command == "label" && group.whole().end == last)
            title = trim_end(slice_to(line, group.start), " \t");
    }
    return {"", slice_to(line, title.size()), slice_from(line, title.size())};
}

}  // namespace

Edit toggle_comment(std::string_view text, Range selection) {
    const Range block = line_at(text, selection.start).hull(line_at(text, last_selected(text, selection)));
    const auto lines = split(slice(text, block), '\n');
    const bool is_commented = std::ranges::all_of(
        lines, [](std::string_view line) { return is_blank(line) || trim_start(line).starts_with('%'); });
    const size_t indent = shared_indent(lines);

    const auto toggled = [&](std::string_view line) {
        if (is_blank(line))
            return std::string(line);
        if (!is_commented)
            return std::string(line).insert(indent, "% ");
        const size_t sign = line.find('%');
        return std::string(line).erase(sign, byte_at(line, sign + 1) == ' ' ? 2 : 1);
    };
    return Edit::around(block, "", join(lines, "\n", toggled), "");
}

Edit set_heading_level(std::string_view text, Range selection, std::optional<std::string_view> level) {
    const Range line = heading_lines(text, selection.start);
    const auto indent = indentation(slice(text, line));
    const auto after_indent = slice(text, {line.start + indent.size(), line.end});
    const auto marker = slice_to(after_indent, item_marker(after_indent));
    const auto content = slice_from(after_indent, marker.size());
    const auto heading = read_heading(content);
    if (!heading && !level)
        return Edit::select(selection);

    // A heading already on an item's line keeps its place; one made of an item's text goes on a line of its
    // own under the item's \item, where the list shows it as the item's heading.
    std::string lead(slice_to(slice(text, line), indent.size() + marker.size()));
    if (!heading && !marker.empty())
        lead = fmt::format("{}{}\n{}", indent, trim_end(marker, " \t"), indent);

    const auto [modifiers, title, rest] = heading ? *heading : read_plain(content);
    Edit edit = level ? Edit::around(line, fmt::format("{}\\{}{}{{", lead, *level, modifiers), title,
                                     fmt::format("}}{}", rest))
                      : Edit::around(line, lead, title, rest);
    const Range old_title = range_in(text, title);
    edit.selection = old_title.contains(selection) ? selection - old_title.start + edit.selection.start
                                                   : Range::at(edit.selection.end);
    return edit;
}

}  // namespace quorbin::latex::editing
