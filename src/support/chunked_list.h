#pragma once

#include "support/range.h"
#include "support/saturating.h"
#include "support/sum_tree.h"
#include "support/verify.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quorbin {

struct OffsetChunkSummary {
    size_t bytes = 0;
    size_t count = 0;

    OffsetChunkSummary& operator+=(const OffsetChunkSummary& later) {
        bytes += later.bytes;
        count += later.count;
        return *this;
    }
};

/// Some consecutive items of a `ChunkedList`, placed relative to where the chunk begins.
template <typename Item, size_t Capacity>
struct OffsetChunk {
    static constexpr size_t capacity = Capacity;

    /// From where this chunk begins to where the next does.
    size_t bytes = 0;
    uint32_t count = 0;
    std::array<Item, Capacity> items{};

    std::span<const Item> list() const { return std::span(items).first(count); }
    OffsetChunkSummary summary() const { return {bytes, count}; }
};

/// Items at ascending offsets of a text, such as the matches of a search or the row starts of a line, that
/// follow the edits of the text in time that does not grow with the items after an edit. They are kept in
/// chunks of a summary tree, each item relative to where its chunk begins. The chunks follow one another
/// without gaps from offset 0, each but the first beginning where its first item does, so that an edit only
/// remakes the chunks that it touches: those after it move with a change to the size of the one before them.
/// Copies are cheap and share the chunks; lookups take logarithmic time.
///
/// `Placing::start(item)` is where an item starts, and `Placing::moved(item, delta)` is the item moved by
/// `delta` bytes. Items start at strictly ascending offsets, and each ends by where the next one starts and
/// by the end of the list.
template <typename Item, typename Placing, size_t Capacity>
class ChunkedList {
public:
    using Chunk = OffsetChunk<Item, Capacity>;
    class Iterator;
    class Builder;

    ChunkedList() = default;
    /// Of `items`, in order, which lie in the first `extent` bytes.
    ChunkedList(std::span<const Item> items, size_t extent);

    size_t size() const { return chunks_.summary().count; }
    bool empty() const { return size() == 0; }
    /// Where the last chunk ends: the size of the text, or any offset from the end of the last item on.
    size_t extent() const { return chunks_.summary().bytes; }

    /// `index` is below `size()`.
    Item operator[](size_t index) const {
        VERIFY(index < size());
        const auto [chunk, before] = chunk_of(index);
        return moved(chunk->items[index - before.count], before.bytes);
    }
    Item front() const { return (*this)[0]; }
    Item back() const { return (*this)[size() - 1]; }

    /// From where the item at `index` starts to where the next does, or to the extent after the last.
    Range reach(size_t index) const {
        VERIFY(index < size());
        const auto [chunk, before] = chunk_of(index);
        const size_t position = index - before.count;
        const size_t next =
            position + 1 < chunk->count ? Placing::start(chunk->items[position + 1]) : chunk->bytes;
        return {before.bytes + Placing::start(chunk->items[position]), before.bytes + next};
    }

    /// How many items come before `offset`, which is the index of the first that does not. `precedes(item,
    /// at)` is asked of an item and an offset that are both relative to the item's chunk, and must hold for
    /// every item of a chunk at any offset from the chunk's end on, as one that compares where an item starts
    /// or ends does.
    template <typename Precedes>
    size_t count_before(size_t offset, Precedes precedes) const {
        const auto [chunk, before] = chunk_at(offset);
        if (!chunk)
            return 0;
        const auto list = chunk->list();
        const size_t at = offset - before.bytes;
        return before.count + size_t(std::ranges::partition_point(
                                         list, [&](const Item& item) { return precedes(item, at); }) -
                                     list.begin());
    }

    Iterator begin() const { return from(0); }
    std::default_sentinel_t end() const { return {}; }
    /// From the item at `index`.
    Iterator from(size_t index) const {
        const auto chunk = chunks_.seek(&OffsetChunkSummary::count, index);
        return Iterator(chunk, chunk ? index - chunk.before().count : 0);
    }

    /// Calls `visit` with each of the items with the given indexes, as far as there are any, in order.
    template <typename Visit>
    void for_each(Range indexes, Visit visit) const {
        indexes = indexes.clamped_to({0, size()});
        size_t index = indexes.start;
        for (auto chunk = chunks_.seek(&OffsetChunkSummary::count, index); chunk && index < indexes.end;
             ++chunk) {
            const size_t base = chunk.before().bytes;
            const auto list = chunk->list();
            for (size_t position = index - chunk.before().count;
                 position < list.size() && index < indexes.end; ++position, ++index)
                visit(moved(list[position], base));
        }
    }

