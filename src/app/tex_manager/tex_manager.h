#pragma once

#include "platform/input/action.h"

namespace quorbin {
class Context;
}

namespace quorbin::application::tex_manager {

QUORBIN_DOCUMENTED_ACTION(tex_install, OpenTexManager,
                          "Shows the TeX engines and tools that are installed, and installs TeX packages.");

/// Opens the "TeX Engines & Packages" dialog in the window, which starts by looking for the TeX tools.
void open(Context& context);

}  // namespace quorbin::application::tex_manager
