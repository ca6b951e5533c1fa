#pragma once

#include "support/saturating.h"
#include "syntax/node.h"
#include "syntax/node_heap.h"
#include "syntax/span.h"

#include <tree_sitter/api.h>

#include <bit>
#include <memory>

// Conversions to and from the runtime's types. Only this library's sources include it.

namespace quorbin::syntax {

inline std::uint32_t narrow(size_t number) {
    return saturating_cast<std::uint32_t>(number);
}

inline TSNode to_raw(Node node) {
    return std::bit_cast<TSNode>(node);
}

inline Node from_raw(TSNode node) {
    return std::bit_cast<Node>(node);
}

inline TSPoint to_raw(TextPoint point) {
    return {narrow(point.row), narrow(point.column)};
}

inline TextPoint from_raw(TSPoint point) {
    return {point.row, point.column};
}

/// Owns memory that the runtime hands to its caller, made by its allocator.
template <typename T>
auto adopt(T* memory) {
    constexpr auto release = [](T* block) { NodeHeap::shared().release(block); };
    return std::unique_ptr<T, decltype(release)>(memory, release);
}

}  // namespace quorbin::syntax
