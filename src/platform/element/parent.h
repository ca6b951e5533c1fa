#pragma once

#include "platform/element/element.h"
#include "platform/layout/style.h"

#include <vector>

namespace quorbin {

using Elements = std::vector<Element>;

/// Requests the layout of `children`, and of a box around them.
LayoutId request_layout_around(Elements& children, const LayoutStyle& style, Context& context);

/// Gives `child` and `children` to a class that has `Elements& child_list()`. Empty elements are left out.
class Parent {
public:
    QUORBIN_BUILDER(child, (Element child), append(self.child_list(), std::move(child)))

    /// Moves every item out of `items`, each of which converts to an `Element`.
    template <typename Self, typename Items>
    Self&& children(this Self&& self, Items items) {
        for (auto&& item : items)
            append(self.child_list(), Element(std::move(item)));
        return static_cast<Self&&>(self);
    }

    /// Adds `make(item)` for each of `items`.
    template <typename Self, typename Items, typename F>
    Self&& children(this Self&& self, Items&& items, F&& make) {
        for (auto&& item : items)
            append(self.child_list(), Element(make(item)));
        return static_cast<Self&&>(self);
    }

private:
    static void append(Elements& list, Element&& child);
};

/// Gives a component children of its own, which its `render` hands to a box with `children(take_children())`.
class WithChildren : public Parent {
public:
    Elements& child_list() { return children_; }

protected:
    Elements take_children() { return std::move(children_); }

private:
    Elements children_;
};

}  // namespace quorbin
