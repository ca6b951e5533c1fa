#pragma once

#include "latex/projection/offset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The visual editor's vocabulary of LaTeX: one record for every command, syntax-node kind and environment
// that the view builder shows rendered, and a few special records for things without a name. Records live as
// long as the program, so views may keep references to them.

namespace quorbin::latex::projection {

/// What a construct is. The values are stored; the builders compare against them.
enum class ConstructRole : std::uint8_t {
    DefinitionLike = 0,  ///< An environment with an upright body; the payload is its title.
    TheoremLike = 1,     ///< An environment with an italic body; the payload is its title.
    TextStyle = 2,       ///< The payload is the style index, 0 to 9.
    Color = 3,           ///< 0 text colour, 1 box colour.
    Verb = 4,
    Heading = 5,  ///< The level, 0 `\part` to 6 `\subparagraph`.
    Chip = 6,     ///< The `Chip` kind.
    Glyph = 7,    ///< The payload is the text shown.
    Ligature = 8,
    TextMacro = 9,
    Link = 10,
    Note = 11,
    LineBreak = 12,
    InlineMath = 13,
    DisplayMath = 14,
    Diagram = 15,
    Title = 16,
    List = 17,  ///< 0 itemize, 1 enumerate, 2 description.
    Figure = 18,
    TableFloat = 19,
    Tabular = 20,
    Image = 21,
    Caption = 22,
    Quote = 23,
    Abstract = 24,
    Frame = 26,
    Keywords = 27,
    Chemistry = 28,
    ItemLabel = 29,
    Verbatim = 30,     ///< Never rendered: such environments show as source.
    Panel = 31,        ///< 0 the preamble, 1 the end of the document.
    Alternative = 32,  ///< Shows its first argument; the second stands in for it elsewhere, as in bookmarks.
};

/// Whether constructs of `role` hold whole paragraphs (theorems, lists, quotes and the like), so that blocks
/// may stand inside them.
constexpr bool holds_paragraphs(ConstructRole role) {
    switch (role) {
    case ConstructRole::DefinitionLike:
    case ConstructRole::TheoremLike:
    case ConstructRole::List:
    case ConstructRole::Quote:
    case ConstructRole::Abstract:
    case ConstructRole::Frame: return true;
    default: return false;
    }
}

/// How the caret area of a placed construct is found (`Area::of`).
enum class AreaRule : std::uint8_t { None, Span, Lines, Groups, Escape };

/// What the builders show while the caret touches a construct. A construct whose area rule is `None` never
/// opens.
enum class OpenMode : std::uint8_t {
    Marks,    ///< Its markup becomes "{" and "}" marks around its content, which stays rendered.
    Source,   ///< Its markup, or all of it, shows as LaTeX.
    Chunk,    ///< The whole chunk shows as LaTeX.
    InPlace,  ///< The markup stays hidden and the content is edited in place.
};

/// The kind of an inline chip.
enum class Chip : std::uint8_t {
    Citation,
    Reference,
    Label,
    Include,
    Bibliography,
    BibliographyStyle,
    Reminder,
    Quantity,
};

struct ConstructKey {
    enum class Kind : std::uint8_t { Command, Node, Environment, Special };
    Kind kind;
    /// The command without its backslash, the node kind or the environment; empty for a special.
    std::string_view name;
    std::uint8_t special = 0;
};

struct Construct {
    ConstructKey key;
    /// The title, the glyph's text; empty for other roles.
    std::string_view text;
    /// The style index, heading level, chip kind, list kind or panel; 0 for other roles.
    std::uint32_t number = 0;
    ConstructRole role;
    AreaRule area;
    OpenMode open;

    Chip chip() const { return static_cast<Chip>(number); }
    /// Whether the caret may ever open it.
    bool opens() const { return area != AreaRule::None; }
    /// Whether it is a display formula or a diagram, which shows as a picture typeset from its source.
    bool is_display() const { return role == ConstructRole::DisplayMath || role == ConstructRole::Diagram; }
    /// Whether it is a figure or table float, starred or not; a subfigure is none.
    bool is_float() const {
        return key.kind == ConstructKey::Kind::Environment &&
               (key.name == "figure" || key.name == "figure*" || key.name == "table" || key.name == "table*");
    }
};

/// The caret of one chunk: the ends of the selection that fall inside it. A collapsed caret has both and
/// they are equal; a view built without a caret has neither.
struct Caret {
    std::optional<Local> from;
    std::optional<Local> to;

    static Caret at(Local offset) { return {offset, offset}; }
    /// The one position of a collapsed caret.
    std::optional<Local> collapsed() const { return from && to && *from == *to ? from : std::nullopt; }
    friend bool operator==(const Caret&, const Caret&) = default;
};

/// Where the caret counts as inside one placed construct: no range, one or two, each with both ends
/// included.
struct Area {
    enum class Kind : std::uint8_t { None, One, Two };
    /// The construct's opening markup (up to where its content starts) and its closing markup.
    struct Parts {
        LocalRange head;
        LocalRange tail;
    };

    Kind kind = Kind::None;
    LocalRange first;
    LocalRange second;

    static Area none() { return {}; }
    static Area one(LocalRange range) { return {Kind::One, range, {}}; }
    static Area two(LocalRange first, LocalRange second) { return {Kind::Two, first, second}; }

    /// The area of `construct` placed from `start` to `end` in the chunk `text`.
    static Area of(const Construct& construct, Local start, Local end, std::optional<Parts> parts,
                   std::string_view text);
    /// Whether either end of the caret lies in either range, bounds included.
    bool touched_by(const Caret& caret) const;

    friend bool operator==(const Area&, const Area&) = default;
};

namespace construct {

/// The record of a command, named without its backslash (`\\` is "\", `\,` is ","); exact, case and all.
const Construct* command(std::string_view name);
/// The record of a style declaration that restyles the rest of its group (`it` of `{\\it word}`).
const Construct* declaration(std::string_view name);
const Construct* environment(std::string_view name);
/// Whether `text` names a command that stands as a block of its own, as `\\maketitle`; without one, no
/// command of it does.
bool names_title(std::string_view text);
/// The record of a syntax-node kind of the LaTeX grammar.
const Construct* node(std::string_view kind);

// The records that no lookup finds; the builders use them directly.
const Construct& tilde();
/// An item's bracketed label; a description list's term.
const Construct& item_label();
/// An image part of a float.
const Construct& image();
/// `\[ ... \]` and `$$ ... $$`.
const Construct& display();
const Construct& preamble();
const Construct& document_end();
/// A theorem-like environment that the preamble declares; its title comes from the declaration.
const Construct& declared_theorem();
/// A typographic quote or dash.
const Construct& ligature();
/// A command that the preamble defines as plain text.
const Construct& text_macro();
/// A subfigure environment inside a figure float.
const Construct& subfigure();

/// The whole lines that hold `a` and `b`, without the last line's line feed.
LocalRange lines(std::string_view text, Local a, Local b);

/// How many records the table holds, the specials included.
std::size_t count();

}  // namespace construct

/// The text of a chip: `argument` is the content of its recorded group, `preamble` the document's
/// bibliography preamble, `style` its bibliography style.
std::string shown(Chip kind, std::string_view argument, std::string_view preamble,
                  std::optional<std::string_view> style);

}  // namespace quorbin::latex::projection
