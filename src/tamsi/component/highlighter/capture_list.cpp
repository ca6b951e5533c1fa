#include "tamsi/component/highlighter/capture_list.h"

#include "tamsi/component/highlighter/byte_ranges.h"

#include <algorithm>
#include <iterator>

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

/// Moves offsets of a text along with edits made one after another. Where each edit starts at or after the
/// end of the one before it, an offset skips at once those that end before it, which only shift it.
class EditFollower {
public:
    explicit EditFollower(std::span<const syntax::Edit> edits) : edits_(edits) {
        ascending_ =
            std::ranges::adjacent_find(edits, [](const syntax::Edit& before, const syntax::Edit& after) {
                return after.start < before.new_end;
            }) == edits.end();
        if (!ascending_)
            return;
        // Where each edit's replaced text ends in the text before any of them, and how far the edits before
        // it shifted what follows them.
        old_ends_.reserve(edits.size());
        shifts_.reserve(edits.size());
        std::ptrdiff_t shift = 0;
        for (const syntax::Edit& edit : edits) {
            old_ends_.push_back(edit.old_end - static_cast<size_t>(shift));
            shifts_.push_back(shift);
            shift += static_cast<std::ptrdiff_t>(edit.new_end) - static_cast<std::ptrdiff_t>(edit.old_end);
        }
        shifts_.push_back(shift);
    }

    size_t operator()(size_t offset, bool opens) const {
        size_t first = 0;
        if (ascending_) {
            first = static_cast<size_t>(std::ranges::lower_bound(old_ends_, offset) - old_ends_.begin());
            offset = static_cast<size_t>(static_cast<std::ptrdiff_t>(offset) + shifts_[first]);
        }
        for (size_t index = first; index < edits_.size(); ++index) {
            // The edits after one that starts beyond the offset start beyond it too.
            if (ascending_ && edits_[index].start > offset)
                break;
            offset = moved(offset, opens, edits_[index]);
        }
        return offset;
    }

private:
    std::span<const syntax::Edit> edits_;
    bool ascending_ = false;
    std::vector<size_t> old_ends_;
    /// Before each edit, and after the last.
    std::vector<std::ptrdiff_t> shifts_;
};

}  // namespace

void CaptureList::follow(std::span<const syntax::Edit> edits) {
    if (edits.empty())
        return;
    const EditFollower follower(edits);
    range_ = {follower(range_.start, false), follower(range_.end, false)};
    for (Capture& capture : captures_) {
        capture.range = {follower(capture.range.start, true), follower(capture.range.end, false)};
        // Whatever touched the edit still touches what it wrote.
        capture.reach = {follower(capture.reach.start, false), follower(capture.reach.end, false)};
    }
    for (Endpoint& endpoint : endpoints_) {
        const Range range = captures_[endpoint.capture].range;
        endpoint.offset = endpoint.opens ? range.start : range.end;
    }
    std::erase_if(endpoints_,
                  [&](const Endpoint& endpoint) { return captures_[endpoint.capture].range.empty(); });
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
