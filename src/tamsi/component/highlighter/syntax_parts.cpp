#include "tamsi/component/highlighter/syntax_parts.h"

#include "os/worker_pool.h"
#include "support/partition.h"
#include "syntax/cursor.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <utility>

namespace quorbin::tamsi::highlighter {
namespace {

/// The parts being edited and those of a screen or two.
constexpr size_t max_trees = 6;
/// The most text a part left open by an edit is read together with, the parts after it included, before the
/// text is read whole: past it, its structure is broken for much of the book.
constexpr size_t max_joined = 384 * 1024;

TextPoint point_in(std::string_view text, size_t offset) {
    TextPoint point;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++point.row;
            point.column = 0;
        } else {
            ++point.column;
        }
    }
    return point;
}

/// Where `at`, at or after the end of what `edit` replaced, stands after it.
TextPoint moved_point(TextPoint at, const syntax::Edit& edit) {
    if (at.row == edit.old_end_point.row)
        return {edit.new_end_point.row, edit.new_end_point.column + at.column - edit.old_end_point.column};
    return {at.row + edit.new_end_point.row - edit.old_end_point.row, at.column};
}

/// Tells the readings of parts apart, those of copies too.
std::uint64_t reading_id() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

/// Where `point` of the text stands in a part's reading, whose bytes at `part_start` begin after `frame`.
TextPoint point_in_reading(TextPoint point, TextPoint part_start, TextPoint frame) {
    if (point.row == part_start.row)
        return {frame.row, frame.column + point.column - part_start.column};
    return {frame.row + point.row - part_start.row, point.column};
}

/// What the parts from `first` to `last` read together read inside. A part of the body reads alone
/// with no frame, but read together with the text's first or last part it lies inside the frame that
/// stands for the rest of the text, as the document's end stands after the preamble.
TextCut joined_cut(const TextCut& first, const TextCut& last, bool starts_text, bool ends_text) {
    return {last.end, starts_text ? first.before : last.before, ends_text ? last.after : first.after};
}

}  // namespace

std::optional<Range> SyntaxParts::changed_runs(std::span<const Run> before, std::span<const Run> after) {
    const auto same = [](const Run& a, const Run& b) {
        return a.start == b.start && a.length == b.length && a.name == b.name;
    };
    size_t lead = 0;
    while (lead < before.size() && lead < after.size() && same(before[lead], after[lead]))
        ++lead;
    if (lead == before.size() && lead == after.size())
        return std::nullopt;
    size_t trail = 0;
    while (trail < before.size() - lead && trail < after.size() - lead &&
           same(before[before.size() - 1 - trail], after[after.size() - 1 - trail]))
        ++trail;
    std::optional<Range> changed;
    const auto add = [&](std::span<const Run> runs) {
        for (const Run& run : runs) {
            const Range range = Range::sized(run.start, run.length);
            changed = changed ? changed->hull(range) : range;
        }
    };
    add(before.subspan(lead, before.size() - lead - trail));
    add(after.subspan(lead, after.size() - lead - trail));
    return changed;
}

std::span<const SyntaxParts::Part> SyntaxParts::shown_parts() const {
    return whole_ ? std::span<const Part>(&*whole_, 1) : std::span<const Part>(parts_);
}

bool SyntaxParts::has_errors() const {
    if (whole_)
        return whole_->syntax->has_error;
    return std::ranges::any_of(parts_,
                               [](const Part& part) { return part.syntax && part.syntax->has_error; });
}

std::optional<Range> SyntaxParts::part_at(size_t offset) const {
    const std::span<const Part> parts = shown_parts();
    const auto at =
        std::ranges::lower_bound(parts, offset, {}, [](const Part& part) { return part.range.end; });
    if (at == parts.end())
        return std::nullopt;
    return at->range;
}

size_t SyntaxParts::trees_kept() const {
    return size_t(std::ranges::count_if(parts_, [](const Part& part) { return part.tree.has_value(); }));
}

SyntaxParts SyntaxParts::clone() const {
    SyntaxParts copy;
    copy.clock_ = clock_;
    copy.assembly_ = assembly_;
    copy.holding_ = holding_;
    copy.parts_.reserve(parts_.size());
    for (const Part& part : parts_) {
        Part& kept = copy.parts_.emplace_back(Part{part.id, part.range, part.before, part.after, part.syntax,
                                                   std::nullopt, part.edited, part.shown, part.joined,
                                                   part.rest, part.start_point});
        if (part.tree)
            kept.tree = part.tree->clone();
    }
    if (whole_) {
        copy.whole_.emplace(Part{
            whole_->id, whole_->range, {}, {}, whole_->syntax, std::nullopt, whole_->edited, whole_->shown});
        if (whole_->tree)
            copy.whole_->tree = whole_->tree->clone();
    }
    return copy;
}

