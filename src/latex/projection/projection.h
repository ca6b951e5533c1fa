#pragma once

#include "latex/labels/numbers.h"
#include "latex/projection/chunk.h"
#include "latex/projection/declared.h"
#include "latex/projection/offset.h"
#include "latex/projection/rechunk.h"
#include "latex/projection/text.h"
#include "latex/projection/view.h"
#include "latex/projection/view_builder.h"
#include "support/function_ref.h"
#include "support/utf16.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbin::latex::labels {
struct Displays;
}
namespace quorbin::latex::editing {
struct ItemMoves;
struct Lists;
struct ListEdges;
}  // namespace quorbin::latex::editing

// The visual editor's model of the open file: the body cut into chunks whose ids survive edits, each with a
// lazily built view, the preamble model, and the document-wide caches. One owner, on the main thread.
namespace quorbin::latex::projection {

/// One chunk of the body.
struct Chunk {
    /// Where the selection's ends fall in it, as the last `sync` saw them.
    Caret caret;
    ChunkSpan span;
    ChunkId id = 0;
    /// Shown as LaTeX source ("Edit as LaTeX").
    bool raw = false;
    /// Its text holds `\bibliography` or `\printbibliography`, so it may print a bibliography or name its
    /// style.
    bool mentions_bibliography = false;
    /// A body chunk whose text holds `\newtheorem` or `\theoremstyle`: TeX takes its theorems and their style
    /// as it would the preamble's.
    bool defines_theorems = false;
    /// Where lists end in it that begin before it, or begin in it and end after it; null where none do.
    std::shared_ptr<const editing::ListEdges> list_edges;
    /// A word of it names a language whose shorthands use `"`; read once the projection is first asked.
    mutable bool names_shorthand_language = false;
    /// A command of it that sets languages reads on to its end, so that it may read its arguments in the
    /// chunks after it; read with `names_shorthand_language`.
    mutable bool language_command_reads_on = false;

    // Filled on first use.
    mutable std::shared_ptr<const ChunkView> view;
    /// Outer: filled; inner: none when the chunk's displays cannot be read on its own.
    mutable std::optional<std::shared_ptr<const labels::Displays>> displays;

    /// Where its bytes start and end in the source.
    At start() const { return span.start; }
    At end() const { return span.end; }
    /// The source offset of `offset` in it.
    At at(Local offset) const { return start() + At{offset.value()}; }
};

/// The chunks of the text in order. Their spans are held relative to blocks of a few dozen chunks, each with
/// its own start and first line, so that an edit moves the chunks of its block and the blocks after it, not
/// every chunk after it. Reads give chunks with their spans in the text, as copies.
class ChunkList {
public:
    std::size_t size() const { return chunks_.size(); }
    bool empty() const { return chunks_.empty(); }
    /// The chunk with its span in the text.
    Chunk whole(std::size_t index) const;
    ChunkSpan span(std::size_t index) const;
    At start(std::size_t index) const;
    At end(std::size_t index) const;
    /// The source offset of `offset` in the chunk.
    At at(std::size_t index, Local offset) const { return start(index) + At{offset.value()}; }
    /// The first chunk whose end is past `at`, or the last one; 0 without chunks.
    std::size_t find(At at) const;

    /// The chunk as kept, for what is not its span: its span there is relative to its block.
    Chunk& kept(std::size_t index) { return chunks_[index]; }
    const Chunk& kept(std::size_t index) const { return chunks_[index]; }
    void set_span(std::size_t index, const ChunkSpan& span);
    /// Moves the chunks from `first` on by `bytes` and `lines`.
    void shift(std::size_t first, std::ptrdiff_t bytes, std::int64_t lines);
    /// Puts `fresh`, whose spans are in the text, in place of the chunks from `first` to `end`.
    void replace(std::size_t first, std::size_t end, std::vector<Chunk> fresh);

private:
    /// Chunks per block: a block's chunks are moved one by one, the blocks after it by their start.
    static constexpr std::size_t block_size = 64;
    struct Base {
        std::size_t start = 0;
        std::uint32_t line = 0;
    };
    const Base& base_of(std::size_t index) const { return bases_[index / block_size]; }
    /// Makes the blocks from the one that `first` begins on again, from the chunks there on, whose spans
    /// must be in the text.
    void rebase_from(std::size_t first);

