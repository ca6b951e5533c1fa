#pragma once

#include "latex/projection/color.h"
#include "latex/projection/construct.h"
#include "latex/projection/offset.h"
#include "latex/projection/table/layout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The view of one chunk: blocks whose text lives in leaves, and segments that say for every shown byte which
// source bytes it stands for. Views hold only chunk-local offsets and never change once built; they are
// shared read-only.
namespace quorbin::latex::projection {

/// The look of a segment.
struct Style {
    enum Flag : std::uint16_t {
        Bold = 0x1,
        Italic = 0x2,
        Underline = 0x4,
        Monospace = 0x8,
        SmallCaps = 0x10,
        SansSerif = 0x20,
        Strike = 0x40,
        Superscript = 0x80,
        Subscript = 0x100,
        Link = 0x200,
        Source = 0x400,  ///< LaTeX source, drawn as code.
        Comment = 0x800,
        Mark = 0x1000,  ///< The shown delimiters of an open construct, and fixed labels.
        UnknownColor = 0x2000,
    };

    std::optional<Rgb> color;
    std::optional<Rgb> highlight;
    std::uint16_t flags = 0;

    bool has(Flag flag) const { return (flags & flag) != 0; }
    Style with(std::uint16_t added) const {
        return {color, highlight, static_cast<std::uint16_t>(flags | added)};
    }
    friend bool operator==(const Style&, const Style&) = default;
};

/// The part of a construct's markup that an atom or a hidden run stands for.
enum class Role : std::uint8_t {
    Begin,  ///< Its opening markup.
    End,    ///< Its closing markup.
    Whole,  ///< Drawn closed, as one atom. Atoms only.
    Grid,   ///< Between the cells of a tabular. Hidden runs only.
};

/// Where the caret may stop around hidden source.
enum class Hide : std::uint8_t {
    Suffix,  ///< No stop at its end: source after shown text, such as a closing brace.
    Prefix,  ///< No stop at its start: source before shown text, such as `\section{`.
    Folded,  ///< Stops on both sides, but none between two folded runs.
};

/// Hidden markup of a construct: its index in the view's `constructs` and what part it is.
struct Side {
    std::uint32_t construct = 0;
    Role role = Role::Begin;

    friend bool operator==(const Side&, const Side&) = default;
};

/// Shown text that is the source itself, except that outside `Source` leaves line breaks show as spaces.
struct TextSegment {
    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};
/// Shown text given by the builder that stands for the whole source range.
struct AtomSegment {
    Role role = Role::Whole;
    std::uint32_t construct = 0;

    friend bool operator==(const AtomSegment&, const AtomSegment&) = default;
};
/// Source that is not shown.
struct HiddenSegment {
    Hide hide = Hide::Folded;
    std::optional<Side> side;

    friend bool operator==(const HiddenSegment&, const HiddenSegment&) = default;
};
using SegmentKind = std::variant<TextSegment, AtomSegment, HiddenSegment>;

struct Segment {
    SegmentKind kind;
    LocalRange source;
    /// Where its shown text lies in the leaf's text.
    OffsetRange<Shown> shown;
    Style style;

    bool is_text() const { return std::holds_alternative<TextSegment>(kind); }
    /// For a text segment, whose shown bytes are its source bytes one for one: the shown offset of chunk
    /// offset `offset`, counted from the start of its source (and so from its shown start if before it).
    Shown shown_of(Local offset) const {
        return shown.start + Shown{saturating_sub(offset, source.start).value()};
    }
    const AtomSegment* atom() const { return std::get_if<AtomSegment>(&kind); }
    const HiddenSegment* hidden() const { return std::get_if<HiddenSegment>(&kind); }
    friend bool operator==(const Segment&, const Segment&) = default;
};

/// What a leaf is for; the renderer and the editing rules read it.
namespace leaf_role {
/// The first paragraph of a list item.
struct Item {
    /// The list environment's index in the view's `constructs`.
    std::uint32_t list = 0;
    /// The item's `\item`.
    Local start;
    /// Just past the item's marker and the blanks after it.
    Local text;
    /// 1 for an outermost list, one more per enclosing list of the same kind.
    std::uint8_t depth = 1;
    /// 0 itemize, 1 enumerate, 2 description.
    std::uint8_t kind = 0;
    /// 1 for a last item that is only its first paragraph, 2 when it is also the only item.
    std::uint8_t last = 0;
    /// The list stands inside a list item.
    bool nested = false;
    /// The item has a bracketed label.
    bool labelled = false;

