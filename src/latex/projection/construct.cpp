/*
 * Keeps constant tables of what LaTeX commands, syntax nodes and environments are, and works out
 * from a record where the caret has to stand to open the construct. The lookups scan one table by
 * exact name, so the same word can mean one thing as a command and another as a node. A found
 * record then goes to `Area::of`, which turns its area rule into at most two ranges of the chunk's
 * text, and `touched_by` tests a caret against them. Nothing here changes at run time, so pointers
 * and references to records stay valid.
 */
#include "latex/projection/construct.h"

#include "support/ascii.h"
#include "support/range.h"

#include <algorithm>
#include <array>
#include <span>

namespace quorbin::latex::projection {

namespace {

using Kind = ConstructKey::Kind;
using ChipKind = Chip;
using enum ConstructRole;

// `number` is the role's payload, such as a style index or a chip kind, and stays 0 for roles that
// have none. The name is kept as a view, so it has to point at storage that outlives the table, as
// the string literals in the rows do.
constexpr Construct command_record(std::string_view name, ConstructRole role, AreaRule area, OpenMode open,
                                   std::uint32_t number = 0, std::string_view text = {}) {
    return {{Kind::Command, name}, text, number, role, area, open};
}

// A glyph's payload is its text, so the number stays 0. The default `Span` opens it at both outer
// edges too, while the rows that pass `Escape` can keep those edges closed: beside `\%` the glyph
// stays, and between the backslash and the sign it opens.
constexpr Construct glyph(std::string_view name, std::string_view text, AreaRule area = AreaRule::Span) {
    return {{Kind::Command, name}, text, 0, Glyph, area, OpenMode::Source};
}

// No node role carries a text, so that view stays empty; the number holds the heading level or the
// chip kind.
constexpr Construct node_record(std::string_view kind, ConstructRole role, AreaRule area, OpenMode open,
                                std::uint32_t number = 0) {
    return {{Kind::Node, kind}, {}, number, role, area, open};
}

// The defaults cover the common case, in which whole lines form the area and the whole chunk turns
// to source. A row that gives a title has to spell out the area, the mode and the number before
// it.
constexpr Construct environment_record(std::string_view name, ConstructRole role,
                                       AreaRule area = AreaRule::Lines, OpenMode open = OpenMode::Chunk,
                                       std::uint32_t number = 0, std::string_view text = {}) {
    return {{Kind::Environment, name}, text, number, role, area, open};
}

// Two numbers that are easy to mix up: `number` goes into the key and tells the nameless specials
// apart, while `payload` lands in the record's own `number`. The row for the end of the document
// has key 5 and payload 1.
constexpr Construct special(std::uint8_t number, ConstructRole role, AreaRule area, OpenMode open,
                            std::uint32_t payload = 0, std::string_view text = {}) {
    return {{Kind::Special, {}, number}, text, payload, role, area, open};
}

// `using enum ConstructRole` brings in the role `Chip`, which hides the enum class of that name
// here, hence the alias `ChipKind`. `Construct::chip()` undoes the cast; `Quantity`, the eighth
// enumerator, is stored as 7.
constexpr auto chip(ChipKind kind) {
    return static_cast<std::uint32_t>(kind);
}

// Names are compared exactly, so a starred form such as `verb*` needs a row of its own. They must
// stay unique within the table, since the search stops at the first match and would never reach a
// second row. The key of `\\` is the single backslash that follows the first one.
constexpr std::array commands{
    command_record("textbf", TextStyle, AreaRule::Span, OpenMode::Marks, 0),
    command_record("textit", TextStyle, AreaRule::Span, OpenMode::Marks, 1),
    command_record("emph", TextStyle, AreaRule::Span, OpenMode::Source, 2),
    command_record("underline", TextStyle, AreaRule::Span, OpenMode::Source, 3),
    command_record("texttt", TextStyle, AreaRule::Span, OpenMode::Source, 4),
    command_record("textsc", TextStyle, AreaRule::Span, OpenMode::Source, 5),
    command_record("textsf", TextStyle, AreaRule::Span, OpenMode::Source, 6),
    command_record("sout", TextStyle, AreaRule::Span, OpenMode::Source, 7),
    command_record("textsuperscript", TextStyle, AreaRule::Span, OpenMode::Source, 8),
    command_record("textsubscript", TextStyle, AreaRule::Span, OpenMode::Source, 9),
    command_record("textcolor", Color, AreaRule::Span, OpenMode::Marks, 0),
    command_record("colorbox", Color, AreaRule::Span, OpenMode::Marks, 1),
    command_record("verb", Verb, AreaRule::Span, OpenMode::Source),
    command_record("verb*", Verb, AreaRule::Span, OpenMode::Source),
    command_record("printbibliography", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Bibliography)),
    command_record("SI", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Quantity)),
    command_record("si", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Quantity)),
    command_record("qty", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Quantity)),
    command_record("nameref", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Reference)),
    command_record("footnote", Note, AreaRule::Span, OpenMode::Source),
    command_record("endnote", Note, AreaRule::Span, OpenMode::Source),
    command_record("keywords", Keywords, AreaRule::Span, OpenMode::Source),
    command_record("ce", Chemistry, AreaRule::Span, OpenMode::Source),
    command_record("\\", LineBreak, AreaRule::Escape, OpenMode::Marks),
    command_record("maketitle", Title, AreaRule::Span, OpenMode::Source),
    command_record("texorpdfstring", Alternative, AreaRule::Span, OpenMode::Source),
    glyph("%", "%", AreaRule::Escape),
    glyph("&", "&", AreaRule::Escape),
    glyph("_", "_", AreaRule::Escape),
    glyph("#", "#", AreaRule::Escape),
    glyph("$", "$", AreaRule::Escape),
    glyph("{", "{", AreaRule::Escape),
    glyph("}", "}", AreaRule::Escape),
    glyph("textbackslash", "\\", AreaRule::Escape),
    glyph("textasciitilde", "~", AreaRule::Escape),
    glyph("textasciicircum", "^", AreaRule::Escape),
    glyph("textunderscore", "_", AreaRule::Escape),
    glyph("textdollar", "$", AreaRule::Escape),
    glyph("textbraceleft", "{", AreaRule::Escape),
    glyph("textbraceright", "}", AreaRule::Escape),
    glyph("LaTeX", "LaTeX"),
    glyph("TeX", "TeX"),
    glyph("ldots", "\u2026"),
    glyph("dots", "\u2026"),
    glyph("S", "\u00A7"),
    glyph("textendash", "\u2013"),
    glyph("textemdash", "\u2014"),
    glyph("textquotedblleft", "\u201C"),
    glyph("textquotedblright", "\u201D"),
    glyph(" ", " ", AreaRule::Escape),
    glyph(",", "\u2009"),
    glyph(";", "\u2004"),
    glyph(":", "\u2005"),
    glyph("enspace", "\u2002"),
    glyph("quad", "\u2003"),
    glyph("qquad", "\u2003\u2003"),
};

