#pragma once

#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace quorbin::latex {

enum class TokenKind : std::uint8_t {
    Open,          ///< `{`
    Close,         ///< `}`
    Begin,         ///< `\begin{name}`
    End,           ///< `\end{name}`
    Dollar,        ///< `$`
    DoubleDollar,  ///< `$$`
    OpenParen,     ///< `\(`
    CloseParen,    ///< `\)`
    OpenBracket,   ///< `\[`
    CloseBracket,  ///< `\]`
    BlankLine,     ///< The line feed before a blank line.
    Command,       ///< A reference, citation or path command, `\label` or `\bibitem`, with its argument.
    Sectioning,    ///< A heading command, up to its title's brace. The title's own tokens follow.
};

/// Byte offsets into a scanned text, which the scanner reads no further than 4 GiB into: a book has hundreds
/// of thousands of tokens, and the readings after a pause hold two versions' of them. They widen to `Range`
/// by themselves.
using TokenRange = OffsetRange<std::uint32_t>;

/// The longest text whose every offset fits a `TokenRange`.
inline constexpr std::size_t scannable_size = std::numeric_limits<std::uint32_t>::max();

/// `range`, whose offsets are at most `scannable_size`.
constexpr TokenRange token_range(Range range) {
    return {static_cast<std::uint32_t>(range.start), static_cast<std::uint32_t>(range.end)};
}

/// Something the scanner found. Its ranges are byte offsets into the scanned text.
struct Token {
    TokenKind kind;
    /// Sectioning: from 0 for a part to 6 for a subparagraph.
    std::uint8_t level = 0;
    TokenRange span;
    /// Begin and End: the environment's name, trimmed. Command: its name, without backslash and star.
    TokenRange name;
    /// Command: what stands between the braces, untrimmed. Sectioning: the title.
    TokenRange argument;

    bool operator==(const Token&) const = default;
};

}  // namespace quorbin::latex
