#pragma once

#include "support/line_shift.h"
#include "support/range.h"
#include "support/saturating.h"
#include "support/sum_tree.h"
#include "support/verify.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorbin {

/// Items on lines of a text, in the order of their lines, such as the pictures under the formulas of an
/// editor, that follow the edits of the text. Each is held as the lines from the one before, so that an edit
/// moves every later one by changing a single one: following an edit costs what the items on the lines that
/// it replaced cost, and not what those after it do. Lookups take logarithmic time, and a copy constant time.
template <typename Item>
class LineList {
public:
    struct Placed {
        size_t line = 0;
        Item item{};

        bool operator==(const Placed&) const = default;
    };

    LineList() = default;
    /// `placed` ascend by line, several of them perhaps on one.
    explicit LineList(std::span<const Placed> placed) {
        std::vector<Entry> entries;
        entries.reserve(placed.size());
        size_t previous = 0;
        for (const auto& [line, item] : placed) {
            VERIFY(line >= previous);
            entries.push_back({line - previous, item});
            previous = line;
        }
        entries_ = Entries(std::move(entries));
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    /// Calls `visit(line, item)` for each of those on `lines`, in order.
    template <typename Visit>
    void for_each_in(Range lines, Visit visit) const {
        for (auto at = first_from(lines.start); at; ++at) {
            const size_t line = at.before().lines + at->from_previous;
            if (line >= lines.end)
                return;
            visit(line, at->item);
        }
    }
    /// Calls `visit(line, item)` for each of them, in order.
    template <typename Visit>
    void for_each(Visit visit) const {
        for_each_in({0, SIZE_MAX}, visit);
    }

    std::vector<Placed> in_lines(Range lines) const {
        std::vector<Placed> placed;
        for_each_in(lines, [&](size_t line, const Item& item) { placed.push_back({line, item}); });
        return placed;
    }
    std::vector<Placed> to_vector() const { return in_lines({0, SIZE_MAX}); }

    /// Moves them through a replacement as `LineShift::nearest_line_after` moves their lines, so that those
    /// on lines whose start it took stay with what it wrote. Says whether any moved.
    bool follow(const LineShift& shift) {
        // Lines that a replacement neither adds nor takes away all stay where they are.
        if (shift.delta == 0)
            return false;
        // Those above the replacement, and on the line where it starts, keep their lines, unless it only adds
        // lines before that one.
        auto at = first_from(std::min(shift.first + 1, shift.first_moved));
        if (!at)
            return false;
        const size_t first = at.index();
        size_t previous = at.before().lines;
        std::vector<Entry> entries;
        const auto place = [&](size_t line) {
            line = std::max(line, previous);
            entries.push_back({line - previous, at->item});
            previous = line;
        };
        bool moved = false;
        for (; at; ++at) {
            const size_t line = at.before().lines + at->from_previous;
            if (shift.moves(line)) {
                // The first of the lines that move carries the move of all later ones.
                place(offset_by(line, shift.delta));
                moved = true;
                ++at;
                break;
            }
            const size_t after = shift.nearest_line_after(line);
            moved = moved || after != line;
            place(after);
        }
        const size_t end = at ? at.index() : size();
        entries_.splice({first, end}, std::move(entries));
        return moved;
    }

    /// Moves them through a replacement as `LineShift::line_after` moves their lines, for those that belong
    /// to what a line holds: those on lines whose start it took go, and of two that come to be on one line,
    /// the later stays. Says whether any moved or went.
    bool follow_dropping(const LineShift& shift) {
        // Only a replacement that adds or takes away lines, or writes over whole ones, changes anything.
        if (shift.delta == 0 && shift.first_moved <= shift.first + 1)
            return false;
        auto at = first_from(shift.first);
        if (!at)
            return false;
        const size_t first = at.index();
        size_t previous = at.before().lines;
        std::vector<Entry> entries;
        bool changed = false;
        for (; at; ++at) {
            const size_t line = at.before().lines + at->from_previous;
            const auto after = shift.line_after(line);
            changed = changed || after != line;
            if (!after)
                continue;
            if (!entries.empty() && *after == previous)
                entries.back().item = at->item;
            else
                entries.push_back({*after - previous, at->item});
            previous = *after;
            // The first of the lines that move carries the move of all later ones.
            if (shift.moves(line)) {
                ++at;
                break;
            }
        }
        const size_t end = at ? at.index() : size();
        entries_.splice({first, end}, std::move(entries));
        return changed;
    }

private:
    struct Summary {
        /// From the line before the run to the line of its last item.
        size_t lines = 0;

        Summary& operator+=(const Summary& later) {
            lines += later.lines;
            return *this;
        }
    };
    struct Entry {
        size_t from_previous = 0;
        Item item{};

        Summary summary() const { return {from_previous}; }
    };
    using Entries = SumTree<Entry>;

    /// The first on `line` or later, or the end.
    typename Entries::Cursor first_from(size_t line) const {
        return entries_.seek([&](const Summary& sum) { return sum.lines >= line; });
    }

    Entries entries_;
};

}  // namespace quorbin
