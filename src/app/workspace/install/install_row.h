#pragma once

#include "platform/element/element.h"
#include "platform/entity/handler.h"

#include <cstddef>

namespace quorbin::core::tex_install {
struct InstallState;
}

namespace quorbin::application::install {

/// What the buttons of a card's install row do.
struct InstallActions {
    Handler<> install;
    Handler<> cancel;
    Handler<> recompile;
};

/// The row under a card's hint that installs the missing file, following `job`, the job for it (null if there
/// is none). `busy` says that some install runs, since only one may. `index` tells the cards apart.
Element render_install_row(size_t index, const core::tex_install::InstallState* job, bool busy,
                           const InstallActions& actions);

}  // namespace quorbin::application::install
