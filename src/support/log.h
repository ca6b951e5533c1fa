#pragma once

#include "support/result.h"

#include <fmt/core.h>

#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

/// `log::warn("cannot watch {}: {}", folder, error.chain());` from any thread.
namespace quorbin::log {

enum class Level { Error, Warn, Info, Debug, Trace };

/// "ERROR", "WARN" and so on.
std::string_view name(Level level);

/// The views last only for the call of the sink.
struct Record {
    Level level;
    /// The source file that logged, such as "core/project/project".
    std::string_view target;
    std::string_view message;
};

/// Called with one record at a time. What a sink itself logs is dropped.
using Sink = std::function<void(const Record&)>;

/// Sends records to `sink`, or to the standard error stream if it is empty. Returns the sink it replaces.
Sink set_sink(Sink sink);

/// Drops records that are less severe than `level`, which is `Info` to begin with.
void set_level(Level level);
bool is_enabled(Level level);

void write(Level level, std::string_view message,
           std::source_location where = std::source_location::current());

namespace detail {

/// A checked format string that knows where it was written.
template <typename... Args>
struct LocatedFormat {
    template <typename Text>
    consteval LocatedFormat(const Text& text, std::source_location where = std::source_location::current())
        : text(text), where(where) {}

    fmt::format_string<Args...> text;
    std::source_location where;
};

template <Level level>
struct Logger {
    template <typename... Args>
    void operator()(LocatedFormat<std::type_identity_t<Args>...> format, Args&&... args) const {
        if (is_enabled(level))
            write(level, fmt::vformat(format.text, fmt::make_format_args(args...)), format.where);
    }
};

}  // namespace detail

inline constexpr detail::Logger<Level::Error> error;
inline constexpr detail::Logger<Level::Warn> warn;
inline constexpr detail::Logger<Level::Info> info;
inline constexpr detail::Logger<Level::Debug> debug;
inline constexpr detail::Logger<Level::Trace> trace;

/// For a failure that nobody can act on: logs it as a warning.
template <typename T>
void if_failed(const Result<T>& result, std::source_location where = std::source_location::current()) {
    if (!result)
        write(Level::Warn, result.error().chain(), where);
}

}  // namespace quorbin::log
