#pragma once

#include "app/workspace/sidebar/reference_scan.h"
#include "platform/entity/handler.h"

namespace quorbin::application::sidebar {

/// Shows what an update of references would change, and runs `update` if the user agrees. Nothing shows
/// when nothing was found.
void ask_reference_update(const std::vector<Found>& found, Context& context, Handler<> update);

}  // namespace quorbin::application::sidebar
