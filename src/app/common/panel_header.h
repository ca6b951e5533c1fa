#pragma once

#include "platform/element/div.h"

namespace quorbin::application {

/// The header row of a side panel: the title, which callers write in capitals, then `controls`.
Div panel_header(SharedString title, Elements controls = {});

}  // namespace quorbin::application
