#pragma once

#include <functional>

namespace quorbin {

/// An update is a stretch of main-thread code during which notifications, events, releases and deferred calls
/// (the effects) are only queued. They are delivered, in order, when the outermost update ends.
class UpdateScope {
public:
    UpdateScope();
    ~UpdateScope();
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

    static bool is_open();
};

/// Runs `effect` when the outermost update ends; at once if there is none.
void defer(std::move_only_function<void()> effect);

}  // namespace quorbin
