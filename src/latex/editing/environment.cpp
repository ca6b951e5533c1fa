#include "latex/editing/environment.h"

#include "latex/editing/lines.h"
#include "latex/editing/list_scopes.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <functional>

namespace quorbin::latex::editing {

namespace {

constexpr std::string_view begin_prefix = "\\begin{";
constexpr std::string_view end_prefix = "\\end{";
constexpr size_t npos = std::string_view::npos;

bool takes_argument(std::string_view name) {
    constexpr std::array<std::string_view, 5> names{"array", "tabular", "minipage", "minted",
                                                    "thebibliography"};
    return std::ranges::find(names, name) != names.end();
}

/// Where the name of the last `\begin{` on the line before `offset` starts, unless `offset` is in a comment.
std::optional<size_t> begun_name_start(std::string_view text, size_t offset) {
    const size_t start = line_start(text, offset);
    const auto before = slice(text, {start, offset});
    const size_t begin = before.rfind(begin_prefix);
    if (begin == npos || uncommented(before).size() < before.size())
        return std::nullopt;
    return start + begin + begin_prefix.size();
}

/// How many more times `name` is begun than ended, not counting the name that starts at `left_out`.
ptrdiff_t unclosed(std::span<const Marker> all, std::string_view name, size_t left_out) {
    ptrdiff_t balance = 0;
    for (const Marker& marker : all) {
        if (marker.name == name && marker.range.start != left_out)
            balance += marker.begin ? 1 : -1;
    }
    return balance;
}

/// Appends the markers of `line`, a line of `text`, to `found`.
void add_markers(std::string_view text, std::string_view line, std::vector<Marker>& found) {
    line = uncommented(line);
    for (size_t at = line.find('\\'); at != npos; at = line.find('\\', at + 1)) {
        auto rest = line.substr(at);
        const bool begin = consume_prefix(rest, begin_prefix);
        if (!begin && !consume_prefix(rest, end_prefix))
            continue;
        const size_t close = rest.find('}');
        if (close == npos)
            break;
        const auto name = rest.substr(0, close);
        found.push_back({name, range_in(text, name), begin});
    }
}

/// The first `\end` after `offset` that closes nothing begun after it, read from the line of `offset` up to
/// that end: a rename in a book reads the environment, not the book.
std::optional<Marker> enclosing_end(std::string_view text, size_t offset) {
    size_t depth = 0;
    std::vector<Marker> found;
    for (auto unread = text.substr(line_start(text, offset)); !unread.empty();) {
        found.clear();
        add_markers(text, take_line(unread), found);
        for (const Marker& marker : found) {
            if (marker.range.start <= offset)
                continue;
            if (marker.begin)
                ++depth;
            else if (depth-- == 0)
                return marker;
        }
    }
    return std::nullopt;
}

/// `unclosed` over the markers of `text`, which are looked for by the name in its braces alone, in one pass.
ptrdiff_t unclosed(std::string_view text, std::string_view name, size_t left_out) {
    ptrdiff_t balance = 0;
    const std::string braced = fmt::format("{{{}}}", name);
    const std::boyer_moore_horspool_searcher searcher(braced.begin(), braced.end());
    for (auto at = text.begin();;) {
        at = std::search(at, text.end(), searcher);
        if (at == text.end())
            break;
        const size_t open = size_t(at - text.begin());
        ++at;
        const std::string_view before = text.substr(0, open + 1);
        const bool begin = before.ends_with(begin_prefix);
        if (!begin && !before.ends_with(end_prefix))
            continue;
        const size_t start = open + 1 - (begin ? begin_prefix : end_prefix).size();
        const Range line = line_at(text, start);
        const bool outside_comment =
            open + braced.size() - line.start <= uncommented(slice(text, line)).size();
        if (outside_comment && open + 1 != left_out)
            balance += begin ? 1 : -1;
    }
    return balance;
}

}  // namespace

std::vector<Marker> markers(std::string_view text) {
    std::vector<Marker> found;
    for (auto unread = text; !unread.empty();)
        add_markers(text, take_line(unread), found);
    return found;
}

std::optional<Edit> close_begin(std::string_view text, size_t caret) {
    const auto name_start = begun_name_start(text, caret);
    if (!name_start)
        return std::nullopt;
    const auto name = slice(text, {*name_start, caret});
    if (name.empty() || !utf8::all_of(name, [](char32_t c) { return ascii::is_alphanumeric(c) || c == '*'; }))
        return std::nullopt;

    const Range line = line_at(text, caret);
    const Range rest{caret, line.end};
    if (!is_blank(without_prefix(slice(text, rest), "}")) || unclosed(markers(text), name, *name_start) < 0)
        return std::nullopt;

    const auto indent = indentation(slice(text, line));
    const auto body = fmt::format("}}\n{}{}{}", indent, indent_unit, is_list(name) ? "\\item " : "");
    const auto end = fmt::format("\n{}\\end{{{}}}", indent, name);
    return takes_argument(name) ? Edit::around(rest, "}{", "", body + end)
                                : Edit::around(rest, body, "", end);
}

namespace {

/// The name that `in_begun_name` finds `inserted` in.
std::optional<Range> begun_name_around(std::string_view text, Range inserted) {
    const auto name_start = begun_name_start(text, inserted.start);
    if (!name_start)
        return std::nullopt;
    const Range name{*name_start, text.find_first_of("}\n", *name_start)};
    if (byte_at(text, name.end) != '}' || inserted.end < inserted.start || !name.contains(inserted))
        return std::nullopt;
    return name;
}

}  // namespace

bool in_begun_name(std::string_view text, Range inserted) {
    return begun_name_around(text, inserted).has_value();
}

std::optional<Rename> renamed_end(std::string_view text, Range inserted, size_t replaced_size) {
    const auto found = begun_name_around(text, inserted);
    if (!found)
        return std::nullopt;
    const Range name = *found;

    const auto end = enclosing_end(text, name.end);
    if (!end || end->name == slice(text, name))
        return std::nullopt;

    // Of the old name only the ends that the change spared, and its length, are known.
    const auto head = slice(text, {name.start, inserted.start});
    const auto tail = slice(text, {inserted.end, name.end});
    const bool has_old_name = end->name.size() == head.size() + replaced_size + tail.size() &&
                              end->name.starts_with(head) && end->name.ends_with(tail);
    if (!has_old_name || unclosed(text, end->name, name.start) >= 0)
        return std::nullopt;
    return Rename{end->range, std::string(slice(text, name))};
}

}  // namespace quorbin::latex::editing
