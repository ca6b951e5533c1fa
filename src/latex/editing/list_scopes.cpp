/*
 * Pairs `\begin` and `\end` lines with a stack in one pass and records each closed list with its
 * item lines and its parent. `Lists` splits the text into lines first, scans those next, and then
 * answers lookups by line index. `list_edges` does the same matching without a table of lines and
 * items, for callers that need just the lists that cross the ends of a text. The two must agree on
 * which lines count.
 */
#include "latex/editing/list_scopes.h"

#include "latex/editing/lines.h"
#include "latex/scanner/lexical.h"
#include "support/strings.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::editing {

namespace {

constexpr std::array<std::string_view, 3> list_names{"itemize", "enumerate", "description"};

std::optional<std::string_view> name_after(std::string_view prefix, std::string_view line) {
    line = trim_start(line);
    if (!consume_prefix(line, prefix) || !line.contains('}'))
        return std::nullopt;
    return line.substr(0, line.find('}'));
}

std::vector<LineRange> scan_lines(std::string_view text) {
    std::vector<LineRange> lines;
    for (const auto line : split(text, '\n')) {
        const auto [start, end] = range_in(text, line);
        // A last line without an LF has its `end` at the end of the text, and `next` must not go
        // past that.
        lines.push_back({start, end, std::min(end + 1, text.size())});
    }
    return lines;
}

std::vector<ListScope> only_closed(std::vector<ListScope> scopes) {
    std::vector<std::optional<size_t>> new_index(scopes.size());
    std::vector<ListScope> closed;
    for (size_t index = 0; index < scopes.size(); ++index) {
        ListScope& scope = scopes[index];
        // An `\end` is read on a later line than its `\begin`, since a line counts for one of them
        // at most. Equal lines therefore mean that no `\end` was found.
        if (scope.last_line == scope.first_line)
            continue;
        // Dropping a list shifts the indices after it. Parents come before their children, so the
        // parent's new index is already set here; it is empty if the parent was dropped. If list 0
        // is dropped, lists 1 and 2 become 0 and 1, and a parent of 1 becomes 0.
        if (scope.parent)
            scope.parent = new_index[*scope.parent];
        new_index[index] = closed.size();
        closed.push_back(std::move(scope));
    }
    return closed;
}

bool names_list_after(std::string_view text, std::string_view opening) {
    for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at + 1)) {
        const std::string_view rest = text.substr(at + opening.size());
        // The closing brace has to follow the name, so `\begin{itemize*}` does not count.
        if (std::ranges::any_of(list_names, [&](std::string_view name) {
                return rest.starts_with(name) && rest.substr(name.size()).starts_with('}');
            }))
            return true;
    }
    return false;
}

std::vector<ListScope> list_scopes(std::string_view text, std::span<const LineRange> lines,
                                   ListEdges& edges) {
    // An environment that has begun. `scope` is empty for one that is not a list; it is an index
    // because `scopes` can reallocate as it grows.
    struct Open {
        std::string_view name;
        std::optional<size_t> scope;
    };
    std::vector<Open> open;
    std::vector<ListScope> scopes;
    for (size_t index = 0; index < lines.size(); ++index) {
        const auto line = slice(text, {lines[index].start, lines[index].end});
        if (const auto begun = name_after("\\begin{", line)) {
            const auto name = std::ranges::find(list_names, *begun);
            if (name == list_names.end()) {
                open.push_back({*begun, std::nullopt});
                continue;
            }
            // The parent is the nearest open list, past any open environments that are not lists.
            const auto parent = std::find_if(open.rbegin(), open.rend(),
                                             [](const Open& entry) { return entry.scope.has_value(); });
            scopes.push_back({parent == open.rend() ? std::nullopt : parent->scope, {}, *name, index, index});
            open.push_back({*name, scopes.size() - 1});
        } else if (const auto ended = ended_environment(line)) {
            // An `\end` closes the innermost open environment of its name, even if others begun
            // inside that one are still open.
            const auto entry = std::ranges::find(open.rbegin(), open.rend(), *ended, &Open::name);
            if (entry == open.rend()) {
                if (const auto name = std::ranges::find(list_names, *ended); name != list_names.end())
                    edges.ends_before.push_back(*name);
                continue;
            }
            if (entry->scope)
                scopes[*entry->scope].last_line = index;
            // Only the matched entry goes, and those above it stay open for a later `\end`.
            // `base()` points one past the element of a reverse iterator, hence `std::prev`.
            open.erase(std::prev(entry.base()));
        } else if (!open.empty() && open.back().scope && item_text(line)) {
            // An `\item` counts only while the innermost open environment is a list. Lines are
            // visited in order, which keeps `items` sorted for the binary search in `item_of`.
            scopes[*open.back().scope].items.push_back(index);
        }
    }
    for (const Open& entry : open)
        if (entry.scope)
            edges.left_open.push_back(entry.name);
    return only_closed(std::move(scopes));
}

}  // namespace

