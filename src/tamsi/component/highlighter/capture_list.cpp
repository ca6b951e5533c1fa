#include "tamsi/component/highlighter/capture_list.h"

#include "support/partition.h"
#include "tamsi/component/highlighter/byte_ranges.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <utility>

namespace quorbin::tamsi::highlighter {
namespace {

/// Unlike `HighlightStyle::highlight`, this blends nothing.
void override_with(HighlightStyle& style, const HighlightStyle& later) {
    const auto take = [&](auto... properties) {
        ((later.*properties && (style.*properties = later.*properties)), ...);
    };
    take(&HighlightStyle::color, &HighlightStyle::font_weight, &HighlightStyle::font_style,
         &HighlightStyle::background_color, &HighlightStyle::underline, &HighlightStyle::strikethrough,
         &HighlightStyle::fade_out);
}

/// `capture` within `range`, at whole characters of `text`.
Range cut_to(const Rope& text, bool is_ascii, Range capture, Range range) {
    Range cut = capture.clamped_to({0, text.size()});
    // A tree that was edited but not yet parsed again can have nodes that end inside a character.
    if (!is_ascii && !cut.empty())
        cut = {text.clip_offset(cut.start, Bias::Left), text.clip_offset(cut.end, Bias::Right)};
    return cut.clamped_to(range);
}

bool is_ascii(const Rope& text) {
    return text.size() == text.char_count();
}

}  // namespace

CaptureList::CaptureList(const Rope& text, Range range, std::span<const FoundCapture> captures)
    : range_(range) {
    captures_.reserve(captures.size());
    endpoints_.reserve(2 * captures.size());
    add(text, captures, endpoints_);
    std::ranges::sort(endpoints_);
}

void CaptureList::add(const Rope& text, std::span<const FoundCapture> found,
                      std::vector<Endpoint>& endpoints) {
    const bool ascii = is_ascii(text);
    for (const FoundCapture& capture : found) {
        const Range cut = cut_to(text, ascii, capture.range, range_);
        if (cut.empty())
            continue;
        const auto name =
            static_cast<std::uint32_t>(std::ranges::find(names_, capture.name) - names_.begin());
        if (name == names_.size())
            names_.push_back(capture.name);
        const auto index = static_cast<std::uint32_t>(captures_.size());
        captures_.push_back({cut, capture.reach, name});
        endpoints.push_back({cut.start, true, index, name});
        endpoints.push_back({cut.end, false, index, name});
    }
}

namespace {

/// Where an offset goes with an edit. Text inserted at a capture's edges stays outside it: an opening
/// inside the replaced text moves to its end, a closing to its start.
size_t moved(size_t offset, bool opens, const syntax::Edit& edit) {
    if (offset < edit.start || (offset == edit.start && !opens))
        return offset;
    if (offset >= edit.old_end)
        return offset - edit.old_end + edit.new_end;
    return opens ? edit.new_end : edit.start;
}

/// Moves offsets of a text along with edits made one after another, as `moved` does for each in turn. An
/// offset skips at once the edits that only shift it, where they lie in order through the text: from the
/// first to the last, as a search and replace makes them, or from the last to the first, as a Replace All
/// does. What it skips is found from where `hint` holds that the last offset found it, so that offsets in
/// order walk the edits once.
class EditFollower {
public:
    explicit EditFollower(std::span<const syntax::Edit> edits) : edits_(edits) {
        const auto in_order = [&](auto before_next) {
            return std::ranges::adjacent_find(edits,
                                              [&](const syntax::Edit& before, const syntax::Edit& next) {
                                                  return !before_next(before, next);
                                              }) == edits.end();
        };
        if (in_order([](const syntax::Edit& before, const syntax::Edit& next) {
                return before.new_end <= next.start;
            })) {
            order_ = Order::Ascending;
        } else if (in_order([](const syntax::Edit& before, const syntax::Edit& next) {
                       return next.old_end <= before.start;
                   })) {
            order_ = Order::Descending;
        } else {
            return;
        }
        // Ascending, where each edit's replaced text ends in the text before any of them, and how far the
        // edits before it shifted what follows them. Descending, how far the edits from each on shift what
        // lies after them all.
        shifts_.resize(edits.size() + 1);
        if (order_ == Order::Ascending) {
            old_ends_.reserve(edits.size());
            for (size_t index = 0; index < edits.size(); ++index) {
                old_ends_.push_back(edits[index].old_end - static_cast<size_t>(shifts_[index]));
                shifts_[index + 1] = shifts_[index] + delta(edits[index]);
            }
        } else {
            for (size_t index = edits.size(); index-- > 0;)
                shifts_[index] = shifts_[index + 1] + delta(edits[index]);
        }
    }

