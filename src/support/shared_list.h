#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quorbin {

/// An immutable list whose copies share its items, so that a copy costs a pointer and not each item. An empty
/// one holds nothing.
template <typename Item>
class SharedList {
public:
    SharedList() = default;
    explicit SharedList(std::vector<Item> items)
        : items_(items.empty() ? nullptr : std::make_shared<const std::vector<Item>>(std::move(items))) {}
    /// As above, where `give_back` is handed the items once no copy holds them, as to keep their memory.
    SharedList(std::vector<Item> items, void (*give_back)(std::vector<Item> items)) {
        if (items.empty()) {
            give_back(std::move(items));
            return;
        }
        items_ = std::shared_ptr<const std::vector<Item>>(
            new std::vector<Item>(std::move(items)), [give_back](const std::vector<Item>* held) {
                // Made as a vector that can change, to be given back as one.
                std::unique_ptr<std::vector<Item>> owned(const_cast<std::vector<Item>*>(held));
                give_back(std::move(*owned));
            });
    }

    std::span<const Item> span() const {
        return items_ ? std::span<const Item>(*items_) : std::span<const Item>();
    }
    operator std::span<const Item>() const { return span(); }

    auto begin() const { return span().begin(); }
    auto end() const { return span().end(); }
    size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    const Item& operator[](size_t index) const { return (*items_)[index]; }
    const Item& front() const { return items_->front(); }
    const Item& back() const { return items_->back(); }
    /// Whether both are the same items, not only equal ones.
    bool shares(const SharedList& other) const { return items_ == other.items_; }

private:
    std::shared_ptr<const std::vector<Item>> items_;
};

}  // namespace quorbin
