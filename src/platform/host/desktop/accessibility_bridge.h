#pragma once

#include "platform/window/host_window.h"

#include <QAccessible>
#include <QWindow>

#include <unordered_map>

namespace quorbin::desktop {

class AccessibleNode;

/// Shows a window's accessibility tree to screen readers, and tells them how each frame changes it.
class AccessibilityBridge final : private QAccessible::ActivationObserver {
public:
    AccessibilityBridge(QWindow& window, HostWindowDelegate& delegate);
    ~AccessibilityBridge() override;

    void update(AccessibilityTree tree);

    /// The window itself. It exists before the first tree does.
    QAccessibleInterface* root() const;

    QWindow& window() const { return window_; }
    AccessibleNode* focused() const { return focused_; }
    void request(AccessibilityRequest request);

private:
    void accessibilityActiveChanged(bool active) override;

    QWindow& window_;
    HostWindowDelegate& delegate_;
    QObject lifetime_;  // Calls that were put off are dropped with it.
    // Qt's registry owns the nodes.
    AccessibleNode* root_;
    std::unordered_map<AccessibilityId, AccessibleNode*> descendants_;
    AccessibleNode* focused_ = nullptr;
};

}  // namespace quorbin::desktop
