#pragma once

#include "support/function_ref.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace quorbin::bench {

/// Prints what a benchmark must reach, such as "under 2 ms", beside its figure.
void set_target(benchmark::State& state, std::string_view target);

/// Times `ours` against `theirs`, taking turns, with `ours` as each iteration's manual time, and gives the
/// ratio of the fastest of each as the counter "ratio": what the two share varies by more than ours adds.
void time_against(benchmark::State& state, FunctionRef<void()> theirs, FunctionRef<void()> ours);

}  // namespace quorbin::bench
