#include "support/strings.h"
#include "syntax/node_heap.h"
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <barrier>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace quorbin::syntax {
namespace {

constexpr size_t reserve = size_t{64} << 20;

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char fill;
};

Block filled(NodeHeap& heap, size_t size, unsigned char fill) {
    auto* bytes = static_cast<unsigned char*>(heap.allocate(size));
    std::memset(bytes, fill, size);
    return {bytes, size, fill};
}

bool intact(const Block& block) {
    for (size_t i = 0; i < block.size; ++i)
        if (block.bytes[i] != block.fill)
            return false;
    return true;
}

/// Each case with a heap whose threads keep freed blocks, as the runtime's does, and one whose threads keep
/// none.
class NodeHeaps : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(PerThread, NodeHeaps, ::testing::Bool());

TEST_P(NodeHeaps, BlocksOfEverySizeKeepTheirBytesAndEmptiedSlabsGoBack) {
    NodeHeap heap(reserve, GetParam());
    std::mt19937 random(7);
    std::vector<Block> blocks;
    for (int i = 0; i < 60000; ++i) {
        const size_t size = 1 + random() % (NodeHeap::largest + 200);
        blocks.push_back(filled(heap, size, static_cast<unsigned char>(i)));
        EXPECT_EQ(heap.owns(blocks.back().bytes), size <= NodeHeap::largest) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().bytes) % 8, 0u);
        // Free a third as we go, so that freed blocks are handed out again among the new ones.
        if (random() % 3 == 0) {
            const size_t gone = random() % blocks.size();
            ASSERT_TRUE(intact(blocks[gone]));
            heap.release(blocks[gone].bytes);
            blocks[gone] = blocks.back();
            blocks.pop_back();
        }
    }
    const size_t held = heap.held();
    EXPECT_GT(held, 10 * NodeHeap::slab_bytes);
    // Blocks are cut to a multiple of 8 bytes, with nothing between them but the sanitizer's gap.
    size_t small_bytes = 0;
    for (const Block& block : blocks)
        if (block.size <= NodeHeap::largest)
            small_bytes += NodeHeap::footprint(block.size);
    EXPECT_LT(held, small_bytes + 64 * 2 * NodeHeap::slab_bytes);

    for (const Block& block : blocks) {
        ASSERT_TRUE(intact(block));
        heap.release(block.bytes);
    }
    heap.give_back_cached();
    // Half the empty slabs go back together whenever as many lie empty as are kept.
    EXPECT_GE(heap.held(), (NodeHeap::warm_slabs - NodeHeap::given_back_together) * NodeHeap::slab_bytes);
    EXPECT_LT(heap.held(), NodeHeap::warm_slabs * NodeHeap::slab_bytes);
    heap.release(nullptr);
}

TEST(NodeHeap, ResizingKeepsTheFirstBytesWhereverTheBlockGoes) {
    NodeHeap heap(reserve);
    // A block of the C library stays there whatever its new size, as the C library may resize it in place.
    struct Case {
        size_t from, to;
        std::optional<bool> stays;
        bool ours;
    };
    for (const Case& resize :
         {Case{20, 24, true, true}, Case{24, 17, true, true}, Case{24, 16, false, true},
          Case{16, 100, false, true}, Case{100, 3, false, true}, Case{300, 4000, false, false},
          Case{4000, 30, std::nullopt, false}, Case{5000, 9000, std::nullopt, false}}) {
        const Block block = filled(heap, resize.from, 0x5a);
        auto* moved = static_cast<unsigned char*>(heap.resize(block.bytes, resize.to));
        if (resize.stays)
            EXPECT_EQ(moved == block.bytes, *resize.stays) << resize.from << " to " << resize.to;
        EXPECT_EQ(heap.owns(moved), resize.ours) << resize.from << " to " << resize.to;
        EXPECT_TRUE(intact({moved, std::min(resize.from, resize.to), 0x5a}))
            << resize.from << " to " << resize.to;
        std::memset(moved, 1, resize.to);
        heap.release(moved);
    }
    auto* fresh = static_cast<unsigned char*>(heap.resize(nullptr, 40));
    auto* zeroed = static_cast<unsigned char*>(heap.allocate_zeroed(5, 8));
    EXPECT_TRUE(heap.owns(fresh) && heap.owns(zeroed));
    EXPECT_TRUE(intact({zeroed, 40, 0}));
    EXPECT_EQ(heap.allocate_zeroed(SIZE_MAX / 2, 4), nullptr);
    heap.release(fresh);
    heap.release(zeroed);
}