void SyntaxParts::edit(const syntax::Edit& edit, const Rope* text) {
    Edited edited;
    // Those that end before the edit stay as they are.
    const auto first =
        std::ranges::lower_bound(parts_, edit.start, {}, [](const Part& part) { return part.range.end; });
    for (auto part = first; part != parts_.end(); ++part)
        follow_edit(*part, edit, text, edited);
    if (whole_)
        follow_edit(*whole_, edit, text, edited);
    move_runs(edited);
}

/// Each edit moves the parts that lie wholly after it by as much, and of a Replace All's many edits, each
/// before the one before it, those are all but a few of the book's: they wait from `waiting` on, with what
/// each edit moved them by at the first of them, and take it when an edit reaches them or the batch ends.
void SyntaxParts::edit(std::span<const syntax::Edit> edits) {
    Edited edited;
    size_t waiting = parts_.size();
    std::vector<ptrdiff_t> shifts(parts_.size() + 1);
    std::vector<size_t> rests;
    for (size_t index = 0; index < parts_.size(); ++index) {
        if (parts_[index].rest)
            rests.push_back(index);
    }
    const auto settle = [&] {
        Part& part = parts_[waiting];
        part.range = {offset_by(part.range.start, shifts[waiting]),
                      offset_by(part.range.end, shifts[waiting])};
        shifts[waiting + 1] += std::exchange(shifts[waiting], 0);
        ++waiting;
    };
    for (const syntax::Edit& edit : edits) {
        const auto settled = std::span(parts_).first(waiting);
        size_t index = size_t(std::ranges::lower_bound(settled, edit.start, {},
                                                       [](const Part& part) { return part.range.end; }) -
                              settled.begin());
        for (; index < parts_.size(); ++index) {
            if (index == waiting)
                settle();
            Part& part = parts_[index];
            // The first part starts the text, and one at the edit's end or after it only moves along.
            if (part.range.start > 0 && part.range.start >= edit.old_end)
                break;
            follow_edit(part, edit, nullptr, edited);
        }
        if (index < parts_.size()) {
            shifts[index] += ptrdiff_t(edit.new_end) - ptrdiff_t(edit.old_end);
            waiting = index;
            for (const size_t rest : rests) {
                if (rest >= index)
                    parts_[rest].start_point = moved_point(parts_[rest].start_point, edit);
            }
        }
        if (whole_)
            follow_edit(*whole_, edit, nullptr, edited);
    }
    while (waiting < parts_.size())
        settle();
    move_runs(edited);
}

