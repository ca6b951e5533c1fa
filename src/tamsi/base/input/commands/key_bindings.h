#pragma once

#include "os/system.h"
#include "platform/input/action.h"

#include <string_view>
#include <vector>

namespace quorbin::tamsi::base::input {

struct InputKey {
    std::string_view keystroke;
    AnyAction action;
};

/// The keys of the context "Input" on `system`. No keystroke occurs twice.
std::vector<InputKey> default_keys(os::System system);

/// Registers the input's actions and binds their keys.
void init();

}  // namespace quorbin::tamsi::base::input
