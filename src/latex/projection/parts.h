#pragma once

#include "latex/projection/chunk.h"
#include "latex/projection/lexer.h"
#include "latex/projection/rechunk.h"
#include "latex/syntax/parse.h"
#include "support/range.h"
#include "support/rope.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbin::latex::projection {

/// What a reading of the text from within its body on to its end, as of its document's end or of all from a
/// part of the body on, is read behind, so that it reads as it does in the whole text. The document's
/// `\begin` follows a preamble there as it does in a text: where the grammar recovers from an error after
/// it, what it makes of the error differs with nothing before the `\begin`, as a `\label` whose name holds an
/// align, read as an error there and as the align in the whole text.
inline constexpr std::string_view rest_frame = "\\documentclass{article}\n\\begin{document}\n";
/// Where the document's `\begin` stands in `rest_frame`.
inline constexpr std::size_t document_in_frame = rest_frame.find("\\begin");
/// What a reading of the preamble, or of a stretch of the body, ends with, so that it ends as the whole text
/// does.
inline constexpr std::string_view body_end_frame = "\n\\end{document}\n";

/// A part that reads with an error alone may change how the parts after it read in the whole text, as an
/// unclosed `\[` or `{` does until the grammar gives it up. Those after it are read with it in one piece, a
/// window of this many parts at first, behind `rest_frame` and before `body_end_frame`, and twice as many
/// each time the reading has not fallen back in step within it.
inline constexpr std::size_t window_parts = 4;
/// A window's reading has fallen back in step with the parts read alone where this many of its parts on end,
/// before its last, whose reading its end may change, read as they do alone.
inline constexpr std::size_t in_step_parts = 2;

/// Of the window from the part at `broken` to the part at `last`, read behind `rest_frame` and before
/// `body_end_frame` into the tree `window`, the first part from which each up to `last` reads in the window
/// as it does alone: where the window's reading has fallen back in step, and the parts read alone stand for
/// it. A part does where the window leaves nothing open at its start but environments of paragraphs, at
/// `start_in_window(index)` in the window's reading, and where what the reader finds in it is what it finds
/// in the part alone, as `alike(index)` tells. What reads alike after an `\end` that closed the document's
/// environment reads otherwise further on, as a display begun there runs on to the text's end; so may all
/// after a window whose own end reads otherwise than the document's end does alone, as `ends_alike` tells.
/// None where fewer than `in_step_parts` do.
template <class StartInWindow, class Alike>
std::optional<std::size_t> back_in_step(syntax::Node window, std::size_t broken, std::size_t last,
                                        bool ends_alike, StartInWindow&& start_in_window, Alike&& alike) {
    if (!ends_alike)
        return std::nullopt;
    std::size_t from = last;
    while (from > broken + 1 &&
           open_at(window, document_in_frame, start_in_window(from - 1)) != OpenAt::Other && alike(from - 1))
        --from;
    if (last - from < in_step_parts)
        return std::nullopt;
    return from;
}

/// The end of a part of a text, and what its reading puts around it so that it reads alone as it does in
/// the whole.
struct Cut {
    std::size_t end = 0;
    std::string_view before;
    std::string_view after;
    /// The rest of a text whose environments do not close in its chunks, from the part where the first of
    /// them is begun and never ended to the text's end: it reads with the error that this leaves, as it does
    /// in the whole text, and so is read in one piece, never in parts.
    bool rest = false;
    /// Of a part after one that begins a formula's environment and leaves it open to the text's end, as an
    /// align while its end is still to be typed, that environment's `\begin`: the grammar reads all that
    /// follows it within it. Such a part is read behind `before`, which begins it again, on to its own end,
    /// and reads as in the whole text where it reads so alone (`reads_alone_left_open`).
    std::string_view open;
};

/// What tells the readings of a part apart beside its bytes: the frames that it is read behind and before,
/// and what it is read within. 0 for a part read as it stands.
inline std::uint64_t frame_key(const Cut& cut) {
    if (cut.before.empty() && cut.after.empty() && cut.open.empty())
        return 0;
    return (chunk_hash(cut.before) ^ (chunk_hash(cut.after) * 31) ^ (chunk_hash(cut.open) * 961)) | 1;
}

