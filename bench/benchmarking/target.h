#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

namespace quorbin::bench {

/// Prints what a benchmark must reach, such as "under 2 ms", beside its figure.
void set_target(benchmark::State& state, std::string_view target);

}  // namespace quorbin::bench
