#pragma once

#include "platform/entity/model.h"

#include <cstdint>
#include <vector>

namespace quorbin {

/// An entity as somebody saw it.
struct EntityRead {
    AnyWeakEntity entity;
    std::uint64_t version;

    bool is_stale() const { return entity.cell()->version != version; }
};

/// While one lives, the entities that are read are appended to a list: each once a span.
class ReadTracker {
public:
    /// Whether what it lists is also listed, once it ends, in the list of the tracker around it.
    enum class Outer { Apart, Told };

    explicit ReadTracker(std::vector<EntityRead>& reads, Outer outer = Outer::Apart);
    ~ReadTracker();
    ReadTracker(const ReadTracker&) = delete;
    ReadTracker& operator=(const ReadTracker&) = delete;

    /// From here on, entities that were listed already are listed again when read.
    static void begin_span();

private:
    std::vector<EntityRead>* outer_;
    std::vector<EntityRead>& reads_;
    std::size_t first_;
    bool tell_outer_;
};

/// Calls `f` whenever the notification of any entity is delivered.
Subscription observe_all_notifications(std::move_only_function<void(EntityId)> f);

}  // namespace quorbin
