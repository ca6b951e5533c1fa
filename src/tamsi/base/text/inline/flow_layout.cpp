#include "tamsi/base/text/inline/flow_layout.h"

#include "platform/layout/style.h"
#include "platform/text/text_system.h"
#include "platform/text/wrapping.h"
#include "tamsi/base/text/inline/line_breaking.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace quorbin::tamsi::base::text {

namespace {

constexpr size_t most_cached_layouts = 6;

/// In ems: the room between code and the top or bottom of a box that sets no padding there.
constexpr float code_box_clearance = 0.125F;

/// What an empty line would measure.
struct Strut {
    explicit Strut(const MeasuredFlow& flow) {
        const float font_size = flow.style.font_size_in_pixels(flow.rem_size);
        font = text_system().metrics(flow.style.font(), font_size);
        const float wanted = flow.style.line_height.to_pixels(flow.rem_size, font_size);
        height = std::ceil(wanted * flow.scale_factor - 0.5F) / flow.scale_factor;  // Halves go down.
        baseline = font.baseline(height);
    }

    float descent() const { return height - baseline; }
    /// How far the font stands out of a tight line. Text may do so without making its line taller.
    float overflow() const { return std::max(font.ascent - baseline, 0.0F); }

    FontMetrics font;
    float height = 0;
    float baseline = 0;
};

float trailing_spaces_width(const GlyphLayout& line) {
    const size_t ink_end = line.text.find_last_not_of(' ') + 1;
    float width = 0;
    for (size_t glyph = 0; glyph < line.glyphs.size() && ink_end < line.len(); ++glyph) {
        if (line.glyphs[glyph].index >= ink_end)
            width += line.x_of_glyph(glyph + 1) - line.x_of_glyph(glyph);
    }
    return width;
}

/// The box hugs the capitals, so that it looks centred on the text whatever room the font keeps for accents.
CodeBox code_box_of(const ShapedSpan& span, const MeasuredFlow& flow) {
    const float em = span.line.layout->font_size;
    float cap_height = 0;
    for (const TextRun& run : text_runs(span.line.len(), flow.style, span.highlights))
        cap_height = std::max(cap_height, text_system().metrics(run.font, em).cap_height);

    const LayoutStyle& layout = span.code_box->layout;
    const auto clearance = [&](std::optional<Length> border) {
        return em * code_box_clearance + span.line.descent() / 2 +
               border.value_or(0_px).to_pixels(flow.rem_size);
    };
    const float baseline = span.line.ascent() + span.insets.top;
    const float top = layout.padding.top ? 0 : baseline - cap_height - clearance(layout.border_widths.top);
    const float bottom = baseline + (layout.padding.bottom ? span.line.descent() + span.insets.bottom
                                                           : clearance(layout.border_widths.bottom));
    CodeBox box{span.code_box,
                Bounds::from_edges(0, top, span.line.width() + span.insets.horizontal(), bottom)};

    const auto tinted = std::ranges::find_if(
        span.highlights, [](const auto& run) { return run.value.style.background_color.has_value(); });
    if (!box.style->box.background && tinted != span.highlights.end())
        box.style = std::make_shared<Style>(Style(*box.style).bg(*tinted->value.style.background_color));
    return box;
}

/// Whether `runs` of the line `range` are none or the whole line from left to right.
bool one_run_from_left(std::span<const bidi::Run> runs, Range range) {
    return runs.empty() || (runs.size() == 1 && !runs.front().rtl && runs.front().range == range);
}

/// Gathers the fragments of one line, and then puts them on a common baseline.
class LineBuilder {
public:
    LineBuilder(const FlowItems& items, const Strut& strut)
        : flow_(items.flow()), items_(items), strut_(strut) {}