// Declarations that restyle the rest of their group, as in `{\it word}`: a record of their own, so that no
// lookup of a command with an argument finds them.
constexpr std::array declarations{
    command_record("bf", TextStyle, AreaRule::Span, OpenMode::Source, 0),
    command_record("bfseries", TextStyle, AreaRule::Span, OpenMode::Source, 0),
    command_record("it", TextStyle, AreaRule::Span, OpenMode::Source, 1),
    command_record("itshape", TextStyle, AreaRule::Span, OpenMode::Source, 1),
    command_record("sl", TextStyle, AreaRule::Span, OpenMode::Source, 1),
    command_record("slshape", TextStyle, AreaRule::Span, OpenMode::Source, 1),
    command_record("em", TextStyle, AreaRule::Span, OpenMode::Source, 2),
    command_record("sc", TextStyle, AreaRule::Span, OpenMode::Source, 5),
    command_record("scshape", TextStyle, AreaRule::Span, OpenMode::Source, 5),
    command_record("sf", TextStyle, AreaRule::Span, OpenMode::Source, 6),
    command_record("sffamily", TextStyle, AreaRule::Span, OpenMode::Source, 6),
};

// The heading rows carry their level, 0 to 6 from the outermost in. Different rows may lead to the
// same chip: `label_reference` here and the command `nameref` both give `Reference`. `caption` has
// no area, so no caret position opens it.
constexpr std::array nodes{
    node_record("part", Heading, AreaRule::Groups, OpenMode::InPlace, 0),
    node_record("chapter", Heading, AreaRule::Groups, OpenMode::InPlace, 1),
    node_record("section", Heading, AreaRule::Groups, OpenMode::InPlace, 2),
    node_record("subsection", Heading, AreaRule::Groups, OpenMode::InPlace, 3),
    node_record("subsubsection", Heading, AreaRule::Groups, OpenMode::InPlace, 4),
    node_record("paragraph", Heading, AreaRule::Groups, OpenMode::InPlace, 5),
    node_record("subparagraph", Heading, AreaRule::Groups, OpenMode::InPlace, 6),
    node_record("citation", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Citation)),
    node_record("label_definition", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Label)),
    node_record("label_reference", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Reference)),
    node_record("latex_include", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Include)),
    node_record("bibtex_include", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Bibliography)),
    node_record("bibstyle_include", Chip, AreaRule::Span, OpenMode::Source,
                chip(ChipKind::BibliographyStyle)),
    node_record("todo", Chip, AreaRule::Span, OpenMode::Source, chip(ChipKind::Reminder)),
    node_record("hyperlink", Link, AreaRule::Span, OpenMode::Source),
    node_record("inline_formula", InlineMath, AreaRule::Span, OpenMode::Source),
    node_record("caption", Caption, AreaRule::None, OpenMode::Marks),
};

