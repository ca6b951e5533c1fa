#include "os/shared_memory.h"
#include "testing/results.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quorbin::os {
namespace {

using test::must;

// Another process maps the memory through the descriptor: what is written through the mapping is what the
// descriptor reads, and it stays so once the memory has moved to another owner.
TEST(SharedMemory, WhatIsWrittenIsWhatTheDescriptorReads) {
    SharedMemory memory = must(SharedMemory::create("test", 3 * 4096 + 5));
    ASSERT_EQ(memory.bytes().size(), 3 * 4096 + 5);
    memory.bytes().back() = 7;
    memory.bytes()[4096] = 9;

    const SharedMemory moved = std::move(memory);
    EXPECT_TRUE(memory.bytes().empty());
    std::uint8_t read[2] = {};
    ASSERT_EQ(pread(moved.descriptor().number(), &read[0], 1, 4096), 1);
    ASSERT_EQ(pread(moved.descriptor().number(), &read[1], 1, 3 * 4096 + 4), 1);
    EXPECT_EQ(read[0], 9);
    EXPECT_EQ(read[1], 7);
}

TEST(SharedMemory, OfNoBytesIsRefused) {
    EXPECT_FALSE(SharedMemory::create("test", 0));
}

}  // namespace
}  // namespace quorbin::os
