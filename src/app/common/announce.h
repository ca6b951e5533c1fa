#pragma once

#include <string_view>

namespace quorbin::application {

/// For a program that drives this one from outside and must know when a step has landed, which the pixels
/// cannot tell it while the program may be stopped or starved at any moment: when the environment sets
/// QUORBIN_ANNOUNCE, writes `line` and a newline to the standard output at once. The state that the line
/// speaks of is in place when it is written, so that input sent after it is handled after that state.
void announce(std::string_view line);

}  // namespace quorbin::application