// A list's number is its kind, and a theorem-like row's text is its title. A new row with the role
// `DisplayMath` or `Diagram` also counts as a typeset picture through `is_display()`. `is_float()`
// goes by names instead, so a new float has to be added there as well.
constexpr std::array environments{
    environment_record("itemize", List, AreaRule::Lines, OpenMode::Chunk, 0),
    environment_record("enumerate", List, AreaRule::Lines, OpenMode::Chunk, 1),
    environment_record("description", List, AreaRule::Lines, OpenMode::Chunk, 2),
    environment_record("figure", Figure),
    environment_record("figure*", Figure),
    environment_record("table", TableFloat),
    environment_record("table*", TableFloat),
    environment_record("tabular", Tabular),
    environment_record("tabular*", Tabular),
    environment_record("tabularx", Tabular),
    environment_record("quote", Quote),
    environment_record("quotation", Quote),
    environment_record("quoting", Quote),
    environment_record("displayquote", Quote),
    environment_record("abstract", Abstract),
    environment_record("frame", Frame),
    environment_record("theorem", TheoremLike, AreaRule::Lines, OpenMode::Chunk, 0, "Theorem"),
    environment_record("lemma", TheoremLike, AreaRule::Lines, OpenMode::Chunk, 0, "Lemma"),
    environment_record("proposition", TheoremLike, AreaRule::Lines, OpenMode::Chunk, 0, "Proposition"),
    environment_record("corollary", TheoremLike, AreaRule::Lines, OpenMode::Chunk, 0, "Corollary"),
    environment_record("definition", DefinitionLike, AreaRule::Lines, OpenMode::Chunk, 0, "Definition"),
    environment_record("remark", DefinitionLike, AreaRule::Lines, OpenMode::Chunk, 0, "Remark"),
    environment_record("example", DefinitionLike, AreaRule::Lines, OpenMode::Chunk, 0, "Example"),
    environment_record("proof", DefinitionLike, AreaRule::Lines, OpenMode::Chunk, 0, "Proof"),
    environment_record("equation", DisplayMath),
    environment_record("equation*", DisplayMath),
    environment_record("align", DisplayMath),
    environment_record("align*", DisplayMath),
    environment_record("gather", DisplayMath),
    environment_record("gather*", DisplayMath),
    environment_record("multline", DisplayMath),
    environment_record("multline*", DisplayMath),
    environment_record("flalign", DisplayMath),
    environment_record("flalign*", DisplayMath),
    environment_record("alignat", DisplayMath),
    environment_record("alignat*", DisplayMath),
    environment_record("eqnarray", DisplayMath),
    environment_record("eqnarray*", DisplayMath),
    environment_record("displaymath", DisplayMath),
    environment_record("tikzpicture", Diagram),
    environment_record("algorithm", Diagram),
    environment_record("algorithm*", Diagram),
    environment_record("algorithmic", Diagram),
    environment_record("verbatim", Verbatim, AreaRule::None, OpenMode::Marks),
    environment_record("verbatim*", Verbatim, AreaRule::None, OpenMode::Marks),
    environment_record("Verbatim", Verbatim, AreaRule::None, OpenMode::Marks),
    environment_record("lstlisting", Verbatim, AreaRule::None, OpenMode::Marks),
    environment_record("minted", Verbatim, AreaRule::None, OpenMode::Marks),
};

