/*
 * Builds errors as a list of messages that grows outwards from the cause, and joins them in
 * reverse to show them.
 */
#include "support/result.h"

#include <fmt/format.h>

namespace quorbin {

Error::Error(std::string message, std::error_code code) : messages_{std::move(message)}, code_(code) {}

Error::Error(Kind kind, std::string message) : messages_{std::move(message)}, kind_(kind) {}

Error Error::from_code(std::error_code code) {
    return Error(code.message(), code);
}

Error Error::from_errno(int number) {
    return from_code({number, std::generic_category()});
}

Error Error::context(std::string doing) const {
    // The copy brings the code and the kind along, so callers can still test for them after any
    // number of wrappings.
    Error wrapped = *this;
    wrapped.messages_.push_back(std::move(doing));
    return wrapped;
}

std::string Error::chain() const {
    return fmt::to_string(fmt::join(messages_.rbegin(), messages_.rend(), ": "));
}

}  // namespace quorbin
