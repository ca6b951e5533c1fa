#pragma once

#include "support/range.h"
#include "syntax/language.h"
#include "syntax/span.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::syntax {

/// A node of a `Tree`: a small value, valid until that tree is edited or destroyed.
class Node {
public:
    /// The grammar's name for it; for an anonymous node, its literal text. Lives as long as the program.
    std::string_view kind() const;
    KindId kind_id() const;
    /// Whether it is a rule of the grammar, not a literal such as a brace.
    bool is_named() const;
    /// Whether the parser assumed it in order to recover. Such a node is empty.
    bool is_missing() const;
    /// Whether the grammar lets it stand anywhere, as a comment, outside the rules: after a node's last child
    /// it lies outside the node.
    bool is_extra() const;
    bool is_error() const;
    /// Whether it is, or holds, an error or a missing node.
    bool has_error() const;

    size_t start() const;
    size_t end() const;
    Range range() const { return {start(), end()}; }
    Span span() const;
    /// Its part of `source`, the text that was parsed.
    std::string_view text(std::string_view source) const { return slice(source, range()); }

    size_t child_count() const;
    /// Takes time in proportion to `index`: loop over `children()`, or use a `Cursor`.
    std::optional<Node> child(size_t index) const;
    std::optional<Node> named_child(size_t index) const;
    std::optional<Node> last_child() const;
    std::vector<Node> children() const;
    std::vector<Node> named_children() const;
    /// The first child in the field `name`.
    std::optional<Node> field(std::string_view name) const;

    /// These search from the root downwards.
    std::optional<Node> parent() const;
    std::optional<Node> next_sibling() const;

    /// The smallest node below this one that spans `range`, else this one.
    Node descendant_for(Range range) const;
    Node named_descendant_for(Range range) const;

    /// Its named nodes as an S-expression.
    std::string to_string() const;

    bool operator==(const Node& other) const { return id_ == other.id_ && tree_ == other.tree_; }

private:
    Node() = default;

    // Laid out as the runtime's node.
    [[maybe_unused]] std::uint32_t context_[4];
    const void* id_;
    const void* tree_;
};

}  // namespace quorbin::syntax