/// Whether a part cut as `cut`, whose reading `read_as` is the tree `root`, reads alone as it does in the
/// whole text: `reads_alone`, or, within a formula's environment left open (`Cut::open`),
/// `reads_alone_left_open`.
inline bool reads_as_in_text(syntax::Node root, std::string_view read_as, const Cut& cut) {
    return cut.open.empty() ? reads_alone(root, read_as) : reads_alone_left_open(root, read_as, cut.open);
}

/// Of a text whose tree is `root`, read as `read_as`, that reads with an error alone, the `\begin` of the
/// formula's environment, as an align, that it begins and leaves open to its end, where it reads alone but
/// for that (`reads_alone_left_open`), begun there inside environments of paragraphs or not, as it is
/// inside a lemma, a proof or a list. None where it does not.
std::optional<std::string> formula_left_open(syntax::Node root, std::string_view read_as,
                                             const TheoremNames& theorems);

/// Whether a part that reads with an error alone may be read with a window of the parts after it. A window
/// ends as the document does; where the text `cuts` cut ends in a rest, or where its last part is no
/// document's end, as while the end of a text is being written, it does not, and how the whole text reads an
/// error before that end, as a definition's body left open or a display begun, may change with it: such a
/// part is read on to there.
inline bool windows_end_as_text(const std::vector<Cut>& cuts) {
    return cuts.empty() || (!cuts.back().rest && cuts.back().before == rest_frame);
}

/// Where a part of a reader's last text lay, and its key among the parts that the reader keeps.
struct PlacedPart {
    Range range;
    std::uint64_t key = 0;
};

/// What a reader read of a window of parts, kept for the next call that finds the same parts there: the
/// reading of a window is that of its bytes, behind the same frames.
template <class Result>
struct KeptWindow {
    /// From the broken part's start to the window's end.
    std::string bytes;
    /// The ends of its parts, from its start.
    std::vector<std::size_t> ends;
    /// How many of its parts, from the broken one, `result` stands for.
    std::size_t stood_for = 0;
    Result result;
    /// Whether the parts after those lie within the error that the grammar made of the document's environment
    /// in reading the window.
    bool in_error = false;

    /// Whether the parts of `cuts` from the one at `broken`, which starts at `from` of `text`, are those of
    /// the window, byte for byte.
    bool holds(std::string_view text, std::span<const Cut> cuts, std::size_t broken, std::size_t from) const {
        if (broken + ends.size() > cuts.size() || text.size() - from < bytes.size())
            return false;
        for (std::size_t index = 0; index < ends.size(); ++index) {
            if (cuts[broken + index].end != from + ends[index])
                return false;
        }
        return text.substr(from, bytes.size()) == bytes;
    }
};

/// What a reader keeps of a part of a text, beside what it read of it.
struct KeptPart {
    /// The text that it was last found in, which it shares with the other parts found there: a copy of each
    /// part would be a second copy of a book.
    std::shared_ptr<const std::string> text;
    Range range;
    /// What it was read behind and before, and within: its `frame_key`.
    std::uint64_t framed = 0;
    /// Whether it reads without a syntax error alone. One that does not is kept all the same, so that a
    /// reading of the same text knows it again: what it holds is read with the parts after it.
    bool whole = true;
    /// Whether it is the rest of a text from an environment begun and not yet ended.
    bool rest = false;
    /// Of one that reads with an error alone, the `\begin` of a formula's environment that it leaves open to
    /// its end, where that is all it leaves open (`formula_left_open`): the parts after it read within it.
    std::string left_open;

    std::string_view bytes() const { return slice(*text, range); }
};

/// The parts that a reader read of the versions of one text as it is edited, known by the hash of their
/// bytes, so that a part found again, byte for byte, is not read again. `Part` is a `KeptPart` with what the
/// reader read of it. A call gathers the parts that it finds in its text apart from those kept from the calls
/// before, taking each over from there where it has it; once it has gone through its text, it keeps either
/// only those, or, while the text is broken, those beside the ones kept before, for when it is mended.
template <class Part>
class KeptParts {
public:
    using Map = std::unordered_map<std::uint64_t, Part>;

