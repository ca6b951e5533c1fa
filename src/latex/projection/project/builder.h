#pragma once

#include "latex/projection/declared.h"
#include "latex/projection/lexer.h"
#include "latex/projection/project/nodes.h"
#include "latex/projection/project/project.h"
#include "latex/projection/table/layout.h"
#include "support/function_ref.h"
#include "support/strings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The view builder's state and operations. Its cursor only moves forward, and every byte it passes lands in
// exactly one segment of one leaf: shown as itself, stood for by other shown text, or hidden.

namespace quorbin::latex::projection::project {

/// The answer of a structure step: a block, or a refusal with or without a reason.
struct Refusal {
    std::optional<table::Unsupported> reason;
};
using Structured = std::variant<Block, Refusal>;

struct LastBuild;
struct PlacedTabular;
struct BuiltBlock;
struct WalkMark;

/// One of the walk's stacks as it stood: copies share its items, so that the state carried from block to
/// block of a long list costs no copy of them. Two are equal when their items are.
template <typename Item>
class StackSnapshot {
public:
    StackSnapshot() = default;
    explicit StackSnapshot(const std::vector<Item>& items)
        : items_(items.empty() ? nullptr : std::make_shared<const std::vector<Item>>(items)) {}

    /// Whether it holds what `items` holds.
    bool holds(const std::vector<Item>& items) const { return items_ ? *items_ == items : items.empty(); }
    /// Writes its items over `into`, whose memory is kept.
    void restore(std::vector<Item>& into) const {
        if (items_) {
            into.assign(items_->begin(), items_->end());
        } else {
            into.clear();
        }
    }

    friend bool operator==(const StackSnapshot& a, const StackSnapshot& b) {
        return a.items_ == b.items_ || (a.items_ && b.items_ && *a.items_ == *b.items_);
    }

private:
    std::shared_ptr<const std::vector<Item>> items_;  // Null for an empty stack.
};

/// What the last build had placed after the mark that the walk went on from, in the leaf open there, in the
/// constructs and in the blanks skipped after commands, kept for the walk to take after the edit.
struct PlacedAfterMark {
    /// The open leaf's segments from the last one at the mark on, and its shown text from there.
    std::size_t leaf = 0;
    std::size_t segments_from = 0;
    std::vector<Segment> segments;
    std::size_t shown_from = 0;
    std::string shown;
    std::size_t constructs_from = 0;
    std::vector<Occurrence> constructs;
    std::size_t skipped_from = 0;
    std::vector<LocalRange> skipped;
};

/// What a last build had placed from some mark on, in the leaf open there, in the constructs and in the
/// blanks skipped after commands: each from its `_from` index on, for the walk to take after the edit.
struct PlacedView {
    std::span<const Segment> segments;
    std::size_t segments_from = 0;
    std::string_view shown;
    std::size_t shown_from = 0;
    std::span<const Occurrence> constructs;
    std::size_t constructs_from = 0;
    std::span<const LocalRange> skipped;
    std::size_t skipped_from = 0;
};

/// A last build that the walk past the edit may meet again, and how the text stands to the one it was
/// made of.
struct RejoinBasis {
    const LastBuild* build = nullptr;
    /// How much longer the text is, and how many trailing bytes the two share.
    std::ptrdiff_t grown = 0;
    std::size_t unchanged_end = 0;
    /// How many more of the paragraph's nodes this walk is given.
    std::ptrdiff_t nodes_shift = 0;
    /// The nodes of this reading that start here or later are those that the build walked, moved with the
    /// text.
    std::size_t vouched_from = 0;
    /// What the build placed after the marks; none where it is the build's own, from its first byte.
    const PlacedAfterMark* placed = nullptr;
    /// The build is that of another chunk, whose dollar formulas the text paired apart from this one's.
    bool other_chunk = false;
};

/// Where the items of a list stood among the list's children, as a build found them: the next build, of a
/// tree that the reading kept but about an edit, finds the items there without walking the children.
struct ListedItems {
    struct Item {
        /// The item's index among the children, and that of the child that ends it: the next item, or the
        /// list's end.
        std::uint32_t child = 0;
        std::uint32_t next = 0;
        /// From the item's start to the start of the child that ends it.
        LocalRange key;
        /// Where the last of its children ends.
        Local last_end;
    };
    Local start;
    std::size_t children = 0;
    std::vector<Item> items;
};

class Builder {
public:
    Builder(const ChunkInput& input, const Caret& caret, std::optional<Local> blank);

