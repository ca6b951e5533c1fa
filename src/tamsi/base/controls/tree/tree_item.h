#pragma once

#include "support/shared_string.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base {

/// A node of a tree, with all that is below it. Copies are the same node: changing one changes all.
class TreeItem {
public:
    /// It starts collapsed and enabled. An id should be unique in its tree: lookups take the first.
    TreeItem(SharedString id, SharedString label);

    /// Appends `items`.
    TreeItem children(std::vector<TreeItem> items) const;
    TreeItem expanded(bool expanded) const;
    TreeItem disabled(bool disabled) const;

    const SharedString& id() const { return node_->id; }
    const SharedString& label() const { return node_->label; }
    const std::vector<TreeItem>& children() const { return node_->children; }
    bool has_children() const { return !node_->children.empty(); }
    bool is_expanded() const { return node_->expanded; }
    bool is_disabled() const { return node_->disabled; }

    /// The items from the parent of `id` up to this one; none if `id` is not in this subtree.
    std::optional<std::vector<TreeItem>> ancestor_refs(std::string_view id) const;

private:
    struct Node {
        SharedString id;
        SharedString label;
        std::vector<TreeItem> children;
        bool expanded = false;
        bool disabled = false;
    };

    std::shared_ptr<Node> node_;
};

}  // namespace quorbin::tamsi::base
