#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/atom.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/built.h"
#include "latex/labels/numbers.h"
#include "latex/projection/projection.h"
#include "tamsi/base/text/model/block.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The state of one build of a row. Nothing of it outlives the build but what goes into `Built`.
namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

class Builder {
public:
    Builder(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, Before before = {});

    Built build() &&;
    /// Whether the build took blocks from the one before.
    bool took() const { return took_; }

    BlockNode block(const latex::projection::Block& block);
    /// The paragraph of leaf `leaf`, tagged with its key.
    text::Paragraph paragraph(std::uint32_t leaf);
    /// A code block of the source leaf `leaf`, tagged with its key.
    text::CodeBlock code(std::uint32_t leaf);
    /// The marker of a list item; steps `counter` for items without a label of their own.
    std::optional<std::string> item_marker(const std::vector<latex::projection::Block>& item,
                                           std::uint32_t& counter);
    /// Whether a list item's marker is the label written for it, in place of its bullet or number.
    bool item_labelled(const std::vector<latex::projection::Block>& item);
    /// How many inline nodes of a list item's first paragraph are the label it draws in its line; none for an
    /// item whose marker shows its label, or that has none.
    std::size_t own_label_nodes(const std::vector<latex::projection::Block>& item);
    /// The source of a diagram or display starting at `start`, with the number it carries in the document.
    std::string diagram_source(latex::projection::Local start, std::string_view source);
    /// The atom of a formula; `source` is what is typeset.
    atom::Math math_atom(bool display, std::string_view source,
                         const latex::projection::Occurrence& occurrence);

private:
    RenderItem item(const latex::projection::Block& block);
    item::Callout callout(const latex::projection::block::Callout& callout);
    /// The title that `callout` shows, with its number in the document.
    CalloutTitle callout_title(const latex::projection::block::Callout& callout) const;
    /// Whether block `index` of `from`, a callout of `before_`, may be taken: a run has typeset none of the
    /// formulas it waited for.
    bool still_drawn(const item::Callout& from, std::size_t index) const;
    /// Whether two leaves of a callout's body lie in one paragraph of the source, no blank line between.
    bool one_paragraph(std::uint32_t first, std::uint32_t second) const;
    /// Takes the blocks of `from`, a callout of `before_`, that `taken` names, with what that build noted of
    /// their leaves.
    void take(const item::Callout& from, item::Callout& to, const latex::projection::TakenBlocks& taken);
    item::Figure figure(const latex::projection::block::Float& group);
    FigurePart figure_part(const latex::projection::Block& block);
    BlockNode list(const latex::projection::block::List& list);
    BlockNode table(const latex::projection::block::Table& table);
    BlockNode source_block(std::uint32_t leaf);
    BlockNode live_preview(std::string_view source);