// The accessors below index this array by position, so the rows must keep their order, each key
// number equal to its index. A row put in the middle would silently make `image()` or a later
// accessor return another record.
constexpr std::array specials{
    special(0, Glyph, AreaRule::Span, OpenMode::Source, 0, "\u00A0"),
    special(1, ItemLabel, AreaRule::Span, OpenMode::Marks),
    special(2, Image, AreaRule::None, OpenMode::Marks),
    special(3, DisplayMath, AreaRule::Lines, OpenMode::Chunk),
    special(4, Panel, AreaRule::Span, OpenMode::Chunk, 0),
    special(5, Panel, AreaRule::None, OpenMode::Marks, 1),
    special(6, TheoremLike, AreaRule::Lines, OpenMode::Chunk),
    special(7, Ligature, AreaRule::None, OpenMode::Marks),
    special(8, TextMacro, AreaRule::Span, OpenMode::Source),
};

// Not a record of the table proper: the float builder's own, in the form of the figure environments.
constexpr Construct subfigure_record = environment_record("subfigure", Figure);

// Compares each record's name in turn and gives null when none matches. The pointer leads into the
// array behind the span, not into the span, so it outlives the call as long as the array does.
const Construct* find(std::span<const Construct> records, std::string_view name) {
    const auto found =
        std::ranges::find(records, name, [](const Construct& record) { return record.key.name; });
    return found == records.end() ? nullptr : &*found;
}

}  // namespace

