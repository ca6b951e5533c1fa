/*
 * Lays out and paints one piece of rich text whose text comes from a state shared with its owner.
 * The builder methods come first, then `request_layout`, `prepaint` and `paint`: `styled_` does
 * the shaping, and `prepaint` hands its finished layout to `placed_`, which does the rest.
 */
#include "tamsi/base/text/inline/inline.h"

#include "platform/window/context.h"
#include "tamsi/base/text/inline/editor_sink.h"

namespace quorbin::tamsi::base::text {

Inline::Inline(SharedInlineState state, SharedRanges<LinkMark> links,
               SharedRanges<InlineHighlight> highlights, LinkClickHandler on_link_click)
    : styled_(state->text), highlights_(std::move(highlights)) {
    // The state can be moved from here only because `styled_` has already read its text in the
    // initializer list.
    placed_.state = std::move(state);
    placed_.links = std::move(links);
    placed_.on_link_click = std::move(on_link_click);
}

Inline&& Inline::backgrounds(ColorRanges ranges) && {
    placed_.backgrounds = std::move(ranges);
    return std::move(*this);
}

Inline&& Inline::in_one_paragraph(std::optional<bidi::Direction> direction) && {
    const std::string_view text = styled_.layout().text().view();
    // Text with line breaks gets one direction from the whole of it, so that its lines do not each
    // find their own. Without a break the direction stays unset.
    if (!direction && text.contains('\n'))
        direction = bidi::first_strong_direction(text);
    direction_ = direction;
    (void)std::move(styled_).with_direction(direction_);
    return std::move(*this);
}

Inline&& Inline::reveal(std::optional<RevealAt> request) && {
    placed_.reveal = std::move(request);
    return std::move(*this);
}

LayoutId Inline::request_layout(Context& context) {
    auto runs = text_runs(styled_.layout().text().size(), context.text_style(), highlights_);
    if (runs.empty())
        runs.push_back(context.text_style().to_run(0));  // Even an empty line has the metrics of its font.
    return std::move(styled_).with_runs(std::move(runs)).request_layout(context);
}

void Inline::prepaint(Bounds bounds, Context& context) {
    styled_.prepaint(bounds, context);
    placed_.layout = LaidOutText::of(styled_.layout());
    placed_.layout.direction = direction_;
    // The sink gets the layout with its direction already set, and its backgrounds are added after
    // the element's own, before `placed_` prepares them all.
    if (EditorSink* sink = EditorSink::current(); sink && placed_.state->leaf_key) {
        sink->report(*placed_.state->leaf_key, placed_.layout);
        std::ranges::copy(sink->backgrounds(*placed_.state->leaf_key),
                          std::back_inserter(placed_.backgrounds));
    }
    placed_.prepaint(context);
}

void Inline::paint(Bounds, Context& context) {
    reset_painted_selection(*placed_.state);
    placed_.paint(context);
}

}  // namespace quorbin::tamsi::base::text