    /// The items with the given indexes, as far as there are any.
    std::vector<Item> slice(Range indexes) const {
        std::vector<Item> items;
        items.reserve(indexes.clamped_to({0, size()}).size());
        for_each(indexes, [&](const Item& item) { items.push_back(item); });
        return items;
    }

    /// Whether one is an unchanged copy of the other.
    bool is_same(const ChunkedList& other) const { return chunks_.is_same(other.chunks_); }

private:
    using Chunks = SumTree<Chunk>;
    using Place = typename Chunks::Place;

    explicit ChunkedList(Chunks chunks) : chunks_(std::move(chunks)) {}

    static Item moved(const Item& item, size_t base) { return Placing::moved(item, ptrdiff_t(base)); }

    /// That of a list that has no other, as short ones have: found without a walk down the tree.
    const Chunk* only_chunk() const {
        const auto leaf = chunks_.only_leaf();
        return leaf.size() == 1 ? leaf.data() : nullptr;
    }
    /// The chunk that holds the item at `index`, which is below `size()`.
    Place chunk_of(size_t index) const {
        if (const Chunk* only = only_chunk())
            return {only, {}};
        return chunks_.place(&OffsetChunkSummary::count, index);
    }
    /// The chunk that holds `offset`, or the last one; none if there are no items.
    Place chunk_at(size_t offset) const {
        if (const Chunk* only = only_chunk())
            return {only, {}};
        const Place place = chunks_.place(&OffsetChunkSummary::bytes, offset);
        return place.item || chunks_.empty() ? place : chunk_of(size() - 1);
    }

    /// None when there are no items; none of them is empty.
    Chunks chunks_;
};

/// Stands on an item or after the last one. It keeps the list as it was when it was made.
template <typename Item, typename Placing, size_t Capacity>
class ChunkedList<Item, Placing, Capacity>::Iterator {
public:
    using value_type = Item;
    using difference_type = ptrdiff_t;

    Item operator*() const { return moved(chunk_->items[position_], chunk_.before().bytes); }
    size_t index() const { return chunk_.before().count + position_; }
    bool operator==(std::default_sentinel_t) const { return !chunk_; }

    Iterator& operator++() {
        ++position_;
        skip_passed();
        return *this;
    }
    Iterator operator++(int) {
        Iterator before = *this;
        ++*this;
        return before;
    }

private:
    friend class ChunkedList;

    Iterator(typename Chunks::Cursor chunk, size_t position) : chunk_(std::move(chunk)), position_(position) {
        skip_passed();
    }
    void skip_passed() {
        while (chunk_ && position_ >= chunk_->count) {
            position_ = 0;
            ++chunk_;
        }
    }

    typename Chunks::Cursor chunk_;
    size_t position_ = 0;
};