    /// `indent` is kept free at the line's start, which is on its right in right-to-left text.
    FlowLine build(Range range, float top, float indent) {
        std::vector<bidi::Run> runs = items_.visual_runs(range);
        for (const bidi::Run& run : runs)
            add_run(run, range.end);
        make_room_for_edge_images();
        FlowLine line{range, {{0, top}, {0, strut_.height + extra_above_ + extra_below_}}, ascent()};
        line.direction = items_.direction();
        if (!one_run_from_left(runs, range))
            line.runs = std::move(runs);
        const bool right_to_left = line.direction == bidi::Direction::RightToLeft;
        float x = -hanging_.left + (right_to_left ? 0 : indent);
        std::vector<PositionedFragment> fragments;
        fragments.reserve(pending_.size());
        for (Pending& pending : pending_) {
            place(pending, {x, 0});
            x += pending.fragment.bounds.width();
            fragments.push_back(std::move(pending.fragment));
        }
        line.bounds.size.width = x - hanging_.right + (right_to_left ? indent : 0);
        std::ranges::sort(fragments, {}, [](const PositionedFragment& fragment) {
            return std::pair(fragment.item, fragment.range.start);
        });
        line.fragments = LineFragments(std::move(fragments));
        return line;
    }

private:
    struct Pending {
        PositionedFragment fragment;
        float ascent = 0;
        VerticalAlign align = VerticalAlign::Baseline;
        Edges insets;
        float shift = 0;
        float trailing_spaces = 0;

        float height() const { return fragment.bounds.height(); }
    };

    float ascent() const { return strut_.baseline + extra_above_; }
    float descent() const { return strut_.descent() + extra_below_; }

    void make_room(float above, float below) {
        // Rounding must not make a line of plain text taller than the strut.
        if (above > ascent() + fit_tolerance)
            extra_above_ = above - strut_.baseline;
        if (below > descent() + fit_tolerance)
            extra_below_ = below - strut_.descent();
    }

    void add_run(bidi::Run run, size_t line_end) {
        const auto first = std::ssize(pending_);
        items_.for_each_piece(run.range, [&](FlowItems::Piece piece) {
            piece.right_to_left = run.rtl;
            add(piece);
        });
        if (run.range.end == line_end && std::ssize(pending_) > first)
            (run.rtl ? hanging_.left : hanging_.right) = pending_.back().trailing_spaces;
        if (run.rtl)
            std::reverse(pending_.begin() + first, pending_.end());
    }

    void add(const FlowItems::Piece& piece) {
        Pending& pending = pending_.emplace_back(
            Pending{{.item = piece.index, .range = piece.range, .right_to_left = piece.right_to_left}});
        if (const auto* object = std::get_if<MeasuredObject>(&piece.item))
            stand(pending, object->size, object->baseline);
        else if (const auto* image = std::get_if<MeasuredImage>(&piece.item))
            add_image(pending, *image);
        else
            add_text(pending, items_.shape(piece));
    }

    void stand(Pending& pending, Size size, float ascent, float overflow = 0) {
        pending.fragment.bounds.size = size;
        pending.ascent = ascent;
        make_room(ascent - overflow, size.height - ascent - overflow);
    }

    void add_image(Pending& pending, const MeasuredImage& image) {
        const float height = image.size.height;
        switch (pending.align = image.align) {
        case VerticalAlign::Baseline: return stand(pending, image.size, height);
        case VerticalAlign::Middle:
            return stand(pending, image.size, std::max(strut_.baseline + (height - strut_.height) / 2, 0.0F));
        case VerticalAlign::TextTop:
            return stand(pending, image.size, std::min(strut_.baseline, strut_.font.ascent));
        case VerticalAlign::Top:
        case VerticalAlign::AbsBottom: pending.fragment.bounds.size = image.size;
        }
    }

    void add_text(Pending& pending, ShapedSpan span) {
        const GlyphLayout& glyphs = *span.line.layout;
        stand(pending, Size{glyphs.width, glyphs.ascent + glyphs.descent} + span.insets.size(),
              glyphs.ascent + span.insets.top, strut_.overflow());
        pending.trailing_spaces = trailing_spaces_width(glyphs);
        pending.insets = span.insets;
        if (!span.highlights.empty())
            pending.shift = span.highlights.front().value.baseline_shift.value_or(0) * glyphs.font_size;
        if (span.code_box)
            pending.fragment.code_box = code_box_of(span, flow_);
        WrappedLine line{std::make_shared<WrappedLayout>(span.line.layout), std::move(span.line.decorations)};
        pending.fragment.text = {glyphs.text, std::make_shared<std::vector<WrappedLine>>(1, line)};
    }

    /// Images at the top or bottom of the line go by what everything else has made of it.
    void make_room_for_edge_images() {
        for (const Pending& pending : pending_) {
            if (pending.align == VerticalAlign::Top)
                make_room(0, pending.height() - ascent());
            else if (pending.align == VerticalAlign::AbsBottom)
                make_room(pending.height() - descent(), 0);
        }
    }

