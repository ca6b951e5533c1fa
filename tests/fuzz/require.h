#pragma once

#include <cstdlib>

namespace quorbin::fuzz {

/// Ends the run where a promise fails, so that libFuzzer keeps the input that broke it.
inline void require(bool holds) {
    if (!holds)
        std::abort();
}

}  // namespace quorbin::fuzz
