#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace quorbin {

/// About what an entry takes beside its contents, in bytes: for caches whose costs are memory.
inline constexpr std::size_t cache_entry_overhead = 256;

/// Shared values by hash, with no need to be told about frames. Each time values worth `budget` have been
/// used, it forgets those that were not among them and that nobody else holds. So it keeps about twice its
/// budget.
template <typename Value>
class AgingCache {
public:
    using Shared = std::shared_ptr<const Value>;

    explicit AgingCache(std::size_t budget) : budget_(budget) {}

    /// Null if there is none. The pointer lasts until the next `insert`.
    const Shared* find(std::uint64_t key) {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return nullptr;
        Entry& entry = found->second;
        if (entry.age != age_) {
            entry.age = age_;
            used_ += entry.cost;
        }
        return &entry.value;
    }

    /// Replaces what was under `key`. The reference lasts until the next `insert`.
    const Shared& insert(std::uint64_t key, Shared value, std::size_t cost) {
        if (used_ > budget_)
            forget_unused();
        used_ += cost;
        return (entries_[key] = {std::move(value), cost, age_}).value;
    }

    /// Forgets at once, whatever their age, the entries that nobody else holds and that `picks` picks.
    template <typename Picks>
    void forget_unheld(Picks picks) {
        std::erase_if(entries_, [&](const auto& keyed) {
            return keyed.second.value.use_count() == 1 && picks(*keyed.second.value);
        });
    }

private:
    struct Entry {
        Shared value;
        std::size_t cost = 0;
        std::uint64_t age = 0;
    };

    void forget_unused() {
        std::erase_if(entries_, [this](const auto& keyed) {
            return keyed.second.age != age_ && keyed.second.value.use_count() == 1;
        });
        ++age_;
        used_ = 0;
    }

    std::unordered_map<std::uint64_t, Entry> entries_;
    std::size_t budget_;
    std::size_t used_ = 0;
    std::uint64_t age_ = 0;
};

}  // namespace quorbin