    /// Why a part was not found.
    enum class Missed : std::uint8_t { No, Stopped, SharedHash };

    /// Starts gathering the parts of `text`, a version after the one of the call before.
    void start(const std::string& text) {
        found_.clear();
        last_text_ = text_;
        text_ = &text;
    }

    /// The key of the part of `shared`, this call's text, at `range`, taken over from the parts that the last
    /// call found, where it found it at `before` under `key` in the text as it stood: without hashing or
    /// comparing its bytes. None where it has no such part.
    std::optional<std::uint64_t> take_over(const std::shared_ptr<const std::string>& shared, Range range,
                                           std::uint64_t framed, std::uint64_t key, Range before) {
        const auto earlier = parts_.find(key);
        if (earlier == parts_.end() || found_.contains(key) || earlier->second.framed != framed ||
            earlier->second.range != before)
            return std::nullopt;
        return take(earlier, shared, range);
    }

    /// The key of the part of `shared` at `range` among those found already or kept from before, by its
    /// bytes, hashed as `key`. None where it has none, or, as `missed` tells, where another part has its
    /// hash, which is too rare to tell apart.
    std::optional<std::uint64_t> look_up(const std::shared_ptr<const std::string>& shared, Range range,
                                         std::uint64_t framed, std::uint64_t key, Missed& missed) {
        const std::string_view bytes = slice(*shared, range);
        const auto same = [&](const Part& part) { return part.framed == framed && part.bytes() == bytes; };
        if (const auto known = found_.find(key); known != found_.end()) {
            if (same(known->second))
                return key;
            missed = Missed::SharedHash;
            return std::nullopt;
        }
        // Each part is kept for the next call once, whether it was read now or before.
        if (const auto earlier = parts_.find(key); earlier != parts_.end() && same(earlier->second))
            return take(earlier, shared, range);
        return std::nullopt;
    }

    /// Gathers a part read now under `key`.
    std::uint64_t add(std::uint64_t key, Part part) {
        found_.emplace(key, std::move(part));
        return key;
    }

    const Part& at(std::uint64_t key) const { return found_.at(key); }
    /// The parts that this call has found, and those kept from before that it has not.
    const Map& found() const { return found_; }
    const Map& earlier() const { return parts_; }

    /// Keeps what this call found beside what was kept before, but no more than two versions of the text of
    /// `most` parts: past that, only the parts that the last call found stay beside those of this one, as a
    /// text mended again is most often that call's. Each part of an earlier version holds a copy of its own
    /// bytes, not that version.
    void keep_beside(std::size_t most) {
        if (parts_.size() + found_.size() > 2 * most)
            std::erase_if(parts_, [&](const auto& part) { return part.second.text.get() != last_text_; });
        for (auto& [key, part] : parts_) {
            // The rest of a text is dropped with its version, not copied.
            if (part.rest || part.range == Range{0, part.text->size()})
                continue;
            part.text = std::make_shared<const std::string>(slice(*part.text, part.range));
            part.range = Range{0, part.range.size()};
        }
        parts_.merge(found_);
        found_.clear();
    }

    /// Keeps only what this call found.
    void keep_found() {
        parts_ = std::move(found_);
        found_.clear();
    }

    /// Drops the rests of texts kept before: each holds its version of the text, and a key typed in a rest
    /// makes a new one at every call.
    void drop_rests() {
        std::erase_if(parts_, [](const auto& part) { return part.second.rest; });
    }

private:
    std::uint64_t take(typename Map::iterator earlier, const std::shared_ptr<const std::string>& shared,
                       Range range) {
        auto node = parts_.extract(earlier);
        // Found again in this text, it no longer holds the one before alive.
        node.mapped().text = shared;
        node.mapped().range = range;
        return found_.insert(std::move(node)).position->first;
    }

    Map parts_;
    Map found_;
    /// The texts of this call and of the one before, which the parts that each found hold, known by their
    /// addresses alone.
    const std::string* text_ = nullptr;
    const std::string* last_text_ = nullptr;
};

