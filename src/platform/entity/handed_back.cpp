/*
 * Lets go of the noted handles in turn: entities, callables, then subscriptions.
 */
#include "platform/entity/handed_back.h"

#include "platform/entity/entity.h"
#include "platform/entity/handler.h"

namespace quorbin::detail {

constinit thread_local HandedBack* handed_back = nullptr;

void let_go(HandedBack& back) {
    for (EntityCell* cell : std::exchange(back.entities, {})) {
        if (--cell->strong == 0)
            release(cell);
    }
    // A body is listed once per dropped copy: with 2 owners and 2 entries, the second deletes it.
    for (CallableBody* body : std::exchange(back.callables, {})) {
        if (--body->owners == 0)
            delete body;
    }
    end_subscriptions(std::exchange(back.subscriptions, {}));
}

}  // namespace quorbin::detail
