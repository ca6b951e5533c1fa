#pragma once

#include <source_location>
#include <string_view>

namespace quorbin {

/// Ends the program over a mistake in its own code. Bad input is never such a mistake: it gives an `Error`.
[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace quorbin

/// Checks an invariant, in every build.
#define VERIFY(...) ((__VA_ARGS__) ? void() : ::quorbin::panic("does not hold: " #__VA_ARGS__))