namespace construct {

// Declarations such as `it` or `bfseries` give null here; they are found through `declaration`
// alone.
const Construct* command(std::string_view name) {
    return find(commands, name);
}

// Looks for the name of a `Title` record, here `maketitle`, as a plain substring. The key has no
// backslash, so the bare word in running text gives true as well; only a false answer is
// conclusive.
bool names_title(std::string_view text) {
    return std::ranges::any_of(commands, [&](const Construct& record) {
        return record.role == ConstructRole::Title && text.contains(record.key.name);
    });
}

// The style numbers agree with those of the commands that take an argument: `bf` gives 0 as
// `textbf` does, and `sl` shares 1 with `it` and `textit`.
const Construct* declaration(std::string_view name) {
    return find(declarations, name);
}

// `subfigure` gives null, because its record stands outside the table and is reached through
// `subfigure()`.
const Construct* environment(std::string_view name) {
    return find(environments, name);
}

const Construct* node(std::string_view kind) {
    return find(nodes, kind);
}

// Shown as a no-break space. Its area is `Span`, so a caret at either edge of it shows the source.
const Construct& tilde() {
    return specials[0];
}
const Construct& item_label() {
    return specials[1];
}
const Construct& image() {
    return specials[2];
}
const Construct& display() {
    return specials[3];
}
// Shares the role `Panel` with `document_end()`; the payload, 0 here and 1 there, tells them
// apart. This one has an area and can open, the other never does.
const Construct& preamble() {
    return specials[4];
}
const Construct& document_end() {
    return specials[5];
}
const Construct& declared_theorem() {
    return specials[6];
}
const Construct& ligature() {
    return specials[7];
}
const Construct& text_macro() {
    return specials[8];
}
const Construct& subfigure() {
    return subfigure_record;
}

// The subfigure record stands outside the five arrays and is not counted.
std::size_t count() {
    return commands.size() + declarations.size() + nodes.size() + environments.size() + specials.size();
}

// Looks back from `a` for the start and ahead from `b` for the end. In "ab\ncd", 1 and 1 give 0 to
// 2, and 4 and 4 give 3 to 5. A `b` that stands on a line feed ends the range right there, so the
// next line is not drawn in.
LocalRange lines(std::string_view text, Local a, Local b) {
    const auto before = slice_to(text, a.value());
    const auto feed = before.rfind('\n');
    const auto start = feed == std::string_view::npos ? 0 : feed + 1;
    const auto next = b.value() < text.size() ? text.find('\n', b.value()) : std::string_view::npos;
    const auto end = next == std::string_view::npos ? text.size() : next;
    // Keeps the end from falling before the start. With `a` on a later line than `b`, as 4 and 1
    // in "ab\ncd", the start 3 and the end 2 become the empty range 3 to 3.
    return {Local{start}, Local{std::max(start, end)}};
}

}  // namespace construct

// The offsets and `parts` are local to the chunk, so `text` has to be that same chunk. `Lines` and
// `Escape` read the text; `Lines` and `Groups` use the parts when they are given.
Area Area::of(const Construct& construct, Local start, Local end, std::optional<Parts> parts,
              std::string_view text) {
    switch (construct.area) {
    case AreaRule::None: return none();
    case AreaRule::Span: return one({start, end});
    case AreaRule::Lines:
        // With parts, only the lines of the opening and closing markup count, so the caret can
        // work in the lines between them without opening the construct. Without parts, everything
        // from the first line to the last counts.
        if (parts) {
            return two(construct::lines(text, parts->head.start, parts->head.end),
                       construct::lines(text, parts->tail.start, parts->tail.end));
        }
        return one(construct::lines(text, start, end));
    // The same split as for `Lines`, but not widened to whole lines.
    case AreaRule::Groups: return parts ? two(parts->head, parts->tail) : one({start, end});
    case AreaRule::Escape: {
        // The last byte decides. After a letter, as in `\textdollar`, the full range stays; after
        // anything else one position goes at each end, so `\%` from 5 to 7 gives 6 to 6, the spot
        // between its two characters. `end` is checked against 0 and the text's size before the
        // byte is read.
        const bool letter =
            end > Local{} && end.value() <= text.size() && ascii::is_alpha(text[end.value() - 1]);
        const Local d{letter ? 0 : 1};
        // Should the two steps cross, the start lies after the end, and no position can meet both
        // comparisons in `touched_by`.
        return one({start + d, saturating_sub(end, d)});
    }
    }
    // Reached only if `area` holds a value that is no enumerator, since each case returns.
    return none();
}

// Only the ends of the selection are tested: one from 0 to 20 does not touch an area from 5 to 10
// that it encloses. A caret without either end touches nothing.
bool Area::touched_by(const Caret& caret) const {
    if (kind == Kind::None) {
        return false;
    }
    const auto in = [&](LocalRange range, std::optional<Local> at) {
        return at && range.start <= *at && *at <= range.end;
    };
    const auto touches = [&](std::optional<Local> at) {
        // `second` holds a mere default unless there are two ranges, so it must not be compared
        // before the kind is known. The early return above guards `first` in the same way.
        return in(first, at) || (kind == Kind::Two && in(second, at));
    };
    return touches(caret.from) || touches(caret.to);
}

}  // namespace quorbin::latex::projection
