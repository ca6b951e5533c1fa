/*
 * Builds and compares flows of texts, objects and images, and answers questions about them by byte
 * offset. A flow is made item by item against the last one and kept only if something differs; two
 * flows can then be narrowed to the one stretch in which they are unlike. The flow is next fitted
 * to a width and indexed by item starts and font size ranges, and the later lookups go through
 * those tables: pieces, paragraphs, visual runs and shaping. Everything rests on one count, in
 * which a text is as long as its bytes and any other item is one byte.
 */
#include "tamsi/base/text/inline/measured_flow.h"

#include "platform/text/text_system.h"
#include "support/ascii.h"
#include "support/utf8.h"

namespace quorbin::tamsi::base::text {

namespace {

/// One byte that, like an object, takes the direction of the text around it.
constexpr std::string_view neutral_stand_in = "*";
// Three bytes in UTF-8. Put before a text, it makes the neutral characters after it run from right
// to left.
constexpr std::string_view right_to_left_mark = "\u200F";

bool has_right_to_left(const MeasureItem& item) {
    const auto* text = std::get_if<MeasuredText>(&item);
    // ASCII has no right-to-left letters, so plain text is settled without decoding it.
    if (!text || ascii::is_ascii(text->text))
        return false;
    for (const utf8::Char c : utf8::chars(text->text)) {
        if (bidi::strong_direction(c.value) == bidi::Direction::RightToLeft)
            return true;
    }
    return false;
}

/// The glyphs of spaces and punctuation in a right-to-left run. By themselves they would run the other way.
std::shared_ptr<const GlyphLayout> right_to_left_neutrals(std::string_view text, float font_size,
                                                          std::vector<TextRun> runs) {
    // The first run takes in the mark, so that the runs still add up to the length of the text
    // shaped. There must be at least one run.
    runs.front().len += right_to_left_mark.size();
    // Taken as a copy, since the glyphs are changed below.
    GlyphLayout layout =
        *text_system().layout_line(std::string(right_to_left_mark).append(text), font_size, runs);
    layout.text = text;
    // The mark's own glyphs must go before the indices are moved: they stand below 3, and taking 3
    // from them would wrap around. A glyph at 3, the first of the text proper, ends up at 0.
    std::erase_if(layout.glyphs,
                  [](const ShapedGlyph& glyph) { return glyph.index < right_to_left_mark.size(); });
    for (ShapedGlyph& glyph : layout.glyphs)
        glyph.index -= right_to_left_mark.size();
    return std::make_shared<GlyphLayout>(std::move(layout));
}

// Only ever shrinks, and keeps the proportions. An object of 200 by 50 with its baseline at 40,
// fitted to 100, becomes 100 by 25 with its baseline at 20. The divisor is wider than `width`,
// which the caller keeps from being negative, so it is never zero.
void fit(MeasureItem& item, float width) {
    if (auto* object = std::get_if<MeasuredObject>(&item);
        object && object->shrinks && object->size.width > width) {
        const float scale = width / object->size.width;
        object->size = {width, object->size.height * scale};
        object->baseline *= scale;
    } else if (auto* image = std::get_if<MeasuredImage>(&item); image && image->size.width > width) {
        image->size = {width, image->size.height * width / image->size.width};
    }
}

// An empty text has no length, so two items can begin at the same offset; the lookups below that
// take the last item starting at or before an offset pass over the empty one.
size_t length_of(const MeasureItem& item) {
    const auto* text = std::get_if<MeasuredText>(&item);
    return text ? text->text.size() : 1;
}

/// Where `a` and `b` first differ, given as the same bytes in each, and the runs of them that differ: those
/// from the first unlike pair on. Runs may overlap, so all of those count. A run that begins alike in both
/// is alike as far as the shorter one reaches.
size_t first_unlike(size_t same, std::span<const Ranged<InlineHighlight>> a,
                    std::span<const Ranged<InlineHighlight>> b) {
    const auto [first, second] = std::ranges::mismatch(a, b);
    // The same run with another end, say [0, 5) against [0, 8), is alike up to 5. Both are then
    // dropped from what is left, as their common start would otherwise pull the result down to 0.
    if (first != a.end() && second != b.end() && first->range.start == second->range.start &&
        first->value == second->value) {
        same = std::min(same, std::min(first->range.end, second->range.end));
        a = {first + 1, a.end()};
        b = {second + 1, b.end()};
    } else {
        // No common beginning here, or one list has run out: whatever remains on either side
        // counts from its start.
        a = {first, a.end()};
        b = {second, b.end()};
    }
    for (const auto& run : a)
        same = std::min(same, run.range.start);
    for (const auto& run : b)
        same = std::min(same, run.range.start);
    return same;
}

// Mirrors the runs, so that `first_unlike` can count from the end of a text as it does from the
// start. In a text of 10 bytes, [2, 5) becomes [5, 8). The last run comes first, and runs that
// ended at the same distance from the end now start alike.
RangedList<InlineHighlight> reversed(const SharedRanges<InlineHighlight>& runs, size_t length) {
    RangedList<InlineHighlight> list;
    list.reserve(static_cast<size_t>(runs.end() - runs.begin()));
    for (auto run = runs.end(); run != runs.begin();) {
        --run;
        list.push_back({{length - run->range.end, length - run->range.start}, run->value});
    }
    return list;
}

/// How many of the first bytes two texts have alike, in their letters and their looks.
size_t same_start(const MeasuredText& a, const MeasuredText& b) {
    // Bytes are compared, not characters: "é" and "è" share their first byte, so the count may end
    // inside a character.
    const auto [letter, unused] = std::ranges::mismatch(a.text.view(), b.text.view());
    return first_unlike(static_cast<size_t>(letter - a.text.view().begin()),
                        {a.highlights.begin(), a.highlights.end()},
                        {b.highlights.begin(), b.highlights.end()});
}

/// The same, of the last bytes.
size_t same_end(const MeasuredText& a, const MeasuredText& b) {
    const std::string_view x = a.text.view();
    const std::string_view y = b.text.view();
    const auto [letter, unused] = std::ranges::mismatch(x.rbegin(), x.rend(), y.rbegin(), y.rend());
    const size_t same = static_cast<size_t>(letter - x.rbegin());
    // Without highlights the letters alone decide, and no mirrored lists need to be made.
    if (a.highlights.empty() && b.highlights.empty())
        return same;
    return first_unlike(same, reversed(a.highlights, x.size()), reversed(b.highlights, y.size()));
}

size_t length_of(const MeasuredFlow& flow) {
    size_t length = 0;
    for (const MeasureItem& item : flow.items)
        length += length_of(item);
    return length;
}

}  // namespace

// `last` is held by reference and must outlive this object. If anything but the items differs, the
// result cannot be equal to it, so items are collected from the start instead of being compared.
FlowMeasure::FlowMeasure(const MeasuredFlow& last, MeasuredFlow flow, size_t count)
    : last_(last), flow_(std::move(flow)), count_(count) {
    flow_.items.clear();
    apart_ = flow_.style != last_.style || flow_.rem_size != last_.rem_size ||
             flow_.scale_factor != last_.scale_factor || flow_.first_line_indent != last_.first_line_indent ||
             flow_.direction != last_.direction || flow_.label != last_.label;
    if (apart_)
        flow_.items.reserve(count_);
}

void FlowMeasure::add(MeasureItem item) {
    if (!apart_) {
        // Also fails once the last flow has run out of items, which is how a flow that grew at its
        // end parts from it.
        if (alike_ < last_.items.size() && last_.items[alike_] == item) {
            ++alike_;
            return;
        }
        part();
    }
    flow_.items.push_back(std::move(item));
}

// Catches up on what was only counted so far: the first `alike_` items are copied from the last
// flow, and later ones are appended to them. `count_` is an estimate, so the room made is never
// less than that copy needs.
void FlowMeasure::part() {
    apart_ = true;
    flow_.items.reserve(std::max(count_, alike_));
    flow_.items.assign(last_.items.begin(), last_.items.begin() + static_cast<std::ptrdiff_t>(alike_));
}

std::optional<MeasuredFlow> FlowMeasure::finish() && {
    if (!apart_) {
        // All items added were alike, but the last flow may have had more. With three added
        // against five, `alike_` is 3, and the result is a copy of those three.
        if (alike_ == last_.items.size())
            return std::nullopt;
        part();
    }
    return std::move(flow_);
}

// One entry more than there are items. A text of 5 bytes, an object and a text of 3 bytes give 0,
// 5, 6 and 9.
std::vector<size_t> item_starts(const MeasuredFlow& flow) {
    std::vector<size_t> starts{0};
    starts.reserve(flow.items.size() + 1);
    for (const MeasureItem& item : flow.items)
        starts.push_back(starts.back() + length_of(item));
    return starts;
}

// Counts what is alike from the front, then from the back, first in whole items and then within
// the unlike texts at either edge. Flows that only divide the same text differently, as "ab"
// against "a" and "b", give an empty stretch and not none.
std::optional<FlowChange> change_between(const MeasuredFlow& before, const MeasuredFlow& after) {
    if (before.style != after.style || before.rem_size != after.rem_size ||
        before.scale_factor != after.scale_factor || before.first_line_indent != after.first_line_indent ||
        before.label != after.label)
        return std::nullopt;
    const std::span<const MeasureItem> old_items = before.items;
    const std::span<const MeasureItem> new_items = after.items;
    const auto [old_first, new_first] = std::ranges::mismatch(old_items, new_items);
    if (old_first == old_items.end() && new_first == new_items.end())
        return std::nullopt;
    size_t start = 0;
    for (auto item = old_items.begin(); item != old_first; ++item)
        start += length_of(*item);
    const auto* old_text = old_first != old_items.end() ? std::get_if<MeasuredText>(&*old_first) : nullptr;
    const auto* new_text = new_first != new_items.end() ? std::get_if<MeasuredText>(&*new_first) : nullptr;
    // An unlike object or image has no part that could be the same, so the change then begins at
    // the item itself.
    if (old_text && new_text)
        start += same_start(*old_text, *new_text);

    // The look from the back stops short of the items already matched from the front, so that none
    // is counted twice.
    const auto unchanged_before = old_first - old_items.begin();
    const auto old_rest = old_items.subspan(static_cast<size_t>(unchanged_before));
    const auto new_rest = new_items.subspan(static_cast<size_t>(unchanged_before));
    const auto [old_last, new_last] =
        std::ranges::mismatch(old_rest.rbegin(), old_rest.rend(), new_rest.rbegin(), new_rest.rend());
    size_t same_after = 0;
    for (auto item = old_rest.rbegin(); item != old_last; ++item)
        same_after += length_of(*item);
    old_text = old_last != old_rest.rend() ? std::get_if<MeasuredText>(&*old_last) : nullptr;
    new_text = new_last != new_rest.rend() ? std::get_if<MeasuredText>(&*new_last) : nullptr;
    if (old_text && new_text)
        same_after += same_end(*old_text, *new_text);

    const size_t old_length = length_of(before);
    const size_t new_length = length_of(after);
    // Within a text, the two counts may still overlap. From "aa" to "aaa", 2 bytes are alike from
    // the front and 2 from the back; capped at what the shorter flow has left after `start`, the
    // latter become 0, and the change is [2, 2) to [2, 3), one byte put in.
    same_after = std::min(same_after, std::min(old_length, new_length) - start);
    return FlowChange{start, old_length - same_after, new_length - same_after};
}

// Fills the tables in one pass over the items. The label is measured last, because its width is
// found through those same tables.
FlowItems::FlowItems(MeasuredFlow flow, std::optional<float> width_limit) : flow_(std::move(flow)) {
    const float font_size = flow_.style.font_size_in_pixels(flow_.rem_size);
    offsets_.reserve(flow_.items.size() + 1);
    size_starts_.reserve(flow_.items.size() + 1);
    sizes_.reserve(flow_.items.size());
    for (MeasureItem& item : flow_.items) {
        // Done before anything is measured, so that all later sizes are the fitted ones. A
        // negative limit counts as zero.
        if (width_limit)
            fit(item, std::max(*width_limit, 0.0F));
        const auto* text = std::get_if<MeasuredText>(&item);
        offsets_.push_back(offsets_.back() + (text ? text->text.size() : 1));
        // An object or image gets a single range over its one byte, since `for_each_piece` goes by
        // these ranges and would otherwise pass it over.
        if (text)
            add_text_size_ranges(sizes_, text->text.size(), text->highlights, font_size, flow_.rem_size);
        else
            sizes_.push_back({{0, 1}, 1});
        size_starts_.push_back(sizes_.size());
    }
    first_line_indent_ = flow_.first_line_indent;
    // Only a flow with right-to-left letters pays for joining its text and ordering its runs; for
    // others `visual_runs` needs no paragraphs.
    if (std::ranges::any_of(flow_.items, has_right_to_left)) {
        std::string text;
        for (const MeasureItem& item : flow_.items) {
            const auto* each = std::get_if<MeasuredText>(&item);
            text += each ? each->text.view() : neutral_stand_in;
        }
        direction_ = flow_.direction
                         ? *flow_.direction
                         : bidi::first_strong_direction(text).value_or(bidi::Direction::LeftToRight);
        paragraphs_.emplace(text, direction_);
    }
    // A label of 14 in a column of 20 moves the line's start back by 14, so that the text stays
    // where it was. One of 26 moves it back by 20 only, and pushes the text by the other 6.
    if (flow_.label)
        first_line_indent_ -= std::min(label_width(), flow_.label->column);
}

float FlowItems::label_width() const {
    // The blanks after the label are its side of the gap to the text.
    size_t end = std::min(flow_.label->end, length());
    while (end < length()) {
        // The last item that starts at or before `end`. The first offset is 0, so there is one to
        // find. Looked up anew at each step, as the blanks may go on into the next text.
        const auto index =
            static_cast<size_t>(std::ranges::upper_bound(offsets_, end) - offsets_.begin()) - 1;
        const auto* text = std::get_if<MeasuredText>(&flow_.items[index]);
        const size_t in_item = end - offsets_[index];
        if (!text || in_item >= text->text.size() ||
            (text->text.view()[in_item] != ' ' && text->text.view()[in_item] != '\t'))
            break;
        ++end;
    }
    // Each piece is shaped by itself, and the padding of code counts towards the width.
    float width = 0;
    for_each_piece({0, end}, [&](const Piece& piece) {
        if (const auto* object = std::get_if<MeasuredObject>(&piece.item)) {
            width += object->size.width;
        } else if (const auto* image = std::get_if<MeasuredImage>(&piece.item)) {
            width += image->size.width;
        } else {
            const ShapedSpan span = shape(piece);
            width += span.line.width() + span.insets.horizontal();
        }
    });
    return width;
}

// There is at least one range, even for an empty flow. The line feed belongs to none: "a\nb" gives
// [0, 1) and [2, 3), and "a\n" ends with the empty [2, 2).
std::vector<Range> FlowItems::paragraphs() const {
    std::vector<Range> ranges{{0, length()}};
    for (size_t index = 0; index < flow_.items.size(); ++index) {
        const auto* item = std::get_if<MeasuredText>(&flow_.items[index]);
        const std::string_view text = item ? item->text.view() : "";
        for (size_t at = text.find('\n'); at != text.npos; at = text.find('\n', at + 1)) {
            ranges.back().end = offsets_[index] + at;
            ranges.push_back({offsets_[index] + at + 1, length()});
        }
    }
    return ranges;
}

// Visits in order, cutting at item borders and at changes of size: with a change at 4 in a text of
// 10 bytes, [2, 8) comes as [2, 4) and [4, 8). A range that starts at the flow's end finds no item
// and visits nothing.
void FlowItems::for_each_piece(Range range, FunctionRef<void(const Piece&)> visit) const {
    const float font_size = flow_.style.font_size_in_pixels(flow_.rem_size);
    auto index = static_cast<size_t>(std::ranges::upper_bound(offsets_, range.start) - offsets_.begin()) - 1;
    for (; index < flow_.items.size() && offsets_[index] < range.end; ++index) {
        const Range in_item = range - offsets_[index];
        // The item's ranges ascend and cover it without gaps.
        const auto first = sizes_.begin() + static_cast<std::ptrdiff_t>(size_starts_[index]);
        const auto last = sizes_.begin() + static_cast<std::ptrdiff_t>(size_starts_[index + 1]);
        for (auto run = std::partition_point(
                 first, last, [&](const auto& each) { return each.range.end <= in_item.start; });
             run != last && run->range.start < in_item.end; ++run) {
            // Visitors never get an empty piece.
            if (const Range part = run->range.clamped_to(in_item); !part.empty())
                visit({index, flow_.items[index], offsets_[index], part, font_size * run->value});
        }
    }
}

// With no right-to-left letters, the whole line is one run.
std::vector<bidi::Run> FlowItems::visual_runs(Range line) const {
    if (!paragraphs_)
        return {{line}};
    return paragraphs_->visual_runs(line);
}

size_t FlowItems::outside_own_font(size_t offset, Side side) const {
    if (offset >= length())
        return length();
    const auto index = static_cast<size_t>(std::ranges::upper_bound(offsets_, offset) - offsets_.begin()) - 1;
    const auto* text = std::get_if<MeasuredText>(&flow_.items[index]);
    if (!text)
        return offset;
    const size_t in_item = offset - offsets_[index];
    // Both ends are excluded, as a cut there splits nothing. For a stretch [3, 8) in an item that
    // starts at 10, offset 15 gives 13 or 18, while 13 and 18 stay.
    for (const auto& [range, highlight] : text->highlights) {
        if (highlight.font_family && range.start < in_item && in_item < range.end)
            return offsets_[index] + (side == Side::Before ? range.start : range.end);
    }
    return offset;
}

// The first code highlight in the piece gives the box and the insets for all of it, so a piece
// should not mix code with other text.
ShapedSpan FlowItems::shape(const Piece& piece, bool decorated) const {
    const auto& item = std::get<MeasuredText>(piece.item);
    ShapedSpan span{.highlights = item.highlights.slice(piece.range)};
    std::vector<TextRun> runs = text_runs(piece.range.size(), flow_.style, span.highlights);
    const auto code =
        std::ranges::find_if(span.highlights, [](const auto& run) { return !!run.value.code_box; });
    if (code != span.highlights.end()) {
        span.code_box = code->value.code_box;
        span.insets = code->value.code_insets(piece.font_size, flow_.rem_size);
        for (TextRun& run : runs)
            run.background_color.reset();  // The box paints it.
    }
    const std::string_view text = slice(item.text, piece.range);
    if (decorated)
        span.line = text_system().shape_line(text, piece.font_size, runs);
    else
        span.line.layout = text_system().layout_line(text, piece.font_size, runs);
    // A piece of spaces or punctuation holds no letter to show its direction, so it is shaped
    // again behind a mark. The caller has to set `right_to_left` from the visual run;
    // `for_each_piece` leaves it false.
    if (piece.right_to_left && !span.line.layout->has_right_to_left)
        span.line.layout = right_to_left_neutrals(span.line.text(), piece.font_size, std::move(runs));
    return span;
}

}  // namespace quorbin::tamsi::base::text
