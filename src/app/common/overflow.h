#pragma once

#include "platform/element/div.h"

namespace quorbin::application {

/// Which of a toolbar's widths something is measured for.
struct WidthSlot {
    enum class Kind : std::uint8_t { Container, Fixed, Optional, Button };

    static WidthSlot container() { return {Kind::Container}; }
    /// An item that is always shown.
    static WidthSlot fixed(std::size_t index) { return {Kind::Fixed, index}; }
    /// An item that may move into the overflow menu. The last goes first.
    static WidthSlot optional(std::size_t index) { return {Kind::Optional, index}; }
    /// The button that opens that menu.
    static WidthSlot button() { return {Kind::Button}; }

    Kind kind;
    std::size_t index = 0;
};

/// Decides how many of a toolbar's optional items fit, from the widths of the last frame. The toolbar's view
/// keeps one; copies share the widths. A box that the toolbar is drawn in (`Context::root_size`) that has
/// grown or shrunk since is taken to have moved the toolbar's width with it, so that a window given a new
/// size shows what fits it in its first frame.
class Overflow {
public:
    Overflow();

    /// `box`, recording its width in each frame. When that changes what `shown` answered the view's last
    /// rendering, `view` is rendered again.
    Div measure(Div box, WidthSlot slot, AnyWeakEntity view) const;

    /// How many of the first `count` optional items to show, leaving `reserved` pixels free, in the rendering
    /// that `context` draws. Those that have no width yet count as fitting, so that they get measured.
    std::size_t shown(std::size_t count, float reserved, const Context& context) const;

private:
    struct Widths;

    /// What `shown` answers for a toolbar `container` wide, without remembering the question.
    std::size_t fitting(std::size_t count, float reserved, float container) const;

    std::shared_ptr<Widths> widths_;
};

/// Lays out the measured items that did not fit, unseen and taking no room, to keep their widths up to date.
Element offstage(Elements items);

}  // namespace quorbin::application
