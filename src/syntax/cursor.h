#pragma once

#include "syntax/node.h"

#include <cstddef>
#include <optional>

namespace quorbin::syntax {

/// A position among a node and its descendants. Its steps take constant time, where those of `Node` search.
/// A step that has nowhere to go returns false and stays put.
class Cursor {
public:
    explicit Cursor(Node root);
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor();

    Node node() const;

    bool to_first_child();
    /// To the first child that ends after `offset`. The long runs of children that a repetition makes are
    /// passed over at once, where stepping along them visits each.
    bool to_first_child_ending_after(std::size_t offset);
    /// The same, telling the child's index among the node's children.
    std::optional<std::size_t> to_index_of_first_child_ending_after(std::size_t offset);
    bool to_next_sibling();
    /// Never above the node that the cursor was made on.
    bool to_parent();
    /// To the next node in document order that is not below this one. After false, the cursor is on its root.
    bool skip_subtree();

private:
    // Room for the runtime's cursor.
    alignas(void*) std::byte storage_[32];
};

/// What `walk` does after visiting a node.
enum class Visit { Descend, Skip, Stop };

/// Calls `visitor` on `root` and its descendants in document order. Nesting of any depth is safe.
template <typename Visitor>
void walk(Node root, Visitor&& visitor) {
    Cursor cursor(root);
    while (true) {
        const Visit next = visitor(cursor.node());
        if (next == Visit::Descend && cursor.to_first_child())
            continue;
        if (next == Visit::Stop || !cursor.skip_subtree())
            return;
    }
}

}  // namespace quorbin::syntax
