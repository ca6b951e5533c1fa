#pragma once

#include "latex/scanner/scanner.h"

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
std::vector<Heading> headings(std::string_view text, TokenView tokens);

/// The headings of a scanned text, from which those of a later version are found by reading only the tokens
/// that its scan read again.
struct Outline {
    /// With the levels of their commands.
    std::vector<Heading> headings;
    /// The index of the token of each.
    std::vector<std::size_t> tokens;

    /// The outline, as `headings` gives it.
    std::vector<Heading> shown() const;
};

/// The outline of `text`, of which `tokens` are the tokens.
Outline outline_of(std::string_view text, TokenView tokens);
/// The same, where `tokens` were scanned from those of an earlier version, whose outline is `before`, as
/// `splice` says.
Outline outline_of(std::string_view text, TokenView tokens, const Outline& before, const Splice& splice);

}  // namespace quorbin::latex