    /// Text grows evenly until it meets an edge of the line.
    float growth_of(const Pending& text) const {
        return std::max(std::min(ascent() - text.ascent, descent() - (text.height() - text.ascent)),
                        -text.height() / 2);
    }

    /// `pen` is on the top of the line.
    void place(Pending& pending, Point pen) const {
        if (pending.align == VerticalAlign::Top)
            pending.ascent = ascent();
        else if (pending.align == VerticalAlign::AbsBottom)
            pending.ascent = pending.height() - descent();
        PositionedFragment& fragment = pending.fragment;
        const float growth = fragment.text ? growth_of(pending) : 0;
        // Painting rounds a fragment's top and its baseline apart, which must not part it from its
        // neighbours.
        const float drop = pending.ascent + growth - pending.insets.top;
        const float content_top = snap_to_device(ascent() - pending.shift, flow_.scale_factor) -
                                  snap_to_device(drop, flow_.scale_factor);
        fragment.bounds.origin = pen + Point{0, content_top + growth - pending.insets.top};
        if (fragment.code_box)
            fragment.code_box->bounds.origin += fragment.bounds.origin;
        if (!fragment.text)
            return;
        fragment.bounds = fragment.bounds.dilate(Edges{growth, 0, growth, 0});
        fragment.text->bounds = fragment.bounds.inset(pending.insets);
        fragment.text->line_height = fragment.text->bounds.height();
    }

    const MeasuredFlow& flow_;
    const FlowItems& items_;
    const Strut& strut_;
    /// From left to right.
    std::vector<Pending> pending_;
    float extra_above_ = 0;
    float extra_below_ = 0;
    /// The spaces at the end of the line, on whichever side that is.
    Edges hanging_;
};

}  // namespace

