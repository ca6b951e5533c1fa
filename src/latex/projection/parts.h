#pragma once

#include "latex/projection/chunk.h"
#include "latex/projection/rechunk.h"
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
/// part of the body on, is read behind, so that it reads as it does in the whole text.
inline constexpr std::string_view rest_frame = "\\begin{document}\n";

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
};

/// Where a part of a reader's last text lay, and its key among the parts that the reader keeps.
struct PlacedPart {
    Range range;
    std::uint64_t key = 0;
};

/// Calls `each(part, start)` for each part of `placed`, in order, that overlaps `range`, with where it
/// starts: the part as `parts` holds it or, when a call has taken it over from there already, as `kept` does.
template <class Part, class Each>
void each_part_within(std::span<const PlacedPart> placed, Range range,
                      const std::unordered_map<std::uint64_t, Part>& parts,
                      const std::unordered_map<std::uint64_t, Part>& kept, Each&& each) {
    auto at =
        std::ranges::upper_bound(placed, range.start, {}, [](const PlacedPart& p) { return p.range.end; });
    for (; at != placed.end() && at->range.start < range.end; ++at) {
        auto found = parts.find(at->key);
        if (found == parts.end()) {
            found = kept.find(at->key);
            if (found == kept.end())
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

private:
    /// Brings `chunked_` and `text_` up to `text`.
    void chunk(std::shared_ptr<const std::string> text);
    /// Brings `chunked_` and `rope_` up to `text`.
    void chunk(const Rope& text);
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
    /// Where that text's chunks were found again since the call before.
    Range rechunked_;
    std::size_t previous_size_ = 0;
};

}  // namespace quorbin::latex::projection
