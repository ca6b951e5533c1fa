#include "tamsi/base/text/inline/line_breaking.h"

#include "platform/text/clusters.h"
#include "platform/text/wrapping.h"
#include "support/segmentation.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace quorbin::tamsi::base::text {

namespace {

constexpr std::u32string_view hanging_marks = U"!),.:;?]}\u2019\u201D";
constexpr size_t most_hanging_marks = 2;

/// In bytes: how far past a line's end the text must be known for the end to be sure. Finding it reads the
/// unit that overflows, up to two closing marks and the character after them, and the break rules look a
/// character or two ahead.
constexpr size_t lookahead = 64;

/// In bytes: how much of the text after a change a line found anew must begin past before lines found
/// before may be taken up again, and how much more of the text is read at first: about two lines.
constexpr size_t settling_distance = 32;
constexpr size_t first_read_past_change = 256;

/// `offset`, or the end of the item it lies in when that is near: the text read then ends where it ended at
/// the key before, and is shaped again from the cache.
size_t at_item_end_if_near(const FlowItems& flow, size_t offset) {
    constexpr size_t near = 256;
    size_t end = offset;
    flow.for_each_piece({offset, offset + 1}, [&](const FlowItems::Piece& piece) {
        const auto* text = std::get_if<MeasuredText>(&piece.item);
        const size_t item_end = piece.item_start + (text ? text->text.size() : 1);
        if (item_end - offset <= near)
            end = item_end;
    });
    return end;
}

bool follows_space(const FlowItems& flow, size_t offset) {
    bool space = false;
    flow.for_each_piece({offset - 1, offset}, [&](const FlowItems::Piece& piece) {
        const auto* text = std::get_if<MeasuredText>(&piece.item);
        space = text && text->text.view()[piece.range.start] == ' ';
    });
    return space;
}

/// Where text read up to `wanted` may end: at the end of its item when that is near, or at the next of
/// `cuts` when that comes first, so that the last part read was shaped before.
size_t read_end(const FlowItems& flow, size_t wanted, std::span<const size_t> cuts) {
    const size_t end = at_item_end_if_near(flow, wanted);
    const auto cut = std::ranges::lower_bound(cuts, wanted);
    return cut != cuts.end() && (end == wanted || *cut < end) ? *cut : end;
}

enum class Reach : std::uint8_t { WholeParagraph, Stretch };
/// The first line of a flow may have less room than the others.
enum class Room : std::uint8_t { OfFirstLine, OfOtherLines };

/// The least that a line can hold: a cluster of characters, or an element that is never broken.
struct Unit {
    /// In the flow, and in the text whose break opportunities are asked for.
    size_t start = 0;
    size_t wrap_start = 0;
    float width = 0;
    /// The padding of its code span, which each line with some of that span has once.
    float insets = 0;
    /// Zero for an element.
    char32_t character = 0;
    bool begins_span = false;
    bool begins_item = false;
    bool may_begin_line = false;
    /// An object or an image, which reads as U+FFFC.
    bool object = false;
};

/// The units of one paragraph.
class ParagraphUnits {
public:
    /// The first line has `indent` less room than the others. A `stretch` of the paragraph that is not the
    /// whole of it is read only as far as it goes: what lies past its end can move the line ends near it.
    /// Text is shaped in parts cut at `cuts`, ascending offsets of the flow where a line began that was
    /// shaped before, so that the shaping of those lines is found again: each must follow a space, outside
    /// any stretch in a font family of its own.
    ParagraphUnits(const FlowItems& flow, Range stretch, float width, float indent = 0,
                   Reach reach = Reach::WholeParagraph, std::span<const size_t> cuts = {})
        : room_(width + fit_tolerance), first_room_(room_ - indent), end_(stretch.end), reach_(reach) {
        flow.for_each_piece(stretch, [&](const FlowItems::Piece& piece) {
            const size_t first = units_.size();
            if (const auto* object = std::get_if<MeasuredObject>(&piece.item))
                add_element({.start = piece.item_start, .width = object->size.width, .object = true});
            else if (const auto* image = std::get_if<MeasuredImage>(&piece.item))
                add_element({.start = piece.item_start, .width = image->size.width, .object = true});
            else
                add_text(flow, piece, cuts);
            if (first < units_.size()) {
                units_[first].begins_span = true;
                units_[first].begins_item = piece.range.start == 0;
            }
        });
        mark_break_opportunities();
    }

    /// Where each line but the first begins in the flow.
    std::vector<size_t> line_starts() const {
        std::vector<size_t> starts;
        for_each_line_start(0, Room::OfFirstLine, [&](size_t start, bool) {
            starts.push_back(start);
            return true;
        });
        return starts;
    }

    /// The unit that begins at `offset` of the flow, if one does.
    std::optional<size_t> unit_at(size_t offset) const {
        const auto found = std::ranges::lower_bound(units_, offset, {}, &Unit::start);
        if (found == units_.end() || found->start != offset)
            return std::nullopt;
        return static_cast<size_t>(found - units_.begin());
    }

