/*
 * Stores globals in per-type slots and tracks the filled ones in order, so that clearing goes
 * newest first. Destroying replaced values and telling observers are deferred; a slot's flag
 * merges repeated changes.
 */
#include "platform/entity/global.h"

#include <vector>

namespace quorbin::detail {

namespace {

std::vector<GlobalSlot*>& filled_slots() {
    static std::vector<GlobalSlot*> slots;
    return slots;
}

}  // namespace

void install_global(GlobalSlot& slot, void* value, void (*destroy)(void*)) {
    slot.destroy = destroy;
    // The caller may be a member of the value that it replaces.
    if (void* old = std::exchange(slot.value, value))
        defer([old, destroy] { destroy(old); });
    else
        filled_slots().push_back(&slot);
}

void global_changed(GlobalSlot& slot) {
    if (std::exchange(slot.change_queued, true))
        return;
    defer([&slot] {
        // Reset before the observers run, so a change made by one of them queues another call.
        slot.change_queued = false;
        global_observers().call(&slot);
    });
}

Subscribers& global_observers() {
    static Subscribers observers;
    return observers;
}

void clear_globals() {
    global_observers().clear();
    // A destructor may install a global again, so the list is checked afresh each time.
    for (auto& slots = filled_slots(); !slots.empty();) {
        UpdateScope scope;
        GlobalSlot* slot = slots.back();
        slots.pop_back();
        slot->destroy(std::exchange(slot->value, nullptr));
    }
}

}  // namespace quorbin::detail
