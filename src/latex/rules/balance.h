#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Keeping the LaTeX whole when a selection made on the rendered text cuts through hidden markup: which hidden
// pieces the selection separates from their partners, what must stay around a replacement, and the
// self-contained fragment of a selection that copying puts on the clipboard.

namespace quorbin::latex::rules::balance {

/// One hidden (or shown, for an open construct) piece of a construct's markup.
struct Delimiter {
    std::string text;
    std::size_t chunk = 0;
    std::uint32_t construct = 0;
    /// In the source.
    Range range;
    /// The construct is an environment, whose markup stands on lines of its own. Never for a separator.
    bool own_line = false;

    friend bool operator==(const Delimiter&, const Delimiter&) = default;
};

/// What a piece left without its partner does: it opens, closes, or separates inside a construct whose
/// opening or closing the selection does not hold.
enum class Unpaired : std::uint8_t { Open, Close, Separator };

struct Cut {
    Unpaired role = Unpaired::Open;
    Delimiter delimiter;

    friend bool operator==(const Cut&, const Cut&) = default;
};

/// The pieces of markup inside `start`..`end` whose partners lie outside it, in source order. Empty when the
/// selection is balanced.
std::vector<Cut> unpaired(const projection::Projection& projection, std::size_t start, std::size_t end);

/// Appends the delimiter, first ending the line when it must stand on a line of its own after something.
void push_delimiter(std::string& into, const Delimiter& delimiter, bool something_precedes,
                    std::string_view line_end);

/// The opening markup of a construct that starts exactly at `at`, as the source holds it.
std::optional<std::string_view> opening_at(const projection::Projection& projection, std::size_t at);

struct Kept {
    std::string before;
    std::string after;
    /// The line end that text put in front of `after` needs before it: `after` begins with markup that stands
    /// on a line of its own, written straight after a line break that the text would then precede. Empty
    /// when none is needed.
    std::string own_line;

    friend bool operator==(const Kept&, const Kept&) = default;
};

/// The markup that must stay in front of and behind whatever replaces the selection.
Kept kept(const projection::Projection& projection, Range selection);

/// The selection replaced by `text` with the markup it cuts kept around it, the caret after the text.
Edit replace_balanced(const projection::Projection& projection, std::size_t start, std::size_t end,
                      std::string_view text);

/// The rules for typing over a selection that plain typing would break: a `\verb` body, a table cell, a
/// template's body marker or a selection that cuts through markup. Nothing when plain typing is right.
std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text);

/// The selected source as LaTeX that stands alone: the groups it cuts reopened and closed; table cells
/// as tab-separated text, a line per row.
std::string fragment(const projection::Projection& projection, std::size_t start, std::size_t end);

}  // namespace quorbin::latex::rules::balance
