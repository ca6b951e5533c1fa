#pragma once

#include "platform/input/hitbox.h"
#include "tamsi/base/text/inline/inline_host.h"
#include "tamsi/base/text/inline/ranged.h"
#include "tamsi/base/text/link.h"

namespace quorbin {
struct MouseUpEvent;
}

namespace quorbin::tamsi::base::text {

using LinkRanges = RangedList<LinkMark>;

/// The links of a text that has been placed: their hovering, tooltips and clicks, for one frame.
class InlineLinks {
public:
    InlineLinks(LaidOutText text, SharedRanges<LinkMark> links, Hitbox hitbox)
        : text_(std::move(text)), links_(std::move(links)), hitbox_(hitbox) {}

    /// Null unless `position` is over a character of a link.
    const Ranged<LinkMark>* link_for_position(Point position) const;

    void prepaint_tooltip(InlineHost& host, Context& context) const;
    /// Gives the link that must be drawn in another colour. `host` may be null, here and below.
    std::optional<Ranged<Hsla>> paint_hover(InlineHost* host, Context& context) const;
    void listen_for_clicks(std::shared_ptr<InlineHost> host, LinkClickHandler handler,
                           Context& context) const;

private:
    const Ranged<LinkMark>* hovered(const Context& context) const;
    void record_hover(InlineHost& host, const Ranged<LinkMark>* link, Context& context) const;

    LaidOutText text_;
    SharedRanges<LinkMark> links_;
    Hitbox hitbox_;
};

/// Follows `link`, over which the mouse was released in `bounds`, unless that ended a selection.
void follow_link(const LinkMark& link, const MouseUpEvent& release, Bounds bounds, InlineHost* host,
                 const LinkClickHandler& handler, Context& context);

}  // namespace quorbin::tamsi::base::text
