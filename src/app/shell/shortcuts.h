#pragma once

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

/// The key bound last comes first. One that a later binding has taken over is left out.
std::vector<std::string> keys_for(const AnyAction& action);

/// "Recompile (Ctrl+Enter)": `text` and the key that dispatches `action`, or `text` alone if none does.
std::string tip(std::string_view text, const AnyAction& action);

/// Only what has a key is listed.
std::vector<Section> sections();

/// Shows them in a dialog.
void open(Context& context);

}  // namespace quorbin::application::shortcuts
