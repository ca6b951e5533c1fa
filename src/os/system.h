#pragma once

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

/// The value of an environment variable, which may be empty; none if it is not set.
std::optional<std::string> environment_variable(const char* name);

/// Only safe while no other thread reads the environment: at start-up and in tests.
void set_environment_variable(const char* name, const std::string& value);

/// Names the calling thread for debuggers and profilers. Only the first 15 bytes count.
void name_this_thread(std::string name);

/// Has blocks of a megabyte or more go back to the system as soon as they are freed.
void map_large_blocks_directly();

}  // namespace quorbin::os
