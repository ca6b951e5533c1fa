#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorbin::os {

/// The desktops whose keys, menus and wording differ.
enum class System { Linux, MacOS };

#ifdef __APPLE__
inline constexpr System current_system = System::MacOS;
#else
inline constexpr System current_system = System::Linux;
#endif

inline constexpr bool is_macos = current_system == System::MacOS;

int process_id();

/// This machine's name on the network, or empty if the system gives none.
std::string host_name();

/// The wall clock as files and records keep it: whole milliseconds, or seconds, since the Unix epoch, and
/// never less than 0.
std::uint64_t milliseconds_since_epoch();
std::uint64_t seconds_since_epoch();

/// The value of an environment variable, which may be empty; none if it is not set.
std::optional<std::string> environment_variable(const char* name);

/// Only safe while no other thread reads the environment: at start-up and in tests.
void set_environment_variable(const char* name, const std::string& value);

/// Names the calling thread for debuggers and profilers. Only the first 15 bytes count.
void name_this_thread(std::string name);

/// Has blocks of a megabyte or more go back to the system as soon as they are freed.
void map_large_blocks_directly();

/// Gives the system back the pages of freed memory that the allocator keeps for later: after a structure of
/// many small blocks is freed, such as the syntax tree of a book, they come to a hundred megabytes. Takes
/// milliseconds, during which allocations on other threads may wait, so call it from a worker.
void return_free_memory();

/// From a text this long on, what reading it whole (its syntax tree, its words) frees is worth giving back
/// with `return_free_memory`.
inline constexpr std::size_t long_text = 262'144;

}  // namespace quorbin::os
