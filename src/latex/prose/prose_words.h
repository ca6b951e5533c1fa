#pragma once

#include "latex/projection/lexer.h"
#include "latex/projection/parts.h"
#include "latex/syntax/parse.h"
#include "support/range.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorbin::latex::spelling {

/// The words of a LaTeX text that are worth spell checking, in order. Commands, math, code, keys, paths,
/// acronyms and words written with accent commands are not. Blocks; empty if `stop` ends the parse. The
/// `theorems` that the preambles declare begin paragraphs, and so end a formula left open before them.
std::vector<Range> prose_words(std::string_view text, std::stop_token stop = {},
                               const projection::TheoremNames& theorems = {});

/// The words of one part of a text, relative to its start. The readings of later versions that find the part
/// as it was give the same list, so that what a caller learned of its words can be kept with it.
using PartWords = std::shared_ptr<const std::vector<Range>>;

/// The words of a version of a text, part by part in order.
struct ProseParts {
    struct Placed {
        std::size_t start = 0;
        PartWords words;
    };

    std::vector<Placed> parts;
    /// Whether the text was read in parts, not as a whole: a whole text is one part.
    bool cut = false;

    /// The words of all the parts, in the text.
    std::vector<Range> words() const;
};

/// `prose_words` of the versions of one text as it is edited, reading again only the parts that changed.
///
/// The text is cut between the chunks of its body, where the chunks' environments and groups close, at places
/// that its own content decides, so that an edit moves no cut but those around it. A part that was read
/// before, byte for byte, gives its words again. Where a part does not read alone without a syntax error,
/// what follows it may read differently in the whole text: it is read with the parts after it in one piece,
/// up to where that reading falls back in step with theirs, or to the text's end where it does not within a
/// few dozen parts. Where it leaves the document's environment an error to the grammar, a second such part
/// after it is read with it, from there to the text's end. Where an edit leaves the chunks finding the
/// structure broken, or an environment begun and not yet ended, as a proof whose end is still to be typed,
/// the cuts of the call before stand outside what changed; without them the text is read whole, or from that
/// environment on in one piece. The chunks themselves are found again only around what changed since the last
/// call. Any thread may call it; a call waits for one in progress. Empty if `stop` ends it. The parts read
/// are kept with the text that they lie in, which is not copied.
class ProseReader {
public:
    /// With `theorems`, as `prose_words` reads them; a call for others than the last reads the text afresh.
    std::vector<Range> words(std::shared_ptr<const std::string> text, std::stop_token stop = {},
                             const projection::TheoremNames& theorems = {});
    /// The same words, in the parts of the text that they were read in: a part that stands as the last call
    /// found it gives the list that it gave then. No parts if `stop` ends it.
    ProseParts parts(std::shared_ptr<const std::string> text, std::stop_token stop = {},
                     const projection::TheoremNames& theorems = {});

    /// How many bytes the last call read afresh, up to where `stop` ended it.
    std::size_t last_read() const;
    /// How many bytes of its parts the last call hashed to find them among those read before: the parts that
    /// lie where the text stands as it stood since the call before are taken over without.
    std::size_t last_looked_at() const;

private:
    struct Part : projection::KeptPart {
        /// Relative to the part's start.
        PartWords words;
    };

    /// Where a part of the last text lay, and its key in `parts_`.
    using Placed = projection::PlacedPart;

    /// The words of the part of `text` at `range` that the last call did not have, reading afresh only the
    /// chunks that the edit since then touched and taking the rest from the parts of the last text that
    /// held them; none when those chunks do not read alone without a syntax error.
    std::optional<std::vector<Range>> words_around_edit(std::string_view text, Range range, std::size_t& read,
                                                        const std::stop_token& stop) const;
    /// The words of the parts of the last text within `range` of it, relative to `to`, appended to `words`.
    void words_between(Range range, std::ptrdiff_t to, std::vector<Range>& words) const;
    /// The words of `tree`, the rest of a text from an environment begun and not yet ended, read as
    /// `read_as` behind a frame of `frame` bytes, from the words of the last rest about what changed since
    /// where the tree was read again from that one's. Adds to `read` the bytes read again.
    std::vector<Range> rest_words(const WholeTree& tree, std::string read_as, std::size_t frame,
                                  std::size_t& read);

    /// The words of a rest, in the bytes that it was read as.
    struct RestWords {
        std::uint64_t reading = 0;
        projection::TheoremNames theorems;
        std::string read_as;
        std::vector<Range> words;
        /// The formulas whose words are no prose, in `read_as`.
        std::vector<Range> formulas;
    };

    mutable std::mutex mutex_;
    projection::KeptReading<Part, PartWords> kept_;
    /// The tree of the rest from an environment begun and not yet ended, while the text has one, and its
    /// words.
    KeptRest rest_;
    std::optional<RestWords> last_rest_;
    std::size_t last_read_ = 0;
    std::size_t last_looked_at_ = 0;
};

}  // namespace quorbin::latex::spelling