    std::vector<Chunk> chunks_;
    std::vector<Base> bases_;
};

/// A view of the chunks, cheap to copy; it holds while the projection is not synced again.
class Chunks {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Chunk;
        using difference_type = std::ptrdiff_t;
        using reference = Chunk;

        iterator() = default;
        iterator(const ChunkList* list, std::size_t index) : list_(list), index_(index) {}
        Chunk operator*() const { return list_->whole(index_); }
        Chunk operator[](difference_type n) const { return list_->whole(offset(n)); }
        iterator& operator++() { return *this += 1; }
        iterator operator++(int) { return std::exchange(*this, *this + 1); }
        iterator& operator--() { return *this -= 1; }
        iterator operator--(int) { return std::exchange(*this, *this - 1); }
        iterator& operator+=(difference_type n) {
            index_ = offset(n);
            return *this;
        }
        iterator& operator-=(difference_type n) { return *this += -n; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

    private:
        std::size_t offset(difference_type n) const {
            return static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
        }

        const ChunkList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    explicit Chunks(const ChunkList& list) : list_(&list) {}
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    Chunk operator[](std::size_t index) const { return list_->whole(index); }
    Chunk front() const { return list_->whole(0); }
    Chunk back() const { return list_->whole(size() - 1); }
    iterator begin() const { return {list_, 0}; }
    iterator end() const { return {list_, size()}; }

private:
    const ChunkList* list_;
};

/// What became of the text since the last `sync`: the bytes from `start` to `end` of the text it saw are now
/// `text`. Made of a string alone, it is the whole new text.
struct SourceEdit {
    SourceEdit(std::string whole) : text(std::move(whole)) {}  // NOLINT(google-explicit-constructor)
    SourceEdit(At start, At end, std::string text) : replaced(std::pair(start, end)), text(std::move(text)) {}

    /// None for the whole text.
    std::optional<std::pair<At, At>> replaced;
    std::string text;
};

/// What the rows of the visual editor's list must do after a `sync`.
struct SyncResult {
    /// Rows that stay in place but are built and measured again.
    std::vector<std::size_t> remeasure;
    /// The old rows from `start` to `end` are replaced by `count` new ones.
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t count = 0;
};

/// What `Projection::settle` gives: the rows' changes, and the selection where it shows.
struct Settled {
    SyncResult rows;
    At from;
    At to;
};

/// The leaf that owns a source offset.
struct Owner {
    std::size_t chunk = 0;
    std::uint32_t leaf = 0;

    friend bool operator==(const Owner&, const Owner&) = default;
};

struct ShownPosition {
    LeafKey leaf = 0;
    Shown offset;

    friend bool operator==(const ShownPosition&, const ShownPosition&) = default;
};

/// A range of shown text in one leaf.
struct ShownRange {
    LeafKey leaf = 0;
    Shown start;
    Shown end;
};

class Projection {
public:
    Projection() : Projection(view_builder()) {}
    explicit Projection(const ViewBuilder& builder);
    ~Projection();
    Projection(Projection&&) noexcept;
    Projection& operator=(Projection&&) noexcept;