/// As a tree's captures would move: text inserted at a run's edges stays outside it. Where each edit lies
/// before the one before it, a run follows only those that reach it, and the ones before it shift it all
/// alike.
void SyntaxParts::move_runs(Edited& edited) {
    // False for a run that the edit takes away.
    const auto follow = [](size_t& from, size_t& to, const PartEdit& edit) {
        if (from >= edit.old_end) {
            from = from - edit.old_end + edit.new_end;
            to = to - edit.old_end + edit.new_end;
        } else if (to > edit.start) {
            from = from < edit.start ? from : edit.new_end;
            to = to > edit.old_end ? to - edit.old_end + edit.new_end : edit.start;
            return to > from;
        }
        return true;
    };
    for (auto& [read, edits] : edited) {
        Syntax& syntax = *const_cast<Syntax*>(read);
        const bool descending =
            std::ranges::adjacent_find(edits, [](const PartEdit& last, const PartEdit& next) {
                return next.old_end > last.start;
            }) == edits.end();
        // Of the edits from each on, how far they shift what lies after them all.
        std::vector<ptrdiff_t> shifts(edits.size() + 1);
        for (size_t index = edits.size(); index-- > 0;)
            shifts[index] =
                shifts[index + 1] + ptrdiff_t(edits[index].new_end) - ptrdiff_t(edits[index].old_end);
        // Of edits in order, those of a Replace All, most runs lie wholly before them all, and stay, or
        // wholly after them all, and only shift.
        const size_t lowest = edits.back().start;
        const size_t highest = edits.front().old_end;
        size_t kept = 0;
        // Runs lie in order of their starts, and the edits that cross each are found from those that crossed
        // the one before: the runs walk the edits once.
        size_t first_near = 0;
        size_t beyond_near = 0;
        for (const Run run : syntax.runs) {
            size_t from = run.start;
            size_t to = run.start + run.length;
            if (descending && to <= lowest) {
                syntax.runs[kept++] = run;
                continue;
            }
            if (descending && from > highest) {
                syntax.runs[kept++] = {std::uint32_t(offset_by(from, shifts.front())), run.length, run.name};
                continue;
            }
            size_t first = 0;
            size_t beyond = edits.size();
            if (descending) {
                // Those that start at its end or after it leave it as it is, and those that end at its start
                // or before it only shift it.
                first = partition_point_near(edits.size(), first_near,
                                             [&](size_t index) { return edits[index].start >= to; });
                beyond = first + partition_point_near(
                                     edits.size() - first, saturating_sub(beyond_near, first),
                                     [&](size_t index) { return edits[first + index].old_end > from; });
                first_near = first;
                beyond_near = beyond;
            }
            bool stays = true;
            for (size_t index = first; index < beyond && stays; ++index)
                stays = follow(from, to, edits[index]);
            if (!stays)
                continue;
            from = offset_by(from, shifts[beyond]);
            to = offset_by(to, shifts[beyond]);
            syntax.runs[kept++] = {std::uint32_t(from), std::uint32_t(to - from), run.name};
        }
        syntax.runs.resize(kept);
    }
    edited.clear();
}

