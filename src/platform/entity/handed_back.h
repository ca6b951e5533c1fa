#pragma once

#include <memory>
#include <vector>

namespace quorbin::detail {

struct EntityCell;
struct CallableBody;
struct Subscriber;

/// The handles let go of on a thread that frees what the main thread gave it. Their counts and lists are the
/// main thread's, so they are not touched there: each is noted here, for the main thread to let go of.
struct HandedBack {
    std::vector<EntityCell*> entities;
    std::vector<CallableBody*> callables;
    std::vector<std::weak_ptr<Subscriber>> subscriptions;

    bool empty() const { return entities.empty() && callables.empty() && subscriptions.empty(); }
};

/// Where the handles that this thread drops go; null on the main thread, which lets go of them at once.
extern constinit thread_local HandedBack* handed_back;

/// Lets go of every handle in `back`. Main thread only.
void let_go(HandedBack& back);
void end_subscriptions(std::vector<std::weak_ptr<Subscriber>> subscriptions);

}  // namespace quorbin::detail
