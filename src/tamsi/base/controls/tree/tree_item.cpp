/*
 * Builds and searches a tree of shared nodes. The setters are const because they write to the node
 * behind the pointer, so a change also shows in the copies that a `TreeState` keeps, though its
 * rows must then be rebuilt.
 */
#include "tamsi/base/controls/tree/tree_item.h"

#include <algorithm>

namespace quorbin::tamsi::base {

TreeItem::TreeItem(SharedString id, SharedString label)
    : node_(std::make_shared<Node>(Node{.id = std::move(id), .label = std::move(label)})) {}

TreeItem TreeItem::children(std::vector<TreeItem> items) const {
    std::ranges::move(items, std::back_inserter(node_->children));
    return *this;
}

TreeItem TreeItem::expanded(bool expanded) const {
    node_->expanded = expanded;
    return *this;
}

TreeItem TreeItem::disabled(bool disabled) const {
    node_->disabled = disabled;
    return *this;
}

// Searches depth first and adds each parent on the way back, nearest first. With a over b over c,
// asking a for c gives b, a; asking it for a gives an empty list, which is not the same as nothing
// found.
std::optional<std::vector<TreeItem>> TreeItem::ancestor_refs(std::string_view id) const {
    if (std::string_view(node_->id) == id)
        return std::vector<TreeItem>();
    for (const TreeItem& child : children()) {
        if (auto ancestors = child.ancestor_refs(id)) {
            ancestors->push_back(*this);
            return ancestors;
        }
    }
    return std::nullopt;
}

}  // namespace quorbin::tamsi::base