void SyntaxParts::follow_edit(Part& part, const syntax::Edit& edit, const Rope* text, Edited& edited) {
    const ptrdiff_t delta = ptrdiff_t(edit.new_end) - ptrdiff_t(edit.old_end);
    // Text written over the start of a part is the part's: the part before it ends where it ended.
    const auto moved = [&](size_t offset) {
        if (offset < edit.start)
            return offset;
        if (offset >= edit.old_end)
            return size_t(ptrdiff_t(offset) + delta);
        return offset == edit.start ? offset : edit.new_end;
    };
    const bool inserts = edit.start == edit.old_end;
    const Range was = part.range;
    if (was.end < edit.start)
        return;
    // The first part starts the text whatever is put before it.
    part.range = {was.start == 0 ? 0 : moved(was.start), moved(was.end)};
    if (part.rest && edit.old_end <= was.start)
        part.start_point = moved_point(part.start_point, edit);
    // Text inserted where two parts meet joins the one before; the first part takes what comes at the
    // start.
    const bool touched =
        inserts ? (was.start < edit.start && edit.start <= was.end) || (edit.start == 0 && was.start == 0)
                : was.start < edit.old_end && edit.start < was.end;
    if (!touched)
        return;
    part.edited = true;
    const size_t start = std::max(edit.start, was.start) - was.start;
    const size_t old_end = std::min(edit.old_end, was.end) - was.start;
    const size_t new_end = edit.start >= was.start ? edit.new_end - was.start : start;
    // An error that holds the edit grows or shrinks with it.
    const auto moved_in_part = [&](size_t offset, bool is_end) {
        if (offset < start || (is_end && offset == start))
            return offset;
        return offset >= old_end ? offset - old_end + new_end : new_end;
    };
    auto found = edited.find(part.syntax.get());
    if (found == edited.end()) {
        // A syntax that a copy shares is copied to change it; one that is the part's alone changes in place,
        // as a Replace All that touches most parts of a book would otherwise copy them all.
        if (part.syntax.use_count() > 1) {
            part.syntax = std::make_shared<Syntax>(*part.syntax);
        } else {
            // The count is read unordered: a copy that a worker read and then dropped has done reading
            // before this writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        found = edited.try_emplace(part.syntax.get()).first;
    }
    // Nobody else's, and its runs move with all the edits of the batch at once.
    Syntax* syntax = const_cast<Syntax*>(part.syntax.get());
    found->second.push_back({start, old_end, new_end});
    for (Range& error : syntax->errors)
        error = {moved_in_part(error.start, false), moved_in_part(error.end, true)};
    if (part.rest)
        syntax->content_end = std::uint32_t(part.range.size());
    if (!part.tree)
        return;
    // The whole reading is a tree of the text itself, which follows any edit as it is.
    if (whole_ && &part == &*whole_) {
        part.tree->edit(edit);
        return;
    }
    if ((!text && !part.rest) || edit.start < was.start || edit.old_end > was.end) {
        os::drop_in_background(std::exchange(part.tree, {}));
        return;
    }
    const TextPoint part_start = part.rest ? part.start_point : text->offset_to_point(part.range.start);
    const TextPoint frame = point_in(part.before, part.before.size());
    const size_t base = part.before.size();
    part.tree->edit({.start = base + edit.start - was.start,
                     .old_end = base + edit.old_end - was.start,
                     .new_end = base + edit.new_end - was.start,
                     .start_point = point_in_reading(edit.start_point, part_start, frame),
                     .old_end_point = point_in_reading(edit.old_end_point, part_start, frame),
                     .new_end_point = point_in_reading(edit.new_end_point, part_start, frame)});
}

SyntaxParts::Part SyntaxParts::read_part(Range range, const TextCut& cut, const Rope& text,
                                         const Reading& reading, TextCutter& cutter,
                                         std::span<const Range> edited, Part* old,
                                         const syntax::Budget& budget) {
    Part part{reading_id(), range, std::string(cut.before), std::string(cut.after), nullptr, std::nullopt,
              false,        0};
    // The part is read where it lies in the text, between its frames: copying it at every key cost as much as
    // the part holds.
    const syntax::Source read(part.before, text, range, part.after);
    const size_t base = part.before.size();
    const TextPoint frame = point_in(part.before, base);
    const syntax::Tree* from = nullptr;
    if (old && old->tree && old->range == range && old->before == part.before && old->after == part.after) {
        // The shorthand reads what lies around an edit otherwise now, as far as its reach.
        const TextPoint part_start = text.offset_to_point(range.start);
        for (const Range written : edited) {
            const size_t start = std::max(range.start, saturating_sub(written.start, reading.reach));
            const size_t end = std::min(range.end, written.end + reading.reach);
            if (start > end)
                continue;
            const TextPoint start_point = point_in_reading(text.offset_to_point(start), part_start, frame);
            const TextPoint end_point = point_in_reading(text.offset_to_point(end), part_start, frame);
            old->tree->edit({.start = base + start - range.start,
                             .old_end = base + end - range.start,
                             .new_end = base + end - range.start,
                             .start_point = start_point,
                             .old_end_point = end_point,
                             .new_end_point = end_point});
        }
        from = &*old->tree;
        part.shown = old->shown;
    }
    auto tree = reading.parser.parse(read, from, budget);
    if (!tree)
        return part;
    part.rest = cut.rest;
    Syntax syntax;
    if (cut.rest) {
        part.start_point = text.offset_to_point(range.start);
        // Its colours and folds are asked of its tree, which it keeps: summarising them at each pause, and
        // moving the runs of all of it at each key, cost what the rest of a book holds.
        syntax.has_error = tree->root().has_error();
        syntax.error_stays = true;
        // The headings that the environment runs through end with the text.
        syntax.content_end = std::uint32_t(range.size());
    } else {
        syntax = summarise(*tree, read, base, range, text, reading, cutter);
    }
    // Errors that an edit left as they were stay within the part as they did before it.
    if (old && old->syntax && old->syntax->error_stays && old->range == range && old->before == part.before &&
        old->after == part.after)
        syntax.error_stays |= syntax.has_error && syntax.errors == old->syntax->errors;
    part.syntax = std::make_shared<Syntax>(std::move(syntax));
    part.tree = std::move(tree);
    return part;
}

SyntaxParts::Syntax SyntaxParts::summarise(const syntax::Tree& tree, syntax::Source source, size_t lo,
                                           Range range_in_text, const Rope& text, const Reading& reading,
                                           TextCutter& cutter) const {
    const size_t hi = lo + range_in_text.size();
    const syntax::Node root = tree.root();
    Syntax out;
    out.has_error = root.has_error();
    if (out.has_error) {
        syntax::walk(root, [&](syntax::Node node) {
            if (!node.has_error())
                return syntax::Visit::Skip;
            if (!node.is_error() && !node.is_missing())
                return syntax::Visit::Descend;
            const size_t start = std::clamp(node.start(), lo, hi);
            out.errors.push_back({start - lo, std::clamp(node.end(), start, hi) - lo});
            return syntax::Visit::Skip;
        });
        // Errors that the reading recovered from, the nodes open at the part's end and the last of their
        // children whole, stay within it: the parts after it read on from there as they do alone.
        std::optional<syntax::Node> open = root;
        while (open && open->has_error() && !open->is_error() && !open->is_missing()) {
            std::optional<syntax::Node> last;
            for (const syntax::Node child : open->children()) {
                if (child.start() >= hi)
                    break;
                last = child;
            }
            open = last;
        }
        out.error_stays = open && !open->has_error();
    }

    syntax::QueryCursor cursor;
    // Of consecutive captures of one node, the first wins, as in a tree of the whole text.
    cursor.start(reading.highlight, root, source);
    std::optional<Range> last;
    while (const auto match = cursor.next_match()) {
        for (const auto& [node, index] : match->captures) {
            const Range range = node.range();
            if (last == range)
                continue;
            last = range;
            if (range.start >= lo && range.end <= hi)
                out.runs.push_back({std::uint32_t(range.start - lo), std::uint32_t(range.size()), index});
        }
    }
    if (!reading.folds)
        return out;

    // Of consecutive captures of one node, the first.
    std::vector<syntax::Node> captured;
    cursor.start(*reading.folds, root, source);
    std::optional<Range> last_fold;
    while (const auto match = cursor.next_match()) {
        for (const syntax::Capture& capture : match->captures) {
            if (last_fold == capture.node.range())
                continue;
            last_fold = capture.node.range();
            captured.push_back(capture.node);
        }
    }
    // Where an environment begun in an earlier part closes, the headings open end.
    const auto closing_at = [&](syntax::Node node) {
        const auto closing = node.last_child();
        return std::max(lo, closing ? closing->start() : node.end());
    };
    // Where the content before a heading, or before such a close, is asked for.
    std::vector<size_t> asked;
    for (const syntax::Node node : captured) {
        const Range range = node.range();
        if (range.start >= lo && range.start < hi && cutter.heading_level(node.kind()))
            asked.push_back(range.start);
        else if (range.start < lo && range.end > lo && range.end <= hi)
            asked.push_back(closing_at(node));
    }
    std::ranges::sort(asked);

    // Where the nodes of the part but its comments end: a heading that runs on past the part ends where the
    // content before the next heading of its level does. Below a node that no such question falls inside,
    // none ends later than the node, and none is visited.
    std::vector<size_t> ends;
    syntax::walk(root, [&](syntax::Node node) {
        // A comment after a node's last child lies outside it.
        if (node.end() <= lo || node.start() >= hi || node.is_extra())
            return syntax::Visit::Skip;
        if (node != root && node.start() >= lo && node.end() <= hi && node.end() > node.start()) {
            ends.push_back(node.end());
            const auto next = std::ranges::upper_bound(asked, node.start());
            if (next == asked.end() || *next >= node.end())
                return syntax::Visit::Skip;
        }
        return syntax::Visit::Descend;
    });
    std::ranges::sort(ends);
    const auto content_before = [&](size_t at) -> std::optional<std::uint32_t> {
        const auto after = std::ranges::upper_bound(ends, at);
        if (after == ends.begin())
            return std::nullopt;
        return std::uint32_t(*std::prev(after) - lo);
    };
    if (!ends.empty())
        out.content_end = std::uint32_t(ends.back() - lo);
    const auto is_outermost = [&](syntax::Node node) {
        for (auto parent = node.parent(); parent && parent->parent(); parent = parent->parent()) {
            if (parent->start() >= lo && parent->end() <= hi && !cutter.heading_level(parent->kind()))
                return false;
        }
        return true;
    };

    // What folds within the part folds as it does in the whole text, asked of the text where the part lies.
    const size_t first_row = text.offset_to_row(range_in_text.start);
    const auto fold_within = [&](syntax::Node node) {
        const syntax::Span span = node.span();
        if (span.end_point.row <= span.start_point.row)
            return;
        const Range at{node.start() - lo + range_in_text.start, node.end() - lo + range_in_text.start};
        if (const auto fold =
                fold_range_for({at, text.offset_to_point(at.start), text.offset_to_point(at.end)}, text))
            out.folds.push_back({fold->start_line - first_row, fold->end_line - first_row});
    };
    for (const syntax::Node node : captured) {
        const Range range = node.range();
        const std::optional<int> level = cutter.heading_level(node.kind());
        if (range.start >= lo && range.start < hi && level && is_outermost(node)) {
            const bool runs_on = range.end > hi || (out.content_end && range.end == lo + *out.content_end);
            const auto command = node.child(0);
            std::string scratch;
            std::string name = command ? std::string(source.read(command->range(), scratch)) : std::string();
            out.boundaries.push_back({std::uint32_t(range.start - lo), content_before(range.start), level,
                                      std::move(name), runs_on});
            if (!runs_on)
                fold_within(node);
        } else if (range.start >= lo && range.end <= hi) {
            fold_within(node);
        } else if (range.start >= lo && range.start < hi) {
            out.opens.push_back(std::uint32_t(range.start - lo));
        } else if (range.start < lo && range.end > lo && range.end <= hi) {
            const size_t at = closing_at(node);
            out.closes.push_back(std::uint32_t(range.end - lo));
            out.boundaries.push_back({std::uint32_t(at - lo), content_before(at), std::nullopt, {}, false});
        }
    }
    std::ranges::stable_sort(out.boundaries, {}, &Boundary::at);
    return out;
}

std::optional<std::vector<Range>> SyntaxParts::parse(const Rope& text, TextCutter& cutter,
                                                     const Reading& reading, std::span<const Range> edited,
                                                     const syntax::Budget& budget) {
    const std::vector<TextCut> cuts = cutter.cut(text);
    const bool was_whole = whole_.has_value();
    bool reads_alone = !cuts.empty();
    std::vector<Range> read_again;
    if (reads_alone) {
        std::vector<Part> parts;
        parts.reserve(cuts.size());
        size_t trees_held = 0;
        // A part read again: of one read before with the same range and frames, only where its colours
        // changed, so that the rest of the rows shown keep theirs.
        const auto add_read = [&](Part part, const Part* same) {
            // Read again in the same shape, it stands for the same places among the folds across parts.
            if (same && same->syntax && same->range == part.range && same->before == part.before &&
                same->after == part.after && same->joined == part.joined &&
                same->syntax->shaped_as(*part.syntax))
                part.id = same->id;
            // What folds in it is told by its rows: the part's whole, unless it folds as it did.
            if (same && same->syntax && same->range == part.range && same->before == part.before &&
                same->after == part.after && same->syntax->folds_as(*part.syntax)) {
                if (const auto changed = changed_runs(same->syntax->runs, part.syntax->runs))
                    read_again.push_back(
                        {part.range.start + changed->start, part.range.start + changed->end});
            } else {
                read_again.push_back(part.range);
            }
            // Being edited, it keeps its tree, before those only shown. One read only as the cut moved, or
            // as the text is first read, keeps it only while few do: a book read from scratch held every
            // part's tree, as much as one tree of the whole, until the last part was read.
            const bool written =
                std::ranges::any_of(edited, [&](Range edit) { return part.range.touches(edit); });
            if (!parts_.empty())
                part.shown = clock_ + (written ? 2 : 1);
            if (!written && trees_held >= max_trees)
                os::drop_in_background(std::exchange(part.tree, {}));
            trees_held += part.tree.has_value();
            parts.push_back(std::move(part));
        };
        const auto kept = [](const Part& same, Range range) {
            return Part{
                same.id,    range,           same.before,
                same.after, same.syntax,     same.tree ? std::optional(same.tree->clone()) : std::nullopt,
                false,      same.shown,      same.joined,
                same.rest,  same.start_point};
        };
        auto old = parts_.begin();
        for (size_t index = 0; index < cuts.size(); ++index) {
            const Range range{index == 0 ? 0 : cuts[index - 1].end, cuts[index].end};
            while (old != parts_.end() && old->range.end <= range.start && !(old->range == range))
                ++old;
            // Parts read together for an error stand for the cuts they hold, and are read again together
            // while the error lasts.
            if (old != parts_.end() && old->joined && old->syntax && old->range.start == range.start &&
                !cuts[index].rest) {
                size_t last = index;
                while (last + 1 < cuts.size() && cuts[last].end < old->range.end)
                    ++last;
                if (cuts[last].end == old->range.end && !cuts[last].rest) {
                    const TextCut cut =
                        joined_cut(cuts[index], cuts[last], index == 0, last + 1 == cuts.size());
                    if (!old->edited && old->before == cut.before && old->after == cut.after) {
                        parts.push_back(kept(*old, old->range));
                        trees_held += parts.back().tree.has_value();
                        index = last;
                        continue;
                    }
                    // Its first part holds the error that they were read together for: once an edit there
                    // takes it away, the parts read alone again, as a fresh reading reads them, though one
                    // after it has an error of its own that they would still read with.
                    Part first =
                        read_part(range, cuts[index], text, reading, cutter, edited, nullptr, budget);
                    if (!first.syntax)
                        return std::nullopt;
                    if (!first.syntax->has_error) {
                        add_read(std::move(first), nullptr);
                        continue;
                    }
                    os::drop_in_background(std::move(first.tree));
                    Part part = read_part(old->range, cut, text, reading, cutter, edited, &*old, budget);
                    if (!part.syntax)
                        return std::nullopt;
                    // Once what was left open closes, its parts read alone again.
                    if (part.syntax->has_error) {
                        part.joined = true;
                        add_read(std::move(part), &*old);
                        index = last;
                        continue;
                    }
                    os::drop_in_background(std::move(part.tree));
                }
            }
            const TextCut& cut = cuts[index];
            Part* same =
                old != parts_.end() && old->range == range && old->rest == cut.rest ? &*old : nullptr;
            if (same && !same->edited && same->syntax && same->before == cut.before &&
                same->after == cut.after) {
                parts.push_back(kept(*same, range));
                trees_held += parts.back().tree.has_value() && !cut.rest;
                continue;
            }
            if (cut.rest) {
                Part part = read_part(range, cut, text, reading, cutter, edited, same, budget);
                if (!part.syntax)
                    return std::nullopt;
                std::ranges::copy(rest_changes(part, same), std::back_inserter(read_again));
                // It stands for no place among the folds across parts.
                if (same)
                    part.id = same->id;
                part.shown = clock_ + 2;
                parts.push_back(std::move(part));
                continue;
            }
            Part part = read_part(range, cut, text, reading, cutter, edited, same, budget);
            if (!part.syntax)
                return std::nullopt;
            add_read(std::move(part), same);
        }
        const auto joined = join_broken(parts, text, reading, cutter, edited, budget, read_again);
        if (!joined)
            return std::nullopt;
        // The rest reads with the error that the environment never ended leaves, unless its end is written in
        // a way that the cutter does not tell: the text is then read whole.
        reads_alone = *joined && !(!parts.empty() && parts.back().rest && !parts.back().syntax->has_error);
        os::drop_in_background(std::exchange(parts_, std::move(parts)));
        clock_ += 2;
        keep_trees();
    }
    if (reads_alone) {
        if (was_whole) {
            os::drop_in_background(std::exchange(whole_, {}));
            read_again = {Range{0, text.size()}};
        }
        assemble(text, reading, cutter);
        return union_of(std::move(read_again));
    }
    auto changed = read_whole(text, reading, edited, budget);
    if (!changed)
        return std::nullopt;
    assemble(text, reading, cutter);
    if (!was_whole)
        return std::vector{Range{0, text.size()}};
    return changed;
}

std::optional<bool> SyntaxParts::join_broken(std::vector<Part>& parts, const Rope& text,
                                             const Reading& reading, TextCutter& cutter,
                                             std::span<const Range> edited, const syntax::Budget& budget,
                                             std::vector<Range>& read_again) {
    const auto reads_as_alone = [](const Part& wider, const Part& alone) {
        const std::uint32_t offset = std::uint32_t(alone.range.start - wider.range.start);
        const auto& runs = wider.syntax->runs;
        const auto from = std::ranges::lower_bound(runs, offset, {}, &Run::start);
        return std::ranges::equal(
            std::ranges::subrange(from, runs.end()), alone.syntax->runs, [&](const Run& a, const Run& b) {
                return a.start - offset == b.start && a.length == b.length && a.name == b.name;
            });
    };
    const auto stays = [](Part& part) {
        auto syntax = std::make_shared<Syntax>(*part.syntax);
        syntax->error_stays = true;
        part.syntax = std::move(syntax);
    };
    for (size_t first = 0; first < parts.size(); ++first) {
        if (!parts[first].syntax->has_error || parts[first].syntax->error_stays)
            continue;
        // What the part left open may close in the parts after it, or stop short of one that then reads as it
        // does alone: the error stays within the parts before that one, read together.
        size_t last = first;
        std::optional<Part> joined;
        while (true) {
            Part& reach = joined ? *joined : parts[first];
            if (!reach.syntax->has_error)
                break;
            // Read together with the rest of the text, it would be read as the whole text is.
            if (last + 1 < parts.size() && parts[last + 1].rest)
                return false;
            // Nothing after it to run on into but, at most, the text's end, read in a frame of its own that
            // stands for what comes before it, as the document's end: so that it ends what the text began, as
            // the writer means it to, whatever is left open above it.
            if (last + 1 == parts.size() || (last + 2 == parts.size() && !parts.back().before.empty())) {
                stays(reach);
                break;
            }
            const Part& next = parts[last + 1];
            if (next.range.end - parts[first].range.start > max_joined)
                return false;
            const Range range{parts[first].range.start, next.range.end};
            const TextCut cut =
                joined_cut({range.end, parts[first].before, parts[first].after},
                           {range.end, next.before, next.after}, first == 0, last + 2 == parts.size());
            Part wider = read_part(range, cut, text, reading, cutter, edited, nullptr, budget);
            if (!wider.syntax)
                return std::nullopt;
            if (reads_as_alone(wider, next)) {
                os::drop_in_background(std::move(wider.tree));
                stays(reach);
                break;
            }
            ++last;
            joined = std::move(wider);
        }
        if (!joined)
            continue;
        joined->joined = true;
        joined->shown = std::max(parts[first].shown, parts[last].shown);
        read_again.push_back(joined->range);
        auto from = parts.begin() + std::ptrdiff_t(first);
        for (auto it = from; it != parts.begin() + std::ptrdiff_t(last) + 1; ++it)
            os::drop_in_background(std::exchange(it->tree, {}));
        *from = std::move(*joined);
        parts.erase(from + 1, parts.begin() + std::ptrdiff_t(last) + 1);
    }
    return true;
}

std::optional<std::vector<Range>> SyntaxParts::read_whole(const Rope& text, const Reading& reading,
                                                          std::span<const Range> edited,
                                                          const syntax::Budget& budget) {
    if (whole_ && whole_->tree && !whole_->edited)
        return std::vector<Range>();
    const auto shared = flat_text(text);
    const std::string_view flat = *shared;
    const syntax::Tree* from = nullptr;
    if (whole_ && whole_->tree) {
        for (const Range written : edited) {
            const size_t start = saturating_sub(written.start, reading.reach);
            const size_t end = std::min(text.size(), written.end + reading.reach);
            const TextPoint end_point = text.offset_to_point(end);
            whole_->tree->edit({.start = start,
                                .old_end = end,
                                .new_end = end,
                                .start_point = text.offset_to_point(start),
                                .old_end_point = end_point,
                                .new_end_point = end_point});
        }
        from = &*whole_->tree;
    }
    auto tree = reading.parser.parse(flat, from, budget);
    if (!tree)
        return std::nullopt;
    std::vector<Range> changed = from ? from->changed_ranges(*tree) : std::vector{Range{0, text.size()}};
    // Its colours and folds are asked of its tree, as of one tree of the text: summarising the whole at each
    // pause, and moving the runs of all of it at each key, cost what the text holds.
    Syntax syntax;
    syntax.has_error = tree->root().has_error();
    Part whole{reading_id(), {0, text.size()}, {}, {}, nullptr, std::nullopt, false, 0};
    whole.syntax = std::make_shared<Syntax>(std::move(syntax));
    whole.tree = std::move(tree);
    os::drop_in_background(std::exchange(whole_, std::move(whole)));
    return changed;
}

std::vector<Range> SyntaxParts::rest_changes(const Part& part, const Part* old) {
    if (!old || !old->tree || old->range != part.range || old->before != part.before ||
        old->after != part.after)
        return {part.range};
    const size_t base = part.before.size();
    // Where a reading's bytes lie in the text; those of the frame before the start.
    const auto in_text = [&](size_t offset) {
        return std::min(part.range.end, part.range.start + saturating_sub(offset, base));
    };
    std::vector<Range> changed;
    for (const Range range : old->tree->changed_ranges(*part.tree))
        changed.push_back({in_text(range.start), in_text(range.end)});
    return changed;
}

void SyntaxParts::keep_trees() {
    std::vector<Part*> kept;
    for (Part& part : parts_) {
        if (part.tree && !part.rest)
            kept.push_back(&part);
    }
    if (kept.size() <= max_trees)
        return;
    std::ranges::sort(kept, std::greater(), &Part::shown);
    for (Part* part : std::span(kept).subspan(max_trees))
        os::drop_in_background(std::exchange(part->tree, {}));
}

}  // namespace quorbin::tamsi::highlighter