    // Placing text.
    void push(Local to, std::optional<std::string_view> shown, SegmentKind kind, Style style);
    void hidden(Local to, Hide hide);
    void hide(Local to, std::uint32_t construct);
    void plain(Local to, Style style);
    void source(Local to, Style style);
    std::uint32_t open(Local to, LeafRole role);
    Block paragraph(syntax::Node node, Local end);
    /// The same of a paragraph read in pieces: `roots` are those of their trees, in order, whose children
    /// are walked as one root's.
    Block paragraph(std::span<const syntax::Node> roots, Local end);
    std::vector<Block> display(const Construct& construct, Local end);

    // Registering constructs.
    struct Registered {
        std::uint32_t index = 0;
        bool touched = false;
    };
    Registered construct(const Construct& construct, Local start, Local end, std::optional<Area::Parts> parts,
                         std::optional<LocalRange> group = std::nullopt);
    std::uint32_t environment(const Construct& construct, syntax::Node begin, syntax::Node end);
    /// `empty_body`: where the paragraph of a body with nothing in it yet stands, at the start of the end's
    /// line; a caret there is that paragraph's, and does not open the environment.
    std::uint32_t environment_with_header(const Construct& construct, syntax::Node begin, Local header_end,
                                          syntax::Node end, bool header,
                                          std::optional<Local> empty_body = std::nullopt);
    void add_range(LocalRange range, std::uint32_t construct, Role side);

    // The walk.
    void walk(syntax::Node node, Local end, Style style);
    /// The walk over a paragraph's own nodes, which goes on from where the last build stood before the
    /// first node that the edit or the caret can have changed, and marks such places for the next build.
    void marked_walk(syntax::Node node, Local end, Style style);
    /// Runs `step` over `nodes` in turn, while it says to go on, from the last build's latest mark that this
    /// build would have made as it stands, and marks places for the next build.
    void marked(std::span<const syntax::Node> nodes, FunctionRef<bool(syntax::Node)> step);
    /// `marked` over the children of `roots`, as one root's, listing them only from where the walk goes on.
    void marked_pieces(std::span<const syntax::Node> roots, FunctionRef<bool(syntax::Node)> step);
    void children(syntax::Node node, Local end, Style style);
    void sibling(syntax::Node child, Local end, Style style);
    void node(syntax::Node node, Style style);
    template <typename Step>
    void scoped(Step&& step);

    // Inline constructs: each step places its construct and says so, or leaves it to `generic`.
    bool inline_step(syntax::Node node, Style style);
    void generic(syntax::Node node, Style style);
    bool chip_node(syntax::Node node, std::optional<Group> node_group, Style style);
    bool reference(syntax::Node node, std::optional<Group> node_group, Style style);
    bool link(syntax::Node node, std::optional<Group> node_group, Style style);
    bool formula(syntax::Node node, Style style);
    bool known_command(syntax::Node node, Style style);
    bool declaration_group(syntax::Node node, Style style);
    /// A brace group that only groups, as in a description's term: its text without the braces.
    bool grouping_braces(syntax::Node node, Style style);
    /// A group of one character in running text, as `0{,}31` writes a decimal comma: the character alone.
    bool one_character_group(syntax::Node node, Style style);
    void keywords(const Construct& construct, syntax::Node node, Group argument, Style style);
    struct Atom {
        bool inside = false;
        std::uint32_t index = 0;
    };
    Atom inline_atom(const Construct& construct, Local end, std::optional<Group> group, Style style);
    template <typename Content>
    void wrap(const Construct& construct, Local start, Group group, Content&& content);
    bool command_chip(const Construct& construct, Chip kind, syntax::Node node, std::string_view name,
                      Style style);
    void open_formula(std::uint32_t index, LocalRange opening, LocalRange closing, Style style);
    /// The chunk's `$` formulas as TeX reads them, from the opening dollar through the closing one, where
    /// two stand side by side, as in `$a$$b$`: the tree reads the second as text (`formulas_apart`), or
    /// one that holds a display where it could not be read so. None where there are no such two.
    const std::vector<Range>* misread_formulas() const;
    /// Where the tree misreads the formulas: places those that start from the cursor up to `child`, and
    /// walks into a formula or an error of the tree in which one starts. Whether that placed `child` whole.
    bool formulas_from_text(syntax::Node child, Local end, Style style);
    /// Whether `node` starts inside one of `misread_formulas`.
    bool in_formula_read_apart(syntax::Node node) const;
    /// A formula of `misread_formulas`, shown as the formula step shows one of the tree.
    void text_formula(Range formula, Style style);
    bool verb(const Construct& construct, syntax::Node node, Local start, Local name_end, Style style);
    bool color(syntax::Node node, Local start, Style style);
    void glyph(const Construct& construct, Local end, Style style);
    bool text_macro(std::string_view name, syntax::Node node, Local name_end, Style style);
    bool folded(const Construct& construct, Local end, std::optional<Group> group, Style style);
    void printed(std::string_view name, Local end);

