#pragma once

#include "support/range.h"
#include "support/verify.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quorbin {

/// A sequence that knows the sum of any prefix of its items, as a persistent B-tree: a copy takes constant
/// time and is unaffected by later changes, which take logarithmic time. Copies may live on other threads.
///
/// `Item::summary()` is cheap and returns a summary. A default summary is that of no items, and `a += b`
/// makes `a` the summary of its items followed by those of `b`; it must be associative.
///
///     auto line = lines.seek(&LineSummary::wrap_rows, row);
///     if (line)
///         return line->rows[row - line.before().wrap_rows];
template <typename Item>
class SumTree {
    struct Node;
    using NodePtr = std::shared_ptr<Node>;
    using Nodes = std::vector<NodePtr>;

public:
    using Summary = std::remove_cvref_t<decltype(std::declval<const Item&>().summary())>;

    /// Stands on an item or after the last one. It keeps the tree as it was when the cursor was made.
    class Cursor {
    public:
        using value_type = Item;
        using difference_type = ptrdiff_t;

        /// Whether it stands on an item.
        explicit operator bool() const { return !rest_.empty(); }
        bool operator==(std::default_sentinel_t) const { return rest_.empty(); }

        const Item& operator*() const { return rest_.front(); }
        const Item* operator->() const { return &rest_.front(); }

        size_t index() const { return index_; }
        /// The sum of the items before this one.
        const Summary& before() const { return before_; }

        Cursor& operator++() {
            VERIFY(!rest_.empty());
            pass_item();
            if (rest_.empty())
                *this = tree_.cursor_at(index_);
            return *this;
        }

    private:
        friend class SumTree;

        explicit Cursor(SumTree tree) : tree_(std::move(tree)) {}

        void pass_item() {
            before_ += rest_.front().summary();
            ++index_;
            rest_ = rest_.subspan(1);
        }

        SumTree tree_;
        std::span<const Item> rest_;  // This item and the later ones of its leaf.
        size_t index_ = 0;
        Summary before_{};
    };

    SumTree() = default;
    explicit SumTree(std::vector<Item> items) : root_(root_of(pack(std::move(items)))) {}

    size_t size() const { return root_ ? root_->size : 0; }
    bool empty() const { return !root_; }
    /// The sum of all items.
    Summary summary() const { return root_ ? root_->summary : Summary{}; }

    /// The reference lasts until this tree changes.
    const Item& operator[](size_t index) const {
        VERIFY(index < size());
        return *cursor_at(index);
    }

    Cursor begin() const { return cursor_at(0); }
    std::default_sentinel_t end() const { return {}; }

    Cursor cursor_at(size_t index) const {
        return descend(
            [&](const Cursor& at, const Summary&, size_t count) { return at.index_ + count > index; });
    }

    /// The first item for which `reached` holds of the sum up to and including it. Once `reached` holds of
    /// a sum, it must hold of all later ones.
    template <typename Predicate>
    Cursor seek(Predicate reached) const {
        return descend([&](const Cursor& at, const Summary& summary, size_t) {
            Summary sum = at.before_;
            sum += summary;
            return reached(sum);
        });
    }

    /// The item that holds `position` in a dimension that adds up. Between two items, that is the later.
    Cursor seek(size_t Summary::* dimension, size_t position) const {
        return descend([&](const Cursor& at, const Summary& summary, size_t) {
            return at.before_.*dimension + summary.*dimension > position;
        });
    }

    /// The items of a tree that is one leaf, as most small ones are, without a walk; none for any other.
    std::span<const Item> only_leaf() const {
        return root_ && root_->height == 0 ? std::span<const Item>(root_->items) : std::span<const Item>();
    }

    /// Where `seek` in a dimension stands, as a look that keeps nothing of the tree: cheaper than a cursor,
    /// for the many lookups of a loop. `item` is null after the last item and lasts until this tree changes.
    struct Place {
        const Item* item = nullptr;
        Summary before{};
    };
    Place place(size_t Summary::* dimension, size_t position) const {
        return indexed_place(dimension, position);
    }

