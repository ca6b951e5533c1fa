/*
 * Turns each frame's accessibility tree into registered Qt nodes that keep their identity from
 * frame to frame. An update first matches records to nodes by id, walking down from the root, and
 * then announces removals, arrivals, changes and focus, in that order. Requests from the nodes and
 * activation changes go the other way, to the delegate, through the event loop.
 */
#include "platform/host/desktop/accessibility_bridge.h"

#include "platform/host/desktop/accessible_node.h"

#include <QTimer>

namespace quorbin::desktop {
namespace {

AccessibleNode* registered(AccessibleNode* node) {
    QAccessible::registerAccessibleInterface(node);
    return node;
}

void unregister(AccessibleNode* node) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(node));
}

}  // namespace

AccessibilityBridge::AccessibilityBridge(QWindow& window, HostWindowDelegate& delegate)
    : window_(window), delegate_(delegate), root_(registered(new AccessibleNode(*this, &window))) {
    QAccessible::installActivationObserver(this);
}

AccessibilityBridge::~AccessibilityBridge() {
    QAccessible::removeActivationObserver(this);
    for (const auto& [id, node] : descendants_)
        unregister(node);
    unregister(root_);
}

QAccessibleInterface* AccessibilityBridge::root() const {
    return root_;
}

void AccessibilityBridge::update(AccessibilityTree tree) {
    if (tree.nodes.empty())
        return;
    std::unordered_map<AccessibilityId, const AccessibilityNode*> records;
    for (const AccessibilityNode& record : tree.nodes)
        records.emplace(record.id, &record);
    // Taking a record removes it, so an id that is listed twice, or a cycle, is visited only once,
    // and an unknown id gives null.
    const auto take_record = [&](AccessibilityId id) {
        const auto taken = records.extract(id);
        return taken ? taken.mapped() : nullptr;
    };

    // Starts as all the old descendants; those met again are moved back, so what remains has left
    // the tree. With 1, 2, 3 before and 2, 3, 4 now, 1 stays here and 4 is created.
    auto gone = std::exchange(descendants_, {});
    std::vector<AccessibleNode*> created;
    std::vector<std::pair<AccessibleNode*, AccessibleNode::Content>> kept;
    // The first record describes the root, whose node is permanent and not among `descendants_`.
    std::vector<std::pair<AccessibleNode*, const AccessibilityNode*>> waiting{
        {root_, take_record(tree.nodes.front().id)}};
    while (!waiting.empty()) {
        const auto [node, record] = waiting.back();
        waiting.pop_back();
        std::vector<const AccessibilityNode*> runs;
        std::vector<AccessibleNode*> children;
        for (const AccessibilityId id : record->children) {
            const AccessibilityNode* child = take_record(id);
            if (!child)
                continue;
            // Text runs get no node of their own: they become part of the parent's content, and
            // their children are not visited.
            if (child->role == Role::TextRun) {
                runs.push_back(child);
                continue;
            }
            const auto known = gone.extract(id);
            AccessibleNode* shown =
                known ? known.mapped() : created.emplace_back(registered(new AccessibleNode(*this, nullptr)));
            descendants_.emplace(id, shown);
            children.push_back(shown);
            waiting.emplace_back(shown, child);
        }
        if (auto before = node->set_content(*record, runs, std::move(children)))
            kept.emplace_back(node, std::move(*before));
    }

    const auto focus = tree.focus ? descendants_.find(*tree.focus) : descendants_.end();
    // Compared before `focused_` is overwritten. A focus that is missing or not among the
    // descendants leaves it null and announces nothing.
    const bool focus_moved = focus != descendants_.end() && focus->second != focused_;
    focused_ = focus == descendants_.end() ? nullptr : focus->second;

    // Listeners ask about the tree as they hear of it, so they hear nothing until all of it is in place.
    for (const auto& [id, node] : gone)
        node->detach();
    for (const auto& [id, node] : gone) {
        node->announce(QAccessible::ObjectDestroyed);
        unregister(node);
    }
    for (AccessibleNode* node : created)
        node->announce_arrival();
    for (const auto& [node, before] : kept)
        node->announce_changes(before);
    // Comes last, so a node made in this frame has announced its arrival before it is named as the
    // focus. `focus_moved` implies that `focused_` is not null.
    if (focus_moved && window_.isActive())
        focused_->announce(QAccessible::Focus);
}

void AccessibilityBridge::request(AccessibilityRequest request) {
    // Put off, since the frame that follows may remove the node that is still answering its caller.
    QTimer::singleShot(0, &lifetime_, [this, request = std::move(request)] {
        delegate_.handle_accessibility_request(request);
    });
}

void AccessibilityBridge::accessibilityActiveChanged(bool) {
    // Qt may find this out inside the very call with which a frame asks.
    QTimer::singleShot(0, &lifetime_, [this] { delegate_.accessibility_activation_changed(); });
}

}  // namespace quorbin::desktop
