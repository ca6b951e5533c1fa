#pragma once

#include <utility>

namespace quorbin {

/// Runs a function when the scope ends: `const ScopeExit unlock([&] { ... });`
template <typename Function>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() {
        if (armed_)
            function_();
    }

    /// The function will not run.
    void dismiss() { armed_ = false; }

private:
    Function function_;
    bool armed_ = true;
};

}  // namespace quorbin