    /// Brings the model up to date with the editor's text, asking `edit` what changed only when `version` is
    /// new, and with the selection from `from` to `to`. `hold` keeps the built views, their carets and the
    /// raw chunk. An edit that does not fit the text last synced is asked for again once `synced()` is none,
    /// which asks for the whole text; while none fits, the text stays as it was and unsynced.
    SyncResult sync(std::uint64_t version, FunctionRef<SourceEdit()> edit, At from, At to, bool hold);
    /// A projection of no text yet with this one's settings (the preambles, the image folders, the numbering
    /// prelude), whose chunks will take ids this one has not given: it can be synced with the whole text away
    /// from this one, on a worker, and put in its place by `take`.
    Projection unsynced_copy() const;
    /// Puts `built`, made by `unsynced_copy` and synced since, in this one's place, with this one's settings
    /// as they are now: what they changed since the copy is read again at the next `sync`.
    void take(Projection built);
    /// `take`, for `built` synced with the very text that the editor holds as `version`, which was not yet
    /// known when it was built: a file read and projected together on a worker.
    void take_as(Projection built, std::uint64_t version);
    /// Where a selection shows in the chunks as they show it now.
    using Placement = FunctionRef<std::pair<At, At>(At from, At to)>;
    /// `sync`, and then the selection moved to where `place` shows it. The chunks show for the selection
    /// where it lands, which can change how they show it, and so where it shows: they follow it until the
    /// two agree, a few times at most, so that the caller has one place to move it to.
    Settled settle(std::uint64_t version, FunctionRef<SourceEdit()> edit, At from, At to, bool hold,
                   Placement place);

    /// The whole text, which holds until the next `sync`. Reading it puts the chunks that the last edits
    /// changed in place in one string, which moves every byte after them: a reader that needs only a chunk
    /// or a range reads `text` or `size`.
    const std::string& source() const { return text_.whole(); }
    std::size_t size() const { return text_.size(); }
    /// The bytes of the chunk `index`. They hold until the next `sync` or the next read of the whole text.
    std::string_view text(std::size_t index) const;
    /// The whole chunks from `around` chunks before the one that holds `start` to `around` after the one that
    /// holds `end`, which hold as the chunks' bytes do: what a rule reads to look at the lines near a caret
    /// (its line, the lines before and after it) without the whole text.
    Excerpt excerpt(At start, At end, std::size_t around = 1) const;
    Excerpt excerpt(At at) const { return excerpt(at, at); }
    /// The bytes that the text has moved or copied since it was made, which tell what an edit cost.
    std::size_t moved_bytes() const { return text_.moved(); }
    /// How many times the whole text was cut into chunks, which only a first text or a change that the chunks
    /// around it cannot tell should need.
    std::size_t whole_chunkings() const { return whole_chunkings_; }
    /// How many times the theorems of the whole text were numbered again, which only a change of the
    /// headings, the numbered environments, their labels or the compile they take numbers from should need.
    std::size_t whole_numberings() const { return whole_numberings_; }
    Chunks chunks() const { return Chunks(chunks_); }
    std::optional<std::uint64_t> synced() const { return synced_; }
    const Declared& declared() const { return *declared_; }
    std::shared_ptr<const Declared> shared_declared() const { return declared_; }
    /// The chunks that hold a caret position or are raw, as the last `sync` left them.
    std::span<const ChunkId> caret_chunks() const { return caret_chunks_; }
    /// The index of the chunk `id`, if it exists.
    std::optional<std::size_t> index_of(ChunkId id) const;

    /// The chunk shown as LaTeX on the user's request; `sync` clears it when the selection leaves it.
    std::optional<ChunkId> raw_chunk() const { return raw_; }
    void set_raw_chunk(std::optional<ChunkId> id) { raw_ = id; }

    ChunkInput input(const Chunk& chunk) const;
    /// The main document's preamble; empty when there is none. Read again at the next `sync`. `from_head` is
    /// the text before `\begin{document}` that it was gathered from, when that is this file's: while this
    /// file's own preamble still reads so, it is read once, in its place in `text`, and not again after it.
    void set_main_preamble(std::string text, std::optional<std::string> from_head = std::nullopt);
    /// False when nothing changed.
    bool set_image_chapters(std::vector<std::string> folders);
    /// The workspace's figure folders and the `\graphicspath` folders.
    std::pair<std::vector<std::string>, std::vector<std::string>> image_folders() const;
    /// The file's own preamble chunk, if its first chunk is one.
    std::optional<std::string_view> preamble() const;
    /// The own preamble when it names an `\addbibresource`, else the main document's.
    std::string_view bibliography_preamble() const;
    /// Where the text of the document body starts, past a lone `\maketitle`.
    At body_start() const;
    bool bibliography() const { return bibliography_; }
    const std::optional<std::string>& bibliography_style() const { return bibliography_style_; }