    text::InlineNode atom_node(const latex::projection::Segment& segment,
                               const latex::projection::AtomSegment& atom);
    /// The paragraph of leaf `leaf` of the chunk in source `source` of `last_builds_`; null if it had no such
    /// paragraph.
    const text::Paragraph* last_paragraph(std::size_t source, std::uint32_t leaf);
    /// What `begin_item` sets while an item's blocks are built, and `end_item` puts back.
    struct InItem {
        /// Where the row's last build showed the item: how many leaves later it stands now, and its stamp
        /// there.
        std::optional<std::int64_t> shift;
        std::uint64_t stamp = 0;
        /// Every paragraph of its own so far was taken from there; and every node of them and of the items
        /// inside it as it was.
        bool taken = false;
        bool unchanged = false;
        /// Where its entry in `built_.list_items` is.
        std::optional<std::size_t> entry;
    };
    /// Begins the blocks of list item `item`, whose id in the view is `id`: where the row's last build showed
    /// the item of that id, its paragraphs are taken from there.
    InItem begin_item(const std::vector<latex::projection::Block>& item, std::uint64_t id);
    /// The item of `id` that `before_.last` showed, if any.
    const Built::ListItem* last_list_item(std::uint64_t id);
    /// `marker` as a list item shows it: the last build's text where that build's item in the same place
    /// showed the same.
    SharedString shown_marker(std::string marker);
    /// Ends the item that `begin_item` began, which gave `outer`: counts it as taken or built, and gives its
    /// stamp.
    std::uint64_t end_item(InItem outer);
    /// The paragraph of leaf `leaf`, of an item that the build before showed `item_.shift` leaves away, with
    /// that build's nodes; none where that build had no such paragraph.
    std::optional<text::Paragraph> item_paragraph(std::uint32_t leaf, const latex::projection::Leaf& shown);
    /// What build `source` of `last_builds_` noted of the leaf of its view that it made the nodes of
    /// `paragraph`, its paragraph of leaf `leaf`, for, one node a segment with shown text; null where it
    /// noted none.
    const Built::MadeFor* made_for(std::size_t source, std::uint32_t leaf,
                                   const text::Paragraph& paragraph) const;
    /// Whether the paragraph of key `was` in `before_.last`, now of key `now`, may be taken whole without
    /// asking again for the pictures of its formulas: that build took it so, or found each of them still
    /// given, and nothing that would give another picture has happened since. Notes it as taken so.
    bool taken_unasked(LeafKey was, LeafKey now);
    /// Whether `last`, a node of the last build, stands for `segment`, of shown text `shown`: the same text
    /// in the same marks, or an atom of the same source.
    bool stands_for(const text::InlineNode& last, const latex::projection::Segment& segment,
                    std::string_view shown) const;
    /// What taking a node of the last build again notes, as building it would.
    struct TakenAgain {
        bool taken = false;
        bool uses_assets = false;
        /// Its formula's picture is still on its way.
        bool waiting = false;
        /// The key of its formula, if it is one.
        std::uint64_t formula = 0;
    };
    /// Whether `last`, an atom that stands for `atom`, is the node that a build now makes: an inline formula
    /// that typesets the same source while the picture entity still gives it the same picture, or a chip or
    /// note of the same source and construct. It is told while the node is at hand, where the match with
    /// the last build reads it; what it notes is noted once the node is taken (`take_again`).
    /// `source` is the node's, which the caller knows.
    TakenAgain takes_again(const text::InlineNode& last, const latex::projection::AtomSegment& atom,
                           std::string_view source);
    void take_again(const TakenAgain& again);
    /// What `takes_again` gives node `node` of a paragraph of `last`, which a build made for a leaf, for
    /// `atom`, an atom of the same source as the segment it was made for, from what that build noted of the
    /// node, without reading it; none where it noted nothing of it, or the picture entity has changed since
    /// that build began.
    std::optional<TakenAgain> taken_unread(const Built& last, const Built::MadeFor& made, std::size_t node,
                                           const latex::projection::AtomSegment& atom) const;
    /// The construct that `atom` shows, and whether its occurrence is its argument's whole group.
    std::pair<const latex::projection::Construct*, bool>
    shape(const latex::projection::AtomSegment& atom) const;
    /// The state of the picture entity that `Built::pictures` notes.
    Built::Pictures pictures() const {
        return {assets_.generation, assets_.runs, assets_.drawn.generation()};
    }
    Atom atom(const latex::projection::Occurrence& occurrence, std::string_view source);
    atom::Chip chip(const latex::projection::Occurrence& occurrence, std::string_view source,
                    std::string_view argument);
    atom::Figure figure_atom(std::string_view source);
    numbers::Tags tags(const latex::projection::Occurrence& occurrence, const Slot<Picture>& picture);
    /// The colour that `style` gives the text, if it needs one of its own.
    std::optional<Hsla> foreground(const latex::projection::Style& style) const;
    Ink ink() const { return {palette_.ink, palette_.text_size}; }
    std::string_view chunk_text() const { return text_; }

    const latex::projection::Projection& projection_;
    const latex::projection::Chunk chunk_;
    std::size_t index_;
    std::shared_ptr<const latex::projection::ChunkView> view_;
    std::string_view text_;
    Assets& assets_;
    Palette palette_;
    std::optional<latex::labels::Numbers> numbers_;
    latex::projection::Numbers environment_numbers_;
    std::optional<float> panel_width_;
    /// The build whose blocks the view took, or that was made from the same view, and whether its callout is
    /// still to be met.
    Before before_;
    /// A build that a paragraph takes nodes from, with its paragraphs by leaf once one has looked for them.
    struct LastBuild {
        ChunkId chunk = 0;
        const Built* built = nullptr;
        std::optional<std::vector<std::pair<LeafKey, const text::Paragraph*>>> paragraphs;
    };
    /// `before_.last` first, if any, then `before_.others`.
    std::vector<LastBuild> last_builds_;
    bool own_callout_ = true;
    bool took_ = false;
    /// While the blocks of a list item that `before_.last` showed are built: how many leaves later it
    /// stands now, and whether each of its paragraphs so far was taken from there.
    InItem item_;
    /// Where in `before_.last`'s items the one after the item last found there stands.
    std::size_t next_last_item_ = 0;
    Built built_;
};

/// What a `\maketitle` typesets: the title and the authors set last before it, in the body above it, as a
/// main file whose preamble is read from other files often sets them, or else in the preamble.
struct MadeTitle {
    std::string title;
    std::vector<std::string> authors;
    /// The source of the argument of that `\title`.
    std::optional<Range> title_source;
};
/// For the `\maketitle` at local offset `at` of chunk `chunk`.
MadeTitle made_title(const latex::projection::Projection& projection, std::size_t chunk, std::size_t at);

/// An `\includegraphics` command's options, without their brackets, and its file name.
std::pair<std::string, std::string> parse_includegraphics(std::string_view source);

/// The luminance of an sRGB colour, from 0 to 1.
float luminance(Rgba colour);

/// `colour` made readable on a background of luminance `background`.
Hsla with_contrast(Hsla colour, float background);

}  // namespace quorbin::application::visual::rows
