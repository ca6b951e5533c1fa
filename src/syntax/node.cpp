#include "syntax/node.h"

#include "syntax/cursor.h"
#include "syntax/raw.h"

namespace quorbin::syntax {
namespace {

std::optional<Node> unless_null(TSNode node) {
    return ts_node_is_null(node) ? std::nullopt : std::optional(from_raw(node));
}

}  // namespace

std::string_view Node::kind() const {
    return ts_node_type(to_raw(*this));
}

KindId Node::kind_id() const {
    return ts_node_symbol(to_raw(*this));
}

bool Node::is_named() const {
    return ts_node_is_named(to_raw(*this));
}

bool Node::is_missing() const {
    return ts_node_is_missing(to_raw(*this));
}

bool Node::is_extra() const {
    return ts_node_is_extra(to_raw(*this));
}

bool Node::is_error() const {
    return ts_node_is_error(to_raw(*this));
}

bool Node::has_error() const {
    return ts_node_has_error(to_raw(*this));
}

size_t Node::start() const {
    return ts_node_start_byte(to_raw(*this));
}

size_t Node::end() const {
    return ts_node_end_byte(to_raw(*this));
}

Span Node::span() const {
    return {range(), from_raw(ts_node_start_point(to_raw(*this))),
            from_raw(ts_node_end_point(to_raw(*this)))};
}

size_t Node::child_count() const {
    return ts_node_child_count(to_raw(*this));
}

std::optional<Node> Node::child(size_t index) const {
    return unless_null(ts_node_child(to_raw(*this), narrow(index)));
}

std::optional<Node> Node::named_child(size_t index) const {
    return unless_null(ts_node_named_child(to_raw(*this), narrow(index)));
}

std::optional<Node> Node::last_child() const {
    return child(saturating_sub(child_count(), 1));
}

std::vector<Node> Node::children() const {
    std::vector<Node> nodes;
    nodes.reserve(child_count());
    Cursor cursor(*this);
    for (bool more = cursor.to_first_child(); more; more = cursor.to_next_sibling())
        nodes.push_back(cursor.node());
    return nodes;
}

std::vector<Node> Node::named_children() const {
    std::vector<Node> nodes = children();
    std::erase_if(nodes, [](const Node& node) { return !node.is_named(); });
    return nodes;
}

std::optional<Node> Node::field(std::string_view name) const {
    return unless_null(ts_node_child_by_field_name(to_raw(*this), name.data(), narrow(name.size())));
}

std::optional<Node> Node::parent() const {
    return unless_null(ts_node_parent(to_raw(*this)));
}

std::optional<Node> Node::next_sibling() const {
    return parent() ? unless_null(ts_node_next_sibling(to_raw(*this))) : std::nullopt;
}

Node Node::descendant_for(Range range) const {
    return unless_null(
               ts_node_descendant_for_byte_range(to_raw(*this), narrow(range.start), narrow(range.end)))
        .value_or(*this);
}

Node Node::named_descendant_for(Range range) const {
    return unless_null(
               ts_node_named_descendant_for_byte_range(to_raw(*this), narrow(range.start), narrow(range.end)))
        .value_or(*this);
}

std::string Node::to_string() const {
    return adopt(ts_node_string(to_raw(*this))).get();
}

}  // namespace quorbin::syntax