    // Structured blocks.
    Structured structured(syntax::Node node, bool outside_item);
    /// The record of the verbatim environment that the node is, or none.
    const Construct* verbatim_environment(syntax::Node node) const;
    void body(const std::vector<syntax::Node>& nodes, Local start, Local end, bool outside_item,
              Style inherited, std::vector<Block>& out);
    void blank_line(Local start, Local end, std::vector<Block>& out);
    struct HeadingParts {
        const Construct* construct = nullptr;
        syntax::Node title;
        LocalRange content;
        std::uint8_t level = 0;
    };
    std::optional<HeadingParts> heading_parts(syntax::Node node) const;
    Block heading_leaf(syntax::Node node, const HeadingParts& parts);
    /// None when the node is prose; else whether it is a heading block.
    std::optional<std::optional<HeadingParts>> nested_kind(syntax::Node node) const;
    void run(std::span<const syntax::Node> nodes, Local end, Style inherited);
    bool starts_line(Local offset) const;
    bool ends_line(Local offset) const;
    /// The paragraphs of a stretch of prose, in the style that `body` inherited.
    void prose_paragraphs(const std::vector<syntax::Node>& nodes, Local start, Local end,
                          std::vector<Block>& out);
    /// One attempt at a nested structure; on failure, the node's source in a block of its own.
    void nested(syntax::Node node, bool outside_item, std::vector<Block>& out);
    Structured choose(syntax::Node node, bool outside_item);
    Structured display_block(syntax::Node node, const Construct& construct);
    /// Whether a display formula's delimiters close each other, with no error inside.
    bool closed_display(syntax::Node node) const;
    /// The picture of a display formula registered as `construct`, in a block of its own.
    Block picture(syntax::Node node, std::uint32_t construct);
    /// The construct of a display formula environment that a paragraph sets between its lines, or none.
    const Construct* paragraph_display(syntax::Node node) const;
    /// Registers such a formula, which the caret opens only from inside it or at its ends.
    std::uint32_t paragraph_display_occurrence(syntax::Node node, const Construct& construct);

