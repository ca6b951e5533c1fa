#pragma once

#include "platform/window/accessibility.h"

#include <QAccessible>

#include <span>

namespace quorbin::desktop {

class AccessibilityBridge;

/// One node of the accessibility tree as Qt wants it. Its text runs are folded into one text, in UTF-16.
class AccessibleNode final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface,
                             public QAccessibleValueInterface {
public:
    /// A character whose place on the screen is known.
    struct Character {
        int offset = 0;
        Bounds bounds;
    };

    struct Content {
        AccessibilityNode record;
        QString text;
        int anchor = 0;
        int caret = 0;
        std::vector<Character> characters;
    };

    /// Only the root has an `object`: its window.
    AccessibleNode(AccessibilityBridge& bridge, QObject* object);

    /// Returns what it held until now, unless it is new.
    std::optional<Content> set_content(const AccessibilityNode& record,
                                       std::span<const AccessibilityNode* const> runs,
                                       std::vector<AccessibleNode*> children);
    /// Lets go of its relatives, which may be deleted before it is.
    void detach();

    void announce(QAccessible::Event type);
    void announce_arrival();
    void announce_changes(const Content& before);

    bool isValid() const override { return true; }
    QObject* object() const override { return object_; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    int childCount() const override { return static_cast<int>(children_.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QString text(int start, int end) const override { return content_.text.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(content_.text.size()); }
    int cursorPosition() const override { return content_.caret; }
    int selectionCount() const override { return content_.anchor != content_.caret; }
    void selection(int index, int* start, int* end) const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    QString attributes(int offset, int* start, int* end) const override;

    QVariant currentValue() const override { return content_.record.numeric_value.value_or(0); }
    QVariant minimumValue() const override { return content_.record.min_numeric_value.value_or(0); }
    QVariant maximumValue() const override { return content_.record.max_numeric_value.value_or(0); }
    QVariant minimumStepSize() const override { return 0; }

    // Selections and numbers are there to be read; the keyboard changes them.
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}
    void setCurrentValue(const QVariant&) override {}

private:
    QRect on_screen(Bounds device_bounds) const;
    void announce_text_change(const QString& before);

    AccessibilityBridge& bridge_;
    QObject* object_;
    Content content_;
    bool is_new_ = true;
    AccessibleNode* parent_ = nullptr;
    std::vector<AccessibleNode*> children_;
};

}  // namespace quorbin::desktop
