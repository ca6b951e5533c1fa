#pragma once

#include "app/visual/rows/built.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbin::application::visual::rows {

/// Moves each key of `map` `moved` places on, keeping its entries: a drawing taken for leaves that stand
/// elsewhere now, as every item after an Enter in a long list or every row after one made in a table, has
/// the keys of what it keeps by leaf moved with them, and a map made anew for each was an allocation per
/// leaf.
template <typename Value>
void move_keys(std::unordered_map<LeafKey, Value>& map, LeafKey moved) {
    if (moved == 0 || map.empty())
        return;
    using Node = typename std::unordered_map<LeafKey, Value>::node_type;
    // A block or a row draws one leaf or a few: those are held here, without an allocation.
    constexpr std::size_t few = 8;
    std::array<Node, few> some;
    std::vector<Node> more;
    std::size_t count = 0;
    // Every node is taken out before any goes back, so that a moved key never meets one not yet moved.
    while (!map.empty()) {
        Node node = map.extract(map.begin());
        node.key() += moved;
        if (count < few)
            some[count] = std::move(node);
        else
            more.push_back(std::move(node));
        ++count;
    }
    for (std::size_t at = 0; at < std::min(count, few); ++at)
        map.insert(std::move(some[at]));
    for (Node& node : more)
        map.insert(std::move(node));
}

}  // namespace quorbin::application::visual::rows