    // The structure steps of lists, callouts, floats and tabulars.
    Structured list_environment(syntax::Node node, const Construct& construct, bool outside_item);
    struct ItemPayload {
        std::uint32_t list = 0;
        Local start;
        Local text;
        std::uint8_t depth = 1;
        std::uint8_t kind = 0;
        bool nested = false;
    };
    /// Places the blocks of `item`, whose marker is `token`, up to `item_end`.
    void list_item(std::vector<Block>& blocks, syntax::Node item, syntax::Node token,
                   const std::vector<syntax::Node>& following, Local item_end, ItemPayload payload);
    void labelled_item(std::vector<Block>& out, syntax::Node item, const ItemLabel& label,
                       const std::vector<syntax::Node>& following, Local item_end,
                       const ItemPayload& payload);
    Structured callout(syntax::Node node, const Construct& construct, std::string_view name);
    struct Header {
        enum class Kind : std::uint8_t { Blank, Leaf, Body, Refused };
        Kind kind = Kind::Refused;
        std::uint8_t flag = 0;
        Local first;
        Local content_end;
        Local body_start;
    };
    Header header(const Construct& construct, const std::vector<syntax::Node>& body_nodes, Local header_end,
                  Local feed) const;
    struct TheoremKind {
        std::string title;
        bool italic = false;
    };
    TheoremKind theorem_kind(const Construct& construct, std::string_view name) const;
    /// A frame's title, none if it is blank, and where what it stands in ends.
    struct FrameTitle {
        std::optional<std::string> text;
        Local end;
    };
    std::optional<FrameTitle> frame_argument(syntax::Node begin, syntax::Node argument) const;
    std::optional<FrameTitle> frame_title_line(syntax::Node command, Local body_start, Local end) const;
    Structured float_environment(syntax::Node node, const Construct& construct);
    Structured tabular(syntax::Node node, const Construct& construct);
    /// The last build's tabular at `node`, and the row of the one cell whose content the edit since then
    /// changed, where the edit wrote or took away no mark that shapes the grid or reads the cells apart, and
    /// the walk begins the tabular as it began it there; none otherwise.
    struct EditedTabular {
        PlacedTabular* placed = nullptr;
        std::size_t row = 0;
        Local at;
        Local old_end;
    };
    std::optional<EditedTabular> edited_tabular(syntax::Node node);
    /// Places the edited row again, with `place_row`, and takes the others from the last build, moved with
    /// the text; false, with nothing placed, where the row's walk ends otherwise than it did then.
    using PlaceRow = FunctionRef<bool(std::size_t, std::span<const syntax::Node>, std::size_t&)>;
    bool kept_rows(syntax::Node node, const EditedTabular& edited, const table::Table& grid,
                   std::optional<PlacedTabular>& placed, std::vector<std::vector<std::uint32_t>>& rows,
                   PlaceRow place_row);
    /// Keeps what the rows of a tabular placed for the next build, where each placed one leaf a cell.
    void keep_tabular(PlacedTabular placed, const table::Table& grid);
    /// A cell of a math column whose content holds no formula of its own, shown as one; false where no
    /// construct stands for an inline formula.
    bool math_cell(const table::Cell& cell, Local display_end);

    /// Empties what a refused chunk-wide structure left behind.
    void forget_structure();

    ChunkView finish(std::vector<Block> blocks, std::optional<table::Unsupported> reason, bool built,
                     bool raw, const ChunkInput& input);

    // Taking the blocks of the chunk's callout body from the last build.
    struct EnvironmentRange {
        LocalRange range;
        std::uint32_t construct = 0;
        Role side = Role::Begin;

        friend bool operator==(const EnvironmentRange&, const EnvironmentRange&) = default;
    };
    /// What the walk carries from one block of a body to the next: all that a later block reads of the
    /// blocks before it.
    struct Carried {
        Local cursor;
        std::size_t leaves = 0;
        std::size_t constructs = 0;
        std::size_t tables = 0;
        std::size_t skipped = 0;
        std::size_t blocks = 0;
        std::size_t ranges = 0;
        std::optional<Local> pending_skip;
        StackSnapshot<bool> prose_stack;
        StackSnapshot<std::uint32_t> enclosing_lists;
        std::uint32_t innermost_list = 0;
        std::size_t scope_base = 0;
        std::uint32_t nesting = 0;
        Style prose_style;
        bool show_source = false;
        bool prose = true;
        bool scope_prose = true;
        bool too_deep = false;