    /// Tells `visit` where each line after the one that begins with unit `first` begins, and whether the
    /// text read settles it, until `visit` returns false. Returns whether `visit` stopped it before the last
    /// line.
    bool for_each_line_start(size_t first, Room of,
                             FunctionRef<bool(size_t start, bool settled)> visit) const {
        for (float room = of == Room::OfFirstLine ? first_room_ : room_;; room = room_) {
            first = line_end(first, room);
            if (first >= units_.size())
                return false;
            const bool settled = reach_ == Reach::WholeParagraph || units_[first].start + lookahead <= end_;
            if (!visit(units_[first].start, settled))
                return true;
        }
    }

private:
    /// `text` stands for it where break opportunities are looked for.
    /// By default an element reads as U+FFFC, which may break on either side but not before closing
    /// punctuation.
    void add_element(Unit unit, std::string_view text = unicode::object_replacement) {
        unit.wrap_start = wrap_text_.size();
        units_.push_back(unit);
        wrap_text_ += text;
    }

    void add_text(const FlowItems& flow, const FlowItems::Piece& piece, std::span<const size_t> cuts) {
        const Range in_flow = piece.range + piece.item_start;
        auto cut = std::ranges::upper_bound(cuts, in_flow.start);
        FlowItems::Piece part = piece;
        for (; cut != cuts.end() && *cut < in_flow.end; ++cut) {
            part.range.end = *cut - piece.item_start;
            add_span(flow.shape(part, false), piece.item_start + part.range.start);
            part.range.start = part.range.end;
        }
        part.range.end = piece.range.end;
        add_span(flow.shape(part, false), piece.item_start + part.range.start);
    }

    void add_span(const ShapedSpan& span, size_t start) {
        const std::string_view text = span.line.text();
        const std::vector<Cluster> clusters = clusters_of(*span.line.layout, whole_row(*span.line.layout));
        const float insets = span.insets.horizontal();
        std::span<const Cluster> rest = clusters;

        const auto count_before = [&](size_t end) {
            return static_cast<size_t>(
                std::ranges::partition_point(rest,
                                             [end](const Cluster& each) { return each.bytes.start < end; }) -
                rest.begin());
        };
        const auto add_characters_before = [&](size_t end) {
            for (; !rest.empty() && rest.front().bytes.start < end; rest = rest.subspan(1)) {
                const Range bytes = rest.front().bytes;
                units_.push_back({start + bytes.start, wrap_text_.size(), rest.front().width(), insets,
                                  utf8::decode(text, bytes.start).value});
                wrap_text_ += slice(text, bytes);
            }
        };
        const auto add_as_element_if_it_fits = [&](size_t end) {
            const size_t count = count_before(end);
            float width = 0;
            for (const Cluster& cluster : rest.first(count))
                width += cluster.width();
            if (count == 0 || width + insets > room_)
                return false;
            // Kept whole, it still breaks from its neighbours only where its own characters allow: a
            // backslash stays with the name after it, a brace with what it opens.
            const Range bytes{rest.front().bytes.start, rest[count - 1].bytes.end};
            add_element({.start = start + bytes.start, .width = width, .insets = insets}, slice(text, bytes));
            rest = rest.subspan(count);
            return true;
        };

        for (const auto& [range, highlight] : span.highlights) {
            if (!highlight.font_family)
                continue;
            add_characters_before(range.start);
            if (add_as_element_if_it_fits(range.end))
                continue;
            for (Range word : word_segments(slice(text, range))) {
                word = word + range.start;
                if (text[word.start] == ' ' || !add_as_element_if_it_fits(word.end))
                    add_characters_before(word.end);
            }
        }
        add_characters_before(text.size());
    }

    void mark_break_opportunities() {
        float total = 0;
        for (const Unit& unit : units_)
            total += unit.width + (unit.begins_span ? unit.insets : 0);
        if (total <= first_room_ && reach_ == Reach::WholeParagraph)
            return;
        auto unit = units_.begin();
        for (const size_t opportunity : line_break_opportunities(wrap_text_)) {
            while (unit != units_.end() && unit->wrap_start < opportunity)
                ++unit;
            if (unit != units_.end() && unit->wrap_start == opportunity)
                unit->may_begin_line = true;
        }
        // A hyphen right after an object stays with it, as after a word: `$0$-type` breaks after the hyphen.
        for (size_t at = 1; at < units_.size(); ++at) {
            const char32_t c = units_[at].character;
            if (units_[at - 1].object && (c == U'-' || c == U'\u2010' || c == U'\u2011'))
                units_[at].may_begin_line = false;
        }
    }