/// Calls `each(part, start)` for each part of `placed`, in order, that overlaps `range`, with where it
/// starts: the part as `parts` holds it, among those that a call found or kept from before.
template <class Part, class Each>
void each_part_within(std::span<const PlacedPart> placed, Range range, const KeptParts<Part>& parts,
                      Each&& each) {
    auto at =
        std::ranges::upper_bound(placed, range.start, {}, [](const PlacedPart& p) { return p.range.end; });
    for (; at != placed.end() && at->range.start < range.end; ++at) {
        auto found = parts.earlier().find(at->key);
        if (found == parts.earlier().end()) {
            found = parts.found().find(at->key);
            if (found == parts.found().end())
                continue;
        }
        each(found->second, at->range.start);
    }
}

/// The parts of the versions of one text as it is edited, for readers that keep what they read of each part.
///
/// The text is cut between the chunks of its body, where the chunks' environments and groups close, at places
/// that its own content decides, so that an edit moves no cut but those around it. The preamble and the
/// document's end are parts of their own. The chunks themselves are found again only around what changed
/// since the last call. One thread at a time uses it.
class TextParts {
public:
    /// The cuts of `text`, the last at its end. None when the text is short, or when its chunks find the
    /// structure broken, so that it must be read whole. The text is kept, not copied: readers share it.
    std::vector<Cut> cut(std::shared_ptr<const std::string> text);
    /// The same cuts, but of a text in which an environment is begun and not yet ended, as a proof while its
    /// end is still to be typed: those of the parts before it, and its `rest`. None where the text must be
    /// read whole.
    std::vector<Cut> cut_to_rest(std::shared_ptr<const std::string> text);
    /// The same cuts, of a version of a text kept as a rope: only what changed since the call before, with
    /// the chunks around it, is read and copied, so that a key in a book costs what it touched. One
    /// `TextParts` cuts either ropes or flat texts; a call of the other form after one finds the chunks
    /// afresh.
    std::vector<Cut> cut(const Rope& text);
    /// `cut_to_rest` of a version of a text kept as a rope, costing what `cut` of one does.
    std::vector<Cut> cut_to_rest(const Rope& text);
    /// `cut_to_rest` of a rope, but a text of `LongTreeTurn::long_text` or more is cut past the environments
    /// left open in it, as `cut_as_before` cuts one, where they hold the rest as text does and nothing else
    /// crosses: so a reading of it keeps no tree of its rest, a book's whole length after a proof whose end
    /// is still to be typed. Nothing is carried from the calls before, so that a text is cut as it is when
    /// first read.
    std::vector<Cut> cut_past_open(const Rope& text);
    /// `cut_to_rest`, but where the chunks of `text` find its structure broken, or an environment begun and
    /// not yet ended, the cuts that this gave the last text whose own chunks cut it to its end, carried over
    /// all that changed since: those before the changes stand, those after them move with the text, and the
    /// parts that they reach are one. As nothing was open in that text, each such part reads alone as it
    /// reads in the whole but for those that read with an error, which the readers read with the parts
    /// after them. As `cut_to_rest` where this has given no cuts since the text was last read whole. In a
    /// text of `LongTreeTurn::long_text` or more, environments of paragraphs (of them the `theorems` too), or
    /// ones that the editor does not know, begun and not yet ended where nothing else crosses, have no rest:
    /// the text is cut past them too, as though they were ended, and the part that begins each reads with an
    /// error alone; such a text's cuts are carried as those of one with nothing open are, but for an edit
    /// that leaves open an environment that reads otherwise, as a formula.
    std::vector<Cut> cut_as_before(std::shared_ptr<const std::string> text,
                                   const TheoremNames& theorems = {});
    /// Whether the last cuts were carried over from the call before, as the chunks of its text do not stand
    /// for its structure: only whole parts read alone.
    bool carried() const { return carried_; }