        friend bool operator==(const Carried&, const Carried&) = default;
    };
    Carried carried(std::size_t blocks) const;
    /// Takes up the walk's own state where `state` was carried: the cursor, the pending skip, the prose and
    /// scope stacks and the style; what was placed before it is the caller's to bring back.
    void go_on_from(const Carried& state);
    /// Runs `step`, which places one block of the body at `key` (a stretch of prose, or a nested
    /// structure), or takes what it placed last time when that cannot have changed.
    template <typename Step>
    void body_block(LocalRange key, bool prose_stretch, std::vector<Block>& out, Step&& step);
    /// The same for one item of the chunk's own list at `key`, whose blocks `step` places in `out`: the
    /// items that the edit and the caret, now and then, leave alone are those of the last build, moved.
    /// The item's id: its last one where it is taken, else a new one.
    template <typename Step>
    std::uint64_t item_blocks(LocalRange key, std::vector<Block>& out, Step&& step);
    /// `for_view`: the view tells the rows which blocks of the callout body it took.
    bool take(LocalRange key, bool prose_stretch, const Carried& before, std::vector<Block>& out,
              bool for_view);
    /// Where the block stands among those kept for the next build.
    template <typename Step>
    std::size_t kept_block(LocalRange key, bool prose_stretch, bool for_view, std::vector<Block>& out,
                           Step&& step);
    /// How many more leaves, constructs, tables, skipped blanks and environment ranges this build has placed
    /// before a block than the last build had: what the block's own indices move by when it is taken.
    struct Renumbering {
        std::ptrdiff_t leaves = 0;
        std::ptrdiff_t constructs = 0;
        std::ptrdiff_t tables = 0;
        std::ptrdiff_t skipped = 0;
        std::ptrdiff_t ranges = 0;

        bool none() const {
            return leaves == 0 && constructs == 0 && tables == 0 && skipped == 0 && ranges == 0;
        }
    };
    /// Whether the last build's `block`, moved by `by` and, where `renumbered`, its indices moved to follow
    /// what this build placed before it, is what this build would place from `before`.
    bool fits(const BuiltBlock& block, std::ptrdiff_t by, const Carried& before, bool renumbered) const;
    /// What a block could change of what was placed before it.
    struct Edge {
        std::size_t segments = 0;
        std::size_t shown = 0;
        Local end;
        std::optional<Segment> last_segment;
        std::optional<LocalRange> last_skipped;
        std::uint32_t compactions = 0;

        friend bool operator==(const Edge&, const Edge&) = default;
    };
    Edge edge(const Carried& before) const;
    /// Keeps what the block at `key` placed since `before` for the next build, at `slot` of its blocks: a
    /// block comes before those it holds, in the order of the text.
    void keep(std::size_t slot, LocalRange key, bool prose_stretch, Carried before, const Edge& edge_before,
              const std::vector<Block>& out);

    /// The last build of this chunk, whose body blocks this one may take, and this one's, being made; none
    /// when the chunk keeps no trees.
    std::shared_ptr<LastBuild> last;
    std::shared_ptr<LastBuild> next;
    /// The last build of the chunk whose bytes now end this one's, as the paragraph that Enter parted this
    /// one from, or the one that Backspace joined to it: the walk past the edit may meet it again. The
    /// length of the text it was made of that this one shares at its end.
    std::shared_ptr<const LastBuild> tail;
    std::size_t tail_unchanged_end = 0;
    /// Where the search of `last`'s blocks goes on from.
    std::size_t last_block = 0;
    /// How many leading bytes the text shares with that of the last build, and how many trailing ones
    /// besides those; and how much longer it is.
    Local unchanged;
    std::size_t unchanged_end = 0;
    std::ptrdiff_t grown = 0;
    /// The body being walked is that of the chunk's own callout.
    bool body_blocks = false;
    /// The walk is inside an item of the chunk's own list, whose blocks are kept.
    bool in_kept_item = false;
    ChunkTrees::Blocks counted;
    /// The body blocks taken from the last build, for the view.
    std::vector<TakenBlocks> taken;
    /// A tabular took rows from the last build.
    bool took_rows = false;
    /// The paragraph's walk, or the run of the prose after a heading, goes by `marked`: builds are kept, and
    /// nothing placed before it reads what follows.
    bool marks_walk = false;
    /// How many of the paragraph's nodes the walk went on after, taken from the last build.
    std::size_t resumed_after = 0;
    /// How many of them after the edit it took as the last build had placed them, moved with the text.
    std::size_t rejoined = 0;
    /// How many of the paragraph's nodes the walk listed from its tree.
    std::size_t nodes_listed = 0;
    /// How many of the children of the chunk's own list the walk went over.
    std::size_t list_children_walked = 0;
    /// Where the chunk's trees are kept, which tell how its tree was read.
    const ChunkTrees* trees = nullptr;
    /// The view fell back to showing the chunk as source.
    bool fell_back = false;
    /// How often `ranges` was rid of the ranges that the cursor had passed.
    std::uint32_t compactions = 0;
    /// Passes the ranges that end before the cursor, and rids `ranges` of them, when `allowed`, once many
    /// are left.
    void compact_ranges(bool allowed);
    /// Of the environment ranges that the walk placed before `count`, those that reach into `reach`.
    std::vector<EnvironmentRange> ranges_into(LocalRange reach, std::size_t count) const;