    /// What the document's body holds before this file, which its theorems count on from. False when
    /// nothing changed.
    bool set_numbering_prelude(std::shared_ptr<const NumberingPrelude> prelude);

    // Document-wide caches, made on first use and emptied at every text change.
    /// With `compiled`, the numbers of the last compile where it has them.
    const std::vector<Numbers>& theorem_numbers(const labels::Numbers* compiled = nullptr) const;
    const labels::Displays& displays() const;
    const editing::Lists& lists() const;
    /// Which ways the list item at `at` may move. Read from the chunks that hold its lists (`lists_around`).
    editing::ItemMoves item_moves(At at) const;
    /// Whether any word of the text names a language whose shorthands use `"`, which the commands that set
    /// languages need for one to be in use. The first call reads every chunk; after it, each edit reads the
    /// chunks it makes.
    bool names_shorthand_language() const;
    /// The chunks of which that holds, in order.
    std::vector<std::size_t> shorthand_language_chunks() const;
    /// The chunks, in order, with a command that sets languages and reads on to the chunk's end; known once
    /// `names_shorthand_language` is.
    std::vector<std::size_t> language_commands_reading_on() const;
    /// The whole chunks from the one that holds `start` to the one that holds `end`, with all the chunks of
    /// each list that runs from one of them into another, and `around` chunks on each side of those: every
    /// list with a line in them is read there as in the whole text, with the lists around it and within it.
    Excerpt lists_around(At start, At end, std::size_t around = 0) const;
    /// The chunks of `lists_around`, with one on each side: what the text's groups, environments and lists
    /// around the range are read from. None while an environment, or what TeX passes over, runs from one
    /// chunk into a later one (`Chunked::tangled`), or a verbatim body never ends, when only the whole text
    /// tells what is around the range. An environment never closed, or an end that closes none, leaves the
    /// chunks around it as they are in the whole text.
    std::optional<Excerpt> structure_around(At start, At end) const;
    /// Whether every environment of the text closes in the chunk that it begins in, so that each chunk read
    /// alone reads as it does in the whole text.
    bool chunks_stand_alone() const { return crossing_count_ == 0; }
    const std::vector<std::string>& graphics_folders() const;
    /// The number of every row of every display formula, after the last compile.
    std::shared_ptr<const std::vector<std::vector<std::optional<labels::Number>>>>
    display_numbers(const labels::Numbers& numbers) const;

    // Position queries. An offset equal to a chunk's end belongs to the next chunk; the text's end to the
    // last.
    std::size_t chunk_at(At at) const;
    Local local(std::size_t chunk, At at) const;
    /// Built for the chunk's caret and kept.
    std::shared_ptr<const ChunkView> view(std::size_t chunk) const;
    /// As it looks without a caret; not kept unless it is the kept one.
    std::shared_ptr<const ChunkView> resting_view(std::size_t chunk) const;
    /// As it looks with the caret at the chunk offset `at`, which opens what stands there; not kept.
    std::shared_ptr<const ChunkView> view_at(std::size_t chunk, Local at) const;
    bool has_view(ChunkId id) const;
    /// How many chunks hold a kept view. These two take time for the chunks given a view since they were
    /// last called, not for all.
    std::size_t kept_views() const;
    /// Drops the kept view of each chunk for whose index `drop` holds.
    void drop_views(FunctionRef<bool(std::size_t)> drop);
    const Leaf* leaf(LeafKey key) const;
    std::optional<Owner> owner(At at) const;
    /// The caret stop nearest to `at`, preferring the direction; `at` itself when there is none at all.
    At stop(At at, bool forward) const;
    /// The first caret stop from `at` in the direction, across leaves and chunks.
    std::optional<At> scan(At at, bool forward) const;
    std::optional<ShownPosition> to_leaf(At at, bool forward) const;
    std::optional<At> to_source(LeafKey key, Shown shown, bool forward) const;
    std::optional<LeafKey> neighbor(LeafKey key, bool forward) const;
    /// The selection as shown: its start snapped forward, its end backward, never before the start.
    std::pair<At, At> shown_selection(At from, At to) const;
    /// UTF-16 code units before `at`.
    Utf16 utf16_at(At at) const;

