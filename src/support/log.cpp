/*
 * Passes records that meet the threshold to one sink shared by all threads. The level is checked
 * without a lock; the mutex is then held for the whole call of the sink, so records come one at a
 * time and a sink must not call set_sink().
 */
#include "support/log.h"

#include "support/scope_exit.h"
#include "support/strings.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace quorbin::log {
namespace {

struct Output {
    std::mutex mutex;
    Sink sink;
};

Output& output() {
    static auto* const instance = new Output;  // Never destroyed: threads may log while the program exits.
    return *instance;
}

std::atomic<Level> threshold = Level::Info;

// Cuts at the last "src/" and the last dot; a path without "src/" keeps its folders.
std::string_view target_of(std::string_view file) {
    if (const auto halves = rsplit_once(file, "src/"))
        file = halves->second;
    return file.substr(0, file.rfind('.'));
}

void write_to_standard_error(const Record& record) {
    const std::string line = fmt::format("{} {}: {}\n", name(record.level), record.target, record.message);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string_view name(Level level) {
    // Indexed by level, so the order must match the enum's.
    constexpr std::array names = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
    return names[std::to_underlying(level)];
}

Sink set_sink(Sink sink) {
    const std::scoped_lock lock(output().mutex);
    return std::exchange(output().sink, std::move(sink));
}

void set_level(Level level) {
    threshold = level;
}

bool is_enabled(Level level) {
    return level <= threshold.load(std::memory_order_relaxed);
}

void write(Level level, std::string_view message, std::source_location where) {
    // Per thread, so other threads still log while a sink runs. Without it, a sink that logs would
    // lock the mutex a second time on its own thread.
    thread_local bool inside_sink = false;
    if (!is_enabled(level) || inside_sink)
        return;
    inside_sink = true;
    const ScopeExit leave([] { inside_sink = false; });

    const Record record{level, target_of(where.file_name()), message};
    const std::scoped_lock lock(output().mutex);
    if (output().sink)
        output().sink(record);
    else
        write_to_standard_error(record);
}

}  // namespace quorbin::log