    // State, public to the steps of this folder.
    std::string_view text;
    Local content_len;
    const Declared& declared;
    Local cursor;
    std::vector<Leaf> leaves;
    std::vector<Occurrence> constructs;
    std::vector<TableView> tables;
    std::vector<EnvironmentRange> ranges;
    std::size_t range_cursor = 0;
    std::vector<LocalRange> skipped;
    std::optional<Local> pending_skip;
    Caret caret;
    std::optional<Local> blank;
    bool bibliography = false;
    bool show_source = false;
    std::uint32_t depth = 0;
    bool prose = true;
    std::vector<bool> prose_stack;
    std::size_t scope_base = 0;
    bool scope_prose = true;
    /// How deep the walk is; past `max_nesting` the chunk shows as source.
    std::uint32_t nesting = 0;
    bool too_deep = false;
    Style prose_style_;
    /// The walk is in a description's folded term, where a plain group's braces only group.
    bool in_term = false;
    /// The walk shows the braces of a group as written: among a command's arguments, where they belong to the
    /// command, or in a label being edited.
    bool keep_braces = false;
    /// The kinds of the lists being built around the current step, outermost first.
    std::vector<std::uint32_t> enclosing_lists;
    /// The construct of the innermost of them, which its items' roles name: an item taken from the last build
    /// names the list it was placed in then, so it is taken only where that list is the same construct.
    std::uint32_t innermost_list = 0;

private:
    Leaf& open_leaf();
    /// A paragraph's leaf, opened past the blanks that start it, and its nodes placed in it by `walk_it`.
    Block paragraph_leaf(Local end, FunctionRef<void()> walk_it);
    /// The last build's latest mark that this build would have made as it stands, if any.
    const WalkMark* resumable(std::span<const syntax::Node> nodes) const;
    /// The same, of `alike_of`, which tells how many of the last build's nodes, up to the number it is given,
    /// lead alike in this tree.
    const WalkMark* resumable_with(FunctionRef<std::size_t(std::size_t)> alike_of) const;
    /// Up to where the formulas placed by the text begin as they began in the last build.
    Local text_formulas_alike() const;
    /// The last build's mark that the walk goes on at, with `cursor`, made on the paragraph, moved to the
    /// node that it stands before, where its tree is the last one edited after the mark: none where all of
    /// its nodes are to be listed.
    const WalkMark* kept_nodes(syntax::Node node, syntax::Cursor& cursor) const;
    /// `marked`, over the `count` nodes that `node_at` gives by index from `first` on, asked for in order,
    /// which `from` goes on at; none before them then.
    void marked_from(const WalkMark* from, std::size_t first, std::size_t count,
                     FunctionRef<syntax::Node(std::size_t)> node_at, FunctionRef<bool(syntax::Node)> step);
    void resume(const WalkMark& mark);
    WalkMark mark_at(std::size_t child, Local reach) const;
    /// Where the walk, which has just placed a mark before node `child` of a tree edited before it, stands
    /// as the last build stood at its mark before the same node: it takes what that build placed from there
    /// up to its last mark, moved with the text, and goes on from that mark's node, whose index it gives,
    /// when it comes before `end`.
    /// None where anything that the walk from there reads may differ.
    std::optional<std::size_t> rejoin(std::size_t child, std::size_t end);
    std::optional<std::size_t> rejoin_with(const RejoinBasis& basis, std::size_t child, std::size_t end);
    /// Where the nodes of this reading in pieces, `ranges`, are those of the tail's, moved: from the first of
    /// the pieces that, with all after it, the tail read from the same bytes at the same place from the end.
    void vouch_for_tail(std::span<const Range> ranges, std::size_t count);

