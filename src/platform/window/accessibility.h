#pragma once

#include "platform/layout/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a window tells screen readers. Unlike everywhere else, geometry here is in device pixels.

namespace quorbin {

enum class Role : std::uint8_t {
    Window,
    Group,
    Label,
    Heading,
    Paragraph,
    Document,
    Image,
    Link,
    Button,
    CheckBox,
    RadioButton,
    Switch,
    ComboBox,
    ProgressIndicator,
    ScrollBar,
    Splitter,
    Separator,
    Toolbar,
    Status,
    Tab,
    TabList,
    List,
    ListItem,
    ListBox,
    ListBoxOption,
    Tree,
    TreeItem,
    Table,
    Row,
    Cell,
    MenuBar,
    Menu,
    MenuItem,
    MenuItemCheckBox,
    Dialog,
    AlertDialog,
    Alert,
    Tooltip,
    TextInput,
    MultilineTextInput,
    SearchInput,
    PasswordInput,
    EmailInput,
    UrlInput,
    PhoneNumberInput,
    DateInput,
    DateTimeInput,
    /// A piece of its parent's text. It is read through the parent, not as a control of its own.
    TextRun,
};

enum class Toggled : std::uint8_t { False, True, Mixed };

enum class AccessibilityAction : std::uint8_t { Click, Focus, SetValue };

/// Names the same thing from frame to frame.
using AccessibilityId = std::uint64_t;

/// A place between the characters (grapheme clusters) of a text run.
struct AccessibilityTextPosition {
    AccessibilityId node = 0;
    std::size_t character_index = 0;

    bool operator==(const AccessibilityTextPosition&) const = default;
};

struct AccessibilityTextSelection {
    AccessibilityTextPosition anchor;
    AccessibilityTextPosition focus;

    bool operator==(const AccessibilityTextSelection&) const = default;
};

/// How the value of a `Role::TextRun` node divides into characters.
struct AccessibilityTextRun {
    std::vector<std::uint8_t> character_lengths;  ///< In bytes.
    std::vector<std::uint8_t> word_starts;
    std::vector<float> character_positions;  ///< From the run's left edge. Empty if it was not measured.
    std::vector<float> character_widths;
    std::optional<AccessibilityId> previous_on_line;
    std::optional<AccessibilityId> next_on_line;

    bool operator==(const AccessibilityTextRun&) const = default;
};

struct AccessibilityNode {
    AccessibilityId id = 0;
    Role role = Role::Group;
    Bounds bounds;
    std::vector<AccessibilityId> children;
    std::vector<AccessibilityAction> actions;

    std::string label;
    std::string description;
    std::string placeholder;
    std::string author_id;
    std::optional<std::string> value;

    bool disabled = false;
    bool read_only = false;
    bool modal = false;
    std::optional<bool> selected;
    std::optional<bool> expanded;
    std::optional<Toggled> toggled;

    std::optional<double> numeric_value;
    std::optional<double> min_numeric_value;
    std::optional<double> max_numeric_value;
    std::optional<std::size_t> level;
    std::optional<std::size_t> position_in_set;
    std::optional<std::size_t> size_of_set;

    std::optional<AccessibilityTextSelection> text_selection;
    AccessibilityTextRun text_run;

    bool operator==(const AccessibilityNode&) const = default;
};

/// All the nodes of one frame. The first is the window itself; the order of the others does not matter.
struct AccessibilityTree {
    std::vector<AccessibilityNode> nodes;
    std::optional<AccessibilityId> focus;
};

/// Something a screen reader asks of a node.
struct AccessibilityRequest {
    AccessibilityId node = 0;
    AccessibilityAction action = AccessibilityAction::Click;
    std::optional<std::string> value;  ///< For `SetValue`.
};

}  // namespace quorbin
