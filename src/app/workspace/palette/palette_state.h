#pragma once

#include "app/workspace/palette/palette.h"
#include "latex/symbols/symbols.h"
#include "platform/entity/entity.h"

#include <vector>

// The palette's own state, which only the sources of this folder see; the others go through `palette.h`.
namespace quorbin::application::palette {

struct Palette {
    /// Starts closed, on the first category, with nothing recent.
    explicit Palette(Context& window);

    /// Newest first, each command once.
    std::vector<const Symbol*> recent;
    Entity<tamsi::base::input::InputBaseState> input;
    bool open = false;
    latex::symbols::Category category = latex::symbols::Category::Greek;
};

}  // namespace quorbin::application::palette
