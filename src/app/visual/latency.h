#pragma once

#include "platform/task/clock.h"

#include <string_view>

namespace quorbin::application::visual {

/// For timing the visual editor by hand: when the environment sets QRB_VISUAL_LOG, writes "visual: key to
/// `what` … ms", the time since `key`, to the standard error stream.
void log_latency(std::string_view what, Instant key);

}  // namespace quorbin::application::visual