    /// For each of `ranges` (sorted, not overlapping), its shown pieces in the leaves of chunks from `first`
    /// to `end`, in order; `on` receives the index of the range and the piece.
    void decorate_ranges(std::span<const std::pair<At, At>> ranges, std::size_t first, std::size_t end,
                         FunctionRef<void(std::size_t, const ShownRange&)> on) const;

    /// Source ranges of one colour.
    template <typename Color>
    struct Layer {
        std::shared_ptr<const std::vector<std::pair<At, At>>> ranges;
        Color color;
        /// Which of the two maps its ranges go to.
        bool second = false;
    };

    template <typename Color>
    struct Decorations {
        using Ranges = std::vector<std::pair<std::pair<Shown, Shown>, Color>>;
        std::unordered_map<LeafKey, Ranges> first;
        std::unordered_map<LeafKey, Ranges> second;
    };

    /// The layers' ranges as shown ranges per leaf, for the chunks from `first` to `end`.
    template <typename Color>
    Decorations<Color> decorate(std::span<const Layer<Color>> layers, std::size_t first,
                                std::size_t end) const {
        Decorations<Color> result;
        for (const auto& layer : layers) {
            if (!layer.ranges)
                continue;
            auto& target = layer.second ? result.second : result.first;
            decorate_ranges(*layer.ranges, first, end, [&](std::size_t, const ShownRange& piece) {
                target[piece.leaf].push_back({{piece.start, piece.end}, layer.color});
            });
        }
        return result;
    }

private:
    struct Caches;

    /// Makes the change to the text, and gives the chunks to replace and the spans to put in their place: a
    /// local re-chunking when it can stand in for chunking the whole text.
    rechunk::Window apply(const rechunk::Change& change);
    /// Whether `edit` tells a change of the text last synced.
    bool fits(const SourceEdit& edit) const;
    void sync_text(SourceEdit edit, SyncResult& result);
    /// `words_only`: the one chunk replaced by the one of `spans` had only words of its lines changed
    /// (`rechunk::Window::words_only`), which leave the commands that it holds as they were; `lists_alike`,
    /// and its lists' edges too.
    void replace_run(std::size_t first, std::size_t end, std::span<const ChunkSpan> spans,
                     bool words_only = false, bool lists_alike = false);
    /// Hands the last builds of the replaced chunks, by where they end after the edit, to the new chunks of
    /// `result` that end there as tails.
    void
    follow_tails(const SyncResult& result,
                 std::span<const std::pair<std::size_t, std::shared_ptr<const project::LastBuild>>> ended);
    /// The displays after an edit that replaces the chunks of `result` by `added` and moves what follows by
    /// `shift`, when the edit left every display's rows as they were, so that their numbers stay too; none
    /// when they must be read again.
    struct FollowedDisplays {
        std::shared_ptr<const labels::Displays> all;
        /// Those of each added chunk.
        std::vector<std::shared_ptr<const labels::Displays>> pieces;
    };
    std::optional<FollowedDisplays> follow_displays(const SyncResult& result,
                                                    std::span<const ChunkSpan> added, std::ptrdiff_t shift,
                                                    bool words_only) const;
    void sync_preamble(SyncResult& result);
    void sync_caret(At from, At to, bool hold, SyncResult& result);
    /// Hands the trees that `sync_caret` let go of to the drop thread.
    void drop_left_trees();
    void scan_bibliography(SyncResult& result);
    /// Keeps the theorem numbers over an edit that `result` tells: those `followed` in place of the replaced
    /// chunks' own, or none there until the chunks from there on are counted again.
    void keep_numbers(std::vector<Numbers> numbers, std::optional<std::vector<Numbers>> followed,
                      const SyncResult& result);
    void clear_document_caches();
    ChunkId fresh_id() { return ++next_id_; }
    std::optional<Owner> owner_in(std::size_t chunk, Local offset) const;
    /// The bytes of a span of the text as it is now.
    std::string_view span_text(const ChunkSpan& span) const;
    /// The chunks from `first` to `last`, widened until no list runs from one of them to a chunk outside.
    std::pair<std::size_t, std::size_t> list_window(std::size_t first, std::size_t last) const;

