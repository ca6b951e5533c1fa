/*
 * Presents accessibility records to Qt as a tree of accessible interfaces and tells Qt what has
 * changed in them. `set_content` stores a new record, joins its text runs into one UTF-16 string
 * with anchor, caret and character boxes, and hands back the previous content, which
 * `announce_changes` compares with the new one to choose its events. Most queries are answered
 * from the stored content, while focus, activity and window geometry are looked up through the
 * bridge at the time of the call. Requests to act or to set text are passed to the bridge rather
 * than applied here.
 */
#include "platform/host/desktop/accessible_node.h"

#include "platform/host/desktop/accessibility_bridge.h"
#include "platform/host/desktop/conversions.h"
#include "support/range.h"
#include "support/utf8.h"

#include <QCoreApplication>

#include <algorithm>
#include <bit>

namespace quorbin::desktop {
namespace {

// Some distinctions are lost here and survive only as flags: search and password fields both
// become EditableText, and `state_of` tells them apart. A role without a case ends up as NoRole.
QAccessible::Role to_qt_role(Role role) {
    switch (role) {
    case Role::Window: return QAccessible::Window;
    case Role::Group: return QAccessible::Grouping;
    case Role::Label:
    case Role::TextRun: return QAccessible::StaticText;
    case Role::Heading: return QAccessible::Heading;
    case Role::Paragraph: return QAccessible::Paragraph;
    case Role::Document: return QAccessible::Document;
    case Role::Image: return QAccessible::Graphic;
    case Role::Link: return QAccessible::Link;
    case Role::Button: return QAccessible::Button;
    case Role::CheckBox:
    case Role::Switch: return QAccessible::CheckBox;
    case Role::RadioButton: return QAccessible::RadioButton;
    case Role::ComboBox: return QAccessible::ComboBox;
    case Role::ProgressIndicator: return QAccessible::ProgressBar;
    case Role::ScrollBar: return QAccessible::ScrollBar;
    case Role::Splitter: return QAccessible::Splitter;
    case Role::Separator: return QAccessible::Separator;
    case Role::Toolbar: return QAccessible::ToolBar;
    case Role::Status: return QAccessible::StatusBar;
    case Role::Tab: return QAccessible::PageTab;
    case Role::TabList: return QAccessible::PageTabList;
    case Role::List:
    case Role::ListBox: return QAccessible::List;
    case Role::ListItem:
    case Role::ListBoxOption: return QAccessible::ListItem;
    case Role::Tree: return QAccessible::Tree;
    case Role::TreeItem: return QAccessible::TreeItem;
    case Role::Table: return QAccessible::Table;
    case Role::Row: return QAccessible::Row;
    case Role::Cell: return QAccessible::Cell;
    case Role::MenuBar: return QAccessible::MenuBar;
    case Role::Menu: return QAccessible::PopupMenu;
    case Role::MenuItem:
    case Role::MenuItemCheckBox: return QAccessible::MenuItem;
    case Role::Dialog:
    case Role::AlertDialog: return QAccessible::Dialog;
    case Role::Alert: return QAccessible::AlertMessage;
    case Role::Tooltip: return QAccessible::ToolTip;
    case Role::TextInput:
    case Role::MultilineTextInput:
    case Role::SearchInput:
    case Role::PasswordInput:
    case Role::EmailInput:
    case Role::UrlInput:
    case Role::PhoneNumberInput:
    case Role::DateInput:
    case Role::DateTimeInput: return QAccessible::EditableText;
    }
    return QAccessible::NoRole;
}

bool offers(const AccessibilityNode& record, AccessibilityAction action) {
    return std::ranges::find(record.actions, action) != record.actions.end();
}

// An optional field yields several flags: its presence says that the node can have the state, its
// value whether it has. With `expanded` unset, expandable, expanded and collapsed are all false;
// with it set to false, expandable and collapsed are true. Activity and focus are not in the
// record, so `state` adds them.
QAccessible::State state_of(const AccessibilityNode& record) {
    QAccessible::State state;
    state.disabled = record.disabled;
    state.readOnly = record.read_only;
    state.modal = record.modal;
    state.focusable = offers(record, AccessibilityAction::Focus);
    state.selectable = record.selected.has_value();
    state.selected = record.selected == true;
    state.expandable = record.expanded.has_value();
    state.expanded = record.expanded == true;
    state.collapsed = record.expanded == false;
    state.checkable = record.toggled.has_value();
    state.checked = record.toggled == Toggled::True;
    state.checkStateMixed = record.toggled == Toggled::Mixed;
    state.editable = to_qt_role(record.role) == QAccessible::EditableText && !record.read_only;
    state.multiLine = record.role == Role::MultilineTextInput;
    state.passwordEdit = record.role == Role::PasswordInput;
    state.searchEdit = record.role == Role::SearchInput;
    return state;
}

// Walks the run's characters with two positions: `byte` in its UTF-8 text and `offset` in the
// joined UTF-16 text. Characters of 1, 2 and 4 bytes (a, é and an emoji) at the start of the text
// begin at bytes 0, 1 and 3 but at offsets 0, 1 and 2, and the run ends at offset 4.
void append_run(AccessibleNode::Content& content, const AccessibilityNode& run) {
    const std::string_view text = run.value ? std::string_view(*run.value) : "";
    const AccessibilityTextRun& layout = run.text_run;
    const std::size_t count = layout.character_lengths.size();
    // One index reads all three lists, so boxes are recorded only when the lists are equally long.
    const bool measured =
        layout.character_positions.size() == count && layout.character_widths.size() == count;
    const auto& selection = content.record.text_selection;
    const bool has_selection_end =
        selection && (selection->anchor.node == run.id || selection->focus.node == run.id);

    // Has to be read before the run's text is appended below, as it is where this run begins in
    // the joined text.
    auto offset = static_cast<int>(content.text.size());
    // Skipped when it would find neither boxes nor a selection end. The index also takes the value
    // `count`, because an anchor or caret may stand behind the last character; hence the break
    // comes after those two checks.
    for (std::size_t index = 0, byte = 0; measured || has_selection_end; ++index) {
        const AccessibilityTextPosition here{run.id, index};
        if (selection && selection->anchor == here)
            content.anchor = offset;
        if (selection && selection->focus == here)
            content.caret = offset;
        if (index == count)
            break;
        if (measured) {
            const Point origin = run.bounds.origin + Point{layout.character_positions[index], 0};
            content.characters.push_back(
                {offset, {origin, {layout.character_widths[index], run.bounds.height()}}});
        }
        offset += static_cast<int>(
            utf8::utf16_length(slice(text, Range::sized(byte, layout.character_lengths[index]))).value());
        byte += layout.character_lengths[index];
    }
    content.text += to_qt(text);
}

// Qt takes a pointer, and the caller's temporary event lives until this call has returned.
void send(QAccessibleEvent&& event) {
    QAccessible::updateAccessibility(&event);
}

}  // namespace

AccessibleNode::AccessibleNode(AccessibilityBridge& bridge, QObject* object)
    : bridge_(bridge), object_(object) {}

std::optional<AccessibleNode::Content>
AccessibleNode::set_content(const AccessibilityNode& record, std::span<const AccessibilityNode* const> runs,
                            std::vector<AccessibleNode*> children) {
    children_ = std::move(children);
    for (AccessibleNode* child : children_)
        child->parent_ = this;

    // The record must be in place before runs are appended, since `append_run` looks up the
    // selection in it. The rest starts afresh, so anchor and caret stay 0 when no run holds them.
    Content before = std::exchange(content_, {.record = record});
    for (const AccessibilityNode* run : runs)
        append_run(content_, *run);
    // Where there are runs, the text is theirs alone, so that offsets and boxes fit it.
    if (runs.empty() && record.value)
        content_.text = to_qt(*record.value);
    return std::exchange(is_new_, false) ? std::nullopt : std::optional(std::move(before));
}

void AccessibleNode::detach() {
    parent_ = nullptr;
    children_.clear();
}

void AccessibleNode::announce(QAccessible::Event type) {
    send(QAccessibleEvent(this, type));
}

void AccessibleNode::announce_arrival() {
    announce(QAccessible::ObjectCreated);
    if (role() == QAccessible::AlertMessage || role() == QAccessible::Dialog)
        announce(QAccessible::ObjectShow);
}

// Expects what `set_content` returned, with the new content already stored, since the events carry
// current values.
void AccessibleNode::announce_changes(const Content& before) {
    if (before.record.label != content_.record.label)
        announce(QAccessible::NameChanged);
    if (before.record.numeric_value != content_.record.numeric_value)
        send(QAccessibleValueChangeEvent(this, currentValue()));

    // Each flag is a bit of the 64-bit state, so XOR leaves exactly the flags that differ, which
    // is what the event carries. When a box goes from unchecked to checked, `checked` alone is
    // set.
    const auto flipped =
        std::bit_cast<quint64>(state_of(before.record)) ^ std::bit_cast<quint64>(state_of(content_.record));
    if (flipped != 0)
        send(QAccessibleStateChangeEvent(this, std::bit_cast<QAccessible::State>(flipped)));

    if (!textInterface())
        return;
    if (before.text != content_.text)
        announce_text_change(before.text);
    if (before.caret == content_.caret && before.anchor == content_.anchor)
        return;
    send(QAccessibleTextCursorEvent(this, content_.caret));
    // A selection that has just collapsed is reported too: going from anchor 2 and caret 5 to 5
    // and 5 sends an empty range at 5.
    if (selectionCount() > 0 || before.anchor != before.caret)
        send(QAccessibleTextSelectionEvent(this, std::min(content_.anchor, content_.caret),
                                           std::max(content_.anchor, content_.caret)));
}

// Cuts off the common start and the common end and reports what lies between as a removal, then an
// insertion, at the same offset. From "one cat" to "one bat", `start` is 4 and `tail` is 2, so "c"
// is removed and "b" inserted at 4.
void AccessibleNode::announce_text_change(const QString& before) {
    // Only what differs is to be spoken.
    const QString& now = content_.text;
    qsizetype start =
        std::mismatch(before.begin(), before.end(), now.begin(), now.end()).first - before.begin();
    // The common start may end in the middle of a surrogate pair, when two emoji share their first
    // half. Stepping back reports the whole pair instead of a lone half.
    if (start > 0 && before[start - 1].isHighSurrogate())
        --start;
    // Stops short of the common start, or the two could overlap: from "aa" to "aaa", `start` is 2,
    // so `tail` must be 0 for one "a" to be inserted at 2.
    qsizetype tail =
        std::mismatch(before.rbegin(), before.rend() - start, now.rbegin(), now.rend() - start).first -
        before.rbegin();
    // The same for the common end: if it begins with the second half of a pair, that half goes
    // with the changed part.
    if (tail > 0 && before[before.size() - tail].isLowSurrogate())
        --tail;
    if (const QString removed = before.mid(start, before.size() - start - tail); !removed.isEmpty())
        send(QAccessibleTextRemoveEvent(this, static_cast<int>(start), removed));
    if (const QString inserted = now.mid(start, now.size() - start - tail); !inserted.isEmpty())
        send(QAccessibleTextInsertEvent(this, static_cast<int>(start), inserted));
}

QWindow* AccessibleNode::window() const {
    return &bridge_.window();
}

QAccessibleInterface* AccessibleNode::parent() const {
    // The root hangs below the application's own interface; other nodes have a null parent once
    // detached.
    return object_ ? QAccessible::queryAccessibleInterface(QCoreApplication::instance()) : parent_;
}

QAccessibleInterface* AccessibleNode::child(int index) const {
    return index >= 0 && index < childCount() ? children_[static_cast<std::size_t>(index)] : nullptr;
}

QAccessibleInterface* AccessibleNode::childAt(int x, int y) const {
    // Later children are drawn over earlier ones.
    const auto found = std::find_if(children_.rbegin(), children_.rend(), [&](const AccessibleNode* child) {
        return child->rect().contains(x, y);
    });
    return found == children_.rend() ? nullptr : *found;
}

QAccessibleInterface* AccessibleNode::focusChild() const {
    return object_ ? bridge_.focused() : nullptr;
}

int AccessibleNode::indexOfChild(const QAccessibleInterface* child) const {
    const auto found = std::find(children_.begin(), children_.end(), child);
    return found == children_.end() ? -1 : static_cast<int>(found - children_.begin());
}

QString AccessibleNode::text(QAccessible::Text kind) const {
    const AccessibilityNode& record = content_.record;
    switch (kind) {
    case QAccessible::Name:
        return object_ ? window()->title() : to_qt(record.label.empty() ? record.placeholder : record.label);
    case QAccessible::Description: return to_qt(record.description);
    case QAccessible::Value: return content_.text;
    default: return {};
    }
}

// Ignored unless the node offers SetValue.
void AccessibleNode::setText(QAccessible::Text kind, const QString& text) {
    if (kind == QAccessible::Value && offers(content_.record, AccessibilityAction::SetValue))
        bridge_.request({content_.record.id, AccessibilityAction::SetValue, text.toStdString()});
}

// Turns device pixels into Qt's logical ones, then moves them from window to screen coordinates.
// At a ratio of 2 in a window at (100, 50), a box at (40, 20) of 200 by 60 becomes one at (120,
// 60) of 100 by 30.
QRect AccessibleNode::on_screen(Bounds device_bounds) const {
    const auto scale = static_cast<float>(window()->devicePixelRatio());
    return to_qt(device_bounds * (1 / scale)).toRect().translated(window()->position());
}

QRect AccessibleNode::rect() const {
    return object_ ? window()->geometry() : on_screen(content_.record.bounds);
}

QAccessible::Role AccessibleNode::role() const {
    return object_ ? QAccessible::Window : to_qt_role(content_.record.role);
}

QAccessible::State AccessibleNode::state() const {
    QAccessible::State state = state_of(content_.record);
    state.active = object_ && window()->isActive();
    // A node counts as focused only while its window is active, and the next line keeps a focused
    // node focusable even if its record offers no Focus action.
    state.focused = bridge_.focused() == this && window()->isActive();
    state.focusable |= state.focused;
    return state;
}

// The casts matter: each base has its own address within the object, and the caller turns the
// `void*` straight back into that interface. An editable field offers text even when empty, so
// that typing into it can be announced.
void* AccessibleNode::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface && !content_.record.actions.empty())
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TextInterface &&
        (role() == QAccessible::EditableText || !content_.text.isEmpty()))
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ValueInterface && content_.record.numeric_value)
        return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
}