namespace {

/// `items`, fitted to `width_limit`, laid out whole.
InlineFlowLayout lay_out_whole(const FlowItems& items, std::optional<float> width_limit) {
    InlineFlowLayout layout{width_limit};
    // An empty flow has no lines, unless its first one leaves room for a heading: the caret stands after it.
    if (items.length() == 0 && items.first_line_indent() == 0)
        return layout;
    const Strut strut(items.flow());
    for (const Range range : line_ranges(items, width_limit)) {
        const Bounds line =
            layout.lines
                .emplace_back(LineBuilder(items, strut)
                                  .build(range, layout.size.height,
                                         layout.lines.empty() ? items.first_line_indent() : 0))
                .bounds;
        layout.size = {std::max(layout.size.width, line.width()), line.bottom()};
    }
    return layout;
}

/// The line of `before` that `line` of the changed flow is, standing at `top`. Its fragments are shared where
/// they stand in the same items at the same places, as in every item that the change moved whole.
FlowLine moved(FlowLine line, float top, std::ptrdiff_t growth, std::span<const size_t> starts_before,
               std::span<const size_t> starts) {
    line.range = line.range.shifted(growth);
    line.bounds.origin.y = top;
    for (bidi::Run& run : line.runs)
        run.range = run.range.shifted(growth);
    const auto moved_whole = [&](const PositionedFragment& fragment) {
        return starts.size() == starts_before.size() &&
               static_cast<std::ptrdiff_t>(starts[fragment.item]) ==
                   static_cast<std::ptrdiff_t>(starts_before[fragment.item]) + growth;
    };
    if (std::ranges::all_of(line.fragments, moved_whole))
        return line;
    std::vector<PositionedFragment> fragments(line.fragments.begin(), line.fragments.end());
    for (PositionedFragment& fragment : fragments) {
        const size_t start = starts_before[fragment.item] + fragment.range.start;
        const size_t now = static_cast<size_t>(static_cast<std::ptrdiff_t>(start) + growth);
        const auto item = static_cast<size_t>(std::ranges::upper_bound(starts, now) - starts.begin()) - 1;
        fragment.range = Range::sized(now - starts[item], fragment.range.size());
        fragment.item = item;
    }
    line.fragments = LineFragments(std::move(fragments));
    return line;
}

/// Whether two fragments show the same text or object in the same place, in the same shaped lines.
bool same_fragment(const PositionedFragment& a, const PositionedFragment& b) {
    if (a.item != b.item || a.range != b.range || a.bounds != b.bounds ||
        a.right_to_left != b.right_to_left || a.text.has_value() != b.text.has_value() ||
        a.code_box.has_value() != b.code_box.has_value())
        return false;
    if (a.code_box && (a.code_box->style != b.code_box->style || a.code_box->bounds != b.code_box->bounds))
        return false;
    if (!a.text)
        return true;
    const LaidOutText& x = *a.text;
    const LaidOutText& y = *b.text;
    // Each layout wraps the glyphs of its fragments anew, so the glyphs are what is told apart.
    const auto same_line = [](const WrappedLine& p, const WrappedLine& q) {
        return p.layout->unwrapped == q.layout->unwrapped &&
               p.layout->wrap_boundaries == q.layout->wrap_boundaries &&
               p.layout->wrap_width == q.layout->wrap_width && p.decorations == q.decorations;
    };
    return x.text == y.text && x.bounds == y.bounds && x.line_height == y.line_height && x.align == y.align &&
           x.direction == y.direction &&
           (x.lines == y.lines || std::ranges::equal(*x.lines, *y.lines, same_line));
}

/// Makes each line of `layout` that stands in `other` as it is share its fragments with that line. A flow
/// that fits in its width lays out there as it does without one, and the two layouts then hold their
/// fragments once.
void share_alike_lines(InlineFlowLayout& layout, const InlineFlowLayout& other) {
    const size_t count = std::min(layout.lines.size(), other.lines.size());
    for (size_t index = 0; index < count; ++index) {
        FlowLine& line = layout.lines[index];
        const FlowLine& alike = other.lines[index];
        if (line.range != alike.range || line.fragments.shares(alike.fragments) ||
            line.fragments.size() != alike.fragments.size())
            continue;
        if (std::ranges::equal(line.fragments, alike.fragments, same_fragment))
            line.fragments = alike.fragments;
    }
}

/// Before the first line that a change can move, with room for the rule that moves a line end down with
/// the word, the closing mark or the space after it.
constexpr size_t reach_back = 64;

/// Flows of fewer lines are laid out whole in less time than the search for one to take lines from.
constexpr size_t lately_kept_lines = 64;
constexpr size_t lately_kept_flows = 3;
/// In bytes: shorter flows, and changes that leave less than this to lay out anew, look for none.
constexpr size_t lately_sought_length = 4096;

/// A layout of a flow that another flow can be made of by a change.
struct Donor {
    std::shared_ptr<const InlineFlowLayout> layout;
    std::vector<size_t> item_starts;
    /// None where the two flows are equal.
    std::optional<FlowChange> change;
};

/// The long flows laid out lately, with their layouts, the one laid out last first. They outlive the flows'
/// own caches by a few edits: that of a paragraph that an Enter cut in two is what a Backspace joins again.
class LaidOutLately {
public:
    void keep(const std::shared_ptr<const MeasuredFlow>& flow,
              std::shared_ptr<const InlineFlowLayout> layout) {
        const std::lock_guard lock(mutex_);
        auto found = std::ranges::find(flows_, flow, &Kept::flow);
        if (found == flows_.end()) {
            if (flows_.size() == lately_kept_flows)
                flows_.pop_back();
            found = flows_.insert(flows_.begin(), Kept{flow, {}});
        } else {
            std::rotate(flows_.begin(), found, found + 1);
            found = flows_.begin();
        }
        std::erase_if(found->layouts,
                      [&](const auto& each) { return each->width_limit == layout->width_limit; });
        // As many widths as the flow's own cache keeps: a window resized by dragging lays the flow out at
        // each width it passes.
        if (found->layouts.size() == most_cached_layouts)
            found->layouts.erase(found->layouts.begin());
        found->layouts.push_back(std::move(layout));
    }

