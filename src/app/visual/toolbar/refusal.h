#pragma once

#include "support/range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
}
namespace quorbin::latex::projection {
class Projection;
}

// The words in which the visual editor refuses a command, and the one short-lived notification that shows a
// refusal of the toolbar.
namespace quorbin::application::visual::toolbar {

/// Where a figure, table or equation may not go.
struct Place {
    enum class Kind : std::uint8_t {
        Preamble,
        Math,
        Footnote,
        Caption,
        CardHeader,
        TableCell,
        Heading,
        Float,
        Source,
        Here,
    };

    Kind kind = Kind::Here;
    /// For a card header: 0 a header of only labels, where even inline commands are refused; 1 or 2 others.
    std::uint8_t card = 0;

    static Place of(Kind kind) { return {kind, 0}; }
    static Place card_header(std::uint8_t kind) { return {Kind::CardHeader, kind}; }

    /// "in a table cell", "here", ...
    std::string_view text() const;
    bool is(Kind other) const { return kind == other; }
    /// A header line that holds only labels.
    bool is_label_header() const { return kind == Kind::CardHeader && card == 0; }

    friend bool operator==(const Place&, const Place&) = default;
};

/// Why a selection may not become a footnote.
struct FootnoteRefusal {
    enum class Reason : std::uint8_t {
        At,         ///< The selection ends at `place`.
        Pieces,     ///< It leaves its paragraph or takes only part of a construct.
        ListItems,  ///< It spans list items.
        Blocks,     ///< It holds a heading, a figure or a table.
    };

    Reason reason = Reason::Pieces;
    Place place;

    static FootnoteRefusal at(Place place) { return {Reason::At, place}; }
    static FootnoteRefusal of(Reason reason) { return {reason, {}}; }

    std::string text() const;

    friend bool operator==(const FootnoteRefusal&, const FootnoteRefusal&) = default;
};

/// The template of a refused block command, with a place's text.
std::string block_refused_text(const Place& place);

/// The place that refuses a block at `selection`, or none when a block may go there.
std::optional<Place> refused_place(const latex::projection::Projection& projection, Range selection);

/// Marks the refusal notification: there is at most one, and a newer refusal replaces it.
struct Refused {};

/// Shows `message` as the refusal notification, which goes 3 seconds later, or with whatever refusal stands
/// then.
void say_refused(std::string message, Context& context);

}  // namespace quorbin::application::visual::toolbar