    /// A place with the index of its item: the size of the tree after the last.
    struct IndexedPlace : Place {
        size_t index = 0;
    };
    IndexedPlace indexed_place(size_t Summary::* dimension, size_t position) const {
        IndexedPlace place;
        for (const Node* node = root_.get(); node;) {
            const Node* holder = nullptr;
            for (const NodePtr& child : node->children) {
                if (place.before.*dimension + child->summary.*dimension > position) {
                    holder = child.get();
                    break;
                }
                place.before += child->summary;
                place.index += child->size;
            }
            for (const Item& item : node->items) {
                const Summary summary = item.summary();
                if (place.before.*dimension + summary.*dimension > position) {
                    place.item = &item;
                    return place;
                }
                place.before += summary;
                ++place.index;
            }
            node = holder;
        }
        return place;
    }

    /// The first item at or after index `from` whose own summary is `wanted`. Runs of items whose sum is not
    /// wanted are skipped whole.
    template <typename Predicate>
    Cursor find(size_t from, Predicate wanted) const {
        return descend([&](const Cursor& at, const Summary& summary, size_t count) {
            return at.index_ + count > from && wanted(summary);
        });
    }

    /// The same for a summary that only means something after what precedes it: `wanted(sum before the
    /// run, sum of the run)`.
    template <typename Predicate>
    Cursor find_after_sum(size_t from, Predicate wanted) const {
        return descend([&](const Cursor& at, const Summary& summary, size_t count) {
            return at.index_ + count > from && wanted(at.before_, summary);
        });
    }

    /// Replaces the items with the given indexes, as far as there are any.
    void splice(Range indexes, std::vector<Item> items) {
        if (root_)
            root_ = root_of(spliced(*root_, indexes.clamped_to({0, size()}), std::move(items)));
        else
            *this = SumTree(std::move(items));
    }

    /// One of several replacements: the items with the given indexes, and those that take their place.
    struct Splice {
        Range indexes;
        std::vector<Item> items;
    };

    /// Makes all of `splices`, whose ranges ascend without overlaps and count in the tree as it is now, in
    /// one walk: each node that they reach is made again once, where splicing them one by one would make the
    /// nodes above them again for each. Where each splice puts as many items as it takes, they go in place in
    /// the nodes that no copy of this tree shares, and only the others are made again.
    void splice(std::vector<Splice> splices) {
        bool keeps_places = true;
        for (size_t index = 0; index < splices.size(); ++index) {
            Range& indexes = splices[index].indexes;
            indexes = indexes.clamped_to({0, size()});
            VERIFY(index == 0 || indexes.start >= splices[index - 1].indexes.end);
            keeps_places = keeps_places && splices[index].items.size() == indexes.size();
        }
        if (splices.empty())
            return;
        if (keeps_places && root_) {
            std::vector<Placed> placed;
            for (Splice& splice : splices) {
                for (size_t index = 0; index < splice.items.size(); ++index)
                    placed.push_back({splice.indexes.start + index, std::move(splice.items[index])});
            }
            if (!placed.empty())
                replace_each(root_, 0, placed);
            return;
        }
        if (!root_) {
            std::vector<Item> items;
            for (Splice& splice : splices)
                std::ranges::move(splice.items, std::back_inserter(items));
            root_ = root_of(pack(std::move(items)));
            return;
        }
        root_ = root_of(spliced(*root_, std::span(splices)));
    }

    /// Replaces the item with the given index. When no copy of this tree, and no cursor on it, shares the
    /// nodes on the way to it, it does so in place, without making a node: the edits of a long list that
    /// touch one item at a time cost no allocation.
    void replace(size_t index, Item item) {
        VERIFY(index < size());
        if (!replaced_in_place(root_, index, item)) {
            std::vector<Item> items;
            items.push_back(std::move(item));
            splice(Range::sized(index, 1), std::move(items));
        }
    }

    void push_back(Item item) {
        std::vector<Item> items;
        items.push_back(std::move(item));
        splice(Range::at(size()), std::move(items));
    }