    /// The text of the last call that cut a flat text, which readers may keep parts of; empty after a rope.
    const std::shared_ptr<const std::string>& text() const { return text_; }
    /// Where the bytes at `range` of that text stood in the text of the call before, if they stand outside
    /// what changed between the two, and so read as they did.
    std::optional<Range> unchanged(Range range) const;
    /// The chunks of that text.
    const Chunked& chunked() const { return chunked_; }
    /// How many bytes that text shares with the one of the call before, at its start and, past that, at
    /// its end: what lies between is what changed.
    std::pair<std::size_t, std::size_t> same_ends() const { return same_ends_; }
    /// The size of the text of the call before.
    std::size_t previous_size() const { return previous_size_; }
    /// Of `range` in that text, the chunks that hold what changed since the call before, or that were found
    /// again about it, with the one before it when it begins at a chunk's end and the one after it when it
    /// ends at a chunk's start: the rest of `range` stands, and reads, as it did. Empty, at the end of
    /// `range` or at its start when the change lies before it, when no chunk of `range` was touched.
    Range touched_within(Range range) const;

    /// The cuts of the text last cut, a long text in which one formula's environment is begun and never
    /// ended and nothing else crosses, as an align while its end is still to be typed: those between its
    /// chunks, as though it were ended. None where it is short or left open otherwise.
    std::optional<std::vector<Cut>> cuts_within_formula();

private:
    /// Brings `chunked_` and `text_` up to `text`.
    void chunk(std::shared_ptr<const std::string> text);
    /// Brings `chunked_` and `rope_` up to `text`.
    void chunk(const Rope& text);
    /// Narrows `same_since_cut_` to what `same_ends_` kept of the last text in the one of `size` bytes after
    /// it.
    void keep_same_since_cut(std::size_t size);
    /// Puts the chunks that an edit found again in place of those it touched, and moves those after them.
    void mend(rechunk::Window& window);
    /// Takes the chunks of a text chunked afresh.
    void take(Chunked chunked, std::size_t size);
    /// The local re-chunking of `change` to the last text, if its chunks can be found again about the edit
    /// alone: also while they cross, as while an environment is begun and not yet ended, when the text is
    /// read whole but its chunks are still followed.
    template <class Old>
    std::optional<rechunk::Window> rechunked(const Old& old_text, const rechunk::Change& change) const;

    std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
    /// The last text, when it was cut as a rope.
    std::optional<Rope> rope_;
    std::size_t size_ = 0;
    Chunked chunked_;
    /// Of the chunks, how many cross and how many leave a display formula or a definition open.
    std::size_t crossing_count_ = 0;
    std::size_t leaving_open_count_ = 0;
    std::pair<std::size_t, std::size_t> same_ends_;
    /// The cuts that `cut_as_before` gave last where the text's own chunks cut it to its end without a rest,
    /// the size of that text, and how many bytes every version since has kept of it at its start and, past
    /// that, at its end: all that the edits since then changed lies between.
    std::vector<Cut> last_cuts_;
    std::size_t last_cut_size_ = 0;
    std::pair<std::size_t, std::size_t> same_since_cut_;
    bool carried_ = false;
    /// Where that text's chunks were found again since the call before.
    Range rechunked_;
    std::size_t previous_size_ = 0;
};

/// What a reader of the versions of one text in parts keeps from one call to the next, of `Part`s and of
/// windows read as `Window`s: all of it read with the same theorems, which end a formula left open before
/// them.
template <class Part, class Window>
struct KeptReading {
    TextParts text;
    KeptParts<Part> parts;
    /// The windows that the last call read, from the parts broken alone.
    std::vector<KeptWindow<Window>> windows;
    /// The parts of the last call in order, if it read the text in parts to its end.
    std::vector<PlacedPart> placed;
    /// How many parts the last call that cut the text to its end found.
    std::size_t last_count = 0;
    /// Whether the last call read parts within a formula's environment left open that the text's own cuts
    /// did not tell: the chunks of such a part, read alone, do not read as they do in it.
    bool read_left_open = false;
    /// Those that all of it was read with.
    TheoremNames theorems;

    /// The part that the last call placed at `range` of this text, where those bytes stand outside what
    /// changed since and so are that part, byte for byte, without hashing or comparing them.
    std::optional<PlacedPart> unchanged(Range range) const {
        const std::optional<Range> before = placed.empty() ? std::nullopt : text.unchanged(range);
        if (!before)
            return std::nullopt;
        const auto found = std::ranges::lower_bound(placed, before->start, {},
                                                    [](const PlacedPart& p) { return p.range.start; });
        if (found == placed.end() || found->range != *before)
            return std::nullopt;
        return *found;
    }

