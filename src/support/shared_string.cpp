/*
 * Funnels each constructor into the one that takes a std::string, which allocates a buffer only
 * for text that is not empty; str() lends one static empty string in place of the missing buffer.
 */
#include "support/shared_string.h"

#include <ostream>

namespace quorbin {

SharedString::SharedString(std::string text)
    : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}

SharedString::SharedString(std::string_view text) : SharedString(std::string(text)) {}

SharedString::SharedString(const char* text) : SharedString(std::string(text)) {}

const std::string& SharedString::str() const {
    static const std::string empty;
    return text_ ? *text_ : empty;
}

std::ostream& operator<<(std::ostream& stream, const SharedString& text) {
    return stream << text.view();
}

}  // namespace quorbin
