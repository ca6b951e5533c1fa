#pragma once

#include <chrono>
#include <thread>

namespace quorbin::test {

/// Whether `holds` comes true, for what another thread or process brings about. Only a failure takes long.
bool eventually(auto holds) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

}  // namespace quorbin::test