    std::optional<PlacedAfterMark> placed;
    /// The stacks as `carried` last gave them, which the next state carried shares while they stay so.
    mutable StackSnapshot<bool> prose_snapshot_;
    mutable StackSnapshot<std::uint32_t> lists_snapshot_;
    /// The chunk's `$` formulas, read when the walk first asks for them.
    mutable std::optional<DollarFormulas> dollar_formulas_;
    /// The paragraph's nodes after the edit are those of the last build's tree, moved with the text, and
    /// how many more of them it has.
    bool nodes_moved = false;
    std::ptrdiff_t nodes_shift = 0;
    /// The nodes that `marked` walks, listed apart from the tree: a rejoin checks that those it takes are
    /// the last build's, moved.
    std::span<const syntax::Node> listed_nodes;
    /// The tail met again past the edit, once the walk is given nodes that it can vouch for.
    std::optional<RejoinBasis> tail_basis;
    /// The index in the last build's tree of node `child` past the edit.
    std::size_t old_index(std::size_t child) const {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(child) - nodes_shift);
    }
};

/// Offsets of the text after an edit, as they stand `by` bytes later.
Local moved(Local at, std::ptrdiff_t by);
LocalRange moved(LocalRange range, std::ptrdiff_t by);
void move_occurrence(Occurrence& construct, std::ptrdiff_t by);
/// An id for a list item that no build gave before.
std::uint64_t new_item_id();

/// What the walk over a paragraph had placed before one of its nodes, and how far it had read the text.
struct WalkMark {
    /// The node's index among the paragraph's own.
    std::size_t child = 0;
    /// The bytes read so far end before it: past the line feed that ends the line after the one where the
    /// walk stood.
    Local read_end;
    /// How many of the paragraph's nodes start before `read_end`: those that the walk can have looked at.
    std::size_t nodes_read = 0;
    Builder::Carried state;
    Builder::Edge edge;
    std::vector<Builder::EnvironmentRange> ranges;
    std::size_t range_cursor = 0;
    std::uint32_t depth = 0;
    /// How far the constructs and ranges placed before it reach, or where the walk stood: the place from
    /// which the next mark is spaced.
    Local reach;
};

/// A node of a paragraph as its walk met it: what a later tree must hold there for a mark to stand.
struct WalkedNode {
    syntax::KindId kind = 0;
    Local start;
    Local end;

    friend bool operator==(const WalkedNode&, const WalkedNode&) = default;
};

/// One block of a callout's body as a build placed it, with the state of the walk around it.
struct BuiltBlock {
    LocalRange key;
    bool prose_stretch = false;
    /// How far the step read the text: past the line feed that ends the line where it stopped.
    Local read_end;
    /// It changed nothing that was placed before it, such as the leaf open when it began.
    bool self_contained = false;
    Builder::Carried before;
    Builder::Carried after;
    /// The environment ranges placed before it that reach into it, and those that it placed.
    std::vector<Builder::EnvironmentRange> ranges_into;
    std::vector<Builder::EnvironmentRange> ranges;
    std::vector<Block> blocks;
    std::vector<Leaf> leaves;
    std::vector<Occurrence> constructs;
    std::vector<TableView> tables;
    std::vector<LocalRange> skipped;
    /// Of a list item, its id in the view.
    std::uint64_t item = 0;
};

/// A tabular as a build placed it, row by row: the next build places again only the row of a cell whose
/// content an edit changed without touching any of the marks that shape the grid, and takes the others.
struct PlacedTabular {
    /// The environment, from its `\begin` through its `\end`.
    LocalRange span;
    /// The walk's state and environment ranges where the first cell opened.
    Builder::Carried entry;
    std::vector<Builder::EnvironmentRange> ranges;
    std::size_t range_cursor = 0;
    std::uint32_t depth = 0;
    bool in_term = false;
    bool keep_braces = false;
    /// With chunk-local positions.
    table::Table grid;
    /// Where the walk stood as each row began, and one more for where it stood past the last.
    struct Mark {
        Local cursor;
        std::optional<Local> pending_skip;
        std::size_t range_cursor = 0;
        std::size_t ranges = 0;
        std::size_t leaves = 0;
        std::size_t constructs = 0;
        std::size_t skipped = 0;
    };
    std::vector<Mark> marks;
    /// What the rows placed, from the counts of `entry` on.
    std::vector<Leaf> leaves;
    std::vector<Occurrence> constructs;
    std::vector<LocalRange> skipped;
};

