#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbin {

/// A cache with a limit on its number of entries. When it is full, a new key drops the less recently used
/// half of the entries at once, which spreads the cost of finding them over many insertions.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class Bounded {
public:
    /// Whether an entry must stay, such as one for work in progress. If all must, the cache outgrows its
    /// limit.
    using Keep = bool (*)(const Value&);

    explicit Bounded(size_t limit, Keep keep = nullptr) : limit_(limit), keep_(keep) {}

    size_t size() const { return entries_.size(); }

    /// Counts as a use. The pointer is good until the next insertion.
    Value* find(const Key& key) {
        auto found = entries_.find(key);
        if (found == entries_.end())
            return nullptr;
        found->second.last_use = ++clock_;
        return &found->second.value;
    }

    void erase(const Key& key) { entries_.erase(key); }
    void clear() { entries_.clear(); }

    /// Replacing a key's value drops nothing else.
    Value& insert(Key key, Value value) {
        if (entries_.size() >= limit_ && !entries_.contains(key))
            evict();
        return entries_.insert_or_assign(std::move(key), Entry{std::move(value), ++clock_})
            .first->second.value;
    }

private:
    struct Entry {
        Value value;
        uint64_t last_use;
    };

    bool may_go(const Entry& entry) const { return !keep_ || !keep_(entry.value); }

    void evict() {
        std::vector<uint64_t> uses;
        for (const auto& [key, entry] : entries_) {
            if (may_go(entry))
                uses.push_back(entry.last_use);
        }
        if (uses.empty())
            return;
        auto median = uses.begin() + uses.size() / 2;
        std::ranges::nth_element(uses, median);
        std::erase_if(entries_, [&](const auto& item) {
            return item.second.last_use <= *median && may_go(item.second);
        });
    }

    std::unordered_map<Key, Entry, Hash> entries_;
    size_t limit_;
    Keep keep_;
    uint64_t clock_ = 0;
};

}  // namespace quorbin
