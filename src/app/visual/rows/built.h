#pragma once

#include "latex/projection/offset.h"
#include "latex/projection/view.h"
#include "platform/paint/color.h"
#include "tamsi/base/text/inline/ranged.h"
#include "tamsi/base/text/model/block.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// What one chunk of the visual editor shows, as rich text: built once from the chunk's view, kept by the row
// cache, and drawn with its chrome in every frame.
namespace quorbin::application::visual::rows {

using latex::projection::ChunkId;
using latex::projection::LeafKey;
using tamsi::base::text::BlockNode;

/// A find hit in a statement's note, which the statement's title shows: the hit's chunk-local source.
struct NoteMark {
    latex::projection::LocalRange source;
    Hsla color;

    bool operator==(const NoteMark&) const = default;
};
using NoteMarks = std::vector<NoteMark>;

/// The colours and the text size that a build depends on. A row built with another palette is built again.
struct Palette {
    Hsla faint;
    Hsla muted;
    Hsla link;
    Rgba ink;
    /// In pixels.
    float text_size = 16;

    /// From the application theme, for text of `text_size` pixels.
    static Palette from_theme(float text_size);

    bool operator==(const Palette& other) const {
        return text_size == other.text_size && ink == other.ink && faint == other.faint &&
               muted == other.muted && link == other.link;
    }
};

enum class FigurePartKind : std::uint8_t { Picture, Table, Caption, Other };

/// One block of a figure float.
struct FigurePart {
    FigurePartKind kind = FigurePartKind::Other;
    BlockNode node;
};

/// One sub-figure.
struct Panel {
    std::vector<FigurePart> parts;
    /// Of the line width.
    std::optional<float> width;
};

/// One line of a figure: a part, or panels side by side.
using FigureItem = std::variant<FigurePart, std::vector<Panel>>;

namespace item {
struct Block {
    BlockNode node;
};
/// The block of a `\maketitle` line; pressing it edits the title.
struct TitleBlock {
    BlockNode node;
    /// Where its `\maketitle` stands in the chunk.
    latex::projection::Local at;
};
struct Callout {
    /// The environment's first paragraph, shown on the title's line.
    std::optional<BlockNode> header;
    std::string title;
    /// Where the title shows the statement's note as it is written, and the note's chunk-local source.
    struct Note {
        std::size_t at = 0;
        latex::projection::LocalRange source;
    };
    std::optional<Note> note;
    /// Its number is from a compile older than the sources.
    bool stale = false;
    std::vector<BlockNode> body;
    /// For each block of `body`, what tells its node from any other: a block that a later build takes over
    /// keeps its stamp, so that its drawing is known to be of the same node without comparing them.
    std::vector<std::uint64_t> stamps;
    /// For each block of `body`, the formulas it shows no finished picture of: a run that typesets one of
    /// them builds that block again, and the row takes the others as they stand.
    std::vector<std::vector<std::uint64_t>> waits;
    /// For each block of `body`, whether it goes on the paragraph of the block before it, the header's for
    /// the first: a formula set between the lines of a paragraph, and the prose after it.
    std::vector<bool> runs_on;
    latex::projection::CalloutKind kind = latex::projection::CalloutKind::Plain;
    /// Where its `\begin` stands in the chunk.
    latex::projection::Local at;
};
/// A figure or table float.
struct Figure {
    std::vector<FigureItem> items;
    /// "Figure" or "Table".
    const char* label = "Figure";
    /// It holds only included images, captions and labels, which the figure dialog can edit.
    bool editable = false;
};
}  // namespace item

using RenderItem = std::variant<item::Block, item::TitleBlock, item::Callout, item::Figure>;

/// Which bar stands above a row.
enum class Mode : std::uint8_t {
    Plain = 0,           ///< None.
    FoldedPreamble = 1,  ///< None; the preamble's line is pressable.
    PreambleSource = 2,  ///< "Document preamble", with "Hide preamble".
    Raw = 3,             ///< "Editing LaTeX", with "Done".
};

/// The rendered form of one chunk view. Never changed once made.
struct Built {
    /// One per top-level block, and at most one live preview.
    std::vector<RenderItem> items;
    /// The ranges of each leaf's shown text drawn in colours of their own, in the order the leaves were
    /// built.
    std::vector<std::pair<LeafKey, tamsi::base::text::ColorRanges>> foreground;
    /// Something read the picture entity, so the row is stale when its generation moves.
    bool uses_assets = false;
    /// It shows the title block, which marks the find bar's matches: stale when those move.
    bool shows_title = false;
    /// The formulas that it shows no finished picture of: the row is stale when a run typesets one.
    std::vector<std::uint64_t> waiting;
    bool has_table = false;
    Mode mode = Mode::Plain;
    /// How many of its blocks, top-level or in the chunk's callout, it converted from the view; the others it
    /// took from the build before.
    std::uint32_t converted = 0;
    /// How many leaves the view had: a build after an edit that added or took leaves looks for a paragraph's
    /// nodes that many places away too.
    std::uint32_t leaves = 0;
    /// Each list item it shows, at any depth, that the view gave an id, in the order of the ids.
    struct ListItem {
        /// The view's: a later view gives the same id to an item only where it shows as it did.
        std::uint64_t id = 0;
        /// Its first leaf.
        std::uint32_t first_leaf = 0;
        /// What tells its blocks from those of any other item: a later build that takes the item with every
        /// node as it was keeps the stamp, so that its drawing is known to be of the same nodes.
        std::uint64_t stamp = 0;
    };
    std::vector<ListItem> list_items;
    /// The markers of its list items, at any depth, in the order they were built: a later build shows the
    /// one in the same place again where it reads the same, as every number after an item that an Enter
    /// made is the one that the item after it showed.
    std::vector<SharedString> markers;
    /// Of the list items it shows, how many took their paragraphs from the build before, as the view kept
    /// them, and how many were built.
    std::uint32_t items_taken = 0;
    std::uint32_t items_built = 0;
    /// Each paragraph of a list item that it took with every node of the build before, each formula among
    /// them found still to show the picture given for it, in the order of their keys: the run of
    /// `taken_formulas` that holds the keys of those formulas, and whether it read the picture entity.
    struct TakenParagraph {
        LeafKey key = 0;
        std::uint32_t from = 0;
        std::uint32_t count = 0;
        bool uses_assets = false;
    };
    std::vector<TakenParagraph> taken_paragraphs;
    std::vector<std::uint64_t> taken_formulas;
    /// How many of those it took as the build before had, without asking again for their formulas.
    std::uint32_t paragraphs_unasked = 0;