    ViewBuilder builder_;
    std::optional<std::uint64_t> synced_;
    std::optional<ChunkId> raw_;
    struct PreambleKey {
        bool read = false;
        std::optional<std::uint64_t> own;
        std::uint64_t main = 0;
        /// Of the body chunks that define theorems, in text order.
        std::vector<std::uint64_t> body;

        friend bool operator==(const PreambleKey&, const PreambleKey&) = default;
    } preamble_key_;
    ChunkList chunks_;
    std::vector<ChunkId> caret_chunks_;
    /// Each chunk given a view since the last look at them, and each found holding one then.
    mutable std::vector<ChunkId> viewed_;
    std::vector<std::string> image_chapters_;
    struct BibliographyKey {
        struct Read {
            std::uint64_t hash = 0;
            Local content_len;
            ChunkKind kind = ChunkKind::Paragraph;
            bool last = false;

            friend bool operator==(const Read&, const Read&) = default;
        };
        std::vector<Read> chunks;
        std::shared_ptr<const Declared> declared;

        friend bool operator==(const BibliographyKey&, const BibliographyKey&) = default;
    } bibliography_key_;
    /// An edit touched what the bibliography was last looked for by.
    bool bibliography_due_ = false;
    std::string main_preamble_;
    std::shared_ptr<const NumberingPrelude> prelude_;
    std::uint64_t main_hash_ = 0;
    std::optional<std::string> main_from_head_;
    std::optional<std::string> bibliography_style_;
    bool bibliography_ = false;
    Text text_;
    std::unordered_map<ChunkId, std::size_t> index_;
    std::shared_ptr<const Declared> declared_;
    ChunkId next_id_ = 0;
    std::size_t whole_chunkings_ = 0;
    /// Chunks the new text of each edit's window, which the windows of the keys typed in one place share.
    Chunker window_chunker_;
    mutable std::size_t whole_numberings_ = 0;
    /// Of the chunks with `Chunk::list_edges`.
    std::size_t list_edge_count_ = 0;
    /// Of the chunks with `Chunk::defines_theorems`.
    std::size_t theorem_chunk_count_ = 0;
    /// An edit made or took away a chunk with `Chunk::defines_theorems` since the preamble was last read.
    bool theorem_chunks_changed_ = false;
    /// Of the chunks that name a shorthand language, once counted.
    mutable std::optional<std::size_t> language_count_;
    /// Of the chunks with a language command that reads on, counted with those.
    mutable std::size_t reading_on_count_ = 0;
    /// Of the chunks whose environments do not close inside them (`ChunkSpan::crosses`).
    std::size_t crossing_count_ = 0;
    /// Of the chunks that leave a display formula or a definition's body open (`ChunkSpan::leaves_open`).
    std::size_t leaving_open_count_ = 0;
    /// The whole text's chunking was last `Chunked::tangled`; an edit chunked locally leaves it as it was.
    bool tangled_ = false;
    /// Where a group that the preamble leaves open stops seeking its close in the body
    /// (`Chunked::preamble_reach`).
    std::size_t preamble_reach_ = 0;
    /// The whole text's `Chunked::unended`, which only a whole chunking changes.
    std::vector<std::string> unended_;
    std::unique_ptr<Caches> caches_;
};

}  // namespace quorbin::latex::projection