std::optional<size_t> ListScope::item_of(size_t line) const {
    const auto after = std::ranges::upper_bound(items, line);
    if (after == items.begin())
        return std::nullopt;
    return static_cast<size_t>(after - items.begin()) - 1;
}

// `edges`, declared before `scopes`, is filled by their scan, and `left_open`, declared after them, read from
// it.
Lists::Lists(std::string_view text)
    : lines(scan_lines(text)), scopes(list_scopes(text, lines, edges)), left_open(!edges.left_open.empty()) {}

size_t Lists::line_of(size_t offset) const {
    return static_cast<size_t>(std::ranges::upper_bound(lines, offset, {}, &LineRange::start) -
                               lines.begin()) -
           1;
}

const ListScope* Lists::item_at(size_t line) const {
    const ListScope* innermost = nullptr;
    for (const ListScope& scope : scopes) {
        // Both bounds are strict, so the `\begin` and `\end` lines of a nested list belong to the
        // list around it.
        if (scope.first_line < line && line < scope.last_line &&
            (!innermost || scope.last_line - scope.first_line < innermost->last_line - innermost->first_line))
            innermost = &scope;
    }
    return innermost;
}

ItemMoves Lists::item_moves(size_t offset) const {
    const size_t line = line_of(offset);
    const ListScope* scope = item_at(line);
    const auto item = scope ? scope->item_of(line) : std::nullopt;
    if (!item)
        return {};
    // Indenting puts the item into a list under the one before it, so the first item cannot be
    // indented. Outdenting needs a list around this one.
    return {.indent = *item > 0, .outdent = scope->parent.has_value()};
}

bool mentions_list(std::string_view text) {
    return names_list_after(text, "\\begin{");
}

std::optional<ListEdges> list_edges(std::string_view text) {
    if (!mentions_list(text) && !names_list_after(text, "\\end{"))
        return std::nullopt;
    // The scan of `Lists` over only the lines that hold an environment's \begin or \end, found by searching
    // for them: a chunk that is a list of a thousand items is read at each key in it, and the lines of its
    // items count for nothing here, nor do the environments that are not lists.
    std::vector<std::string_view> open;
    ListEdges edges;
    constexpr std::string_view begin = "\\begin{";
    constexpr std::string_view end = "\\end{";
    std::size_t next_begin = text.find(begin);
    std::size_t next_end = text.find(end);
    for (std::size_t from = 0;;) {
        // Each key is searched for again only once the scan has passed its last match. A key with
        // no match left stays at `npos`, which is never below `from`.
        if (next_begin < from)
            next_begin = text.find(begin, from);
        if (next_end < from)
            next_end = text.find(end, from);
        const std::size_t at = std::min(next_begin, next_end);
        if (at == std::string_view::npos)
            break;
        // The line that holds it, which counts only where it starts with it.
        const std::size_t line_start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        // `npos` on the last line becomes the end of the text. The scan resumes from here, so
        // further keys on the same line are skipped.
        const std::size_t line_end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(line_start, line_end - line_start);
        from = line_end;
        if (const auto begun = name_after(begin, line)) {
            if (const auto name = std::ranges::find(list_names, *begun); name != list_names.end())
                open.push_back(*name);
        } else if (const auto ended = ended_environment(line)) {
            const auto name = std::ranges::find(list_names, *ended);
            if (name == list_names.end())
                continue;
            if (const auto entry = std::ranges::find(open.rbegin(), open.rend(), *name); entry != open.rend())
                open.erase(std::prev(entry.base()));
            else
                edges.ends_before.push_back(*name);
        }
    }
    edges.left_open = std::move(open);
    return edges.empty() ? std::nullopt : std::optional(std::move(edges));
}

bool is_list(std::string_view environment) {
    return std::ranges::find(list_names, environment) != list_names.end();
}

std::optional<size_t> item_text(std::string_view line) {
    const size_t start = line_indent(line);
    const size_t end = past_letters(line, start + 1);
    // Taking all the letters first keeps `\itemsep` out. In `  \item  a` the command ends at 7 and
    // the text starts at 9.
    if (slice(line, {start, end}) != "\\item" || byte_at(line, end) == '@')
        return std::nullopt;
    return past_blanks(line, end);
}

std::optional<std::string_view> ended_environment(std::string_view line) {
    return name_after("\\end{", line);
}

}  // namespace quorbin::latex::editing
