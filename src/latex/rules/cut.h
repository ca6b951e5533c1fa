#pragma once

#include "latex/projection/lexer.h"
#include "latex/projection/projection.h"
#include "support/range.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Whether a selection can be taken as one piece: wrapped in a command, cut, or made into a block.

namespace quorbin::latex::rules::cut {

/// 0 refused: it leaves its paragraph or cuts a command, environment or formula; 1 refused: it spans list
/// items; 2 allowed.
inline constexpr std::uint8_t cuts_markup = 0;
inline constexpr std::uint8_t spans_items = 1;
inline constexpr std::uint8_t allowed = 2;

/// `mode` is the command kind of the command that asks (6 emphasis and 4 key commands check differently).
std::uint8_t cut(const projection::Projection& projection, Range selection, std::uint8_t mode);

/// Where a point stands in one construct.
struct Region {
    enum class Kind : std::uint8_t { Outside, Markup, Atom, Content };
    Kind kind = Kind::Outside;
    /// For content: the table cell's flat number, or the list item's `\item` position; else 0.
    std::size_t part = 0;

    friend bool operator==(const Region&, const Region&) = default;
};
Region region(const projection::Occurrence& entry, std::string_view chunk_text, projection::Local point,
              std::uint8_t mode);

/// The body of an environment's source, from its first item or past its header to before its `\end`.
std::optional<Range> body(std::string_view environment);

/// The line lexer's tokens of every line of the text, at their offsets in it.
std::vector<projection::Token> tokens(std::string_view text);

}  // namespace quorbin::latex::rules::cut
