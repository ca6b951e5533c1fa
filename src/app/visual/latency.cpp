/*
 * Writes to standard error how long after a key press a named step came.
 */
#include "app/visual/latency.h"

#include "os/system.h"

#include <fmt/format.h>

#include <cstdio>

namespace quorbin::application::visual {

void log_latency(std::string_view what, Instant key) {
    // Looked up once, on the first call; setting the variable later has no effect.
    static const bool wanted = os::environment_variable("QRB_VISUAL_LOG").has_value();
    if (!wanted)
        return;
    const double ms = std::chrono::duration<double, std::milli>(now() - key).count();
    std::fputs(fmt::format("visual: key to {} {:.1f} ms\n", what, ms).c_str(), stderr);
}

}  // namespace quorbin::application::visual
