#pragma once

#include "app/visual/find/hits.h"
#include "latex/projection/projection.h"
#include "support/range.h"
#include "support/range_list.h"
#include "support/rope.h"
#include "tamsi/base/input/features/search_matcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The document as the visual editor shows it, as one searchable text, with a map from every shown stretch
// back to the source it stands for. Offsets are bytes: "shown" into that text, "source" into the file.
namespace quorbin::application::visual::find {

struct ShownSpan {
    enum class Kind : std::uint8_t {
        /// Shown as itself: a match maps one to one.
        Text,
        /// Stands for its whole source; replaceable only as a whole.
        Atom,
        /// A formula, searched as its LaTeX; never replaced.
        Formula,
        /// A chip or a picture's file name; maps as an atom, never replaced.
        Chip,
    };

    Range shown;
    Range source;
    Kind kind = Kind::Text;
};

/// One side of a styling pair: the marker, the other marker, and whether this one opens.
struct Edge {
    Range first;
    Range second;
    bool opener = false;
};

struct Screen {
    std::string text;
    /// In shown order.
    std::vector<ShownSpan> spans;
    /// Sorted by the start of `first`.
    std::vector<Edge> edges;
    /// The shown range of each title line: the title, then each author line. Only in the whole document.
    std::vector<Range> title_lines;
};

/// What the shown text was built from.
struct Read {
    std::optional<std::uint64_t> version;
    std::optional<latex::projection::ChunkId> raw;
    /// Compared by identity.
    std::weak_ptr<const latex::projection::Declared> declared;
};

/// What a chunk's shown text depends on.
struct PartKey {
    std::uint64_t hash = 0;
    bool raw = false;

    friend bool operator==(const PartKey&, const PartKey&) = default;
};

/// What one chunk adds to the whole shown text, in document order.
struct Placed {
    latex::projection::ChunkId id = 0;
    PartKey key;
    /// The chunk shows the title lines in place of the preamble.
    bool title = false;
    std::size_t text = 0;
    std::size_t spans = 0;
    std::size_t edges = 0;

    /// Whether the chunk shows the same text: then it adds the same, moved by the edits before it.
    bool shows_as(const Placed& other) const {
        return id == other.id && key == other.key && title == other.title;
    }
};

/// The search of the whole shown text as it stood when it was asked for, which may run on any thread.
struct RestSearch {
    tamsi::base::input::SearchMatcher::WholeSearch search;
    /// Never changed: an edit of the shown text while it runs changes a copy.
    std::shared_ptr<const Screen> screen;
    std::uint64_t generation = 0;

    struct Found {
        RangeList matches;
        FindHits hits;
    };
    Found run() const;
};

/// The shown text of each chunk, as it was built for the chunk's key.
using Parts = std::unordered_map<latex::projection::ChunkId, std::pair<PartKey, Screen>>;

/// The whole shown text put together from the parts of every chunk: a book's is megabytes, so this is done
/// on a worker, and what it made is taken only if the projection is still the one it read.
struct Assembly {
    /// The chunks in order, and where each starts in the source.
    std::vector<Placed> layout;
    std::vector<std::size_t> starts;
    std::shared_ptr<const Parts> parts;
    std::vector<std::vector<latex::projection::TitleRun>> title;
    Read read;
    std::size_t source_size = 0;

    struct Made {
        std::shared_ptr<Screen> whole;
        Rope shown;
        /// `layout`, with the size of each chunk's part.
        std::vector<Placed> layout;
    };
    Made run() const;
};

/// The search over the shown text: the matcher, the hits it maps to the source, and a cache per chunk.
class ScreenSearch {
public:
    /// Searches the shown text for `query`, and maps the matches to hits. In a long text it searches and maps
    /// only around the shown offset of the source offset `near`, and leaves the rest to `rest`, so that a
    /// letter of a query costs as much in a book as in a letter. Returns whether it searched.
    bool search(std::string_view query, bool case_insensitive, std::size_t near);
    /// Whether only the text around `near` has been searched, so that the hits are those of that part.
    bool is_partial() const { return matcher.is_partial(); }
    /// The search of the rest, while the hits are partial.
    std::optional<RestSearch> rest() const;
    /// Takes what `rest` found if the shown text and the query are still those it searched, and returns
    /// whether it did. The current hit stays the one it was.
    bool finish(const RestSearch& rest, RestSearch::Found found);

