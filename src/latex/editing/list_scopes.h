#pragma once

#include "support/range.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Finding lists in the source. Only a `\begin`, `\end` or `\item` that starts its line counts.

namespace quorbin::latex::editing {

struct LineRange {
    size_t start = 0;
    /// At the LF; a CR is part of the line.
    size_t end = 0;
    /// Past the LF.
    size_t next = 0;
};

/// A list environment that is closed.
struct ListScope {
    /// The index of the list around it.
    std::optional<size_t> parent;
    /// The lines of its own items, ascending.
    std::vector<size_t> items;
    /// Static text.
    std::string_view name;
    size_t first_line = 0;
    size_t last_line = 0;

    /// The index of the item that holds `line`; nothing before the first.
    std::optional<size_t> item_of(size_t line) const;
    /// The line after the last one of that item.
    size_t item_end(size_t item) const { return item + 1 < items.size() ? items[item + 1] : last_line; }
};

struct ItemMoves {
    bool indent = false;
    bool outdent = false;

    bool operator==(const ItemMoves&) const = default;
};

/// How the lists of a run of whole lines meet the lines around it, read as a longer text's lines are: each
/// list end of the run that closes no list begun in it closes the innermost list of its name begun before the
/// run, and the lists it leaves open go on past it. The names are static text.
struct ListEdges {
    /// Those ends, in order.
    std::vector<std::string_view> ends_before;
    /// The lists begun and not ended, in the order they begin.
    std::vector<std::string_view> left_open;

    bool empty() const { return ends_before.empty() && left_open.empty(); }
    bool operator==(const ListEdges&) const = default;
};

/// The lines and lists of one text. It keeps no reference to the text.
struct Lists {
    explicit Lists(std::string_view text);

    size_t line_of(size_t offset) const;
    /// From the start of the `\begin` line to the LF of the `\end` line.
    Range extent(const ListScope& scope) const {
        return {lines[scope.first_line].start, lines[scope.last_line].end};
    }
    /// The innermost list that has `line` between its `\begin` and `\end` lines, or null.
    const ListScope* item_at(size_t line) const;
    /// Which ways the item at `offset` may move.
    ItemMoves item_moves(size_t offset) const;

    std::vector<LineRange> lines;
    /// Filled by the scan that finds `scopes`.
    ListEdges edges;
    /// In the order in which they begin.
    std::vector<ListScope> scopes;
    /// A list begins in the text and does not end in it, so it may hold what follows the text.
    bool left_open = false;
};

/// Whether `text` has a `\begin` of a list anywhere, at the start of a line or not: where it has none, no
/// list begins in it.
bool mentions_list(std::string_view text);

/// The edges of the text's lists; none where they are empty, as in a text that names no list.
std::optional<ListEdges> list_edges(std::string_view text);

bool is_list(std::string_view environment);

/// Where the text of an `\item` line starts, its `[label]` included; nothing for any other line.
std::optional<size_t> item_text(std::string_view line);

/// The environment that `line` starts by closing.
std::optional<std::string_view> ended_environment(std::string_view line);

}  // namespace quorbin::latex::editing
