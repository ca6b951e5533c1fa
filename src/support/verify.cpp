#include "support/verify.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

namespace quorbin {

void panic(std::string_view message, std::source_location where) {
    // Terminating inside the handler shows the message to the terminate hook, and nobody can catch it.
    try {
        throw std::logic_error(fmt::format("{}:{}: {}", where.file_name(), where.line(), message));
    } catch (...) {
        std::terminate();
    }
}

}  // namespace quorbin
