#include "latex/rules/cell.h"

#include "latex/projection/table/body.h"
#include "latex/rules/balance.h"
#include "latex/rules/keys.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::rules::balance::cell {
namespace {

constexpr std::array<std::string_view, 27> grid_commands{
    "cr",           "end",          "crcr",           "span",        "verb",        "begin",
    "hline",        "cline",        "noalign",        "endhead",     "endfoot",     "toprule",
    "midrule",      "multirow",     "rowcolor",       "cmidrule",    "lstinline",   "hdashline",
    "cdashline",    "mintinline",   "bottomrule",     "multicolumn", "specialrule", "endlastfoot",
    "addlinespace", "endfirsthead", "tabularnewline",
};

/// Whether `text` ends with a backslash that escapes what follows.
bool ends_with_escape(std::string_view text) {
    return is_escaped_at(text, text.size());
}

/// Whether `text` ends with an unescaped `c`.
bool ends_with_unescaped(std::string_view text, char c) {
    return text.ends_with(c) && !is_escaped_at(text, text.size() - 1);
}

/// The run of letters at the end of `text`, when an unescaped backslash stands before it.
std::optional<std::string_view> trailing_control_word(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && ascii::is_alpha(text[start - 1]))
        --start;
    if (start == 0 || !is_escaped_at(text, start))
        return std::nullopt;
    return text.substr(start);
}

bool is_row_break_name(std::string_view name) {
    return name == "cr" || name == "crcr" || name == "span" || name == "tabularnewline";
}

bool in_cells(const projection::Projection& projection, Range selection) {
    return keys::in_table_cell(projection, selection.start) && keys::in_table_cell(projection, selection.end);
}

}  // namespace

std::string_view letters(std::string_view text) {
    const auto end = std::ranges::find_if_not(text, ascii::is_alpha);
    return text.substr(0, static_cast<std::size_t>(end - text.begin()));
}

bool joins_off_grid(std::string_view run, std::string_view after) {
    std::string joined(run);
    joined += letters(after);
    return std::ranges::find(grid_commands, joined) != grid_commands.end();
}

namespace {

/// The text with what would leave the cell written so that it stays inside: `#`, `%` and `&` escaped, and
/// a row break, `\\` or a command that ends the row, written as one space.
std::string kept_in_cell(Around around, std::string_view text) {
    std::string result;
    bool escaped = ends_with_escape(around.before);
    const auto row_break = [&](std::size_t& next) {
        const bool ends_in_space = result.ends_with(' ');
        const bool space_next = next < text.size() && text[next] == ' ';
        if (ends_in_space && space_next)
            ++next;
        else if (!ends_in_space && !space_next)
            result += ' ';
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (escaped) {
            escaped = false;
            if (c == '\\' && i == 0) {
                // The backslash before the text and this one would end the row.
                std::size_t next = 1;
                row_break(next);
                i = next;
                continue;
            }
            result += c;
            ++i;
            continue;
        }
        if (c == '#' || c == '%' || c == '&') {
            result += '\\';
            result += c;
            ++i;
            continue;
        }
        if (c != '\\') {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            std::size_t next = i + 2;
            row_break(next);
            i = next;
            continue;
        }
        const std::string_view name = letters(text.substr(i + 1));
        const bool at_end = i + 1 + name.size() == text.size();
        if (is_row_break_name(name) && (!at_end || joins_off_grid(name, around.after))) {
            std::size_t next = i + 1 + name.size();
            row_break(next);
            i = next;
            continue;
        }
        result += c;
        escaped = true;
        ++i;
    }
    return result;
}

/// Keeps the start of the text from joining what stands before it: an opening bracket that a row break
/// before it would take as its length, and a delimiter or a dollar that would pair with an escape or a
/// dollar there.
void guard_start(std::string& result, std::string_view before) {
    const std::size_t first = result.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && result[first] == '[' && projection::table::takes_a_length(before))
        result = result.substr(0, first) + "{[}" + result.substr(first + 1);