    size_t operator()(size_t offset, bool opens, size_t& hint) const {
        switch (order_) {
        case Order::Ascending: {
            const size_t first = hint = partition_point_near(
                old_ends_.size(), hint, [&](size_t index) { return old_ends_[index] < offset; });
            offset = offset_by(offset, shifts_[first]);
            // The edits after one that starts beyond the offset start beyond it too.
            for (size_t index = first; index < edits_.size() && edits_[index].start <= offset; ++index)
                offset = moved(offset, opens, edits_[index]);
            return offset;
        }
        case Order::Descending: {
            // Those that start beyond it leave it. The one after them starts at it or before it, and
            // leaves it at or after its start, which is at or after the end of each edit that follows: once
            // the offset lies beyond the end of the next, every edit from there on shifts it.
            size_t index = hint = partition_point_near(
                edits_.size(), hint, [&](size_t index) { return edits_[index].start > offset; });
            for (; index < edits_.size() && offset <= edits_[index].old_end; ++index)
                offset = moved(offset, opens, edits_[index]);
            return offset_by(offset, shifts_[index]);
        }
        case Order::Other: break;
        }
        for (const syntax::Edit& edit : edits_)
            offset = moved(offset, opens, edit);
        return offset;
    }

private:
    enum class Order { Ascending, Descending, Other };

    static std::ptrdiff_t delta(const syntax::Edit& edit) {
        return static_cast<std::ptrdiff_t>(edit.new_end) - static_cast<std::ptrdiff_t>(edit.old_end);
    }