    void append(SumTree other) {
        if (!root_ || !other.root_) {
            root_ = root_ ? root_ : other.root_;
            return;
        }
        Nodes roots{root_, std::move(other.root_)};
        const size_t height = std::max(roots[0]->height, roots[1]->height);
        for (NodePtr& root : roots) {
            while (root->height < height)
                root = make_node(Nodes{root});
        }
        root_ = root_of(refilled(std::move(roots)));
    }

    /// The items with the given indexes, sharing this tree's nodes.
    SumTree slice(Range indexes) const {
        SumTree part = *this;
        part.splice({indexes.end, size()}, {});
        part.splice({0, indexes.start}, {});
        return part;
    }

    void clear() { root_ = nullptr; }

    /// Whether one is an unchanged copy of the other.
    bool is_same(const SumTree& other) const { return root_ == other.root_; }

    /// How many items this tree and `other` end in alike, as `same(item, item)` tells: the nodes that the
    /// two share are passed without a look at their items, so that a tree and one edited from it are compared
    /// in the time that the nodes the edit made take.
    template <typename Same>
    size_t common_suffix(const SumTree& other, Same same) const {
        // Of each node on the way, how many of its children or items are still to be compared, from its end.
        struct Frame {
            const Node* node;
            size_t left;
        };
        std::vector<Frame> mine;
        std::vector<Frame> theirs;
        if (root_)
            mine.push_back({root_.get(), root_->items.size() + root_->children.size()});
        if (other.root_)
            theirs.push_back({other.root_.get(), other.root_->items.size() + other.root_->children.size()});
        const auto settle = [](std::vector<Frame>& walk) {
            while (!walk.empty() && walk.back().left == 0)
                walk.pop_back();
        };
        // The last node still to be compared, if the top frame holds nodes.
        const auto node_of = [](const Frame& frame) {
            return frame.node->height > 0 ? frame.node->children[frame.left - 1].get() : nullptr;
        };
        const auto open = [](std::vector<Frame>& walk) {
            const Node* node = walk.back().node->children[--walk.back().left].get();
            walk.push_back({node, node->items.size() + node->children.size()});
        };
        size_t count = 0;
        while (true) {
            settle(mine);
            settle(theirs);
            if (mine.empty() || theirs.empty())
                return count;
            const Node* a = node_of(mine.back());
            const Node* b = node_of(theirs.back());
            if (a && a == b) {
                count += a->size;
                --mine.back().left;
                --theirs.back().left;
            } else if (a && (!b || a->height >= b->height)) {
                if (b && b->height == a->height)
                    open(theirs);
                open(mine);
            } else if (b) {
                open(theirs);
            } else if (same(mine.back().node->items[mine.back().left - 1],
                            theirs.back().node->items[theirs.back().left - 1])) {
                ++count;
                --mine.back().left;
                --theirs.back().left;
            } else {
                return count;
            }
        }
    }

private:
    static constexpr size_t min_width = 8;
    static constexpr size_t max_width = 2 * min_width;

    /// A leaf has items, any other node children. Every node but the root has at least `min_width` of them.
    struct Node {
        Summary summary{};
        size_t size = 0;
        size_t height = 0;
        std::vector<Item> items;
        Nodes children;

        bool is_underfull() const { return items.size() + children.size() < min_width; }
    };

    /// Moves past each run of items that `holds_target(cursor before it, its summary, its size)` denies.
    template <typename Predicate>
    Cursor descend(Predicate holds_target) const {
        Cursor cursor(*this);
        if (root_)
            descend(*root_, cursor, holds_target);
        return cursor;
    }

    template <typename Predicate>
    static void descend(const Node& node, Cursor& cursor, Predicate& holds_target) {
        cursor.rest_ = node.items;
        while (cursor && !holds_target(cursor, cursor->summary(), 1))
            cursor.pass_item();
        for (const NodePtr& child : node.children) {
            if (holds_target(cursor, child->summary, child->size)) {
                descend(*child, cursor, holds_target);
                if (cursor)
                    return;
            } else {
                cursor.before_ += child->summary;
                cursor.index_ += child->size;
            }
        }
    }