    friend bool operator==(const Item&, const Item&) = default;
};
/// Whether an itemize or enumerate item's bracketed label, the text between its brackets, is drawn in the
/// item's line as written, its formulas as formulas and its commands as what they make, rather than as the
/// marker's plain text: so is any label that holds a formula or a command.
constexpr bool label_in_line(std::string_view label) {
    return label.find_first_of("$\\") != std::string_view::npos;
}
struct Paragraph {
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};
struct Heading {
    friend bool operator==(const Heading&, const Heading&) = default;
};
struct Caption {
    friend bool operator==(const Caption&, const Caption&) = default;
};
/// A float's label line.
struct Label {
    friend bool operator==(const Label&, const Label&) = default;
};
/// A callout's header line.
struct Header {
    /// 0 an abstract's header; 1 a theorem header of only labels, comments and `\noindent`; 2 any other.
    std::uint8_t flag = 0;

    friend bool operator==(const Header&, const Header&) = default;
};
struct Cell {
    /// Index into the view's `tables`.
    std::uint32_t table = 0;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};
/// One U+FFFC atom standing for a typeset picture or an image.
struct Picture {
    friend bool operator==(const Picture&, const Picture&) = default;
};
/// Source shown as LaTeX; the only role whose copied source keeps its line breaks.
struct Source {
    friend bool operator==(const Source&, const Source&) = default;
};
}  // namespace leaf_role

using LeafRole =
    std::variant<leaf_role::Item, leaf_role::Paragraph, leaf_role::Heading, leaf_role::Caption,
                 leaf_role::Label, leaf_role::Header, leaf_role::Cell, leaf_role::Picture, leaf_role::Source>;

/// One run of shown text, laid out as one paragraph.
///
/// Its segments tile `source` in order, and their shown ranges tile `text`. A hidden segment shows nothing,
/// and a text segment shows as many bytes as it covers.
struct Leaf {
    std::vector<Segment> segments;
    std::string text;
    LocalRange source;
    LeafRole role = leaf_role::Paragraph{};

    template <typename R>
    bool is() const {
        return std::holds_alternative<R>(role);
    }

    /// Whether the caret may stand at `offset` in this leaf.
    bool is_stop(Local offset) const;
    /// The nearest stop at or after (`forward`) or at or before `offset`, clamped into the leaf.
    std::optional<Local> stop_from(Local offset, bool forward) const;
    /// The chunk offset that shown offset `shown` stands for; among several, the smallest going forward and
    /// the largest going backward.
    Local source_at(Shown shown, bool forward) const;
    /// The shown offset of chunk offset `offset`: the start of the segment that holds it, plus its distance
    /// into that segment for text.
    Shown shown_at(Local offset) const;
};

enum class CalloutKind : std::uint8_t {
    Plain,    ///< The title unchanged: abstracts.
    Theorem,  ///< Numbered when a number is known.
    Proof,
    Frame,
};

/// The heading line of a callout, such as "Theorem 3 (Zorn)." for the name, a number and a note.
std::string callout_title(CalloutKind kind, std::string_view name, std::optional<std::string_view> note,
                          std::optional<std::string_view> number);

struct Block;

/// The leaves of blocks are indices into the view's `leaves`.
namespace block {
/// A theorem-like environment, a proof, an abstract or a frame.
struct Callout {
    std::optional<std::uint32_t> header;
    std::string title;
    std::vector<Block> body;
    std::optional<std::string> note;
    /// The environment's `\begin`: the key of its theorem number.
    Local at;
    CalloutKind kind = CalloutKind::Plain;
};
struct Heading {
    std::uint32_t leaf = 0;
    /// 0 `\part` to 6 `\subparagraph`.
    std::uint8_t level = 0;

    friend bool operator==(const Heading&, const Heading&) = default;
};
struct Paragraph {
    std::uint32_t leaf = 0;

    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};
struct Caption {
    std::uint32_t leaf = 0;