    std::span<const syntax::Edit> edits_;
    Order order_ = Order::Other;
    std::vector<size_t> old_ends_;
    std::vector<std::ptrdiff_t> shifts_;
};

}  // namespace

void CaptureList::follow(std::span<const syntax::Edit> edits) {
    if (edits.empty())
        return;
    const EditFollower follower(edits);
    std::array<size_t, 4> hints{};
    range_ = {follower(range_.start, false, hints[0]), follower(range_.end, false, hints[1])};
    // The captures lie mostly in order of their starts, and each of their four offsets is found from where
    // the last capture's was.
    for (Capture& capture : captures_) {
        capture.range = {follower(capture.range.start, true, hints[0]),
                         follower(capture.range.end, false, hints[1])};
        // Whatever touched the edit still touches what it wrote.
        capture.reach = {follower(capture.reach.start, false, hints[2]),
                         follower(capture.reach.end, false, hints[3])};
    }
    for (Endpoint& endpoint : endpoints_) {
        const Range range = captures_[endpoint.capture].range;
        endpoint.offset = endpoint.opens ? range.start : range.end;
    }
    std::erase_if(endpoints_,
                  [&](const Endpoint& endpoint) { return captures_[endpoint.capture].range.empty(); });
    // Offsets keep their order through the edits unless an edit crosses an opening and a closing, which it
    // moves past each other.
    if (!std::ranges::is_sorted(endpoints_))
        std::ranges::sort(endpoints_);
}

void CaptureList::refresh(const Rope& text, std::span<const Range> changed,
                          FunctionRef<std::vector<FoundCapture>(Range)> query) {
    if (changed.empty())
        return;
    // What is asked for again: the changes, within the range, and the matches that a change may have altered.
    // A query finds each match whose outermost node meets what it asks for, and that node holds all that the
    // match captures: a match that a change beyond the range made or altered, and that captures anything in
    // the range, crosses the range's edge that faces the change, where the change is asked for. A long text
    // changed all over then asks its tree again for no more than the range.
    std::vector<Range> asked;
    asked.reserve(changed.size());
    for (const Range change : changed)
        asked.push_back(change.clamped_to(range_));
    std::vector<bool> kept(captures_.size());
    for (size_t index = 0; index < captures_.size(); ++index) {
        const Capture& capture = captures_[index];
        if (capture.range.empty())
            continue;
        if (touches_any(changed, capture.reach))
            asked.push_back(capture.reach.clamped_to(range_));
        else
            kept[index] = true;
    }

    // A part asked for again must hold each capture found in it whole, or the query would find it cut there,
    // and each match found that a change reaches, or another capture of one of its nodes could be kept beside
    // it. What a query finds beyond that widens the part, until it holds them all.
    const bool ascii = is_ascii(text);
    std::vector<FoundCapture> found;
    asked = union_of(std::move(asked));
    for (bool widened = true; widened;) {
        found.clear();
        std::vector<Range> wider = asked;
        for (const Range part : asked) {
            // A query finds what overlaps the range asked for, and a change also reaches what ends or starts
            // where it does.
            for (const FoundCapture& capture : query({saturating_sub(part.start, size_t{1}), part.end + 1})) {
                const Range cut = cut_to(text, ascii, capture.range, range_);
                if (cut.empty())
                    continue;
                const bool overlaps = cut.overlaps(part);
                if (touches_any(changed, capture.reach)) {
                    wider.push_back(capture.reach.clamped_to(range_));
                    wider.push_back(cut);
                } else if (overlaps) {
                    wider.push_back(cut);
                }
                // One outside the part that no change reaches stays as it is; one that a change reaches is
                // found in the part that it widens.
                if (overlaps)
                    found.push_back({cut, capture.name, capture.reach});
            }
        }
        wider = union_of(std::move(wider));
        widened = wider != asked;
        asked = std::move(wider);
    }

    // Those that stay keep their order, and those found again come after them: two captures that open at one
    // offset are either both found again or both kept.
    std::vector<std::uint32_t> renumbered(captures_.size());
    std::vector<Capture> captures;
    for (size_t index = 0; index < captures_.size(); ++index) {
        const Range range = captures_[index].range;
        if (!kept[index])
            continue;
        if (const auto part = std::ranges::upper_bound(asked, range.start, {}, &Range::end);
            part != asked.end() && part->overlaps(range))
            kept[index] = false;
        else {
            renumbered[index] = static_cast<std::uint32_t>(captures.size());
            captures.push_back(captures_[index]);
        }
    }
    captures_ = std::move(captures);
    std::erase_if(endpoints_, [&](const Endpoint& endpoint) { return !kept[endpoint.capture]; });
    for (Endpoint& endpoint : endpoints_)
        endpoint.capture = renumbered[endpoint.capture];
    std::vector<Endpoint> added;
    add(text, found, added);
    std::ranges::sort(added);
    std::vector<Endpoint> endpoints;
    endpoints.reserve(endpoints_.size() + added.size());
    std::ranges::merge(endpoints_, added, std::back_inserter(endpoints));
    endpoints_ = std::move(endpoints);
}

bool CaptureList::paints_as(const CaptureList& other) const {
    if (range_ != other.range_ || endpoints_.size() != other.endpoints_.size())
        return false;
    // What a piece looks like comes from the captures open over it, of which the last to open sets each
    // property: the openings must come in the same order, while of the closings at one offset, which end
    // the pieces before it together, only which captures they close counts.
    using Closing = std::pair<Range, std::string_view>;
    const auto closing = [](const CaptureList& list, const Endpoint& endpoint) {
        return Closing{list.captures_[endpoint.capture].range, list.names_[endpoint.name]};
    };
    const auto by_place = [](const Closing& one, const Closing& other) {
        return std::tie(one.first.start, one.first.end, one.second) <
               std::tie(other.first.start, other.first.end, other.second);
    };
    std::vector<Closing> mine;
    std::vector<Closing> theirs;
    for (size_t index = 0; index < endpoints_.size(); ++index) {
        const Endpoint& own = endpoints_[index];
        const Endpoint& their = other.endpoints_[index];
        if (own.offset != their.offset || own.opens != their.opens)
            return false;
        if (own.opens) {
            if (closing(*this, own) != closing(other, their))
                return false;
            continue;
        }
        mine.push_back(closing(*this, own));
        theirs.push_back(closing(other, their));
        const bool last_here = index + 1 == endpoints_.size() || endpoints_[index + 1].opens ||
                               endpoints_[index + 1].offset != own.offset;
        if (!last_here)
            continue;
        std::ranges::sort(mine, by_place);
        std::ranges::sort(theirs, by_place);
        if (mine != theirs)
            return false;
        mine.clear();
        theirs.clear();
    }
    return true;
}

std::vector<Highlight> CaptureList::styles(const HighlightStyleResolver& resolver) const {
    if (endpoints_.empty())
        return {{range_, {}}};
    std::vector<HighlightStyle> named;
    named.reserve(names_.size());
    for (const std::string_view name : names_)
        named.push_back(resolver.style(name).value_or(HighlightStyle()));

    std::vector<Highlight> pieces;
    pieces.reserve(endpoints_.size() + 1);
    std::vector<Endpoint> open;
    size_t offset = range_.start;
    bool capture_ended = false;
    const auto advance_to = [&](size_t end) {
        if (end <= offset)
            return;
        HighlightStyle style;
        for (const Endpoint& opening : open)
            override_with(style, named[opening.name]);
        if (!capture_ended && !pieces.empty() && pieces.back().style == style)
            pieces.back().range.end = end;
        else
            pieces.push_back({{offset, end}, style});
        offset = end;
        capture_ended = false;
    };
    for (const Endpoint& endpoint : endpoints_) {
        advance_to(endpoint.offset);
        if (endpoint.opens) {
            open.push_back(endpoint);
        } else {
            open.erase(std::ranges::find(open, endpoint.capture, &Endpoint::capture));
            capture_ended = true;
        }
    }
    advance_to(range_.end);
    return pieces;
}

}  // namespace quorbin::tamsi::highlighter
