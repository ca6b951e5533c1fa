#pragma once

#include "support/range.h"

#include <cstdint>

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

/// Something the scanner found. Its ranges are byte offsets into the scanned text.
struct Token {
    TokenKind kind;
    /// Sectioning: from 0 for a part to 6 for a subparagraph.
    std::uint8_t level = 0;
    Range span;
    /// Begin and End: the environment's name, trimmed. Command: its name, without backslash and star.
    Range name;
    /// Command: what stands between the braces, untrimmed. Sectioning: the title.
    Range argument;

    bool operator==(const Token&) const = default;
};

}  // namespace quorbin::latex
