#pragma once

#include "support/range.h"
#include "support/shared_string.h"
#include "support/sum_tree.h"
#include "support/text_point.h"
#include "support/utf16.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbin {

/// UTF-8 text that is edited and indexed in logarithmic time. A copy is a snapshot: it takes constant time,
/// and another thread may read it while the original changes.
///
/// Offsets are bytes. Only LF ends a line, so there is always one line more than there are LFs, and a CR is
/// part of its line. Any offset, row or index may be passed: one past the end counts as the end.
class Rope {
public:
    /// A contiguous piece of the text, of whole characters. It lasts until the rope changes.
    struct Chunk {
        std::string_view text;
        size_t start = 0;

        size_t end() const { return start + text.size(); }
    };

    Rope() = default;
    explicit Rope(std::string_view text);

    size_t size() const;
    bool empty() const { return pieces_.empty(); }
    size_t lines_len() const;
    size_t char_count() const;
    Utf16 utf16_length() const;

    /// A range that cuts characters is widened to replace them whole.
    void replace(Range range, std::string_view text);
    /// One of several replacements made at once.
    struct Replacement {
        Range range;
        std::string_view text;
    };
    /// Makes `replacements`, whose ranges ascend without overlaps, lie on character boundaries and count in
    /// the text as it is now, as `replace` would make them from the last to the first, in one walk over the
    /// pieces: each node of the text that they reach is made again once, not once for each of them.
    void replace(std::span<const Replacement> replacements);
    void insert(size_t offset, std::string_view text);
    void erase(Range range);
    void append(std::string_view text);

    std::string to_string() const;
    /// A copy of exactly those bytes.
    std::string slice(Range range) const;
    /// The same bytes, borrowed from the rope where they are contiguous and otherwise copied into `scratch`,
    /// in the room it has.
    std::string_view view(Range range, std::string& scratch) const;
    /// The line without its LF.
    std::string slice_line(size_t row) const;

    /// The chunk that holds the byte at `offset`; at the end, an empty one.
    Chunk chunk_at(size_t offset) const;
    /// The bytes of `range` in order, without copying them.
    std::vector<std::string_view> chunks(Range range) const;

    std::optional<char> byte_at(size_t offset) const;
    /// The character that starts at `offset`. Nothing at the end or inside a character.
    std::optional<char32_t> char_at(size_t offset) const;
    /// The character that ends at `offset`. Nothing at the start or inside a character.
    std::optional<char32_t> char_before(size_t offset) const;

    bool is_boundary(size_t offset) const;
    /// The nearest character boundary on the side of `bias`.
    size_t clip_offset(size_t offset, Bias bias) const;

    size_t offset_to_row(size_t offset) const;
    size_t line_start_offset(size_t row) const;
    /// The offset of the line's LF, or the end of the text.
    size_t line_end_offset(size_t row) const;
    Range line_range(size_t row) const;

    /// An offset inside a character counts as its start.
    TextPoint offset_to_point(size_t offset) const;
    /// The points of `offsets`, which ascend, in one walk over the text: the places of many edits cost a
    /// lookup each only where they lie pieces apart. An offset behind the one before it is looked up alone.
    std::vector<TextPoint> offsets_to_points(std::span<const size_t> offsets) const;
    /// A column past the line counts as its end, and one inside a character as its start.
    size_t point_to_offset(TextPoint point) const;

    /// How many characters start before `offset`.
    size_t offset_to_char_index(size_t offset) const;
    size_t char_index_to_offset(size_t index) const;

    /// Both round a position inside a character down to its start.
    Utf16 offset_to_utf16(size_t offset) const;
    size_t utf16_to_offset(Utf16 units) const;

    /// Whether one is an unchanged copy of the other, in constant time. Equal texts need not be.
    bool is_same(const Rope& other) const { return pieces_.is_same(other.pieces_); }
    /// How many bytes two texts share at their start and, past that, at their end: what lies between is
    /// what changed. Pieces that a version shares with the one it was edited from are passed without reading
    /// their bytes, so that comparing two versions of a book costs its pieces, not its bytes.
    static std::pair<size_t, size_t> common_ends(const Rope& a, const Rope& b);
    bool operator==(const Rope& other) const;
    bool operator==(std::string_view text) const;

private:
    struct Counts {
        size_t bytes = 0;
        size_t chars = 0;
        size_t utf16_units = 0;
        size_t line_feeds = 0;

        Counts& operator+=(const Counts& other);
    };

    struct Piece {
        SharedString text;
        Counts counts;

        const Counts& summary() const { return counts; }
    };

    static std::vector<Piece> cut_into_pieces(std::string_view text);
    /// Puts the bytes of `range` in place of those of `text`, keeping its room.
    void copy_into(Range range, std::string& text) const;

    SumTree<Piece> pieces_;
};

std::ostream& operator<<(std::ostream& stream, const Rope& rope);

/// The whole text of a version of a rope in one string, shared by all that ask for that version while any of
/// them holds it, on any thread: the readings that follow a pause in typing each want a book's text in one
/// piece, and copied it each.
std::shared_ptr<const std::string> flat_text(const Rope& rope);

}  // namespace quorbin
