/*
 * Times two pieces of work by turns on the steady clock and reports how their best times compare,
 * beside a label that states the goal. The label is only text: missing the goal fails nothing
 * here.
 */
#include "benchmarking/target.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace quorbin::bench {
namespace {

double seconds_taken(FunctionRef<void()> work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void set_target(benchmark::State& state, std::string_view target) {
    state.SetLabel(fmt::format("target: {}", target));
}

void time_against(benchmark::State& state, FunctionRef<void()> theirs, FunctionRef<void()> ours) {
    double fastest_ours = std::numeric_limits<double>::max();
    double fastest_theirs = fastest_ours;
    for (auto _ : state) {
        fastest_theirs = std::min(fastest_theirs, seconds_taken(theirs));
        const double taken = seconds_taken(ours);
        fastest_ours = std::min(fastest_ours, taken);
        // Counts only for a benchmark registered with UseManualTime.
        state.SetIterationTime(taken);
    }
    // Fastest runs of 2.1 s for ours and 2.0 s for theirs give 1.05.
    state.counters["ratio"] = fastest_ours / fastest_theirs;
}

}  // namespace quorbin::bench