    friend bool operator==(const Caption&, const Caption&) = default;
};
struct List {
    std::vector<std::vector<Block>> items;
    /// 0 itemize, 1 enumerate, 2 description.
    std::uint8_t kind = 0;
    /// One for each item, which tells it from every other item of any chunk: an item that a build took from
    /// its chunk's last one keeps the id it had in that view, where it showed the same, at other offsets and
    /// indices (only its role's `last` may differ, and the number that its place gives); any other item gets
    /// one never given before. The items of a list inside an item carry their own, and so do those of a
    /// block taken whole.
    std::vector<std::uint64_t> ids;
};
struct Quote {
    std::vector<Block> body;
};
/// A figure or table float; empty while the caret has opened it as source.
struct Float {
    std::vector<Block> body;
};
struct Subfloat {
    std::vector<Block> body;
    /// In thousandths of the text width.
    std::optional<std::uint16_t> width;
    /// Made from `\subfloat` rather than a `subfigure` environment.
    bool command = false;
    /// The markup before it held a row break.
    bool row_break = false;
};
struct Table {
    std::vector<table::Align> columns;
    /// One leaf per cell.
    std::vector<std::vector<std::uint32_t>> rows;

    friend bool operator==(const Table&, const Table&) = default;
};
/// A display formula, a diagram or an image: one U+FFFC atom.
struct Picture {
    std::uint32_t leaf = 0;

    friend bool operator==(const Picture&, const Picture&) = default;
};
/// A `\maketitle` standing alone on its lines.
struct Title {
    std::uint32_t leaf = 0;

    friend bool operator==(const Title&, const Title&) = default;
};
struct Source {
    std::uint32_t leaf = 0;

    friend bool operator==(const Source&, const Source&) = default;
};
/// Shown as LaTeX, with the reason why it is not rendered.
struct Unsupported {
    table::Unsupported reason;
    std::uint32_t leaf = 0;
};
}  // namespace block

struct Block {
    std::variant<block::Callout, block::Heading, block::Paragraph, block::Caption, block::List, block::Quote,
                 block::Float, block::Subfloat, block::Table, block::Picture, block::Title, block::Source,
                 block::Unsupported>
        value;
};

/// One construct that the builder recognised in a chunk.
struct Occurrence {
    Local start;
    Local end;
    /// A record of the construct table, which lives for the whole run.
    const Construct* construct = nullptr;
    Area area;
    /// The inside of the construct's argument group; none for environments.
    std::optional<LocalRange> group;
};

/// A tabular shown as a grid; its index in the view's `tables` is the table number of its cells.
struct TableView {
    /// With chunk-local positions.
    table::Table table;
    /// The caret, when it stands in the trailing blanks of one of the table's cells.
    std::optional<Local> typing_end;
    /// The one row that the build placed again, where it took the others from the chunk's view of build
    /// `ChunkView::taken_from`: they show as they showed there, in the same leaves.
    std::optional<std::uint32_t> built_row;
};

/// A run of blocks of the chunk's own callout body that a build took from the chunk's view before, in which
/// they stood at the same indices with the same leaves, `moved` bytes before or after where they stand now.
struct TakenBlocks {
    /// Of the callout's body.
    std::uint32_t first_block = 0;
    std::uint32_t blocks = 0;
    std::uint32_t first_leaf = 0;
    std::uint32_t leaves = 0;
    std::ptrdiff_t moved = 0;

    bool operator==(const TakenBlocks&) const = default;
};

struct ChunkView {
    std::vector<Block> blocks;
    /// In source order; never overlapping.
    std::vector<Leaf> leaves;
    /// In the order the builder met them; segments, sides and leaf roles refer to them by index.
    std::vector<Occurrence> constructs;
    std::vector<TableView> tables;
    /// The starts of the constructs whose area holds the caret the view was built for, ascending.
    std::vector<Local> touched;
    /// Where a caret on an otherwise blank line sits.
    std::optional<Local> blank_caret;
    /// Built as LaTeX source ("Edit as LaTeX").
    bool raw = false;
    /// Empty ranges after control words that end in a letter, where TeX swallows the spaces that follow.
    std::vector<LocalRange> printed;
    /// The first construct, when it fills the chunk with nothing but white space around it.
    const Construct* sole = nullptr;
    /// Which build of its chunk made the view, when the chunk keeps its blocks from one build to the next;
    /// else 0. No two builds share a number.
    std::uint64_t build = 0;
    /// The body blocks that it took from the view of build `taken_from`, in body order.
    std::vector<TakenBlocks> taken;
    std::uint64_t taken_from = 0;

    /// The leaf of `index`, if the view has it.
    const Leaf* leaf(std::uint32_t index) const { return index < leaves.size() ? &leaves[index] : nullptr; }
};

}  // namespace quorbin::latex::projection