    /// Builds the shown text again when the projection's version, its raw chunk or its preamble model
    /// changed, and then maps the matches again. Returns whether it did. After an edit only the chunks
    /// that changed are built, searched and mapped: the rest of the text and its hits move with it.
    bool refresh(const latex::projection::Projection& projection);
    /// Builds the shown text of the chunks that lack it, in document order, until it has read `budget` bytes
    /// of their source, and returns whether every chunk has it now: then `refresh` builds none. A book's
    /// chunks take the better part of a second to build from nothing, which the caller spreads over frames.
    bool prepare(const latex::projection::Projection& projection, std::size_t budget);
    /// When `refresh` would put the whole shown text together again, and every part is built, lends the
    /// parts to an assembly of it that a worker can run. None when `refresh` has less to do.
    std::optional<Assembly> assembly(const latex::projection::Projection& projection);
    bool is_assembling() const { return lent_ != nullptr; }
    enum class Taken : std::uint8_t {
        /// The shown text is what the assembly made.
        Whole,
        /// The projection changed meanwhile: the parts are back, and the shown text is as it was.
        Changed,
        /// Another assembly, or a refresh, took its place.
        Dropped,
    };
    /// Takes back the parts that `assembly` borrowed, and what it made if the projection is still the one
    /// it read.
    Taken take(Assembly& assembly, Assembly::Made made, const latex::projection::Projection& projection);
    /// Maps the matcher's present matches to hits.
    void take_hits();
    /// Moves the current hit to the next one with another source range, round the end; returns its range.
    std::optional<Range> step_past();
    /// The index of the current hit among the title's matches, when it lies in the title.
    std::optional<std::size_t> title_hit() const;
    /// The shown text of a source range, when it is one line of whole characters.
    std::optional<std::string> shown_text(Range source) const;

    /// The first hit whose source range ends at or after `offset`, else the last; none without hits.
    std::optional<std::size_t> hit_from(std::size_t offset) const;
    /// The source range of a hit.
    Range range_of(std::size_t hit) const { return hits[hit].source; }
    bool keeps(std::size_t hit) const { return hits[hit].keep; }

    tamsi::base::input::SearchMatcher matcher;
    std::optional<Read> read;
    const Screen& whole() const { return *whole_; }
    /// A painter may hold a copy: it stays as it was.
    FindHits hits;
    Parts parts;
    std::optional<std::size_t> current;
    /// How often the whole shown text was put together on this thread, and how often by an assembly.
    std::size_t assembled_here = 0;
    std::size_t assembled_apart = 0;

private:
    /// `whole_`, to be changed: copied first while a search of the rest reads it.
    Screen& changed_whole();
    /// The shown offset of a source offset.
    std::size_t shown_of(std::size_t source) const;
    bool up_to_date(const latex::projection::Projection& projection) const;
    /// Whether the next refresh puts the whole shown text together, not only the chunks that changed.
    bool builds_whole(const latex::projection::Projection& projection) const;
    static std::vector<Placed> layout_of(const latex::projection::Projection& projection, bool titled);
    void rebuild(const latex::projection::Projection& projection, std::vector<Placed> layout);
    void install(Assembly::Made made);
    /// Drops the parts of chunks that `layout` does not have, once each of its chunks has one.
    void keep_parts_of(const std::vector<Placed>& layout);
    /// Ends a loan of the parts to an assembly, whose result is then dropped.
    void take_back_parts();
    /// Builds again the chunks between the first `head` and the last `tail`, which are those of `placed_`,
    /// and splices them in.
    void rebuild_between(const latex::projection::Projection& projection, std::vector<Placed> layout,
                         std::size_t head, std::size_t tail);
    /// Takes `next` as the hits, and frees those of before on the drop thread.
    void replace_hits(FindHits next);
    /// Takes the hits again where the shown text from `at` on, `before` bytes long, became `after` bytes
    /// long; those after it move with the text, and their sources by `moved`.
    void follow_hits(std::size_t at, std::size_t before, std::size_t after, std::ptrdiff_t moved);
    /// Adds the part of one chunk to `into`, and says how much it added.
    void add_part(const latex::projection::Projection& projection, std::size_t chunk, Placed& place,
                  Screen& into, Parts& kept);

    static PartKey key_of(const latex::projection::Projection& projection, std::size_t chunk);
    /// Drops the parts built with another preamble model than `declared`.
    void forget_parts_unless(const std::weak_ptr<const latex::projection::Declared>& declared);

    std::shared_ptr<Screen> whole_ = std::make_shared<Screen>();
    /// Grows with every change of the shown text, its map or the hits.
    std::uint64_t generation_ = 0;
    /// `whole_->text`, shared with the matcher, so that an edit of it can be searched where it changed.
    Rope shown_;
    std::vector<Placed> placed_;
    std::size_t source_size_ = 0;
    /// The preamble model that the parts were built with.
    std::weak_ptr<const latex::projection::Declared> parts_declared_;
    std::vector<std::vector<latex::projection::TitleRun>> title_;
    /// The parts, while an assembly reads them.
    std::shared_ptr<Parts> lent_;
};

/// The chunk that shows the title block, when the file has its own preamble.
std::optional<std::size_t> title_chunk(const latex::projection::Projection& projection);

/// The shown text of one chunk, with chunk-local source ranges.
Screen screen_of(const latex::projection::Projection& projection, std::size_t chunk);

}  // namespace quorbin::application::visual::find
