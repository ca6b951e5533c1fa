#pragma once

#include "platform/input/action.h"

/// The actions that lists, menus, dialogs and inputs share. Each binds them in its own key context.
namespace quorbin::tamsi::base {

struct Confirm {
    static constexpr std::string_view name = "ui::Confirm";

    /// With the shortcut modifier.
    bool secondary = false;

    bool operator==(const Confirm&) const = default;
};

QUORBIN_ACTION(ui, Cancel);
QUORBIN_ACTION(ui, SelectUp);
QUORBIN_ACTION(ui, SelectDown);
QUORBIN_ACTION(ui, SelectLeft);
QUORBIN_ACTION(ui, SelectRight);
QUORBIN_ACTION(ui, SelectPrevColumn);
QUORBIN_ACTION(ui, SelectNextColumn);
QUORBIN_ACTION(ui, SelectFirst);
QUORBIN_ACTION(ui, SelectLast);
QUORBIN_ACTION(ui, SelectPageUp);
QUORBIN_ACTION(ui, SelectPageDown);

}  // namespace quorbin::tamsi::base
