#include "latex/editing/environment.h"

#include "latex/editing/lines.h"
#include "latex/editing/list_scopes.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/core.h>

#include <array>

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

/// The first `\end` after `offset` that closes nothing begun after it.
const Marker* enclosing_end(std::span<const Marker> all, size_t offset) {
    size_t depth = 0;
    for (const Marker& marker : all) {
        if (marker.range.start <= offset)
            continue;
        if (marker.begin)
            ++depth;
        else if (depth-- == 0)
            return &marker;
    }
    return nullptr;
}

}  // namespace

std::vector<Marker> markers(std::string_view text) {
    std::vector<Marker> found;
    for (auto unread = text; !unread.empty();) {
        const auto line = uncommented(take_line(unread));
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

    const auto all = markers(text);
    const Marker* end = enclosing_end(all, name.end);
    if (!end || end->name == slice(text, name))
        return std::nullopt;

    // Of the old name only the ends that the change spared, and its length, are known.
    const auto head = slice(text, {name.start, inserted.start});
    const auto tail = slice(text, {inserted.end, name.end});
    const bool has_old_name = end->name.size() == head.size() + replaced_size + tail.size() &&
                              end->name.starts_with(head) && end->name.ends_with(tail);
    if (!has_old_name || unclosed(all, end->name, name.start) >= 0)
        return std::nullopt;
    return Rename{end->range, std::string(slice(text, name))};
}

}  // namespace quorbin::latex::editing