    /// The layout at `width_limit` of the kept flow that `flow` is made of with the least text laid out
    /// anew, if that is less than `below` and at most half of it.
    std::optional<Donor> nearest(const MeasuredFlow& flow, std::optional<float> width_limit, size_t below) {
        const std::lock_guard lock(mutex_);
        if (flows_.empty())
            return std::nullopt;
        const size_t length = item_starts(flow).back();
        if (length < lately_sought_length)
            return std::nullopt;
        std::optional<Donor> nearest;
        size_t least = std::min(below, length / 2 + 1);
        for (const Kept& kept : flows_) {
            const auto layout = std::ranges::find(kept.layouts, width_limit, &InlineFlowLayout::width_limit);
            if (layout == kept.layouts.end())
                continue;
            const std::optional<FlowChange> change = change_between(*kept.flow, flow);
            if (!change && *kept.flow != flow)
                continue;
            const size_t anew = change ? change->new_end - change->start : 0;
            if (anew < least) {
                least = anew;
                nearest = Donor{*layout, item_starts(*kept.flow), change};
            }
        }
        return nearest;
    }

private:
    struct Kept {
        std::shared_ptr<const MeasuredFlow> flow;
        std::vector<std::shared_ptr<const InlineFlowLayout>> layouts;
    };

    std::mutex mutex_;
    std::vector<Kept> flows_;
};

/// Never destroyed, as the layouts it holds may be those of a frame that goes while the program exits.
LaidOutLately& laid_out_lately() {
    static auto* lately = new LaidOutLately();
    return *lately;
}

}  // namespace

InlineFlowLayout layout_measured_flow(MeasuredFlow flow, std::optional<float> width_limit) {
    return lay_out_whole(FlowItems(std::move(flow), width_limit), width_limit);
}

InlineFlowLayout layout_changed_flow(MeasuredFlow flow, const InlineFlowLayout& before,
                                     std::span<const size_t> starts_before, const FlowChange& change) {
    const FlowItems items(std::move(flow), before.width_limit);
    if (!before.width_limit || before.lines.empty() || items.length() == 0)
        return lay_out_whole(items, before.width_limit);
    const std::span<const size_t> starts = items.item_starts();
    const std::vector<FlowLine>& old_lines = before.lines;

    // The first line found anew: the one before the last that begins `reach_back` before the change, or the
    // first. The line before a line ends by what the start of that line holds, which may be a word as wide
    // as a line that the change makes shorter.
    const auto after_kept = std::ranges::upper_bound(old_lines, saturating_sub(change.start, reach_back), {},
                                                     [](const FlowLine& line) { return line.range.start; });
    size_t first =
        after_kept == old_lines.begin() ? 0 : static_cast<size_t>(after_kept - old_lines.begin()) - 1;
    if (first > 0 && old_lines[first - 1].range.end == old_lines[first].range.start)
        --first;
    // A letter can turn the direction of the whole flow, and with it that of the lines kept.
    if (old_lines.front().direction != items.direction())
        return lay_out_whole(items, before.width_limit);
    const size_t from = old_lines[first].range.start;
    const bool follows_in_paragraph = first > 0 && old_lines[first - 1].range.end == from;
    const size_t context = follows_in_paragraph ? old_lines[first - 1].range.start : from;

    const std::ptrdiff_t growth = change.growth();
    size_t resumed_at = old_lines.size();
    const auto known = [&](size_t start) {
        const size_t then = static_cast<size_t>(static_cast<std::ptrdiff_t>(start) - growth);
        const auto line = std::ranges::lower_bound(old_lines, then, {},
                                                   [](const FlowLine& each) { return each.range.start; });
        if (line == old_lines.end() || line->range.start != then)
            return false;
        resumed_at = static_cast<size_t>(line - old_lines.begin());
        return true;
    };
    // The lines whose text the change left as it was, where they begin now.
    std::vector<size_t> shaped_starts;
    shaped_starts.reserve(old_lines.size());
    for (const FlowLine& line : old_lines) {
        if (line.range.start <= change.start)
            shaped_starts.push_back(line.range.start);
        else if (line.range.start >= change.old_end)
            shaped_starts.push_back(
                static_cast<size_t>(static_cast<std::ptrdiff_t>(line.range.start) + growth));
    }
    const std::optional<ResumedLines> found = line_ranges_after_change(
        items, *before.width_limit, context, from, change.new_end, known, shaped_starts);
    if (!found)
        return lay_out_whole(items, before.width_limit);

    InlineFlowLayout layout{before.width_limit};
    layout.lines.reserve(old_lines.size());
    const auto add = [&](FlowLine line) {
        layout.size = {std::max(layout.size.width, line.bounds.width()), line.bounds.bottom()};
        layout.lines.push_back(std::move(line));
    };
    const Strut strut(items.flow());
    const auto build = [&](Range range) {
        add(LineBuilder(items, strut)
                .build(range, layout.size.height, layout.lines.empty() ? items.first_line_indent() : 0));
    };
    // A line kept is built again where the change turned the direction of some of it: the characters
    // without one at its ends take that of the letters about them, which may lie on the lines changed.
    const auto keep = [&](FlowLine line) {
        const auto same_runs = [&] {
            if (!items.reorders())
                return line.runs.empty();
            const std::vector<bidi::Run> runs = items.visual_runs(line.range);
            return one_run_from_left(runs, line.range) ? line.runs.empty() : runs == line.runs;
        };
        if (same_runs())
            add(std::move(line));
        else
            build(line.range);
    };
    for (size_t line = 0; line < first; ++line)
        keep(old_lines[line]);
    for (const Range range : found->lines)
        build(range);
    if (!found->resumed)
        return layout;
    // The fragments stand in their lines, so a line moved up or down is the same line at its new top.
    for (size_t line = resumed_at; line < old_lines.size(); ++line)
        keep(moved(old_lines[line], layout.size.height, growth, starts_before, starts));
    return layout;
}

