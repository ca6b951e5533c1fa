/*
 * Writes a line and flushes it past the stream's buffer, if the variable was set at the first
 * call; later changes go unnoticed.
 */
#include "app/common/announce.h"

#include "os/system.h"

#include <cstdio>
#include <string>

namespace quorbin::application {

void announce(std::string_view line) {
    static const bool wanted = os::environment_variable("QUORBIN_ANNOUNCE").has_value();
    if (!wanted)
        return;
    const std::string text = std::string(line) + '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace quorbin::application
