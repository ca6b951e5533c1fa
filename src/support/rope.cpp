/*
 * Keeps a text as a tree of small pieces, whose summed counts of bytes, characters, UTF-16 units
 * and line feeds let a lookup descend by any of these to one piece. The lookup then scans that
 * piece alone and adds the counts before it. An edit joins the new text with what remains of the
 * pieces at its two ends, cuts the result afresh and splices it in, so the other pieces stay
 * shared with copies of the rope. For valid UTF-8 no character is split between pieces, which is
 * why boundaries can be found within one piece.
 */
#include "support/rope.h"

#include "support/ascii.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <ostream>
#include <ranges>
#include <utility>

namespace quorbin {
namespace {

// An edit copies one piece and a query scans one, so they are small. But each costs about 100 bytes.
constexpr size_t max_piece_size = 768;
// An edit that leaves less than this, 192 bytes, takes in a neighbouring piece where it can, so
// that repeated small erasures do not fill the tree with tiny pieces.
constexpr size_t min_piece_size = max_piece_size / 4;
// A UTF-8 character has up to three bytes after its first, so in valid text a boundary is at most
// this far back.
constexpr size_t longest_continuation = 3;

size_t count_line_feeds(std::string_view text) {
    size_t count = 0;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ++count;
    return count;
}

}  // namespace

Rope::Counts& Rope::Counts::operator+=(const Counts& other) {
    bytes += other.bytes;
    chars += other.chars;
    utf16_units += other.utf16_units;
    line_feeds += other.line_feeds;
    return *this;
}

std::vector<Rope::Piece> Rope::cut_into_pieces(std::string_view text) {
    std::vector<Piece> pieces;
    // Shares the text out evenly instead of leaving a short rest: 1600 bytes need 3 pieces and
    // become 533, 533 and 534. What a cut gives up to reach a character boundary goes to the
    // pieces after it, and the last one takes all that is left.
    for (size_t left = (text.size() + max_piece_size - 1) / max_piece_size; left > 0; --left) {
        const size_t share = text.size() / left;
        // The bound keeps bytes that are not UTF-8 from making empty pieces.
        const size_t size =
            std::max(utf8::floor_boundary(text, share), saturating_sub(share, longest_continuation));
        const std::string_view piece = text.substr(0, size);
        // In ASCII text each byte is one character and one UTF-16 unit, so the slower count is not
        // needed.
        const utf8::Lengths lengths =
            ascii::is_ascii(piece) ? utf8::Lengths{size, Utf16{size}} : utf8::lengths(piece);
        const Counts counts{
            .bytes = size,
            .chars = lengths.chars,
            .utf16_units = lengths.utf16.value(),
            .line_feeds = count_line_feeds(piece),
        };
        pieces.push_back({piece, counts});
        text.remove_prefix(size);
    }
    return pieces;
}

Rope::Rope(std::string_view text) : pieces_(cut_into_pieces(text)) {}

size_t Rope::size() const {
    return pieces_.summary().bytes;
}

size_t Rope::lines_len() const {
    // The text after the last line feed is a line even when it is empty: an empty text has one
    // line and "a\n" has two.
    return pieces_.summary().line_feeds + 1;
}

size_t Rope::char_count() const {
    return pieces_.summary().chars;
}

Utf16 Rope::utf16_length() const {
    return Utf16{pieces_.summary().utf16_units};
}

void Rope::replace(Range range, std::string_view text) {
    // An edit covers whole characters: the start moves back and the end moves on to a boundary. A
    // range whose end lies before its start is taken as empty at its start.
    range = {clip_offset(range.start, Bias::Left),
             clip_offset(std::max(range.start, range.end), Bias::Right)};
    if (range.empty() && text.empty())
        return;
    // This also takes every edit of an empty rope, so `size() - 1` below cannot wrap round.
    if (range.size() == size()) {
        *this = Rope(text);
        return;
    }

    // At the very end no piece holds the offset, so the one with the last byte is taken and an
    // appended text extends it. An end on the border of two pieces gives the later one, which is
    // then cut afresh too.
    const auto first = pieces_.seek(&Counts::bytes, std::min(range.start, size() - 1));
    const auto last = pieces_.seek(&Counts::bytes, std::min(range.end, size() - 1));
    // For pieces 0 to 700 and 700 to 1400, replacing 690 to 710 by one byte joins 690 + 1 + 690 =
    // 1381 bytes, which are cut into two new pieces.
    std::string joined(slice_to(first->text, range.start - first.before().bytes));
    joined.append(text).append(slice_from(last->text, range.end - last.before().bytes));

    Range indexes{first.index(), last.index() + 1};
    if (joined.size() < min_piece_size && indexes.start > 0)
        joined.insert(0, pieces_[--indexes.start].text.view());
    else if (joined.size() < min_piece_size && indexes.end < pieces_.size())
        joined.append(pieces_[indexes.end++].text.view());
    pieces_.splice(indexes, cut_into_pieces(joined));
}

void Rope::replace(std::span<const Replacement> replacements) {
    if (replacements.size() <= 1 || pieces_.empty()) {
        // Backwards, because the ranges refer to the text before all the edits, and an edit
        // further on does not move those before it. In an empty rope, "a" and "b" inserted at 0 in
        // this way come out as "ab".
        for (const auto& [range, text] : replacements | std::views::reverse)
            replace(range, text);
        return;
    }
    std::vector<SumTree<Piece>::Splice> splices;
    // The text of the open splice, and the piece it ends in.
    std::string joined;
    // The pieces that the open splice replaces.
    Range indexes;
    SumTree<Piece>::IndexedPlace last;
    // The offset in the old text up to which `joined` has copied or replaced everything.
    size_t joined_to = 0;
    const auto close = [&] {
        joined.append(slice_from(last.item->text, joined_to - last.before.bytes));
        // The piece on the left is free to be taken in only if the previous splice does not
        // replace it already, as the pieces of two splices must not overlap.
        if (joined.size() < min_piece_size &&
            indexes.start > (splices.empty() ? 0 : splices.back().indexes.end))
            joined.insert(0, pieces_[--indexes.start].text.view());
        splices.push_back({indexes, cut_into_pieces(joined)});
        joined.clear();
    };
    // The piece of the byte at `offset`, or of the last byte at the end: `near` where it holds it, as it
    // mostly does for a short replacement or the next one, and otherwise looked up.
    const auto place_of = [&](size_t offset, const SumTree<Piece>::IndexedPlace& near) {
        offset = std::min(offset, size() - 1);
        if (near.item && offset >= near.before.bytes && offset < near.before.bytes + near.item->counts.bytes)
            return near;
        return pieces_.indexed_place(&Counts::bytes, offset);
    };
    // Pieces hold whole characters, so an offset is put on a boundary within its own.
    const auto clip = [](const SumTree<Piece>::IndexedPlace& place, size_t offset, Bias bias) {
        const auto boundary = bias == Bias::Left ? utf8::floor_boundary : utf8::ceil_boundary;
        return place.before.bytes + boundary(place.item->text.view(), offset - place.before.bytes);
    };
    for (const auto& [wanted, text] : replacements) {
        const auto first = place_of(wanted.start, last);
        const size_t wanted_end = std::max(wanted.start, wanted.end);
        const auto end_place = place_of(wanted_end, first);
        const Range range{clip(first, wanted.start, Bias::Left), clip(end_place, wanted_end, Bias::Right)};
        VERIFY(splices.empty() || range.start >= joined_to);
        // Replacements in one piece make one splice of it, with the bytes between them.
        if (last.item && first.index < indexes.end) {
            // For one piece of 100 bytes with 10 to 20 and 30 to 40 replaced, `joined` gets 0 to
            // 10, the first text, 20 to 30 and the second text; `close` then adds 40 to 100.
            joined.append(quorbin::slice(last.item->text, Range{joined_to, range.start} - last.before.bytes));
        } else {
            if (last.item)
                close();
            joined.assign(slice_to(first.item->text, range.start - first.before.bytes));
            indexes.start = first.index;
        }
        joined.append(text);
        last = end_place;
        indexes.end = last.index + 1;
        joined_to = range.end;
    }
    // The loop closes a splice when a later one starts, so the last is still open here.
    close();
    // The indexes of all splices refer to the tree before any of them, so they are applied
    // together and `pieces_` stays unchanged until now.
    pieces_.splice(std::move(splices));
}

void Rope::insert(size_t offset, std::string_view text) {
    replace(Range::at(clip_offset(offset, Bias::Left)), text);
}

void Rope::erase(Range range) {
    replace(range, "");
}

void Rope::append(std::string_view text) {
    insert(size(), text);
}

// Both lengths are in bytes and may end inside a character: "é" and "è" share their first byte, so
// their prefix is 1. Together they never exceed the shorter text: "aa" and "aaa" give a prefix of
// 2 and a suffix of 0.
std::pair<size_t, size_t> Rope::common_ends(const Rope& a, const Rope& b) {
    const size_t limit = std::min(a.size(), b.size());
    // Compares where the bytes are stored and not the bytes, so a shared piece costs the same
    // whatever its length. Equal text stored twice is left to the byte loops.
    const auto same_piece = [](const Piece& x, const Piece& y) {
        return x.text.data() == y.text.data() && x.text.size() == y.text.size();
    };
    // The pieces shared at the start, then the bytes past them, as an edit re-cuts the pieces about it.
    size_t prefix = 0;
    auto x = a.pieces_.begin();
    auto y = b.pieces_.begin();
    while (x && y && same_piece(*x, *y) && prefix + x->text.size() <= limit) {
        prefix += x->text.size();
        ++x;
        ++y;
    }
    while (prefix < limit) {
        const Chunk p = a.chunk_at(prefix);
        const Chunk q = b.chunk_at(prefix);
        // The two ropes may be cut at different places, so a step covers just the bytes that both
        // chunks hold.
        const size_t n = std::min({p.end(), q.end(), limit}) - prefix;
        const std::string_view s = p.text.substr(prefix - p.start, n);
        const std::string_view t = q.text.substr(prefix - q.start, n);
        const size_t equal = size_t(std::ranges::mismatch(s, t).in1 - s.begin());
        prefix += equal;
        if (equal < n)
            break;
    }
    // Likewise from the end, within what the prefix leaves of the shorter text.
    const size_t room = limit - prefix;
    const size_t pieces = a.pieces_.common_suffix(b.pieces_, same_piece);
    const auto bytes_of_last = [](const Rope& rope, size_t count) {
        return rope.size() - rope.pieces_.cursor_at(rope.pieces_.size() - count).before().bytes;
    };
    // The pieces shared at the end may reach back into the prefix, as in a text that repeats
    // itself, so they count only as far as there is room.
    size_t suffix = std::min(room, pieces > 0 ? bytes_of_last(a, pieces) : 0);
    while (suffix < room) {
        const size_t end_a = a.size() - suffix;
        const size_t end_b = b.size() - suffix;
        // A lookup at the end itself would give the piece after it, so the last byte before it is
        // looked up. There is one, since `suffix` is below `room`.
        const Chunk p = a.chunk_at(end_a - 1);
        const Chunk q = b.chunk_at(end_b - 1);
        const size_t n = std::min({end_a - p.start, end_b - q.start, room - suffix});
        const std::string_view s = p.text.substr(end_a - p.start - n, n);
        const std::string_view t = q.text.substr(end_b - q.start - n, n);
        size_t equal = 0;
        while (equal < n && s[n - 1 - equal] == t[n - 1 - equal])
            ++equal;
        suffix += equal;
        if (equal < n)
            break;
    }
    return {prefix, suffix};
}

std::string Rope::to_string() const {
    return slice({0, size()});
}

void Rope::copy_into(Range range, std::string& text) const {
    text.clear();
    text.reserve(range.clamped_to({0, size()}).size());
    if (range.empty())
        return;
    for (auto piece = pieces_.seek(&Counts::bytes, range.start); piece && piece.before().bytes < range.end;
         ++piece)
        text += quorbin::slice(piece->text, range - piece.before().bytes);
}

std::string Rope::slice(Range range) const {
    std::string text;
    copy_into(range, text);
    return text;
}

// The result points into the rope if one piece holds the whole range, and into `scratch` if not. A
// caller has to keep both unchanged for as long as it reads the view.
std::string_view Rope::view(Range range, std::string& scratch) const {
    if (const Chunk chunk = chunk_at(range.start); range.end <= chunk.end())
        return quorbin::slice(chunk.text, range - chunk.start);
    // Into the room that `scratch` has, which a caller that reads many lines keeps for all of them.
    copy_into(range, scratch);
    return scratch;
}

std::string Rope::slice_line(size_t row) const {
    return slice(line_range(row));
}

// The lookups that keep nothing use a place rather than a cursor, which would hold a copy of the tree.
Rope::Chunk Rope::chunk_at(size_t offset) const {
    const auto piece = pieces_.place(&Counts::bytes, offset);
    return {piece.item ? piece.item->text.view() : "", piece.before.bytes};
}

std::vector<std::string_view> Rope::chunks(Range range) const {
    std::vector<std::string_view> found;
    if (range.empty())
        return found;
    for (auto piece = pieces_.seek(&Counts::bytes, range.start); piece && piece.before().bytes < range.end;
         ++piece)
        found.push_back(quorbin::slice(piece->text, range - piece.before().bytes));
    return found;
}

std::optional<char> Rope::byte_at(size_t offset) const {
    const Chunk chunk = chunk_at(offset);
    return chunk.text.empty() ? std::nullopt : std::optional(chunk.text[offset - chunk.start]);
}

// An offset inside a character gives nothing, not the character around it.
std::optional<char32_t> Rope::char_at(size_t offset) const {
    const auto [text, start] = chunk_at(offset);
    return utf8::is_boundary(text, offset - start) ? utf8::char_at(text, offset - start) : std::nullopt;
}

std::optional<char32_t> Rope::char_before(size_t offset) const {
    offset = std::min(offset, size());
    // At the border of two pieces the character before the offset lies in the earlier one, so the
    // piece is looked up by the byte before.
    const auto [text, start] = chunk_at(saturating_sub(offset, 1));
    return utf8::is_boundary(text, offset - start) ? utf8::char_before(text, offset - start) : std::nullopt;
}

bool Rope::is_boundary(size_t offset) const {
    return clip_offset(offset, Bias::Left) == offset;
}

size_t Rope::clip_offset(size_t offset, Bias bias) const {
    const auto [text, start] = chunk_at(offset);
    return start + (bias == Bias::Left ? utf8::floor_boundary : utf8::ceil_boundary)(text, offset - start);
}

size_t Rope::offset_to_row(size_t offset) const {
    const auto piece = pieces_.place(&Counts::bytes, offset);
    const Counts& before = piece.before;
    return before.line_feeds +
           (piece.item ? count_line_feeds(slice_to(piece.item->text, offset - before.bytes)) : 0);
}

size_t Rope::line_start_offset(size_t row) const {
    // A line starts one past the line feed of the line before. After the last line there is no
    // line feed to pass, and the bound keeps the result at the end of the text.
    return row == 0 ? 0 : std::min(line_end_offset(row - 1) + 1, size());
}

size_t Rope::line_end_offset(size_t row) const {
    const auto piece = pieces_.place(&Counts::line_feeds, row);
    if (!piece.item)
        return size();
    const std::string_view text = piece.item->text;
    size_t line_feed = text.find('\n');
    // Line feed number `row`, counted from 0, ends the line. If 3 come before the piece and `row`
    // is 5, the first one found is number 3 and two more steps reach number 5.
    for (size_t passed = piece.before.line_feeds; passed < row; ++passed)
        line_feed = text.find('\n', line_feed + 1);
    return piece.before.bytes + line_feed;
}

Range Rope::line_range(size_t row) const {
    return {line_start_offset(row), line_end_offset(row)};
}

TextPoint Rope::offset_to_point(size_t offset) const {
    const auto piece = pieces_.seek(&Counts::bytes, offset);
    const std::string_view text = piece ? piece->text.view() : "";
    const std::string_view head = text.substr(0, utf8::floor_boundary(text, offset - piece.before().bytes));
    const size_t row = piece.before().line_feeds + count_line_feeds(head);
    // If the line starts in this piece, its start is at hand: "ab\ncd" before the offset gives
    // column 5 - 2 - 1 = 2. Otherwise the start has to be looked up in the tree.
    if (const size_t line_feed = head.rfind('\n'); line_feed != std::string_view::npos)
        return {row, head.size() - line_feed - 1};
    return {row, piece.before().bytes + head.size() - line_start_offset(row)};
}

// Meant for ascending offsets, where each one counts on from the last. An offset that goes back is
// looked up by itself and leaves the walk where it was, so any order gives correct points.
std::vector<TextPoint> Rope::offsets_to_points(std::span<const size_t> offsets) const {
    std::vector<TextPoint> points;
    points.reserve(offsets.size());
    auto piece = pieces_.seek(&Counts::bytes, 0);
    // What the walk knows of the place it has read up to: the line feeds before it and where its line starts,
    // when that is known without a lookup.
    size_t read = 0;
    size_t row = 0;
    std::optional<size_t> line_start = 0;
    for (const size_t wanted : offsets) {
        if (wanted < read) {
            points.push_back(offset_to_point(wanted));
            continue;
        }
        if (!piece || wanted >= piece.before().bytes + piece->text.size()) {
            piece = pieces_.seek(&Counts::bytes, wanted);
            // With as many line feeds before the new piece as were already counted, none was
            // skipped, and the known line start still holds.
            if (piece.before().line_feeds != row)
                line_start.reset();
            read = piece.before().bytes;
            row = piece.before().line_feeds;
        }
        const std::string_view text = piece ? piece->text.view() : "";
        const size_t start = piece.before().bytes;
        const size_t offset = start + utf8::floor_boundary(text, wanted - start);
        const std::string_view passed = text.substr(read - start, offset - read);
        row += count_line_feeds(passed);
        if (const size_t line_feed = passed.rfind('\n'); line_feed != std::string_view::npos)
            line_start = read + line_feed + 1;
        read = offset;
        // Looked up as late as this because a line feed in the passed text often gives the start
        // for nothing.
        if (!line_start)
            line_start = line_start_offset(row);
        points.push_back({row, offset - *line_start});
    }
    return points;
}

size_t Rope::point_to_offset(TextPoint point) const {
    const Range line = line_range(point.row);
    // A column past the end of its line stops before the line feed, and a row past the last gives
    // the end of the text.
    return clip_offset(line.start + std::min(point.column, line.size()), Bias::Left);
}

size_t Rope::offset_to_char_index(size_t offset) const {
    const auto piece = pieces_.seek(&Counts::bytes, offset);
    const Counts& before = piece.before();
    return before.chars + (piece ? utf8::char_count(slice_to(piece->text, offset - before.bytes)) : 0);
}

size_t Rope::char_index_to_offset(size_t index) const {
    // Descends by characters and not bytes, then turns the characters left over into bytes within
    // the piece found.
    const auto piece = pieces_.seek(&Counts::chars, index);
    const Counts& before = piece.before();
    return before.bytes + (piece ? utf8::char_to_offset(piece->text, index - before.chars) : 0);
}

Utf16 Rope::offset_to_utf16(size_t offset) const {
    const auto piece = pieces_.seek(&Counts::bytes, offset);
    const Counts& before = piece.before();
    return Utf16{before.utf16_units} +
           (piece ? utf8::offset_to_utf16(piece->text, offset - before.bytes) : Utf16{});
}

size_t Rope::utf16_to_offset(Utf16 units) const {
    const auto piece = pieces_.seek(&Counts::utf16_units, units.value());
    const Counts& before = piece.before();
    return before.bytes + (piece ? utf8::utf16_to_offset(piece->text, units - Utf16{before.utf16_units}) : 0);
}

bool Rope::operator==(const Rope& other) const {
    if (is_same(other))
        return true;
    // Equal sizes also make the two walks below run out together, so `theirs` stands on a piece
    // whenever `ours` does.
    if (size() != other.size())
        return false;
    auto theirs = other.pieces_.begin();
    for (auto ours = pieces_.begin(); ours;) {
        const Range our_range = Range::sized(ours.before().bytes, ours->counts.bytes);
        const Range their_range = Range::sized(theirs.before().bytes, theirs->counts.bytes);
        // The part of the text that both pieces cover. With cuts at 5 in one rope and 3 in the
        // other, ten bytes are compared as 0 to 3, 3 to 5 and 5 to 10.
        const std::string_view a = quorbin::slice(ours->text, their_range - our_range.start);
        const std::string_view b = quorbin::slice(theirs->text, our_range - their_range.start);
        if (a.data() != b.data() && a != b)  // Two versions of a text share nearly all their pieces.
            return false;
        // Whichever piece ends first is left behind; when both end together, both walks move on.
        if (our_range.end <= their_range.end)
            ++ours;
        if (their_range.end <= our_range.end)
            ++theirs;
    }
    return true;
}

bool Rope::operator==(std::string_view text) const {
    if (size() != text.size())
        return false;
    for (auto piece = pieces_.begin(); piece; ++piece) {
        if (!text.substr(piece.before().bytes).starts_with(piece->text.view()))
            return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& stream, const Rope& rope) {
    return stream << rope.to_string();
}

std::shared_ptr<const std::string> flat_text(const Rope& rope) {
    // The rope is kept with its text, so that a version is told from a later one only while its text lasts.
    struct Flat {
        Rope rope;
        std::string text;
    };
    // The last versions asked for: a reading of one may still be under way when the next is asked for.
    static std::mutex mutex;
    // Weak, so that keeping a version here does not keep its text in memory once the last reader
    // drops it.
    static std::array<std::weak_ptr<const Flat>, 2> made;
    static size_t oldest = 0;
    const auto find = [&]() -> std::shared_ptr<const std::string> {
        for (const std::weak_ptr<const Flat>& version : made) {
            if (const auto flat = version.lock(); flat && flat->rope.is_same(rope))
                return {flat, &flat->text};
        }
        return nullptr;
    };
    {
        const std::scoped_lock lock(mutex);
        if (auto text = find())
            return text;
    }
    // Made without the lock, so that copying a long text does not hold up readers of another
    // version.
    auto flat = std::make_shared<const Flat>(rope, rope.to_string());
    const std::scoped_lock lock(mutex);
    // Another reader may have made it meanwhile.
    if (auto text = find())
        return text;
    // The two slots are filled in turn: the one at `oldest` is overwritten, and `oldest` moves to
    // the other.
    made[std::exchange(oldest, (oldest + 1) % made.size())] = flat;
    return {flat, &flat->text};
}

}  // namespace quorbin