    /// The unit after the last one of the line that begins with `first` and has `room`. A line with less
    /// room than the others, which cannot hold even its first unit, holds nothing.
    size_t line_end(size_t first, float room) const {
        float width = 0;
        std::optional<size_t> last_opportunity;
        bool has_ink = false;
        for (size_t at = first; at < units_.size(); ++at) {
            const Unit& unit = units_[at];
            if (unit.may_begin_line && has_ink)
                last_opportunity = at;
            width += unit.width + (at == first || unit.begins_span ? unit.insets : 0);
            if (unit.character == ' ')
                continue;
            if (width > room) {
                if (at == first)
                    return room < room_ ? first : after_spaces(first + 1);
                const size_t marks = hanging_marks_at(at);
                return marks > 0 ? after_spaces(at + marks) : last_opportunity.value_or(at);
            }
            has_ink = true;
        }
        return units_.size();
    }

    /// How many units from `first` on may stand past the edge.
    size_t hanging_marks_at(size_t first) const {
        const auto continues_text = [&](size_t at) {
            return at < units_.size() && units_[at].character != 0 && !units_[at].begins_item;
        };
        size_t end = first;
        while (end - first < most_hanging_marks && continues_text(end) &&
               hanging_marks.contains(units_[end].character))
            ++end;
        return !continues_text(end) || unicode::is_whitespace(units_[end].character) ? end - first : 0;
    }

    size_t after_spaces(size_t at) const {
        while (at < units_.size() && units_[at].character == ' ')
            ++at;
        return at;
    }

    float room_;
    float first_room_;
    size_t end_;
    Reach reach_;
    std::vector<Unit> units_;
    std::string wrap_text_;
};

}  // namespace

std::optional<ResumedLines> line_ranges_after_change(const FlowItems& flow, float width, size_t context,
                                                     size_t from, size_t change_end,
                                                     FunctionRef<bool(size_t start)> known,
                                                     std::span<const size_t> shaped_starts) {
    const std::vector<Range> paragraphs = flow.paragraphs();
    auto paragraph = std::ranges::find_if(paragraphs, [from](Range each) { return each.touches(from); });
    if (paragraph == paragraphs.end() || !paragraph->touches(context) || context > from)
        return std::nullopt;
    // Shaping is cut only where it cannot join what lies on either side: after a space, outside a stretch
    // measured whole.
    std::vector<size_t> cuts;
    for (const size_t start : shaped_starts) {
        if (start > 0 && start < flow.length() && follows_space(flow, start) &&
            flow.outside_own_font(start, FlowItems::Side::Before) == start)
            cuts.push_back(start);
    }
    ResumedLines found;
    const auto settles = [&](size_t start) {
        return start >= change_end + settling_distance && known(start);
    };
    size_t reach = saturating_sub(change_end, from) + first_read_past_change;
    // Each pass reads from `context` to a little past the change, or twice as far as the pass before.
    bool first_line = from == 0;
    while (true) {
        const size_t end =
            std::min(flow.outside_own_font(read_end(flow, from + reach, cuts), FlowItems::Side::After),
                     paragraph->end);
        const size_t start =
            std::max(flow.outside_own_font(context, FlowItems::Side::Before), paragraph->start);
        const ParagraphUnits units(flow, {start, end}, width, first_line ? flow.first_line_indent() : 0,
                                   end == paragraph->end ? Reach::WholeParagraph : Reach::Stretch, cuts);
        const std::optional<size_t> first = units.unit_at(from);
        if (!first && from < paragraph->end)
            return std::nullopt;
        bool unsettled = false;
        const auto take = [&](size_t next, bool settled) {
            if (!settled) {
                unsettled = true;
                return false;
            }
            found.lines.push_back({from, next});
            first_line = false;
            context = std::exchange(from, next);
            found.resumed = settles(next);
            return !found.resumed;
        };
        const bool stopped = first && units.for_each_line_start(
                                          *first, first_line ? Room::OfFirstLine : Room::OfOtherLines, take);
        if (found.resumed)
            return found;
        if (unsettled || (!stopped && end < paragraph->end)) {
            reach *= 2;
            continue;
        }
        found.lines.push_back({from, paragraph->end});
        first_line = false;
        if (++paragraph == paragraphs.end())
            return found;
        from = context = paragraph->start;
        if ((found.resumed = settles(from)))
            return found;
        reach = saturating_sub(change_end, from) + first_read_past_change;
    }
}

std::vector<Range> line_ranges(const FlowItems& flow, std::optional<float> width) {
    if (!width)
        return flow.paragraphs();
    std::vector<Range> lines;
    for (const Range paragraph : flow.paragraphs()) {
        const float indent = lines.empty() ? flow.first_line_indent() : 0;
        lines.push_back(paragraph);
        for (const size_t start : ParagraphUnits(flow, paragraph, *width, indent).line_starts()) {
            lines.back().end = start;
            lines.push_back({start, paragraph.end});
        }
    }
    return lines;
}

}  // namespace quorbin::tamsi::base::text