    static NodePtr make_node(std::vector<Item> items) {
        Node node{.size = items.size(), .items = std::move(items)};
        for (const Item& item : node.items)
            node.summary += item.summary();
        return std::make_shared<Node>(std::move(node));
    }

    static NodePtr make_node(Nodes children) {
        Node node{.height = children.front()->height + 1, .children = std::move(children)};
        for (const NodePtr& child : node.children) {
            node.summary += child->summary;
            node.size += child->size;
        }
        return std::make_shared<Node>(std::move(node));
    }

    /// Puts `item` in the place of the one with the given index below `node`, and sums again the nodes on the
    /// way, if this tree alone holds every one of them; otherwise changes nothing.
    static bool replaced_in_place(NodePtr& node, size_t index, Item& item) {
        if (node.use_count() != 1)
            return false;
        // Whatever another thread read of the node happened before it let go of its copy.
        std::atomic_thread_fence(std::memory_order_acquire);
        Node& owned = *node;
        Summary summary{};
        if (owned.height == 0) {
            owned.items[index] = std::move(item);
            for (const Item& each : owned.items)
                summary += each.summary();
        } else {
            size_t child = 0;
            while (index >= owned.children[child]->size)
                index -= owned.children[child++]->size;
            if (!replaced_in_place(owned.children[child], index, item))
                return false;
            for (const NodePtr& each : owned.children)
                summary += each->summary;
        }
        owned.summary = summary;
        return true;
    }

    /// An item and the index it goes to.
    struct Placed {
        size_t index;
        Item item;
    };

    /// Puts each of `placed`, which ascend and lie below `node`, whose first item has index `first`, in the
    /// place of the item with its index. A node that another tree or cursor shares is copied first, so that
    /// they keep it as it was; only the nodes on the way to the items are summed again.
    static void replace_each(NodePtr& node, size_t first, std::span<Placed> placed) {
        if (node.use_count() == 1)
            // Whatever another thread read of the node happened before it let go of its copy.
            std::atomic_thread_fence(std::memory_order_acquire);
        else
            node = std::make_shared<Node>(*node);
        Node& owned = *node;
        owned.summary = Summary{};
        if (owned.height == 0) {
            for (Placed& each : placed)
                owned.items[each.index - first] = std::move(each.item);
            for (const Item& item : owned.items)
                owned.summary += item.summary();
            return;
        }
        for (NodePtr& child : owned.children) {
            const size_t end = first + child->size;
            size_t below = 0;
            while (below < placed.size() && placed[below].index < end)
                ++below;
            if (below > 0) {
                replace_each(child, first, placed.first(below));
                placed = placed.subspan(below);
            }
            owned.summary += child->summary;
            first = end;
        }
    }

    /// Shares items or children evenly among as few nodes as will hold them.
    template <typename Entry>
    static Nodes pack(std::vector<Entry> entries) {
        const size_t count = (entries.size() + max_width - 1) / max_width;
        // What fits one node keeps its vector: an edit makes one such node on each level it passes.
        if (count == 1)
            return Nodes{make_node(std::move(entries))};
        const auto cut = [&](size_t node) {
            return std::move_iterator(entries.begin() + entries.size() * node / count);
        };
        Nodes nodes;
        for (size_t node = 0; node < count; ++node)
            nodes.push_back(make_node(std::vector<Entry>(cut(node), cut(node + 1))));
        return nodes;
    }

    static NodePtr root_of(Nodes nodes) {
        while (nodes.size() > 1)
            nodes = pack(std::move(nodes));
        NodePtr root = nodes.empty() ? nullptr : nodes.front();
        while (root && root->children.size() == 1)
            root = NodePtr(root->children.front());
        return root;
    }