    /// Starts a call that reads `shared` with `with`: the cuts of it, as `TextParts::cut_as_before` gives
    /// them, all that was read for other theorems forgotten first.
    std::vector<Cut> start(const std::shared_ptr<const std::string>& shared, const TheoremNames& with) {
        read_for(with);
        std::vector<Cut> cuts = text.cut_as_before(shared, theorems);
        parts.start(*shared);
        return cuts;
    }

    /// The key of the part of `shared` at `range`, cut framed or not, where it is known without reading it:
    /// taken over from the last call where those bytes stand as they stood, or else found among the parts
    /// read before by `key`, the hash of its bytes, which adds them to `looked_at`. None where it must be
    /// read, or where `missed` tells why not.
    std::optional<std::uint64_t> known_part(const std::shared_ptr<const std::string>& shared, Range range,
                                            std::uint64_t framed, std::uint64_t& key, std::size_t& looked_at,
                                            typename KeptParts<Part>::Missed& missed) {
        if (const std::optional<PlacedPart> before = unchanged(range)) {
            if (const auto taken = parts.take_over(shared, range, framed, before->key, before->range))
                return taken;
        }
        const std::string_view bytes = slice(*shared, range);
        looked_at += bytes.size();
        key = chunk_hash(bytes);
        return parts.look_up(shared, range, framed, key, missed);
    }

    /// What the parts of `range` of `now`, this text, hold that the last call did not have, placed from
    /// `range`'s start: only the chunks that the edit since that call touched are read afresh, by
    /// `fresh(bytes, by, items)`, which appends what `bytes` hold moved by `by` and gives false where they do
    /// not read alone; the rest is taken from the parts of the last text that held it, by `between(range, to,
    /// items)`, which appends what those within `range` of the last text hold, placed from `to`. Nothing
    /// where the touched chunks do not read alone, or where the rest lies in the last text's rest from an
    /// environment left open: read with what was open there, it tells neither what those bytes hold alone
    /// nor whether they read alone. Adds to `read` the bytes read afresh.
    template <class Item, class Between, class Fresh>
    std::optional<std::vector<Item>> around_edit(std::string_view now, Range range, std::size_t& read,
                                                 Between&& between, Fresh&& fresh) const {
        // An edit can move the cuts around it, so that a part it left as it was is new all the same.
        const Range touched = text.touched_within(range);
        const auto from = static_cast<std::ptrdiff_t>(range.start);
        const std::ptrdiff_t moved =
            static_cast<std::ptrdiff_t>(text.previous_size()) - static_cast<std::ptrdiff_t>(now.size());
        const Range after_edit = Range{touched.end, range.end}.shifted(moved);
        if (reaches_last_rest(Range{range.start, touched.start}) || reaches_last_rest(after_edit))
            return std::nullopt;
        std::vector<Item> items;
        between(Range{range.start, touched.start}, from, items);
        if (!touched.empty()) {
            const std::string_view bytes = slice(now, touched);
            if (!fresh(bytes, static_cast<std::ptrdiff_t>(touched.start) - from, items))
                return std::nullopt;
            read += bytes.size();
        }
        // After the edit, the text stands as it stood, moved by what the edit added or took out.
        between(after_edit, from + moved, items);
        return items;
    }

    /// Whether `within`, of the last call's text, reaches into the rest that it read from an environment left
    /// open, the last of its parts where it has one.
    bool reaches_last_rest(Range within) const {
        if (placed.empty() || within.empty() || placed.back().range.start >= within.end)
            return false;
        const auto is_rest = [&](const typename KeptParts<Part>::Map& kept) {
            const auto found = kept.find(placed.back().key);
            return found != kept.end() && found->second.rest;
        };
        return is_rest(parts.earlier()) || is_rest(parts.found());
    }

    /// Forgets all that was read for other theorems than these: it may have read a formula on where these
    /// end it.
    void read_for(const TheoremNames& with) {
        if (with == theorems) {
            return;
        }
        text = {};
        parts = {};
        windows.clear();
        placed.clear();
        last_count = 0;
        read_left_open = false;
        theorems = with;
    }
};

}  // namespace quorbin::latex::projection
