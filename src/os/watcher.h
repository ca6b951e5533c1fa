#pragma once

#include "os/path.h"
#include "support/result.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorbin::os {

/// A change below a watched folder. Reading is no change, and a rename is a removal and a creation.
struct WatchEvent {
    enum class Kind { Create, Modify, Remove };

    Kind kind;
    Path path;

    bool operator==(const WatchEvent&) const = default;
};

/// Reports changes anywhere below a folder, without following links.
///
/// A folder that appears is reported with everything in it; one that is moved away, only by its own path.
/// When the system has dropped events, every entry is reported as modified.
class Watcher {
public:
    using Handler = std::move_only_function<void(std::vector<WatchEvent>)>;
    /// Whether to look inside a folder. The system allows each user only so many watched folders.
    using Filter = std::move_only_function<bool(const Path& folder)>;

    /// Walks the tree before it returns, so that no later change is missed. `handler` and, from then on,
    /// `filter` are called on the watcher's own thread.
    static Result<Watcher> start(const Path& root, Handler handler, Filter filter = {});

    Watcher(Watcher&&) noexcept;
    Watcher& operator=(Watcher&&) noexcept;
    /// Waits for a running handler, and so must not be reached from one.
    ~Watcher();

private:
    class State;
    explicit Watcher(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace quorbin::os