    template <typename Entry>
    static std::vector<Entry> replaced(const std::vector<Entry>& entries, Range range,
                                       std::vector<Entry> middle) {
        std::vector<Entry> result;
        result.reserve(entries.size() - range.size() + middle.size());
        std::copy(entries.begin(), entries.begin() + range.start, std::back_inserter(result));
        std::move(middle.begin(), middle.end(), std::back_inserter(result));
        std::copy(entries.begin() + range.end, entries.end(), std::back_inserter(result));
        return result;
    }

    /// Merges underfull siblings into their neighbours. One can be left only if it is the only one.
    static Nodes refilled(Nodes siblings) {
        for (size_t index = 0; index < siblings.size() && siblings.size() > 1;) {
            if (!siblings[index]->is_underfull()) {
                ++index;
                continue;
            }
            index = std::min(index, siblings.size() - 2);
            const Node& left = *siblings[index];
            const Node& right = *siblings[index + 1];
            Nodes merged = left.height == 0 ? pack(replaced(right.items, {}, left.items))
                                            : pack(refilled(replaced(right.children, {}, left.children)));
            siblings = replaced(siblings, Range::sized(index, 2), std::move(merged));
        }
        return siblings;
    }

    /// What takes the place of `node`: any number of nodes of its height, which may be underfull.
    static Nodes spliced(const Node& node, Range indexes, std::vector<Item> items) {
        if (node.height == 0)
            return pack(replaced(node.items, indexes, std::move(items)));

        size_t first = 0;
        while (first + 1 < node.children.size() && indexes.start >= node.children[first]->size)
            indexes = indexes - node.children[first++]->size;
        const Node& head = *node.children[first];
        Nodes middle = spliced(head, indexes.clamped_to({0, head.size}), std::move(items));

        size_t end = first + 1;
        for (indexes = indexes - head.size; !indexes.empty();
             indexes = indexes - node.children[end++]->size) {
            if (indexes.end < node.children[end]->size)
                std::ranges::move(spliced(*node.children[end], indexes, {}), std::back_inserter(middle));
        }
        return pack(refilled(replaced(node.children, {first, end}, std::move(middle))));
    }

    /// The same for many splices, which lie within `node` and count from its start.
    static Nodes spliced(const Node& node, std::span<Splice> splices) {
        if (node.height == 0) {
            std::vector<Item> items;
            size_t copied = 0;
            for (Splice& splice : splices) {
                std::copy(node.items.begin() + copied, node.items.begin() + splice.indexes.start,
                          std::back_inserter(items));
                std::ranges::move(splice.items, std::back_inserter(items));
                copied = splice.indexes.end;
            }
            std::copy(node.items.begin() + copied, node.items.end(), std::back_inserter(items));
            return pack(std::move(items));
        }

        Nodes children;
        std::vector<Splice> reaching;
        size_t next = 0;
        size_t start = 0;
        size_t taken_up_to =
            0;  // The end of the last splice, which can reach into the children after its own.
        for (size_t index = 0; index < node.children.size(); ++index) {
            const NodePtr& child = node.children[index];
            const Range held = Range::sized(start, child->size);
            const bool is_last = index + 1 == node.children.size();
            reaching.clear();
            if (taken_up_to > held.start)
                reaching.push_back({Range{held.start, std::min(taken_up_to, held.end)} - held.start, {}});
            // As for one splice, an insertion between two children goes into the later one.
            for (; next < splices.size() && (splices[next].indexes.start < held.end || is_last); ++next) {
                Splice& splice = splices[next];
                reaching.push_back({splice.indexes.clamped_to(held) - held.start, std::move(splice.items)});
                taken_up_to = splice.indexes.end;
            }
            const bool taken_whole = reaching.size() == 1 && reaching.front().items.empty() &&
                                     reaching.front().indexes.size() == child->size;
            if (reaching.empty())
                children.push_back(child);
            else if (!taken_whole)
                std::ranges::move(spliced(*child, std::span(reaching)), std::back_inserter(children));
            start = held.end;
        }
        return pack(refilled(std::move(children)));
    }

    NodePtr root_;  // Null for no items.
};

}  // namespace quorbin
