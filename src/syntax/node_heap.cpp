#include "syntax/node_heap.h"

#include <sys/mman.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <span>

#if QUORBIN_NODE_HEAP_CHECKED
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define QUORBIN_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QUORBIN_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define QUORBIN_POISON(address, size) ((void)(address), (void)(size))
#define QUORBIN_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace quorbin::syntax {
namespace {

/// The arena of the calling thread: threads take them in turn.
std::uint8_t own_arena(size_t arenas) {
    static std::atomic<std::uint32_t> next{0};
    thread_local const auto arena =
        static_cast<std::uint8_t>(next.fetch_add(1, std::memory_order_relaxed) % arenas);
    return arena;
}

void* map(size_t bytes) {
    void* memory =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

}  // namespace

// Storage that lasts as long as its thread, unlike an object destroyed with it: the thread's other objects
// may free blocks as they are destroyed after the one that gives the kept blocks back.
constinit thread_local NodeHeap::Cache NodeHeap::cache_{};

NodeHeap::NodeHeap(size_t reserve, bool per_thread) : per_thread_(per_thread && !QUORBIN_NODE_HEAP_CHECKED) {
    const size_t count = std::min<size_t>(reserve / slab_bytes, none - 1);
    if (count == 0)
        return;
    reserved_bytes_ = (count + 1) * slab_bytes;
    slabs_bytes_ = count * sizeof(Slab);
    reserved_ = static_cast<std::byte*>(map(reserved_bytes_));
    slabs_ = static_cast<Slab*>(map(slabs_bytes_));
    if (!reserved_ || !slabs_)
        return;  // without the addresses every block comes from the C library
    const auto address = reinterpret_cast<std::uintptr_t>(reserved_);
    base_ = reserved_ + ((slab_bytes - address % slab_bytes) % slab_bytes);
    slab_count_ = static_cast<std::uint32_t>(count);
}

NodeHeap::~NodeHeap() {
    // What this thread keeps goes with the slabs.
    if (cache_.heap == this)
        cache_ = Cache{.closed = cache_.closed};
#if QUORBIN_NODE_HEAP_CHECKED
    for (std::uint32_t first = 0; first < carved_; first += slabs_shown)
        __lsan_unregister_root_region(start_of(first),
                                      size_t{std::min(slabs_shown, slab_count_ - first)} * slab_bytes);
#endif
    if (reserved_) {
        QUORBIN_UNPOISON(base_, size_t{carved_} * slab_bytes);
        munmap(reserved_, reserved_bytes_);
    }
    if (slabs_)
        munmap(slabs_, slabs_bytes_);
}

NodeHeap& NodeHeap::shared() {
#if QUORBIN_NODE_HEAP_CHECKED
    constexpr size_t reserve = size_t{256} << 20;
#else
    constexpr size_t reserve = size_t{4} << 30;
#endif
    // Trees may still be freed on their own thread as the program exits.
    static NodeHeap& heap = *new NodeHeap(reserve, true);
    return heap;
}

bool NodeHeap::owns(const void* block) const {
    const auto* byte = static_cast<const std::byte*>(block);
    return byte >= base_ && byte < base_ + size_t{slab_count_} * slab_bytes;
}

std::uint32_t NodeHeap::slab_of(const void* block) const {
    return static_cast<std::uint32_t>((static_cast<const std::byte*>(block) - base_) / slab_bytes);
}

std::byte* NodeHeap::start_of(std::uint32_t slab) const {
    return base_ + size_t{slab} * slab_bytes;
}

size_t NodeHeap::held() const {
    const std::scoped_lock lock(carve_lock_);
    return size_t{carved_ - cold_count_} * slab_bytes;
}

void NodeHeap::hand_out(std::byte* block, size_t size, size_t bytes) {
    QUORBIN_UNPOISON(block, size);
    QUORBIN_POISON(block + size, bytes - size);
}

void* NodeHeap::allocate(size_t size) {
    size = std::max<size_t>(size, 1);
    if (size > largest || slab_count_ == 0)
        return std::malloc(size);
    const auto index = static_cast<std::uint8_t>((size + gap - 1) / granule);
    const std::uint8_t arena = own_arena(arenas);
    Size& kind = sizes_[arena][index];
    std::byte* block = nullptr;
    if (Cache* cache = own_cache()) {
        Cache::Bin& bin = cache->bins[index];
        if (!bin.first) {
            // Taken a few at a time, for the next ones of this size on this thread.
            const std::scoped_lock lock(kind.lock);
            for (std::uint32_t taken = 0; taken < cached / 2; ++taken) {
                std::byte* more = cut(kind, arena, index);
                if (!more)
                    break;
                std::memcpy(more, &bin.first, sizeof bin.first);
                bin.first = more;
                ++bin.count;
            }
        }
        if (bin.first) {
            block = bin.first;
            std::memcpy(&bin.first, block, sizeof bin.first);
            --bin.count;
        }
    } else {
        const std::scoped_lock lock(kind.lock);
        block = cut(kind, arena, index);
    }
    if (!block)
        return std::malloc(size);
    hand_out(block, size, size_of(index));
    return block;
}

std::byte* NodeHeap::cut(Size& kind, std::uint8_t arena, std::uint8_t index) {
    const size_t bytes = size_of(index);
    std::uint32_t slab_index = kind.with_room;
    if (slab_index == none) {
        slab_index = take_slab(arena, index);
        if (slab_index == none)
            return nullptr;
        link(kind, slab_index);
    }
    Slab& slab = slabs_[slab_index];
    const bool fits = slab.untouched + bytes <= slab_bytes;
    std::byte* block = nullptr;
    // The sanitizer keeps freed blocks out of use for as long as their slab has others.
    if (slab.free != none && (!QUORBIN_NODE_HEAP_CHECKED || !fits)) {
        block = start_of(slab_index) + slab.free;
        QUORBIN_UNPOISON(block, sizeof slab.free);
        std::memcpy(&slab.free, block, sizeof slab.free);
    } else {
        block = start_of(slab_index) + slab.untouched;
        slab.untouched += static_cast<std::uint32_t>(bytes);
    }
    QUORBIN_UNPOISON(block, bytes - gap);
    ++slab.live;
    if (slab.free == none && slab.untouched + bytes > slab_bytes)
        unlink(kind, slab_index);
    return block;
}

void* NodeHeap::allocate_zeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    if (count * size > largest)
        return std::calloc(count, size);
    void* block = allocate(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

void* NodeHeap::resize(void* block, size_t size) {
    if (!block)
        return allocate(size);
    if (!owns(block))
        return std::realloc(block, std::max<size_t>(size, 1));
    const size_t bytes = size_of(slabs_[slab_of(block)].size);
    const size_t held_bytes = bytes - gap;
    if (size <= held_bytes && size > held_bytes - granule) {
        hand_out(static_cast<std::byte*>(block), size, bytes);
        return block;
    }
    void* moved = allocate(size);
    if (!moved)
        return nullptr;
    QUORBIN_UNPOISON(block, held_bytes);  // what the caller did not ask for reads as no fault
    std::memcpy(moved, block, std::min(size, held_bytes));
    release(block);
    return moved;
}

void NodeHeap::release(void* block) {
    if (!block)
        return;
    if (!owns(block)) {
        std::free(block);
        return;
    }
    auto* bytes = static_cast<std::byte*>(block);
    // The slab keeps its arena and size while it holds this block, so they are read before its lock.
    const Slab& slab = slabs_[slab_of(bytes)];
    // Only a block of the thread's own arena is kept, for its next ones of the size. One of another arena,
    // as the blocks of the trees that the drop thread frees, goes back at once: kept, it would hold its
    // slab from the system for as long as the thread makes no block of that size, which the drop thread
    // never does, and handed out again it would spread this thread's trees over that arena's slabs.
    if (Cache* cache = own_cache(); cache && slab.arena == own_arena(arenas)) {
        Cache::Bin& bin = cache->bins[slab.size];
        if (bin.count == cached)
            spill(bin, cached / 2);
        std::memcpy(bytes, &bin.first, sizeof bin.first);
        bin.first = bytes;
        ++bin.count;
        return;
    }
#if QUORBIN_NODE_HEAP_CHECKED
    // A block freed twice is poisoned, and this read has the sanitizer say where.
    (void)*static_cast<volatile const char*>(block);
#endif
    Size& kind = size_for(slab);
    const std::scoped_lock lock(kind.lock);
    put(bytes);
}

void NodeHeap::put(std::byte* block) {
    const std::uint32_t slab_index = slab_of(block);
    Slab& slab = slabs_[slab_index];
    Size& kind = size_for(slab);
    QUORBIN_UNPOISON(block, sizeof slab.free);
    std::memcpy(block, &slab.free, sizeof slab.free);
    slab.free = static_cast<std::uint32_t>(block - start_of(slab_index));
    QUORBIN_POISON(block, size_of(slab.size));
    --slab.live;
    if (slab.live == 0) {
        if (slab.listed)
            unlink(kind, slab_index);
        give_back(slab_index);
    } else if (!slab.listed) {
        link(kind, slab_index);
    }
}

void NodeHeap::spill(Cache::Bin& bin, std::uint32_t count) {
    // Blocks freed one after another mostly come from one arena: its lock is held for as long as they do.
    Size* locked = nullptr;
    std::unique_lock<std::mutex> lock;
    for (; count > 0 && bin.first; --count) {
        std::byte* block = bin.first;
        std::memcpy(&bin.first, block, sizeof bin.first);
        --bin.count;
        Size& kind = size_for(slabs_[slab_of(block)]);
        if (&kind != locked) {
            // One size's lock at a time: two threads spilling in opposite orders would wait on each other.
            lock = {};
            lock = std::unique_lock(kind.lock);
            locked = &kind;
        }
        put(block);
    }
}

NodeHeap::Closer::~Closer() {
    if (cache_.heap)
        cache_.heap->drain(cache_);
    cache_.heap = nullptr;
    cache_.closed = true;
}

NodeHeap::Cache* NodeHeap::own_cache() {
    if (!per_thread_ || cache_.closed)
        return nullptr;
    if (cache_.heap != this) [[unlikely]] {
        thread_local Closer closer;
        (void)closer;
        if (cache_.heap)
            cache_.heap->drain(cache_);
        cache_.heap = this;
    }
    return &cache_;
}

void NodeHeap::drain(Cache& cache) {
    for (Cache::Bin& bin : cache.bins)
        spill(bin, bin.count);
}

void NodeHeap::give_back_cached() {
    if (cache_.heap == this) {
        drain(cache_);
        cache_.heap = nullptr;
    }
}

std::uint32_t NodeHeap::take_slab(std::uint8_t arena, std::uint8_t size_index) {
    const std::scoped_lock lock(carve_lock_);
    std::uint32_t slab_index = none;
    if (warm_count_ > 0) {
        slab_index = warm_[--warm_count_];
    } else if (cold_ != none) {
        slab_index = cold_;
        cold_ = slabs_[slab_index].next;
        --cold_count_;
    } else if (carved_ < slab_count_) {
        slab_index = carved_++;
#if QUORBIN_NODE_HEAP_CHECKED
        // The blocks of the C library that only the runtime's nodes point to would seem to leak. The slabs
        // are shown to the leak checker as they are cut, as it reads all of a region at the exit.
        if (slab_index % slabs_shown == 0)
            __lsan_register_root_region(start_of(slab_index),
                                        size_t{std::min(slabs_shown, slab_count_ - slab_index)} * slab_bytes);
#endif
    } else {
        return none;
    }
    slabs_[slab_index] = Slab{.size = size_index, .arena = arena};
    QUORBIN_POISON(start_of(slab_index), slab_bytes);
    return slab_index;
}

void NodeHeap::give_back(std::uint32_t slab_index) {
    std::array<std::uint32_t, given_back_together> going{};
    {
        const std::scoped_lock lock(carve_lock_);
        warm_[warm_count_++] = slab_index;
        if (warm_count_ < warm_slabs)
            return;
        std::ranges::sort(warm_);
        warm_count_ -= given_back_together;
        std::ranges::copy(std::span(warm_).subspan(warm_count_), going.begin());
    }
    // Given back outside the lock: no other thread reaches these slabs until they are on the list.
    for (size_t first = 0; first < going.size();) {
        size_t end = first + 1;
        while (end < going.size() && going[end] == going[end - 1] + 1)
            ++end;
        madvise(start_of(going[first]), (end - first) * slab_bytes, MADV_DONTNEED);
        first = end;
    }
    const std::scoped_lock lock(carve_lock_);
    for (const std::uint32_t slab : going) {
        slabs_[slab].next = cold_;
        cold_ = slab;
        ++cold_count_;
    }
}

void NodeHeap::link(Size& size, std::uint32_t slab_index) {
    Slab& slab = slabs_[slab_index];
    slab.previous = none;
    slab.next = size.with_room;
    if (size.with_room != none)
        slabs_[size.with_room].previous = slab_index;
    size.with_room = slab_index;
    slab.listed = true;
}

void NodeHeap::unlink(Size& size, std::uint32_t slab_index) {
    Slab& slab = slabs_[slab_index];
    if (slab.previous != none)
        slabs_[slab.previous].next = slab.next;
    else
        size.with_room = slab.next;
    if (slab.next != none)
        slabs_[slab.next].previous = slab.previous;
    slab.previous = slab.next = none;
    slab.listed = false;
}

void use_node_heap() {
    static const bool installed = [] {
        ts_set_allocator(
            [](size_t size) { return NodeHeap::shared().allocate(size); },
            [](size_t count, size_t size) { return NodeHeap::shared().allocate_zeroed(count, size); },
            [](void* block, size_t size) { return NodeHeap::shared().resize(block, size); },
            [](void* block) { NodeHeap::shared().release(block); });
        return true;
    }();
    (void)installed;
}

}  // namespace quorbin::syntax
