#include "syntax/cursor.h"

#include "syntax/raw.h"

#include <cstdint>
#include <new>

namespace quorbin::syntax {
namespace {

TSTreeCursor* cursor_in(std::byte* storage) {
    return std::launder(reinterpret_cast<TSTreeCursor*>(storage));
}

const TSTreeCursor* cursor_in(const std::byte* storage) {
    return std::launder(reinterpret_cast<const TSTreeCursor*>(storage));
}

}  // namespace

Cursor::Cursor(Node root) {
    static_assert(sizeof(TSTreeCursor) <= sizeof(storage_));
    new (storage_) TSTreeCursor(ts_tree_cursor_new(to_raw(root)));
}

Cursor::~Cursor() {
    ts_tree_cursor_delete(cursor_in(storage_));
}

Node Cursor::node() const {
    return from_raw(ts_tree_cursor_current_node(cursor_in(storage_)));
}

bool Cursor::to_first_child() {
    return ts_tree_cursor_goto_first_child(cursor_in(storage_));
}

bool Cursor::to_first_child_ending_after(std::size_t offset) {
    return ts_tree_cursor_goto_first_child_for_byte(cursor_in(storage_), narrow(offset)) >= 0;
}

std::optional<std::size_t> Cursor::to_index_of_first_child_ending_after(std::size_t offset) {
    const std::int64_t index = ts_tree_cursor_goto_first_child_for_byte(cursor_in(storage_), narrow(offset));
    if (index < 0)
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

bool Cursor::to_next_sibling() {
    return ts_tree_cursor_goto_next_sibling(cursor_in(storage_));
}

bool Cursor::to_parent() {
    return ts_tree_cursor_goto_parent(cursor_in(storage_));
}

bool Cursor::skip_subtree() {
    while (!to_next_sibling()) {
        if (!to_parent())
            return false;
    }
    return true;
}

}  // namespace quorbin::syntax