TEST(NodeHeap, OnceItsAddressesRunOutBlocksComeFromTheCLibrary) {
    NodeHeap heap(2 * NodeHeap::slab_bytes);
    std::vector<Block> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(filled(heap, 64, static_cast<unsigned char>(i)));
    EXPECT_TRUE(heap.owns(blocks.front().bytes));
    EXPECT_FALSE(heap.owns(blocks.back().bytes));
    EXPECT_EQ(heap.held(), 2 * NodeHeap::slab_bytes);
    for (Block& block : blocks) {
        ASSERT_TRUE(intact(block));
        block.bytes = static_cast<unsigned char*>(heap.resize(block.bytes, 72));
        ASSERT_TRUE(intact({block.bytes, 64, block.fill}));
        heap.release(block.bytes);
    }
    // Its slabs, emptied, are cut again.
    void* again = heap.allocate(200);
    EXPECT_TRUE(heap.owns(again));
    heap.release(again);
}

TEST_P(NodeHeaps, BlocksMadeOnOneThreadAreFreedOnOthers) {
    NodeHeap heap(reserve, GetParam());
    constexpr int threads = 4, rounds = 20000;
    std::vector<std::vector<Block>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937 random(t);
            for (int i = 0; i < rounds; ++i)
                made[t].push_back(filled(heap, 1 + random() % 200, static_cast<unsigned char>(t * 31 + i)));
        });
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    // Each thread frees another's blocks while it makes and frees its own.
    std::vector<int> faults(threads);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937 random(t + 100);
            for (const Block& block : made[(t + 1) % threads]) {
                faults[t] += !intact(block);
                heap.release(block.bytes);
                const Block own = filled(heap, 1 + random() % 300, 0xee);
                faults[t] += !intact(own);
                heap.release(own.bytes);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(faults, std::vector<int>(threads));
    EXPECT_LE(heap.held(), NodeHeap::warm_slabs * NodeHeap::slab_bytes);
}

TEST_P(NodeHeaps, ABlockFreedOnAnotherThreadGoesBackWhileItsOwnThreadCutsMoreFromItsSlab) {
    NodeHeap heap(reserve, GetParam());
    constexpr int count = 100000;
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Block> handed;
    bool done = false;
    int faults = 0, dropped_faults = 0;
    // As trees go to the drop thread: one thread makes blocks of one size, frees some and hands the others
    // over, so that the two threads work in the same slabs at once.
    std::thread dropper([&] {
        for (;;) {
            std::unique_lock held(lock);
            ready.wait(held, [&] { return done || !handed.empty(); });
            if (handed.empty())
                return;
            const Block block = handed.front();
            handed.pop_front();
            held.unlock();
            dropped_faults += !intact(block);
            heap.release(block.bytes);
        }
    });
    for (int i = 0; i < count; ++i) {
        const Block block = filled(heap, 96, static_cast<unsigned char>(i));
        if (i % 3 == 0) {
            faults += !intact(block);
            heap.release(block.bytes);
            continue;
        }
        const std::scoped_lock held(lock);
        handed.push_back(block);
        ready.notify_one();
    }
    {
        const std::scoped_lock held(lock);
        done = true;
        ready.notify_one();
    }
    dropper.join();
    heap.give_back_cached();
    EXPECT_EQ(faults + dropped_faults, 0);
    EXPECT_LE(heap.held(), NodeHeap::warm_slabs * NodeHeap::slab_bytes);
}

TEST_P(NodeHeaps, AThreadThatFreesAnothersTreesHoldsNoneOfTheirSlabs) {
    NodeHeap heap(reserve, GetParam());
    // As the drop thread frees a tree that a parser made: blocks of several sizes, six slabs of each.
    std::vector<Block> made;
    std::thread maker([&] {
        for (size_t size = 24; size <= 200; size += 16)
            for (size_t i = 0; i < 6 * (NodeHeap::slab_bytes / NodeHeap::footprint(size)); ++i)
                made.push_back(filled(heap, size, static_cast<unsigned char>(size)));
    });
    maker.join();
    std::barrier freed(2);
    int faults = 0;
    std::thread dropper([&] {
        for (const Block& block : made) {
            faults += !intact(block);
            heap.release(block.bytes);
        }
        freed.arrive_and_wait();
        freed.arrive_and_wait();  // alive, as the drop thread stays, while its slabs are counted
    });
    freed.arrive_and_wait();
    EXPECT_EQ(faults, 0);
    // Every slab emptied: kept for the next ones, or given back.
    EXPECT_LT(heap.held(), NodeHeap::warm_slabs * NodeHeap::slab_bytes);
    freed.arrive_and_wait();
    dropper.join();
}

