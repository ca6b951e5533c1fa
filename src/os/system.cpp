#include "os/system.h"

#include "support/saturating.h"

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>

namespace quorbin::os {

int process_id() {
    return getpid();
}

std::string host_name() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (gethostname(name.data(), name.size()) != 0)
        return {};
    name.back() = '\0';  // A name that was cut short may lack its end.
    return name.data();
}

std::uint64_t milliseconds_since_epoch() {
    using namespace std::chrono;
    return saturating_cast<std::uint64_t>(
        floor<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::uint64_t seconds_since_epoch() {
    using namespace std::chrono;
    return saturating_cast<std::uint64_t>(floor<seconds>(system_clock::now().time_since_epoch()).count());
}

std::optional<std::string> environment_variable(const char* name) {
    if (const char* value = std::getenv(name))
        return value;
    return std::nullopt;
}

void set_environment_variable(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

void name_this_thread(std::string name) {
    constexpr size_t longest_name = 15;
    name.resize(std::min(name.size(), longest_name));
    pthread_setname_np(pthread_self(), name.c_str());
}

void map_large_blocks_directly() {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORBIN_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORBIN_SANITIZER_ALLOCATOR 1
#endif

void return_free_memory() {
    // Under a sanitizer its own allocator holds the heap, and the system allocator's arenas, never used, were
    // never set up: trimming them from two threads at once raced to set them up and read a null arena.
#ifndef QUORBIN_SANITIZER_ALLOCATOR
    // One trim at a time, since the others would only wait on the arenas' locks. But the one under way may
    // have passed an arena before the caller freed into it: it goes round once more for those who asked
    // meanwhile, or a pool that trims only once in a quiet would keep what its jobs freed.
    static std::atomic<unsigned> asked = 0;
    unsigned seen = asked.fetch_add(1, std::memory_order_acq_rel);
    if (seen != 0)
        return;
    seen = 1;
    do
        malloc_trim(0);
    while (!asked.compare_exchange_strong(seen, 0, std::memory_order_acq_rel));
#endif
}

}  // namespace quorbin::os
