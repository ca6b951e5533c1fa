#include "platform/entity/effects.h"

#include <deque>

namespace quorbin {

namespace {

int depth = 0;

std::deque<std::move_only_function<void()>>& queue() {
    static std::deque<std::move_only_function<void()>> effects;
    return effects;
}

}  // namespace

UpdateScope::UpdateScope() {
    ++depth;
}

UpdateScope::~UpdateScope() {
    // The scope stays open while it delivers, so that effects of effects join the back of the queue.
    if (depth == 1) {
        for (auto& effects = queue(); !effects.empty();) {
            auto effect = std::move(effects.front());
            effects.pop_front();
            effect();
        }
    }
    --depth;
}

bool UpdateScope::is_open() {
    return depth > 0;
}

void defer(std::move_only_function<void()> effect) {
    UpdateScope scope;
    queue().push_back(std::move(effect));
}

}  // namespace quorbin
