#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace quorbin {

/// The memory of the last long vector that went, for the next one as long. A fresh buffer of a megabyte or
/// more is mapped anew by the allocator and faulted in page by page, which for a list made again at every
/// frame is a share of the frame. Vectors go and are taken on any thread.
template <typename T>
class VectorRoom {
public:
    /// From this many bytes on, a vector is worth keeping room for.
    static constexpr size_t least = size_t{1} << 20;

    /// Room for `count` items, empty: that of the last long vector to go, if that is as large, or none.
    std::vector<T> take(size_t count) {
        if (count * sizeof(T) < least)
            return {};
        const std::scoped_lock lock(mutex_);
        if (kept_.capacity() < count)
            return {};
        return std::exchange(kept_, {});
    }

    /// Frees the items of a vector that goes, and keeps its memory if it is long and the longest kept.
    void keep(std::vector<T> items) {
        if (items.capacity() * sizeof(T) < least)
            return;
        items.clear();
        const std::scoped_lock lock(mutex_);
        if (items.capacity() > kept_.capacity())
            std::swap(items, kept_);
    }

private:
    std::mutex mutex_;
    std::vector<T> kept_;
};

}  // namespace quorbin
