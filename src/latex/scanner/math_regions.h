#pragma once

#include "latex/scanner/token.h"

#include <span>
#include <string_view>
#include <vector>

namespace quorbin::latex {

enum class MathDelimiter { Dollar, DoubleDollar, Paren, Bracket };

/// A stretch of math between delimiters, or a delimiter that lacks its partner.
struct Math {
    enum class State {
        Closed,     ///< `range` runs from the opener's start to the closer's end.
        Unclosed,   ///< `range` is an opener that nothing closes in its paragraph.
        Unmatched,  ///< `range` is a `\)` or `\]` that closes nothing.
    };

    State state;
    MathDelimiter delimiter;
    Range range;

    bool operator==(const Math&) const = default;
};

/// The delimited math of `text`, given its tokens. Dollars inside a math environment do not count.
std::vector<Math> math_of(std::string_view text, std::span<const Token> tokens);

/// Whether the dollar tokens of `text` leave a `$$` formula open at its end. Dollars inside a `$` formula do
/// not count, nor does anything but dollars.
bool ends_in_double_dollars(std::string_view text);

}  // namespace quorbin::latex