/// Makes a list from its items in order, or from those of an earlier version of it: the items before an edit
/// are kept, those that the edit made are added, and those after it are taken over, sharing the chunks that
/// hold nothing else, in one change of the tree.
template <typename Item, typename Placing, size_t Capacity>
class ChunkedList<Item, Placing, Capacity>::Builder {
public:
    Builder() = default;
    /// Starts with the first `count` items of `list`.
    Builder(const ChunkedList& list, size_t count) : earlier_(list.chunks_) {
        VERIFY(count <= list.size());
        if (count == 0)
            return;
        // The chunk that the last item kept is in is made again, with whatever follows it.
        remade_ = earlier_.seek(&OffsetChunkSummary::count, count - 1).index();
        if (remade_ > 0 && earlier_[remade_ - 1].count < sparse)
            --remade_;
        const auto chunk = earlier_.cursor_at(remade_);
        pending_start_ = chunk.before().bytes;
        list.for_each({chunk.before().count, count}, [&](const Item& item) { pending_.push_back(item); });
        count_ = count;
        last_ = pending_.back();
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    /// The last item so far. There is one.
    const Item& back() const { return last_; }

    /// `item` starts after the last one so far.
    void push_back(const Item& item) {
        VERIFY(!resumed_ && (count_ == 0 || Placing::start(item) > Placing::start(last_)));
        pending_.push_back(item);
        ++count_;
        last_ = item;
        // A full chunk is made once there are enough items after it for a half full one, so that no chunk
        // but a list's only one need be small.
        if (pending_.size() < 2 * Capacity)
            return;
        const size_t next = Placing::start(pending_[Capacity]);
        add_chunk(chunk_from(std::span(pending_).first(Capacity), pending_start_, next));
        pending_start_ = next;
        pending_.erase(pending_.begin(), pending_.begin() + Capacity);
    }

    /// Takes over the items of `list` from the one at `from` on, moved by `delta`. They must come after those
    /// so far, and `list` be the one that the builder started with; the builder is whole after it.
    void append(const ChunkedList& list, size_t from, ptrdiff_t delta) {
        VERIFY(list.chunks_.is_same(earlier_) && !resumed_);
        if (from >= list.size())
            return;
        auto chunk = earlier_.seek(&OffsetChunkSummary::count, from);
        // The rest of the chunk that holds the first item taken over is made again with the pending items,
        // and so is a sparse one after it; the chunks after those are shared as they are, since their items
        // count from where each begins.
        size_t end = 0;
        size_t taken = 0;
        size_t resumed = 0;
        for (size_t first = from - chunk.before().count, remade = 0; remade < 2; first = 0, ++remade) {
            const ptrdiff_t base = ptrdiff_t(chunk.before().bytes) + delta;
            for (const Item& item : chunk->list().subspan(first))
                push_back(Placing::moved(item, base));
            end = chunk.before().bytes + chunk->bytes;
            taken = chunk.before().count + chunk->count;
            resumed = chunk.index() + 1;
            ++chunk;
            if (!chunk || chunk->count >= sparse)
                break;
        }
        flush(offset_by(end, delta));
        resumed_ = resumed;
        count_ += list.size() - taken;
        last_ = Placing::moved(list.back(), delta);
    }

    ChunkedList finish(size_t extent) && {
        if (!resumed_)
            flush(extent);
        Chunks chunks = std::move(earlier_);
        const size_t resumed = resumed_.value_or(chunks.size());
        if (built_.empty()) {
            chunks.splice({remade_, resumed}, std::move(chunks_));
        } else {
            built_.append(Chunks(std::move(chunks_)));
            Chunks after = chunks.slice({resumed, chunks.size()});
            chunks.splice({remade_, chunks.size()}, {});
            chunks.append(std::move(built_));
            chunks.append(std::move(after));
        }
        VERIFY(chunks.empty() || chunks.summary().bytes == extent);
        return ChunkedList(std::move(chunks));
    }

private:
    /// Sparse neighbours are made again with the chunks that an edit touches, so that chunks thinned by edits
    /// do not pile up.
    static constexpr size_t sparse = Capacity / 2;
    /// How many new chunks are gathered before they join the tree. A long list is thus never held whole in
    /// one buffer, which would be copied as it grew and have its pages mapped afresh on every build.
    static constexpr size_t batch = 256;

    /// The chunk of `items`, at offsets of the list, that takes up the list from `begin` to `end`.
    static Chunk chunk_from(std::span<const Item> items, size_t begin, size_t end) {
        VERIFY(!items.empty() && items.size() <= Capacity &&
               (begin == 0 || Placing::start(items.front()) == begin) && Placing::start(items.back()) <= end);
        Chunk chunk{.bytes = end - begin, .count = uint32_t(items.size())};
        for (size_t index = 0; index < items.size(); ++index)
            chunk.items[index] = Placing::moved(items[index], -ptrdiff_t(begin));
        return chunk;
    }

    void add_chunk(const Chunk& chunk) {
        if (chunks_.size() == batch) {
            built_.append(Chunks(std::move(chunks_)));
            chunks_.clear();
        }
        chunks_.push_back(chunk);
    }

    /// Turns the pending items into chunks, the last of which ends at `end`.
    void flush(size_t end) {
        const size_t size = pending_.size();
        const size_t count = (size + Capacity - 1) / Capacity;
        for (size_t chunk = 0; chunk < count; ++chunk) {
            const size_t first = size * chunk / count;
            const size_t last = size * (chunk + 1) / count;
            add_chunk(chunk_from(std::span(pending_).subspan(first, last - first),
                                 chunk == 0 ? pending_start_ : Placing::start(pending_[first]),
                                 last == size ? end : Placing::start(pending_[last])));
        }
        pending_.clear();
        pending_start_ = end;
    }

    /// The chunks of the earlier list. The new ones take the place of those from `remade_` up to `resumed_`,
    /// or to the end.
    Chunks earlier_;
    size_t remade_ = 0;
    std::optional<size_t> resumed_;
    /// After the chunks kept of `earlier_`, those of `built_` and then these cover the list up to
    /// `pending_start_`.
    Chunks built_;
    std::vector<Chunk> chunks_;
    /// Items that are not yet in a chunk, at offsets of the list. They go into chunks that begin at
    /// `pending_start_`.
    std::vector<Item> pending_;
    size_t pending_start_ = 0;
    size_t count_ = 0;
    Item last_{};
};

template <typename Item, typename Placing, size_t Capacity>
ChunkedList<Item, Placing, Capacity>::ChunkedList(std::span<const Item> items, size_t extent) {
    Builder builder;
    for (const Item& item : items)
        builder.push_back(item);
    *this = std::move(builder).finish(extent);
}

}  // namespace quorbin