TEST(NodeHeap, BlocksKeptByOneThreadAreNotSpreadOverTheSlabsOfAnothersFreedOnes) {
    NodeHeap heap(reserve);
    constexpr int count = 40000, step = 50;
    std::vector<Block> kept, freed;
    std::barrier turns(2);
    auto make = [&](std::vector<Block>& blocks) {
        for (int i = 0; i < count; ++i) {
            blocks.push_back(filled(heap, 96, 1));
            if (i % step == 0)
                turns.arrive_and_wait();
        }
    };
    std::thread keeper(make, std::ref(kept)), other(make, std::ref(freed));
    keeper.join();
    other.join();
    for (const Block& block : freed)
        heap.release(block.bytes);
    // The kept blocks fill their slabs; each slab of the other's emptied and is kept or given back.
    constexpr size_t per_slab = NodeHeap::slab_bytes / NodeHeap::footprint(96);
    EXPECT_LE(heap.held(), ((count + per_slab - 1) / per_slab + NodeHeap::warm_slabs) * NodeHeap::slab_bytes);
    for (const Block& block : kept)
        heap.release(block.bytes);
}

#if QUORBIN_NODE_HEAP_CHECKED
#include <sanitizer/lsan_interface.h>

TEST(NodeHeap, TheAddressSanitizerSeesAFreedBlockReadAndAnOverflow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NodeHeap heap(reserve);
    struct Case {
        const char* fault;
        size_t size;
        size_t read;  // the byte read, from the block's start
        bool freed;
        bool made_again;  // another block of its size made after it was freed
        bool freed_again = false;
    };
    for (const Case& fault : {Case{"a freed block", 40, 8, true, false},
                              Case{"a freed block whose size was made again", 40, 8, true, true},
                              Case{"the byte after a block cut to its size", 40, 40, false, false},
                              Case{"the byte after a block rounded up", 20, 20, false, false},
                              Case{"a block freed twice", 40, 0, true, false, true}}) {
        // Neighbours on both sides, so that the faulty byte is no untouched one.
        void* before = heap.allocate(fault.size);
        auto* block = static_cast<char*>(heap.allocate(fault.size));
        void* after = heap.allocate(fault.size);
        std::memset(block, 1, fault.size);
        if (fault.freed)
            heap.release(block);
        void* again = fault.made_again ? heap.allocate(fault.size) : nullptr;
        EXPECT_DEATH(fault.freed_again ? heap.release(block)
                                       : (void)*static_cast<volatile char*>(block + fault.read),
                     "use-after-poison")
            << fault.fault;
        heap.release(again);
        if (!fault.freed)
            heap.release(block);
        heap.release(before);
        heap.release(after);
    }
}

TEST(NodeHeap, TheLeakCheckerSeesTheBlocksThatOnlyItsBlocksPointTo) {
    NodeHeap heap(reserve);
    std::vector<void*> blocks;
    // Far enough into the addresses that the slab is not among the first ones cut.
    for (int i = 0; i < 40000; ++i)
        blocks.push_back(heap.allocate(256));
    // Made on a thread that then ends, so that no stack of a live thread holds the pointer.
    std::thread([&] {
        void* pointed_to = std::malloc(100);
        std::memcpy(blocks.back(), &pointed_to, sizeof pointed_to);
    }).join();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    void* pointed_to = nullptr;
    std::memcpy(&pointed_to, blocks.back(), sizeof pointed_to);
    std::free(pointed_to);
    for (void* block : blocks)
        heap.release(block);
}
#endif

TEST(NodeHeap, TheRuntimeKeepsItsTreesThere) {
    const std::string text = repeat("\\section{Size} A line with $x^2 + y_i$ and \\emph{words}.\n", 4000);
    const size_t before = NodeHeap::shared().held();
    size_t with_tree = 0;
    {
        std::optional<Tree> tree = Parser(Language::latex()).parse(text);
        ASSERT_TRUE(tree);
        with_tree = NodeHeap::shared().held();
        EXPECT_GT(with_tree, before + 2 * 1024 * 1024);
        // A clone shares the nodes, which stay until both are gone.
        Tree clone = tree->clone();
        tree.reset();
        EXPECT_EQ(clone.root().to_string(), Parser(Language::latex()).parse(text)->root().to_string());
    }
    EXPECT_LT(NodeHeap::shared().held(), before + (with_tree - before) / 8);
}

}  // namespace
}  // namespace quorbin::syntax
