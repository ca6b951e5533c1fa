#pragma once

#include "app/common/key_tips.h"
#include "platform/input/action.h"
#include "platform/window/context.h"

namespace quorbin::application::shortcuts {

// What the keys do, as the key map has it now.

struct Row {
    std::string label;
    std::vector<std::string> keys;
};

struct Section {
    std::string_view title;
    /// Of the dialog.
    int column = 0;
    std::vector<Row> rows;
};

/// Only what has a key is listed.
std::vector<Section> sections();

/// Shows them in a dialog.
void open(Context& context);

}  // namespace quorbin::application::shortcuts