/// What the next build of a chunk may take from this one.
struct LastBuild {
    /// The number of the build, which its view carries.
    std::uint64_t build = 0;
    std::string text;
    Caret caret;
    const Declared* declared = nullptr;
    bool bibliography = false;
    ChunkKind kind = ChunkKind::Paragraph;
    std::vector<BuiltBlock> blocks;

    /// Of a paragraph walked with marks: its content's length, its nodes as walked, the marks in order, and
    /// what the build placed in all, which a mark's counts cut back to what stood there.
    Local content_len;
    std::vector<WalkedNode> nodes;
    std::vector<WalkMark> marks;
    /// The paragraph walked with marks, how many nodes it has, and whether its tree was the chunk's first
    /// reading, as `ChunkTrees::first_reading`.
    std::optional<WalkedNode> paragraph;
    std::size_t paragraph_nodes = 0;
    bool first_reading = false;
    /// How many nodes the walk by `marked` was given.
    std::size_t listed_nodes = 0;
    /// Of a paragraph walked in pieces, the bytes that each piece was read from, in order.
    std::vector<Range> pieces;
    std::vector<Leaf> leaves;
    std::vector<Occurrence> constructs;
    std::vector<TableView> tables;
    std::vector<LocalRange> skipped;
    /// The formulas that the walk placed by the text rather than by the tree, as `misread_formulas` found
    /// them over the whole text: a dollar after the edit can pair with one before a mark.
    std::vector<Range> text_formulas;
    /// Of the chunk's own list, where its items stood among its children.
    std::optional<ListedItems> list;
    /// The tabulars shown as grids, in source order.
    std::vector<PlacedTabular> tabulars;
};

template <typename Step>
void Builder::body_block(LocalRange key, bool prose_stretch, std::vector<Block>& out, Step&& step) {
    if (!body_blocks || depth != 0 || !next) {
        step();
        return;
    }
    kept_block(key, prose_stretch, true, out, step);
}

template <typename Step>
std::uint64_t Builder::item_blocks(LocalRange key, std::vector<Block>& out, Step&& step) {
    if (body_blocks || (depth != 0 && !in_kept_item) || !next) {
        step();
        return new_item_id();
    }
    if (depth == 0) {
        compact_ranges(true);
    }
    // The items of the lists inside it are kept too, so that a key in a deep item builds that item again
    // and the ones around it, not every item of the outermost one that holds it.
    const bool outer = std::exchange(in_kept_item, true);
    auto& built = next->blocks[kept_block(key, false, false, out, step)];
    in_kept_item = outer;
    if (built.item == 0) {
        built.item = new_item_id();
    }
    return built.item;
}

template <typename Step>
std::size_t Builder::kept_block(LocalRange key, bool prose_stretch, bool for_view, std::vector<Block>& out,
                                Step&& step) {
    auto before = carried(out.size());
    // A block taken, as one built, is kept ahead of the blocks kept inside it.
    const auto slot = next->blocks.size();
    if (take(key, prose_stretch, before, out, for_view)) {
        ++counted.taken;
        return slot;
    }
    ++counted.built;
    const auto edge_before = edge(before);
    next->blocks.emplace_back();
    step();
    keep(slot, key, prose_stretch, std::move(before), edge_before, out);
    return slot;
}

template <typename Step>
void Builder::scoped(Step&& step) {
    const auto saved_base = scope_base;
    const auto saved_prose = scope_prose;
    scope_base = prose_stack.size();
    scope_prose = prose;
    step();
    if (prose_stack.size() > scope_base) {
        prose_stack.resize(scope_base);
    }
    prose = scope_prose;
    scope_base = saved_base;
    scope_prose = saved_prose;
}

}  // namespace quorbin::latex::projection::project