void FlowLayoutCache::set_flow(MeasuredFlow flow) {
    if (flow == *flow_)
        return;
    const std::optional<FlowChange> change = change_between(*flow_, flow);
    if (change && !layouts_.empty())
        before_ = Before{std::move(layouts_), item_starts(*flow_), *change};
    else
        before_.reset();
    layouts_.clear();
    flow_ = std::make_shared<const MeasuredFlow>(std::move(flow));
}

std::shared_ptr<const InlineFlowLayout> FlowLayoutCache::layout(std::optional<float> width_limit) {
    return layout(width_limit, [](MeasuredFlow&, float) {});
}

std::shared_ptr<const InlineFlowLayout>
FlowLayoutCache::layout(std::optional<float> width_limit,
                        FunctionRef<void(MeasuredFlow& flow, float width)> fit) {
    const auto found = std::ranges::find(layouts_, width_limit, &InlineFlowLayout::width_limit);
    if (found != layouts_.end()) {
        std::rotate(found, found + 1, layouts_.end());
        return layouts_.back();
    }
    if (layouts_.size() == most_cached_layouts)
        layouts_.erase(layouts_.begin());
    MeasuredFlow flow = *flow_;
    if (width_limit)
        fit(flow, std::max(*width_limit, 0.0F));
    InlineFlowLayout laid = lay_out(std::move(flow), width_limit);
    // Only against the layout without a width, which has a line for each paragraph: the work stays that of
    // those few lines however long a flow that wraps is.
    for (const std::shared_ptr<const InlineFlowLayout>& kept : layouts_) {
        if (kept->width_limit.has_value() != width_limit.has_value())
            share_alike_lines(laid, *kept);
    }
    const auto& made = layouts_.emplace_back(std::make_shared<InlineFlowLayout>(std::move(laid)));
    if (made->lines.size() >= lately_kept_lines)
        laid_out_lately().keep(flow_, made);
    return made;
}

InlineFlowLayout FlowLayoutCache::lay_out(MeasuredFlow flow, std::optional<float> width_limit) {
    auto before = before_ ? std::ranges::find(before_->layouts, width_limit, &InlineFlowLayout::width_limit)
                          : std::vector<std::shared_ptr<const InlineFlowLayout>>::iterator();
    const bool has_before = before_ && before != before_->layouts.end();
    // A change that reaches far, as a "$" that makes the rest of a paragraph formulas, may be smaller from
    // a flow laid out lately: the one before the "$", once a Backspace takes it back.
    const size_t anew =
        has_before ? before_->change.new_end - before_->change.start : std::numeric_limits<size_t>::max();
    if (anew >= lately_sought_length) {
        if (const std::optional<Donor> donor = laid_out_lately().nearest(*flow_, width_limit, anew)) {
            if (!donor->change)
                return *donor->layout;
            return layout_changed_flow(std::move(flow), *donor->layout, donor->item_starts, *donor->change);
        }
    }
    if (has_before) {
        const std::shared_ptr<const InlineFlowLayout> layout = std::move(*before);
        before_->layouts.erase(before);
        return layout_changed_flow(std::move(flow), *layout, before_->item_starts, before_->change);
    }
    return layout_measured_flow(std::move(flow), width_limit);
}

}  // namespace quorbin::tamsi::base::text
