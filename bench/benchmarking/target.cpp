#include "benchmarking/target.h"

#include <fmt/core.h>

namespace quorbin::bench {

void set_target(benchmark::State& state, std::string_view target) {
    state.SetLabel(fmt::format("target: {}", target));
}

}  // namespace quorbin::bench
