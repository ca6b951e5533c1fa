#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBIN_NODE_HEAP_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QUORBIN_NODE_HEAP_CHECKED)
#define QUORBIN_NODE_HEAP_CHECKED 1
#endif
#if !defined(QUORBIN_NODE_HEAP_CHECKED)
#define QUORBIN_NODE_HEAP_CHECKED 0
#endif

namespace quorbin::syntax {

/// Where the runtime's memory comes from. A syntax tree is hundreds of thousands of small blocks, each a node
/// and its children, of many sizes: the C library's heap adds a header to each and rounds it to 16 bytes,
/// about an eighth of a book's tree. Blocks of up to `largest` bytes are cut here from slabs that each hold
/// one size, a multiple of 8 bytes, with no header: the slab a block lies in tells its size. Larger blocks,
/// and all of them once the reserved addresses run out, come from the C library.
///
/// Under the address sanitizer each block is followed by a poisoned gap and a freed block is handed out again
/// only once its slab's untouched blocks are used up, so that an overflow into the next block and a read of a
/// freed one that has just been made again are still seen.
///
/// Each thread cuts its blocks from slabs of its own arena, as the C library does, so that a tree kept is not
/// spread over the slabs of the trees that other threads made beside it and then freed. Any thread may free
/// or resize a block that another thread made, into the slab it came from: trees are freed on a thread of
/// their own. A slab that empties is kept for the next one needed, up to `warm_slabs` of them. When that many
/// lie empty, half of them, those furthest into the addresses, go back to the system together, adjacent
/// ones in one call: each call has every processor that ran the program drop its cached addresses.
///
/// A heap made `per_thread` has each thread keep up to `cached` freed blocks of each size of its own arena
/// for its next ones, which it takes and frees without a lock, and take blocks from their slabs a few at a
/// time; a block of another arena goes back to its slab as it is freed. Such a
/// heap must outlive the threads that use it, which give their blocks back as they end, or as they use
/// another heap. The address sanitizer's heap keeps none, so that a freed block is still seen as freed.
class NodeHeap {
public:
    static constexpr size_t largest = 512;
    static constexpr size_t slab_bytes = size_t{16} << 10;
    static constexpr std::uint32_t warm_slabs = 32;
    static constexpr std::uint32_t given_back_together = warm_slabs / 2;
    static constexpr std::uint32_t cached = 16;
    static constexpr size_t granule = 8;
#if QUORBIN_NODE_HEAP_CHECKED
    /// The poisoned bytes after each block.
    static constexpr size_t gap = granule;
#else
    static constexpr size_t gap = 0;
#endif
    /// The bytes that a block of `size` takes in its slab.
    static constexpr size_t footprint(size_t size) { return (size + gap + granule - 1) / granule * granule; }

    /// Reserves `reserve` bytes of addresses, which cost nothing until they are used.
    explicit NodeHeap(size_t reserve, bool per_thread = false);
    NodeHeap(const NodeHeap&) = delete;
    NodeHeap& operator=(const NodeHeap&) = delete;
    ~NodeHeap();

    /// The heap that the runtime uses, made the first time it is asked for, and never freed.
    static NodeHeap& shared();

    void* allocate(size_t size);
    void* allocate_zeroed(size_t count, size_t size);
    /// Like `realloc`: keeps the first bytes, up to the smaller size.
    void* resize(void* block, size_t size);
    void release(void* block);

    /// Gives the blocks that the calling thread keeps back to their slabs.
    void give_back_cached();

    bool owns(const void* block) const;
    /// The bytes of the slabs that hold blocks, or are kept for the next ones.
    size_t held() const;

private:
    static constexpr std::uint32_t none = UINT32_MAX;
    static constexpr size_t arenas = 8;
#if QUORBIN_NODE_HEAP_CHECKED
    /// The slabs cut since the last ones shown to the leak checker, as one of its root regions.
    static constexpr std::uint32_t slabs_shown = 64;
#endif
    static constexpr size_t sizes = (largest + gap) / granule;

    struct Slab {
        std::uint32_t free = none;    // offset of the first freed block, each holding the next one's
        std::uint32_t untouched = 0;  // offset of the first block never handed out
        std::uint32_t live = 0;
        std::uint32_t previous = none;
        std::uint32_t next = none;  // the next slab with room of its size, or the next spare slab
        std::uint8_t size = 0;
        std::uint8_t arena = 0;
        bool listed = false;  // in its size's list of slabs with room
    };

    /// The slabs of one size in one arena with room for another block.
    struct alignas(64) Size {
        std::mutex lock;
        std::uint32_t with_room = none;
    };

    /// The freed blocks that one thread keeps, of each size, each holding the next one's address.
    struct Cache {
        struct Bin {
            std::byte* first = nullptr;
            std::uint32_t count = 0;
        };
        NodeHeap* heap = nullptr;
        bool closed = false;  // the thread is ending
        std::array<Bin, sizes> bins{};
    };
    struct Closer {
        ~Closer();
    };
    static thread_local Cache cache_;

    static size_t size_of(size_t size_index) { return (size_index + 1) * granule; }
    std::uint32_t slab_of(const void* block) const;
    std::byte* start_of(std::uint32_t slab) const;
    /// Makes the first `size` bytes of a block of `bytes` readable, and the rest not.
    static void hand_out(std::byte* block, size_t size, size_t bytes);

    Size& size_for(const Slab& slab) { return sizes_[slab.arena][slab.size]; }
    /// The calling thread's kept blocks, none when this heap keeps none.
    Cache* own_cache();
    /// A block of the size, from a slab with room or a new one; none when the addresses ran out. Under the
    /// size's lock.
    std::byte* cut(Size& kind, std::uint8_t arena, std::uint8_t size_index);
    /// Puts a block back in its slab, under its size's lock.
    void put(std::byte* block);
    /// Puts up to `count` of the bin's blocks back in their slabs.
    void spill(Cache::Bin& bin, std::uint32_t count);
    void drain(Cache& cache);
    std::uint32_t take_slab(std::uint8_t arena, std::uint8_t size_index);
    void give_back(std::uint32_t slab);
    void link(Size& size, std::uint32_t slab);
    void unlink(Size& size, std::uint32_t slab);

    bool per_thread_ = false;
    std::byte* reserved_ = nullptr;
    size_t reserved_bytes_ = 0;
    std::byte* base_ = nullptr;  // the first slab, aligned to its size
    std::uint32_t slab_count_ = 0;
    Slab* slabs_ = nullptr;
    size_t slabs_bytes_ = 0;

    mutable std::mutex carve_lock_;
    std::uint32_t carved_ = 0;
    std::array<std::uint32_t, warm_slabs> warm_{};  // empty slabs still in memory
    std::uint32_t warm_count_ = 0;
    std::uint32_t cold_ = none;  // empty slabs given back to the system
    std::uint32_t cold_count_ = 0;

    std::array<std::array<Size, sizes>, arenas> sizes_;
};

/// Has the runtime take its memory from `NodeHeap::shared()`: called before the first parser, query or
/// cursor.
void use_node_heap();

}  // namespace quorbin::syntax
