#pragma once

#include "platform/input/action.h"

#include <functional>

namespace quorbin {
class Context;
}

namespace quorbin::application::preferences {

QUORBIN_ACTION(quorbin_preferences, OpenPreferences);

/// Gives an open project a new size for its editor's font, for it to apply and store. False if it has closed.
using FontSizeTaker = std::function<bool(float size, Context& window)>;

/// Shows the dialog for the theme and the editor's font. Each of its controls acts at once.
void open(Context& context, FontSizeTaker project = {});

}  // namespace quorbin::application::preferences
