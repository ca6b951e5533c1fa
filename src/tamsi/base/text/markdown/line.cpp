/*
 * Recognizes what a Markdown line begins with and tracks how much of its indentation is used up. A
 * LineCursor walks one line: skip_indent and skip_marker pass the prefixes of enclosing blocks,
 * then content() or rest() gives what remains. The free functions keep no state and see a single
 * line, so what depends on neighbouring lines is up to the caller. Some lines satisfy several of
 * them, as "---" does for a thematic break and a setext underline, so the order of asking matters.
 */
#include "tamsi/base/text/markdown/line.h"

#include "support/numbers.h"
#include "support/strings.h"
#include "tamsi/base/text/html/tree.h"
#include "tamsi/base/text/markdown/scan.h"
#include "tamsi/base/text/model/block.h"

#include <algorithm>

namespace quorbin::tamsi::base::text::markdown {

namespace {

constexpr std::string_view blanks = " \t";
constexpr size_t tab_width = 4;

// The pieces join into one list separated by spaces, so each piece but the last must end with a
// space or two names would fuse.
constexpr std::string_view block_tags =
    "address article aside base basefont blockquote body caption center col colgroup dd details dialog dir "
    "div "
    "dl dt fieldset figcaption figure footer form frame frameset h1 h2 h3 h4 h5 h6 head header hr html "
    "iframe "
    "legend li link main menu menuitem nav noframes ol optgroup option p param search section summary table "
    "tbody td tfoot th thead title tr track ul";

// A tab reaches to the next multiple of tab_width: 3 columns wide at column 5, but 4 at column 8.
size_t width_at(char c, size_t column) {
    return c == '\t' ? tab_width - column % tab_width : 1;
}

bool ends_word(std::string_view line, size_t offset) {
    return offset == line.size() || ascii::is_blank(line[offset]);
}

}  // namespace

// While inside_tab_ is set, rest_.start still points at the tab. If 2 of its 4 columns are passed,
// two spaces replace the tab byte.
std::string LineCursor::rest() const {
    const size_t spaces = inside_tab_ ? width_at('\t', column_) : 0;
    return std::string(spaces, ' ').append(slice(source_, {rest_.start + inside_tab_, rest_.end}));
}

void LineCursor::skip_indent(size_t columns) {
    const size_t goal = std::min(column_ + columns, content_column_);
    while (column_ < goal) {
        const size_t next = column_ + width_at(source_[rest_.start], column_);
        // A tab that reaches beyond the goal is not consumed; a later call measures its remainder
        // from column_.
        inside_tab_ = next > goal;
        column_ = std::min(next, goal);
        rest_.start += !inside_tab_;
    }
}

void LineCursor::skip_marker(size_t size) {
    rest_.start = content_ + size;
    // Counts one column per byte, so the marker must not contain tabs.
    column_ = content_column_ + size;
    inside_tab_ = false;
    find_content();
}

void LineCursor::find_content() {
    content_column_ = column_;
    for (content_ = rest_.start; content_ < rest_.end && ascii::is_blank(source_[content_]); ++content_)
        content_column_ += width_at(source_[content_], content_column_);
}

bool is_thematic_break(std::string_view line) {
    const char mark = byte_at(line, 0);
    return (mark == '*' || mark == '-' || mark == '_') &&
           std::ranges::all_of(line, [&](char c) { return c == mark || ascii::is_blank(c); }) &&
           std::ranges::count(line, mark) >= 3;
}

std::optional<std::uint32_t> setext_level(std::string_view line) {
    const char mark = byte_at(line, 0);
    if ((mark != '=' && mark != '-') || skip_blanks(line, run_length(line)) != line.size())
        return std::nullopt;
    return mark == '=' ? 1 : 2;
}

std::optional<AtxHeading> scan_atx_heading(std::string_view line) {
    const size_t level = line.starts_with('#') ? run_length(line) : 0;
    if (level == 0 || level > 6 || !ends_word(line, level))
        return std::nullopt;
    auto text = trim_end(line.substr(level), blanks);
    // A closing run of "#" goes only if a blank precedes it: "# a ##" gives "a", but "# a#" keeps
    // "a#".
    if (const auto open = trim_end(text, "#"); !open.empty() && ascii::is_blank(open.back()))
        text = open;
    return AtxHeading{static_cast<std::uint32_t>(level), trim(text, blanks)};
}

bool Fence::is_closed_by(std::string_view line) const {
    return line.starts_with(mark) && run_length(line) >= length &&
           skip_blanks(line, run_length(line)) == line.size();
}

std::optional<Fence> scan_fence(std::string_view line) {
    const char mark = byte_at(line, 0);
    if (mark != '`' && mark != '~' && mark != '$')
        return std::nullopt;
    const size_t length = run_length(line);
    // Backquotes and dollars may not occur again after the opening run, so "```a```" on one line
    // is no fence. Tildes may.
    if (length < (mark == '$' ? 2U : 3U) || (mark != '~' && line.substr(length).contains(mark)))
        return std::nullopt;
    return Fence{mark, length};
}

std::optional<ListMarker> scan_list_marker(std::string_view line) {
    const size_t digits = skip_bytes(line, 0, ascii::is_digit);
    const char mark = byte_at(line, digits);
    // Nine digits at most keep the number within 32 bits. For "12)" the mark is ")" and the size
    // 3.
    if (digits > 9 || !std::string_view(digits > 0 ? ".)" : "*+-").contains(mark) ||
        !ends_word(line, digits + 1))
        return std::nullopt;
    return ListMarker{mark, parse_integer<std::uint32_t>(slice_to(line, digits)), digits + 1};
}

std::optional<HtmlBlockStart> scan_html_block_start(std::string_view line) {
    if (!line.starts_with('<'))
        return std::nullopt;
    for (const auto& [opener, closer] : {StringHalves{"<!--", "-->"}, {"<?", "?>"}, {"<![CDATA[", "]]>"}}) {
        if (line.starts_with(opener))
            return HtmlBlockStart{{closer}};
    }
    if (line.starts_with("<!") && ascii::is_alpha(byte_at(line, 2)))
        return HtmlBlockStart{{">"}};

    const bool closing = line.starts_with("</");
    const size_t start = closing ? 2 : 1;
    const size_t end = skip_bytes(line, start, ascii::is_alphanumeric);
    const auto name = ascii::to_lower(slice(line, {start, end}));
    const bool name_ends = ends_word(line, end) || line[end] == '>';
    // Any of the four terminators ends the block, not just the one that matches the opening name.
    if (!closing && name_ends && html::is_one_of(name, "pre script style textarea"))
        return HtmlBlockStart{{"</pre>", "</script>", "</style>", "</textarea>"}};
    if ((name_ends || line.substr(end).starts_with("/>")) && html::is_one_of(name, block_tags))
        return HtmlBlockStart{};
    // Any other tag must stand alone on the line: "<span>" starts a block, "<span> a" does not.
    if (const auto tag = scan_html_tag(line); tag && skip_blanks(line, tag->size) == line.size())
        return HtmlBlockStart{.interrupts_paragraph = false};
    return std::nullopt;
}

std::vector<std::string_view> split_table_row(std::string_view line) {
    line = without_prefix(trim(line, blanks), "|");
    std::vector<std::string_view> cells;
    for (size_t start = 0; start < line.size();) {
        size_t end = start;
        while (end < line.size() && line[end] != '|')
            end += line[end] == '\\' ? 2 : 1;
        cells.push_back(trim(slice(line, {start, end}), blanks));
        // After a final pipe, start equals the size and the loop ends, so "|a|b|" gives two cells
        // without an empty third.
        start = end + 1;
    }
    return cells;
}

std::vector<ColumnAlign> scan_delimiter_row(std::string_view line) {
    // Without a pipe or colon the row is refused, which leaves "---" to the other readings of such
    // a line.
    if (line.find_first_not_of("|:- \t") != line.npos || line.find_first_of("|:") == line.npos)
        return {};
    std::vector<ColumnAlign> aligns;
    for (const auto cell : split_table_row(line)) {
        const auto dashes = without_suffix(without_prefix(cell, ":"), ":");
        // One bad cell rejects the whole row: ":" has no dash, and "- -" is not a single run.
        if (!dashes.starts_with('-') || run_length(dashes) != dashes.size())
            return {};
        const bool left = cell.starts_with(':');
        if (cell.ends_with(':'))
            aligns.push_back(left ? ColumnAlign::Center : ColumnAlign::Right);
        else
            aligns.push_back(left ? ColumnAlign::Left : ColumnAlign::None);
    }
    return aligns;
}

}  // namespace quorbin::tamsi::base::text::markdown
