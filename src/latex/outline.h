#pragma once

#include "latex/scanner/token.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {

struct Heading {
    /// On one line, without font commands, and without braces outside math.
    std::string title;
    /// 0 for the shallowest kind of heading that the text has.
    std::size_t level = 0;
    /// The line of the command, from 0.
    std::uint32_t line = 0;

    bool operator==(const Heading&) const = default;
};

/// The outline of `text`, in text order.
std::vector<Heading> headings(std::string_view text);
/// The same, for a caller that has scanned `text` already.
std::vector<Heading> headings(std::string_view text, std::span<const Token> tokens);

}  // namespace quorbin::latex
