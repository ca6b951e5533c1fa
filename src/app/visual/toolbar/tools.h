#pragma once

#include "app/visual/toolbar/state.h"
#include "os/system.h"
#include "os/wording.h"
#include "platform/input/action.h"
#include "tamsi/base/icons/icon_catalog.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The visual editor's toolbar tools: one static table, the order in which they leave a narrowing row, and
// what each button shows at the selection.
namespace quorbin::application::visual::toolbar {

enum class Tool : std::uint8_t {
    Undo,
    Redo,
    Heading,
    Bold,
    Italic,
    Itemize,
    Enumerate,
    Outdent,
    Indent,
    InlineMath,
    Equation,
    Link,
    Footnote,
    Cite,
    Ref,
    Figure,
    Table,
};

inline constexpr std::size_t tool_count = 17;

/// Makes the action that a tool dispatches, or whose key a menu item shows.
using MakeAction = AnyAction (*)();

/// A tooltip: `text`, and the keys in brackets after it where there are some.
std::string with_keys(std::string_view text, os::wording::Spelling keys,
                      os::System system = os::current_system);

struct ToolSpec {
    std::string_view id;
    /// The menu item's text; without a trailing "…", the button's accessible label.
    std::string_view label;
    /// The tooltip without its key hint, and the hint.
    std::string_view tip;
    os::wording::Spelling keys;
    /// Pressing the tool dispatches this to the editor's focus instead of running an edit.
    MakeAction action = nullptr;
    /// The action whose key a menu item of the tool shows.
    MakeAction key_action = nullptr;
    /// A second command offered beside the tool.
    std::string_view also_label;
    MakeAction also_action = nullptr;
    tamsi::CatalogIcon icon;
    /// It opens a new group of the row.
    bool group_start = false;
    Tool tool;

    std::string tip_with_keys(os::System system = os::current_system) const {
        return with_keys(tip, keys, system);
    }
    /// `label` without a trailing ellipsis.
    std::string_view plain_label() const;
};

/// In `Tool` order.
extern const std::array<ToolSpec, tool_count> tools;

/// Each tool's rank in the order in which tools stay on a narrowing row; also its width slot.
inline constexpr std::array<std::uint8_t, tool_count> overflow_rank = {
    0, 1, 2, 3, 4, 5, 6, 15, 16, 7, 8, 9, 14, 10, 11, 13, 12,
};

inline const ToolSpec& spec(Tool tool) {
    return tools[static_cast<std::size_t>(tool)];
}
inline std::uint8_t rank(Tool tool) {
    return overflow_rank[static_cast<std::size_t>(tool)];
}

/// The place that refuses this tool at the selection, if any.
std::optional<Place> tool_refusal(Tool tool, const ToolbarState& state);

/// What a tool's button or menu item shows.
struct ToolLook {
    std::string tip;
    bool disabled = false;
    bool selected = false;
};
ToolLook look(Tool tool, const ToolbarState& state, os::System system = os::current_system);

/// The Heading button's label: the level at the caret, "Paragraph" outside headings.
std::string_view heading_label(const ToolbarState& state);

/// How the row is split at a count of shown ranks.
struct RowPlan {
    struct Item {
        Tool tool;
        /// A separator stands in front of it.
        bool separated = false;
    };
    /// In table order.
    std::vector<Item> shown;
    /// In table order: the tools of the More menu.
    std::vector<Tool> overflowed;
};
RowPlan plan_row(std::size_t shown);

/// The tooltip of "Edit as LaTeX", with its key hint.
std::string raw_tip(os::System system = os::current_system);

}  // namespace quorbin::application::visual::toolbar
