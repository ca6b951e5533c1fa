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

// Finding what the editors show as typeset pictures.
namespace quorbin::math {

enum class Diagram : std::uint8_t { Tikz, Algorithm };

/// One picture to typeset.
struct Equation {
    std::string source;              ///< All that goes on its page.
    size_t line = 0;                 ///< The line, from 0, on which it ends in the text it was found in.
    std::optional<Diagram> diagram;  ///< None for math.
    bool whole_height = false;  ///< Kept as tall as its box, blank rows included, as an inline formula is.
    /// Kept with its formula in the middle, as TeX centres a display on its line: a picture cut from the
    /// formula to a tag at the margin, and centred whole, put the formula off centre. The tag comes as near
    /// as the visual editor sets the document's numbers.
    bool centred = false;
};

/// Stands, in white, where a row's number would. The editors draw the document's own number at its height.
inline constexpr std::string_view number_marker = R"(\tag*{\color[gray]{1}$\ddagger$})";
/// What the marker reads as in the text of the page.
inline constexpr char32_t number_marker_character = U'\u2021';

/// The display math of `text`, in order. The `theorems` that the preambles declare begin paragraphs, and so
/// end a formula left open before them.
std::vector<Equation> find(std::string_view text, const latex::projection::TheoremNames& theorems = {});

/// `find` of the versions of one text as it is edited, reading again only the parts that changed: a book's
/// syntax tree, made anew at each pause in typing, would take half a second and seventy megabytes. The parts
/// are those of `latex::projection::TextParts::cut_as_before`; where one does not read alone without a syntax
/// error, it is read with the parts after it in one piece, up to where that reading falls back in step with
/// theirs, or to the text's end where it does not within a few dozen parts, or where the text ends in the
/// rest from an environment begun and not yet ended. The parts that stand where they stood since the last
/// call, outside what changed, are taken over without looking at their bytes. Any thread may call it; a call
/// waits for one in progress.
class FormulaFinder {
public:
    /// None if `stop` ends it. The parts read are kept with the text that they lie in, which is not copied.
    /// With `theorems`, as `math::find` reads them; a call for others than the last reads the text afresh.
    std::optional<std::vector<Equation>> find(std::shared_ptr<const std::string> text,
                                              std::stop_token stop = {},
                                              const latex::projection::TheoremNames& theorems = {});

    /// How many bytes the last call read afresh.
    std::size_t last_read() const;
    /// Whether the last call read the text whole, not in parts, or read again in one piece the rest of it
    /// from an environment begun and not yet ended: a search of it again costs as much.
    bool last_read_whole() const;
    /// How many bytes of its parts the last call hashed to find them among those read before.
    std::size_t last_looked_at() const;

private:
    /// A picture of a part, and where its source stands.
    struct Picture {
        Equation equation;
        Range at;
    };

    /// One that reads with an error alone is kept without pictures: they are read with the parts after it.
    struct Part : latex::projection::KeptPart {
        /// How many lines it ends.
        std::size_t lines = 0;
        /// Lines and places from the part's start.
        std::vector<Picture> pictures;
    };

    /// Where a part of the last text lay, and its key in `parts_`.
    using Placed = latex::projection::PlacedPart;

    /// The pictures of the part of `text` at `range` that the last call did not have, reading afresh only the
    /// chunks that the edit since then touched and taking the rest from the parts of the last text that
    /// held them; none when those chunks do not read alone without a syntax error.
    std::optional<std::vector<Picture>> around_edit(std::string_view text, Range range, std::size_t& read,
                                                    const std::stop_token& stop) const;
    /// The pictures of the parts of the last text within `range` of it, placed from `to`, appended to
    /// `pictures`.
    void pictures_between(Range range, std::ptrdiff_t to, std::vector<Picture>& pictures) const;
    /// The pictures of `tree`, the rest of a text from an environment begun and not yet ended, read as
    /// `read_as` behind a frame of `frame` bytes, placed there and each ending on its line there: those of
    /// the last rest about what changed since where the tree was read again from that one's. Adds to `read`
    /// the bytes read again, and tells `last_read_whole_` whether that is all of it.
    std::vector<Picture> rest_pictures(const latex::WholeTree& tree, std::string read_as, std::size_t frame,
                                       std::size_t& read);

    /// The pictures of a rest, placed in the bytes that it was read as.
    struct RestPictures {
        std::uint64_t reading = 0;
        latex::projection::TheoremNames theorems;
        std::string read_as;
        std::vector<Picture> pictures;
    };

    mutable std::mutex mutex_;
    /// Its windows' lines are counted from their starts.
    latex::projection::KeptReading<Part, std::vector<Equation>> kept_;
    /// The tree of the rest from an environment begun and not yet ended, while the text has one, and its
    /// pictures.
    latex::KeptRest rest_;
    std::optional<RestPictures> last_rest_;
    std::size_t last_read_ = 0;
    std::size_t last_looked_at_ = 0;
    bool last_read_whole_ = false;
};

/// The first picture of `snippet`, be it math or a diagram.
std::optional<Equation> display(std::string_view snippet);

struct InlineBody {
    size_t line = 0;  ///< On which the formula ends.
    std::string_view body;
};

/// What stands between the delimiters of the inline formula that `snippet` begins with.
std::optional<InlineBody> inline_body(std::string_view snippet);
/// Whether there is such a formula, and it holds only white space.
bool inline_is_blank(std::string_view snippet);

}  // namespace quorbin::math
