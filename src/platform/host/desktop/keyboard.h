#pragma once

#include "platform/input/keystroke.h"

#include <QKeyEvent>

#include <optional>

namespace quorbin::desktop {

Modifiers to_modifiers(Qt::KeyboardModifiers held);

/// The modifiers that are held once `event` has happened.
Modifiers modifiers_after(const QKeyEvent& event);

/// None for modifiers, dead keys and keys that we have no name for.
std::optional<Keystroke> to_keystroke(const QKeyEvent& event);

}  // namespace quorbin::desktop