QStringList AccessibleNode::actionNames() const {
    QStringList names;
    if (offers(content_.record, AccessibilityAction::Click))
        names.push_back(pressAction());
    if (offers(content_.record, AccessibilityAction::Focus))
        names.push_back(setFocusAction());
    return names;
}

// The check leaves just two possible names, so whatever is not the press action must be the focus
// action.
void AccessibleNode::doAction(const QString& name) {
    if (actionNames().contains(name))
        bridge_.request({content_.record.id,
                         name == pressAction() ? AccessibilityAction::Click : AccessibilityAction::Focus});
}

// The anchor lies behind the caret in a backward selection, so the ends are put in order. An index
// other than 0, or no selection, gives 0 and 0.
void AccessibleNode::selection(int index, int* start, int* end) const {
    const bool exists = index == 0 && selectionCount() > 0;
    *start = exists ? std::min(content_.anchor, content_.caret) : 0;
    *end = exists ? std::max(content_.anchor, content_.caret) : 0;
}

// Finds the last character that starts at or before `offset`; this relies on `append_run` adding
// characters in ascending order. With characters at 0 and 2, offset 1, the second half of a pair,
// gives the box of the first. Without such a character the rectangle is empty.
QRect AccessibleNode::characterRect(int offset) const {
    const auto after = std::ranges::upper_bound(content_.characters, offset, {}, &Character::offset);
    return after == content_.characters.begin() ? QRect() : on_screen(std::prev(after)->bounds);
}

int AccessibleNode::offsetAtPoint(const QPoint& point) const {
    const auto found = std::ranges::find_if(content_.characters, [&](const Character& character) {
        return on_screen(character.bounds).contains(point);
    });
    return found == content_.characters.end() ? -1 : found->offset;
}

// Reports the whole text as a single stretch without attributes, whatever the offset.
QString AccessibleNode::attributes(int, int* start, int* end) const {
    *start = 0;
    *end = characterCount();
    return {};
}

}  // namespace quorbin::desktop
