#include "tamsi/component/highlighter/folds.h"

#include "support/function_ref.h"
#include "support/line_shift.h"
#include "support/range.h"
#include "support/rope.h"
#include "support/strings.h"
#include "syntax/cursor.h"

#include <algorithm>
#include <atomic>

namespace quorbin::tamsi::highlighter {
namespace {

std::atomic<size_t> rows_searched{0};

bool is_bracket_pair(std::string_view first_line, std::string_view last_line) {
    return std::ranges::any_of(std::array{"()", "{}", "[]"}, [&](const char* pair) {
        return trim_end(first_line).ends_with(pair[0]) && trim_start(last_line).starts_with(pair[1]);
    });
}

bool has_code(std::string_view rest) {
    rest = trim_start(trim_start(rest, " \t,;"));
    return !rest.empty() && !rest.starts_with("--") && !rest.starts_with("//") && !rest.starts_with('#');
}

/// Whether every pattern matches below the one node where it starts, so that a node can be asked about alone.
bool each_match_lies_in_its_root(const syntax::Query& query) {
    return std::ranges::all_of(query.patterns(), [](const syntax::Pattern& pattern) {
        return pattern.rooted && !pattern.non_local;
    });
}

/// Calls `visit` on each node in `range` that spans more than one row, from `root` on, in document order. A
/// search for matches steps through every node in the range, each word of the text too, and asks every
/// pattern about each: but a node of one row, and all below it, holds no fold.
void search_fold_roots(syntax::Node root, Range range, FunctionRef<void(syntax::Node)> visit) {
    syntax::Cursor cursor(root);
    while (true) {
        const syntax::Node node = cursor.node();
        // It and all that follow it lie past the range.
        if (node.start() >= range.end)
            return;
        const syntax::Span span = node.span();
        if (span.end_point.row > span.start_point.row) {
            visit(node);
            if (cursor.to_first_child_ending_after(range.start))
                continue;
        }
        while (!cursor.to_next_sibling()) {
            if (!cursor.to_parent())
                return;
        }
    }
}

}  // namespace

std::optional<FoldRange> fold_range_for(const syntax::Span& block, const Rope& text) {
    const size_t first = block.start_point.row;
    const size_t last = block.end_point.row;
    if (block.end_point.column > 0) {
        const Range line = text.line_range(last);
        if (last >= text.lines_len() || !line.touches(block.range.end) || !text.is_boundary(block.range.end))
            return std::nullopt;
        const std::string last_line = text.slice(line);
        if (!is_bracket_pair(text.slice_line(first), last_line) &&
            !has_code(slice_from(last_line, block.range.end - line.start)))
            return FoldRange{first, last + 1};
    }
    return last >= first + 2 ? std::optional(FoldRange{first, last}) : std::nullopt;
}

void shift_fold_ranges(base::input::FoldList& folds, const syntax::Edit& edit) {
    const auto shift = LineShift::of(edit);
    if (shift.delta == 0)
        return;
    // Those that start below the edit move whole. Of the others only those that reach past what it wrote
    // change, and they are the blocks around it.
    const std::vector<FoldRange> around = folds.reaching({0, shift.first_moved}, shift.last_written + 1);
    for (const FoldRange fold : around)
        folds.erase(fold);
    folds.shift_from(shift.first_moved, shift.delta);
    for (const FoldRange fold : around)
        folds.insert({shift.nearest_line_after(fold.start_line), shift.nearest_line_after(fold.end_line)});
}

void note_fold_rows_searched(size_t rows) {
    rows_searched.fetch_add(rows, std::memory_order_relaxed);
}

size_t fold_rows_searched() {
    return rows_searched.load(std::memory_order_relaxed);
}

void note_edited_range(std::vector<Range>& touched, const syntax::Edit& edit) {
    const auto moved = [&](size_t offset) {
        if (offset <= edit.start)
            return offset;
        return offset >= edit.old_end ? offset - edit.old_end + edit.new_end : edit.new_end;
    };
    // The ranges are in order and apart, and moving keeps them in order: the new one goes in at its place
    // and one pass joins those that now meet, where sorting them all again at each of the many edits of a
    // Replace All would cost the square of their number.
    for (Range& range : touched)
        range = {moved(range.start), moved(range.end)};
    const Range added{edit.start, edit.new_end};
    touched.insert(std::ranges::upper_bound(touched, added.start, {}, &Range::start), added);
    size_t kept = 0;
    for (const Range range : touched) {
        if (kept > 0 && touched[kept - 1].end >= range.start)
            touched[kept - 1].end = std::max(touched[kept - 1].end, range.end);
        else
            touched[kept++] = range;
    }
    touched.resize(kept);
}

namespace {

Range moved_by(Range range, const syntax::Edit& edit) {
    const auto moved = [&](size_t offset) {
        if (offset <= edit.start)
            return offset;
        return offset >= edit.old_end ? offset - edit.old_end + edit.new_end : edit.new_end;
    };
    return {moved(range.start), moved(range.end)};
}

}  // namespace

/// Edits that come each before the one before it move all that lies beyond the replaced text of the last one
/// alike: those ranges wait in `beyond`, the nearest last, for one shift that adds up the edits, while those
/// that an edit reaches are moved and joined where they lie.
void note_edited_ranges(std::vector<Range>& touched, std::span<const syntax::Edit> edits) {
    // A range beyond, as it was when the edits had shifted the text after them by `shift`.
    struct Beyond {
        Range range;
        ptrdiff_t shift;
    };
    std::vector<Beyond> beyond;
    ptrdiff_t shift = 0;
    const auto placed = [&](const Beyond& waiting) {
        const ptrdiff_t by = shift - waiting.shift;
        return Range{offset_by(waiting.range.start, by), offset_by(waiting.range.end, by)};
    };
    const auto settle = [&] {
        for (auto waiting = beyond.rbegin(); waiting != beyond.rend(); ++waiting)
            touched.push_back(placed(*waiting));
        beyond.clear();
    };
    std::vector<Range> reached;
    std::vector<Range> joined;
    const syntax::Edit* last = nullptr;
    for (const syntax::Edit& edit : edits) {
        if (last && edit.old_end > last->start) {
            settle();
            note_edited_range(touched, edit);
            last = &edit;
            continue;
        }
        last = &edit;
        // Of the ranges not yet moved, those that end before the edit stay; of those beyond the edits
        // before, all but the nearest start past the replaced text.
        reached.clear();
        while (!touched.empty() && touched.back().end >= edit.start) {
            reached.push_back(touched.back());
            touched.pop_back();
        }
        std::ranges::reverse(reached);
        if (!beyond.empty() && placed(beyond.back()).start <= edit.old_end) {
            reached.push_back(placed(beyond.back()));
            beyond.pop_back();
        }
        for (Range& range : reached)
            range = moved_by(range, edit);
        reached.insert(std::ranges::upper_bound(reached, edit.start, {}, &Range::start),
                       Range{edit.start, edit.new_end});
        shift += ptrdiff_t(edit.new_end) - ptrdiff_t(edit.old_end);
        joined.clear();
        for (const Range range : reached) {
            if (!joined.empty() && joined.back().end >= range.start)
                joined.back().end = std::max(joined.back().end, range.end);
            else
                joined.push_back(range);
        }
        // They end before the rest of `beyond` starts, which lay past the replaced text.
        for (auto range = joined.rbegin(); range != joined.rend(); ++range)
            beyond.push_back({*range, shift});
    }
    settle();
}

std::vector<FoldRange> merge_fold_ranges(std::vector<FoldRange> folds, std::span<const Range> rows,
                                         std::vector<FoldRange> fresh) {
    std::erase_if(folds, [&](FoldRange fold) {
        const auto after = std::ranges::upper_bound(rows, fold.end_line, {}, &Range::start);
        return after != rows.begin() && std::prev(after)->end >= fold.start_line;
    });
    std::ranges::stable_sort(fresh, {}, &FoldRange::start_line);
    std::vector<FoldRange> merged(fresh.size() + folds.size());
    std::ranges::merge(fresh, folds, merged.begin(), {}, &FoldRange::start_line, &FoldRange::start_line);
    merged.erase(std::ranges::unique(merged, {}, &FoldRange::start_line).begin(), merged.end());
    return merged;
}

std::vector<FoldRange> extract_fold_ranges_in_rows(syntax::Node root, const Rope& text, size_t first_row,
                                                   size_t last_row, const syntax::Query* fold_query) {
    if (last_row >= first_row)
        rows_searched.fetch_add(last_row - first_row + 1, std::memory_order_relaxed);
    return extract_fold_ranges_in_rows(root, text, {{}, {0, text.size()}}, first_row, last_row, fold_query);
}

std::vector<FoldRange> extract_fold_ranges_in_rows(syntax::Node root, const Rope& text,
                                                   const Framing& framing, size_t first_row, size_t last_row,
                                                   const syntax::Query* fold_query) {
    std::vector<FoldRange> folds;
    const size_t frame = framing.before.size();
    const Range part = framing.part;
    const bool framed = frame > 0 || part != Range{0, text.size()};
    // Of a node of the reading, where it stands in the text.
    const auto span_in_text = [&](syntax::Node node) -> std::optional<syntax::Span> {
        if (!framed)
            return node.span();
        if (node.start() < frame)
            return std::nullopt;
        const Range at{part.start + node.start() - frame,
                       std::min(part.end, part.start + node.end() - frame)};
        return syntax::Span{at, text.offset_to_point(at.start), text.offset_to_point(at.end)};
    };
    const auto collect = [&](syntax::Node node) {
        const syntax::Span reading = node.span();
        if (reading.end_point.row <= reading.start_point.row)
            return syntax::Visit::Skip;
        const auto span = span_in_text(node);
        if (!span)
            return syntax::Visit::Descend;
        if (span->end_point.row + 1 < first_row || span->start_point.row > last_row)
            return syntax::Visit::Skip;
        if (const auto fold = fold_range_for(*span, text))
            folds.push_back(*fold);
        return syntax::Visit::Descend;
    };

    if (fold_query) {
        // One byte earlier, for a node that ends where that line starts.
        const size_t start =
            saturating_sub(text.line_start_offset(saturating_sub(first_row, size_t{1})), size_t{1});
        const Range rows{start, text.line_end_offset(last_row) + 1};
        if (framed && (rows.end < part.start || rows.start > part.end))
            return folds;
        // The rows' bytes in the reading.
        const Range range{frame + saturating_sub(std::max(rows.start, part.start), part.start),
                          frame + std::min(rows.end, part.end) - part.start};
        const syntax::Source source =
            framed ? syntax::Source(framing.before, text, part, {}) : syntax::Source(text);
        syntax::QueryCursor cursor;
        const auto search = [&](syntax::Node node, std::optional<std::uint32_t> max_start_depth) {
            cursor.start(*fold_query, node, source, {.range = range, .max_start_depth = max_start_depth});
            while (const auto match = cursor.next_match()) {
                for (const syntax::Capture& capture : match->captures)
                    collect(capture.node);
            }
        };
        if (each_match_lies_in_its_root(*fold_query))
            search_fold_roots(root, range, [&](syntax::Node node) { search(node, 0); });
        else
            search(root, std::nullopt);
    } else {
        syntax::walk(root, [&](syntax::Node node) {
            if (node == root)
                return syntax::Visit::Descend;
            return node.is_named() ? collect(node) : syntax::Visit::Skip;
        });
    }

    std::ranges::stable_sort(folds, {}, &FoldRange::start_line);
    folds.erase(std::ranges::unique(folds, {}, &FoldRange::start_line).begin(), folds.end());
    return folds;
}

}  // namespace quorbin::tamsi::highlighter
