#pragma once

#include "latex/projection/chunk.h"
#include "latex/projection/lexer.h"
#include "latex/projection/view.h"
#include "latex/syntax/parse.h"
#include "support/string_map.h"
#include "support/text_point.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the projection meets the view builder: what it hands over for one chunk, and the two calls it makes.
namespace quorbin::latex::projection {

struct Declared;

namespace project {
struct LastBuild;
}

/// What a chunk's last view was built from, kept from one view to the next: the trees of each reading of
/// its text, so that the next view after a few keys parses again only around the bytes that they changed,
/// and the blocks of its body, so that it builds again only those that the keys could have changed.
struct ChunkTrees {
    std::vector<std::optional<Parsed>> readings;
    /// Where the chunk's `$` formulas are read apart for the grammar, which a long chunk reads again about
    /// each edit alone.
    FormulasApart formulas_apart;
    /// A piece of a long paragraph, cut where nothing is open, and its tree, whose nodes stand where they
    /// stand in the paragraph.
    struct Piece {
        Range range;
        syntax::Tree tree;
        /// It was read from its bytes as they stand, with nothing written otherwise for the grammar: a
        /// piece that an edit changes is then read again from this tree.
        bool as_written = false;
        /// It was read from the text as it stands, but for what the grammar reads of the piece only written
        /// otherwise, as a label's name: a piece that an edit changes is then read again from this tree too.
        bool read_alone = false;
    };
    /// Of a long paragraph read in pieces: the text that they were read from, the theorems that ended the
    /// formulas left open in them, and the pieces in order.
    std::string pieces_text;
    TheoremNames pieces_theorems;
    std::vector<Piece> pieces;
    /// The last reading was that of the pieces, not one of the whole text.
    bool read_in_pieces = false;
    /// How many of its pieces that reading kept as the one before had read them, and how many it read again
    /// from their last trees.
    std::size_t pieces_kept = 0;
    std::size_t pieces_read_again = 0;
    /// How many readings in pieces followed the last whole one, whose trees `readings` keeps for a while:
    /// a dollar typed in a long paragraph leaves a formula open to its end, which is read whole, and the
    /// Backspace that takes it back is read in pieces again.
    std::size_t pieces_since_whole = 0;
    std::shared_ptr<project::LastBuild> last;
    /// The last build of the chunk whose bytes end this one's, kept by the sync that made this chunk of that
    /// one's, or joined that one to it: Enter parts a paragraph into this one and the one that keeps its
    /// id, and Backspace joins them again.
    std::shared_ptr<const project::LastBuild> tail;
    /// How many blocks of the body the last view took from the one before, and how many it built.
    struct Blocks {
        std::uint32_t taken = 0;
        std::uint32_t built = 0;
    };
    Blocks blocks;
    /// How many of a paragraph's own nodes the last view took as the view before it had placed them.
    std::size_t nodes_taken = 0;
    /// How many of them it listed from the paragraph's tree.
    std::size_t nodes_listed = 0;
    /// How many of them after the edit it took as the view before had placed them, moved with the text.
    std::size_t nodes_rejoined = 0;
    /// How many of the children of the chunk's own list the last view walked.
    std::size_t list_children_walked = 0;
    /// Of the tree that the last parse gave: whether it was read from the text as written, not from a copy
    /// with formulas side by side apart, and holds no error, or is the pieces'; and then where that reading
    /// kept the nodes of the tree before it (`Parsed::kept_before`, `Parsed::kept_after`).
    bool first_reading = false;
    std::optional<std::size_t> kept_before;
    std::size_t kept_after = 0;
};

/// The pieces of long paragraphs read lately, by their bytes, for a reading of any chunk to take where it
/// holds the same bytes, wherever they now stand: Enter in a long paragraph parts it into two chunks, and
/// Backspace joins them again, and each of them reads again only the pieces about the edit.
class PiecePool {
public:
    /// The piece of these bytes, its nodes moved to stand at `start`, which lies at `point` of the text;
    /// none if no reading holds one.
    std::optional<ChunkTrees::Piece> take(std::string_view bytes, std::size_t start, TextPoint point);
    /// Keeps the piece of `bytes`, which lies at `point` of its text.
    void keep(std::string_view bytes, const ChunkTrees::Piece& piece, TextPoint point);
    /// Notes a reading of a text of `bytes`, whose pieces it is to keep.
    void reading(std::size_t bytes) { longest_ = std::max(longest_, bytes); }
    /// Notes that the pieces to take and keep are read with `theorems`: those read with others go.
    void read_for(const TheoremNames& theorems);
    /// Lets go of the pieces least lately taken or kept past twice the bytes of the longest text read since
    /// the last call that followed a reading, and of all of them once none has been read for a while.
    void trim();
    std::size_t size() const { return entries_.size(); }
    /// How many pieces readings took from it.
    std::size_t taken = 0;

private:
    struct Entry {
        syntax::Tree tree;
        bool as_written = false;
        bool read_alone = false;
        std::size_t start = 0;
        TextPoint point;
        std::uint64_t used = 0;
    };
    StringMap<Entry> entries_;
    TheoremNames theorems_;
    std::uint64_t uses_ = 0;
    /// The bytes of the longest text read since the last trim; what the pieces kept may hold; how many trims
    /// found no reading since the one before.
    std::size_t longest_ = 0;
    std::size_t budget_ = 0;
    std::size_t idle_trims_ = 0;
};

/// What the view builder reads of one chunk.
struct ChunkInput {
    /// From the span's start to its end, trailing blank lines included.
    std::string_view text;
    const Declared* declared = nullptr;
    /// Where its last content line ends, as `ChunkSpan::content_len`.
    Local content_len;
    ChunkKind kind = ChunkKind::Paragraph;
    /// The chunk ends where the document's text ends.
    bool last = false;
    /// The document prints a bibliography.
    bool bibliography = false;
    /// Where the chunk's trees are kept from one view to the next; none to parse it afresh.
    ChunkTrees* trees = nullptr;
    /// Where the pieces of long paragraphs are kept, for this chunk to take those of its own bytes.
    PiecePool* pieces = nullptr;

    /// The text without its trailing blank lines.
    std::string_view body() const { return slice_to(text, content_len.value()); }
    /// The theorems that the preambles declare, or none without them.
    TheoremNames theorems() const;
};

/// Builds chunk views. The projection is given one, so that it can be tested on its own.
struct ViewBuilder {
    /// The view of a chunk for a caret; with `raw`, one source block.
    ChunkView (*project)(const ChunkInput& input, const Caret& caret, bool raw) = nullptr;
    /// Whether `view`, built for another caret, is exactly what `project` would build for this one.
    bool (*is_current)(const ChunkView& view, const ChunkInput& input, const Caret& caret,
                       bool raw) = nullptr;
};

/// The view builder of the visual editor.
const ViewBuilder& view_builder();

}  // namespace quorbin::latex::projection
