#include "tamsi/component/highlighter/capture_list.h"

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

}  // namespace

CaptureList::CaptureList(const Rope& text, Range range, std::span<const NamedRange> captures)
    : range_(range) {
    const bool is_ascii = text.size() == text.char_count();
    endpoints_.reserve(2 * captures.size());
    for (std::uint32_t index = 0; const NamedRange& capture : captures) {
        Range cut = capture.range.clamped_to({0, text.size()});
        // A tree that was edited but not yet parsed again can have nodes that end inside a character.
        if (!is_ascii && !cut.empty())
            cut = {text.clip_offset(cut.start, Bias::Left), text.clip_offset(cut.end, Bias::Right)};
        cut = cut.clamped_to(range);
        if (cut.empty())
            continue;
        const auto name =
            static_cast<std::uint32_t>(std::ranges::find(names_, capture.name) - names_.begin());
        if (name == names_.size())
            names_.push_back(capture.name);
        endpoints_.push_back({cut.start, true, index, name});
        endpoints_.push_back({cut.end, false, index, name});
        ++index;
    }
    std::ranges::sort(endpoints_);
}

void CaptureList::follow(const syntax::Edit& edit) {
    const auto moved = [&](size_t offset, bool opens) {
        if (offset < edit.start || (offset == edit.start && !opens))
            return offset;
        if (offset >= edit.old_end)
            return offset - edit.old_end + edit.new_end;
        return opens ? edit.new_end : edit.start;
    };
    range_ = {moved(range_.start, false), moved(range_.end, false)};
    std::vector<Range> captures;
    for (Endpoint& endpoint : endpoints_) {
        endpoint.offset = moved(endpoint.offset, endpoint.opens);
        if (endpoint.capture >= captures.size())
            captures.resize(endpoint.capture + 1);
        (endpoint.opens ? captures[endpoint.capture].start : captures[endpoint.capture].end) =
            endpoint.offset;
    }
    std::erase_if(endpoints_, [&](const Endpoint& endpoint) { return captures[endpoint.capture].empty(); });
    std::ranges::sort(endpoints_);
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
