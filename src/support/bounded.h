#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbin {

/// A cache with a limit on its number of entries, or on their total weight. When it is full, a new key drops
/// the less recently used half of the entries at once (of the weight, for a weighed cache), which spreads the
/// cost of finding them over many insertions.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class Bounded {
public:
    /// Whether an entry must stay, such as one for work in progress. If all must, the cache outgrows its
    /// limit.
    using Keep = bool (*)(const Value&);
    /// What an entry weighs against the limit, as the bytes that it holds; read once, when it is inserted. An
    /// entry weighs at least one, so that entries that hold nothing still fill the cache.
    using Weigh = size_t (*)(const Value&);

    explicit Bounded(size_t limit, Keep keep = nullptr) : limit_(limit), keep_(keep) {}
    Bounded(size_t limit, Weigh weigh, Keep keep = nullptr) : limit_(limit), keep_(keep), weigh_(weigh) {}

    size_t size() const { return entries_.size(); }
    /// Takes effect at the next insertion of a new key: a lower limit drops nothing before.
    void set_limit(size_t limit) { limit_ = limit; }
    /// The entries' weight: their number, unless the cache weighs them.
    size_t weight() const { return weigh_ ? weight_ : entries_.size(); }
    /// Moves whenever an entry goes or takes another value through `insert`: while it stands, every key found
    /// before is there with the value it had. A new key that drops nothing leaves it, and so does a value
    /// changed through `find`.
    uint64_t generation() const { return generation_; }

    /// Counts as a use. The pointer is good until the next insertion.
    Value* find(const Key& key) {
        auto found = entries_.find(key);
        if (found == entries_.end())
            return nullptr;
        found->second.last_use = ++clock_;
        return &found->second.value;
    }

    /// Does not count as a use.
    const Value* peek(const Key& key) const {
        const auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : &found->second.value;
    }

    void erase(const Key& key) {
        if (const auto found = entries_.find(key); found != entries_.end()) {
            weight_ -= found->second.weight;
            entries_.erase(found);
            ++generation_;
        }
    }
    void clear() {
        if (!entries_.empty())
            ++generation_;
        entries_.clear();
        weight_ = 0;
    }

    /// Replacing a key's value drops nothing else.
    Value& insert(Key key, Value value) {
        const size_t weight = weigh_ ? std::max<size_t>(weigh_(value), 1) : 0;
        if (const auto found = entries_.find(key); found != entries_.end()) {
            weight_ -= found->second.weight;
            weight_ += weight;
            found->second = Entry{std::move(value), ++clock_, weight};
            ++generation_;
            return found->second.value;
        }
        if (weigh_ && weight_ + weight > limit_)
            evict_weighed(weight);
        else if (!weigh_ && entries_.size() >= limit_)
            evict();
        weight_ += weight;
        return entries_.emplace(std::move(key), Entry{std::move(value), ++clock_, weight})
            .first->second.value;
    }

private:
    struct Entry {
        Value value;
        uint64_t last_use;
        /// Zero unless the cache weighs its entries.
        size_t weight;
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
        if (std::erase_if(entries_, [&](const auto& item) {
                return item.second.last_use <= *median && may_go(item.second);
            }) > 0)
            ++generation_;
    }

    /// Drops the least recently used entries that may go until at most half the limit is left, and room for
    /// `incoming`.
    void evict_weighed(size_t incoming) {
        std::vector<std::pair<uint64_t, const Key*>> uses;
        uses.reserve(entries_.size());
        for (const auto& [key, entry] : entries_) {
            if (may_go(entry))
                uses.emplace_back(entry.last_use, &key);
        }
        std::ranges::sort(uses, {}, &std::pair<uint64_t, const Key*>::first);
        std::vector<Key> going;
        size_t left = weight_;
        for (const auto& [use, key] : uses) {
            if (left <= limit_ / 2 && left + incoming <= limit_)
                break;
            left -= entries_.find(*key)->second.weight;
            going.push_back(*key);
        }
        for (const Key& key : going)
            erase(key);
    }

    std::unordered_map<Key, Entry, Hash> entries_;
    size_t limit_;
    Keep keep_ = nullptr;
    Weigh weigh_ = nullptr;
    size_t weight_ = 0;
    uint64_t clock_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace quorbin