    /// A long paragraph whose nodes it made for the segments of a leaf of `view`, one node for each segment
    /// with shown text: a later build matches its own segments with those, and reads a node only where
    /// they differ, in place of reading each of thousands of nodes.
    struct MadeFor {
        LeafKey key = 0;
        /// The paragraph's list of nodes, which tells it from any other paragraph of the key.
        const void* nodes = nullptr;
        std::size_t count = 0;
        /// Each of its atoms that the build took from the build before, found still to show what a build
        /// makes of its source, in the order of their nodes: while the picture entity stands as it did when
        /// this build began, a later build that finds an atom of the same source in the same construct
        /// takes it without reading the node, its formula or its picture.
        struct Atom {
            std::uint32_t node = 0;
            const latex::projection::Construct* construct = nullptr;
            /// Its occurrence is its argument's whole group, as `$x$` is and `\(x\)` is not.
            bool whole_group = false;
            /// What taking it notes.
            bool uses_assets = false;
            bool waiting = false;
            std::uint64_t formula = 0;
        };
        std::vector<Atom> atoms;
    };
    std::vector<MadeFor> made_for;
    /// What the picture entity had come to when the build began: while all of it stands, every formula that
    /// the build found still to show its picture does, as nothing has dropped or replaced a typeset one.
    struct Pictures {
        std::uint64_t generation = 0;
        std::uint64_t runs = 0;
        std::uint64_t drawn = 0;

        bool operator==(const Pictures&) const = default;
    };
    Pictures pictures;
    /// The view it was made from, held while `made_for` names a leaf of it, and the chunk's text then, of
    /// which its atoms show the source.
    std::shared_ptr<const latex::projection::ChunkView> view;
    std::string text;

    /// The item of `id`, if it shows one.
    const ListItem* list_item(std::uint64_t id) const;
};

/// What a press on a row's chrome asks the visual editor to do.
namespace action {
/// Put the caret at the start of the preamble.
struct ShowPreamble {
    bool operator==(const ShowPreamble&) const = default;
};
/// Put the caret at the start of the body.
struct HidePreamble {
    bool operator==(const HidePreamble&) const = default;
};
/// Select the argument of the `\title` that the `\maketitle` at `at` in `chunk` typesets.
struct EditTitle {
    ChunkId chunk = 0;
    latex::projection::Local at;
    bool operator==(const EditTitle&) const = default;
};
/// Put the caret at the first place to type in the callout whose `\begin` stands at `at` in `chunk`.
struct EnterCallout {
    ChunkId chunk = 0;
    latex::projection::Local at;
    bool operator==(const EnterCallout&) const = default;
};
/// Show `chunk` as LaTeX.
struct EditLatex {
    ChunkId chunk = 0;
    bool operator==(const EditLatex&) const = default;
};
/// Stop showing the chunk as LaTeX.
struct FinishLatex {
    bool operator==(const FinishLatex&) const = default;
};
/// Open the figure dialog for the `figure`-th float of `chunk` that lies inside no other construct.
struct EditFigure {
    ChunkId chunk = 0;
    std::uint32_t figure = 0;
    bool operator==(const EditFigure&) const = default;
};
}  // namespace action

using ChunkAction =
    std::variant<action::ShowPreamble, action::HidePreamble, action::EditTitle, action::EnterCallout,
                 action::EditLatex, action::FinishLatex, action::EditFigure>;

}  // namespace quorbin::application::visual::rows