    if (ends_with_escape(before) && !result.empty()) {
        const char lead = result.front();
        if (lead == ')' || lead == ']' || (lead == '(' && !result.contains("\\)")) ||
            (lead == '[' && !result.contains("\\]")))
            result.insert(0, " ");
    }
    if (ends_with_unescaped(before, '$') && result.starts_with('$'))
        result.insert(0, " ");
}

/// The space that keeps the end of the text, or what stands before it when it is empty, from joining what
/// comes after it.
std::string_view separator_after(const std::string& result, Around around) {
    std::string end_text = result.empty() ? std::string(around.before) : result;
    if (!result.empty() && std::ranges::all_of(result, ascii::is_alpha))
        if (const auto word = trailing_control_word(around.before))
            end_text = "\\" + std::string(*word) + result;
    const std::string_view after = around.after;
    const auto word = trailing_control_word(end_text);
    const bool escape_meets_special = ends_with_escape(end_text) && !after.empty() &&
                                      std::string_view("\\$&{}()[]").contains(after.front());
    const bool word_meets_letter =
        word && !after.empty() && ascii::is_alpha(after.front()) && joins_off_grid(*word, after);
    const bool dollars_meet = ends_with_unescaped(end_text, '$') && after.starts_with('$');
    if (escape_meets_special || word_meets_letter || dollars_meet)
        return " ";
    return {};
}

}  // namespace

CellText in_cell_text(Around around, std::string_view text) {
    std::string result = kept_in_cell(around, text);
    guard_start(result, around.before);
    const std::string_view separator = separator_after(result, around);
    return {std::move(result), separator};
}

Around around(std::string_view source, Range selection, const Kept& markup) {
    return {markup.before.empty() ? source.substr(0, selection.start) : std::string_view(markup.before),
            markup.after.empty() ? source.substr(selection.end) : std::string_view(markup.after)};
}

CellText in_cell_text(const projection::Projection& projection, Range selection, const Kept& markup,
                      std::string_view text) {
    // What the text is kept from joining stands at the selection's ends: a run of letters or backslashes on
    // their lines, or the blanks and row break before a bracket in the table that holds them. The chunks
    // around the ends hold all of it.
    const auto near = projection.excerpt(projection::At{selection.start}, projection::At{selection.end});
    const Range local{selection.start - near.base(), selection.end - near.base()};
    return in_cell_text(around(near.text(), local, markup), text);
}

CellText in_cell_text(const projection::Projection& projection, Range selection, std::string_view text) {
    return in_cell_text(projection, selection, kept(projection, selection), text);
}

bool cell_safe(const projection::Projection& projection, Range selection, std::string_view text) {
    const CellText written = in_cell_text(projection, selection, text);
    return written.text == text && written.separator.empty();
}

bool cell_escapable(const projection::Projection& projection, Range selection, std::string_view text) {
    if (!in_cells(projection, selection) || text.contains('&') || text.contains('\\'))
        return false;
    const Kept markup = kept(projection, selection);
    if (!markup.before.empty())
        return !markup.before.ends_with('\\');
    const auto near = projection.excerpt(projection::At{selection.start});
    return !near.text().substr(0, selection.start - near.base()).ends_with('\\');
}

Edit char_in_cell(const projection::Projection& projection, std::size_t start, std::size_t end) {
    if (in_cells(projection, {start, end}) && !cell_safe(projection, {start, end}, "")) {
        // The control word and the backslashes before it lie on the line of `start`.
        const auto near = projection.excerpt(projection::At{start});
        const std::string_view source = near.text();
        std::size_t at = start - near.base();
        while (at > 0 && ascii::is_alpha(source[at - 1]))
            --at;
        if (is_escaped_at(source, at))
            start = near.base() + at - 1;
        return replace_balanced(projection, start, end, "");
    }
    return insert(start, end, "");
}

}  // namespace quorbin::latex::rules::balance::cell
