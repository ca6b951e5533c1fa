#pragma once

#include "platform/input/action.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorbin::application::shortcuts {

/// The keys that dispatch `action`, as the key map has it now: the key bound last comes first, and one that a
/// later binding has taken over is left out.
std::vector<std::string> keys_for(const AnyAction& action);

/// "Recompile (Ctrl+Enter)": `text` and the key that dispatches `action`, or `text` alone if none does.
std::string tip(std::string_view text, const AnyAction& action);

}  // namespace quorbin::application::shortcuts
