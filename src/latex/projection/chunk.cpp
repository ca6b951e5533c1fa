/*
 * Cuts a document into lines, marks its merge conflicts, scans the body and groups the lines into
 * chunks, in that order, as each step reads what the one before wrote into the lines.
 * `Chunked::of` does this from nothing, while `Chunker::of` keeps its last reading and tries to
 * scan only around what changed, falling back to a whole scan. The smaller functions compare and
 * hash lines and chunks.
 */
#include "latex/projection/chunk.h"

#include "latex/projection/chunking.h"
#include "latex/projection/rechunk.h"
#include "latex/scanner/allowance.h"
#include "latex/scanner/environments.h"
#include "support/strings.h"

#include <bit>
#include <cstring>
#include <string>

namespace quorbin::latex::projection {
namespace chunking {
namespace {

constexpr std::size_t bytes_per_reserved_line = 40;

/// The lines of `text`, in `lines`, whose memory they take.
std::vector<Line> cut_lines(std::string_view text, std::vector<Line> lines = {}) {
    lines.clear();
    lines.reserve(text.size() / bytes_per_reserved_line + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t feed = found ? static_cast<const char*>(found) - text.data() : text.size();
        Line line;
        line.start = start;
        line.next = found ? feed + 1 : text.size();
        line.end = feed;
        // Line ends of `\r\n` are left out of the content but not out of `next`: for `ab\r\n` at
        // offset 0, `end` is 2 and `next` is 4.
        while (line.end > start && text[line.end - 1] == '\r')
            --line.end;
        // A line's own index stands for none: the scan jumps a conflict only where
        // `conflict_through` is greater than the line, and a close still equal to its line was not
        // found.
        line.close = lines.size();
        line.hidden_through = lines.size();
        line.conflict_through = lines.size();
        line.blank = is_blank(text.substr(start, line.end - start));
        lines.push_back(line);
        start = line.next;
    }
    return lines;
}

/// The lines that git writes about the two sides of a merge conflict, at a line's start.
enum class ConflictMarker : std::uint8_t { None, Ours, Base, Between, Theirs };

ConflictMarker conflict_marker(std::string_view content) {
    // Exactly seven of the character, then the line's end or a space: `<<<<<<< HEAD` is a marker,
    // `<<<<<<<<` is not.
    const auto marks = [&](char c) {
        return content.size() >= 7 && content.find_first_not_of(c) >= 7 &&
               (content.size() == 7 || content[7] == ' ');
    };
    if (marks('<'))
        return ConflictMarker::Ours;
    if (marks('|'))
        return ConflictMarker::Base;
    // Takes no text after it, unlike the other three.
    if (content == "=======")
        return ConflictMarker::Between;
    if (marks('>'))
        return ConflictMarker::Theirs;
    return ConflictMarker::None;
}

/// Marks the merge conflicts among the lines from `first`: a `<<<<<<<` line, then a `=======` line, through
/// the next `>>>>>>>` line, with at most a `|||||||` line of the common base before the `=======`. Their
/// lines are shown as source, whatever LaTeX they hold, as both sides together are no document. Tells
/// whether a marker line stands outside any such conflict.
bool mark_conflicts(std::string_view text, std::vector<Line>& lines, std::size_t first) {
    const auto marker = [&](std::size_t i) {
        return conflict_marker(text.substr(lines[i].start, lines[i].end - lines[i].start));
    };
    bool lone = false;
    std::optional<std::size_t> ours;
    bool between = false;
    for (std::size_t i = first; i < lines.size(); ++i) {
        switch (marker(i)) {
        case ConflictMarker::None: break;
        case ConflictMarker::Ours:
            // A second opening line before the first is closed leaves the first one lone, and the
            // conflict is sought again from the second.
            lone = lone || ours.has_value();
            ours = i;
            between = false;
            break;
        case ConflictMarker::Base: lone = lone || !ours || between; break;
        case ConflictMarker::Between:
            lone = lone || !ours || between;
            between = ours.has_value();
            break;
        case ConflictMarker::Theirs:
            // A closing line without both an opening and a `=======` before it ends the attempt,
            // so that a later `>>>>>>>` cannot pair with the same opening.
            if (!ours || !between) {
                lone = true;
                ours.reset();
                break;
            }
            // Only the opening line gets the jump that the scan follows. Blank lines inside stop
            // counting as blank.
            lines[*ours].conflict_through = i;
            for (std::size_t j = *ours; j <= i; ++j) {
                lines[j].in_conflict = true;
                lines[j].blank = false;
            }
            ours.reset();
            between = false;
            break;
        }
    }
    // An opening line still waiting at the text's end is lone too.
    return lone || ours.has_value();
}

CutText cut_text(std::string_view text, std::vector<Line> lines = {}) {
    CutText cut{cut_lines(text, std::move(lines))};
    if (const auto begin = document_begin(text)) {
        std::size_t d = 0;
        // Stops at the line that holds the `\begin`, the first whose `next` lies past it. The
        // bound keeps `d` on the last line at the furthest.
        while (d + 1 < cut.lines.size() && cut.lines[d].next <= begin->span.start)
            ++d;
        if (d < cut.lines.size()) {
            cut.lines[d].doc_begin = true;
            cut.doc_begin = d;
            cut.preamble_reach = begin->open_reach;
        }
    }
    return cut;
}

}  // namespace
}  // namespace chunking

using namespace chunking;

namespace {

// Spreads each input bit over the whole word. Every step can be undone, so two different values
// never mix to the same one.
std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

}  // namespace

// Whether an edit within one line leaves its kind and its paragraph ending as they were. Blank
// lines and possible conflict markers are refused on either side. Braces and environments are not
// compared: `a` and `a{` read alike here, so a caller has to check those itself.
bool reads_line_alike(std::string_view before, std::string_view after) {
    const auto trimmed = [](std::string_view line) {
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    };
    before = trimmed(before);
    after = trimmed(after);
    // A conflict's markers begin their line with seven of these.
    const auto may_mark = [](std::string_view line) {
        return !line.empty() && std::string_view("<=>|").contains(line.front());
    };
    return !is_blank(before) && !is_blank(after) && !may_mark(before) && !may_mark(after) &&
           classify(before) == classify(after) && ends_tex_paragraph(before) == ends_tex_paragraph(after);
}

// Takes eight bytes at a time, copied with `memcpy` because the text need not be aligned. Words
// are read in the machine's byte order, so a hash is not fit to be compared across machines that
// differ in it.
std::uint64_t chunk_hash(std::string_view bytes) {
    constexpr std::uint64_t k1 = 0x87c37b91114253d5ULL;
    constexpr std::uint64_t k2 = 0x4cf5ad432745937fULL;
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ (bytes.size() * k2);
    const auto absorb = [&](std::uint64_t word) {
        word *= k1;
        word = std::rotl(word, 31);
        word *= k2;
        hash ^= word;
        hash = std::rotl(hash, 27) * 5 + 0x52dce729;
    };
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        absorb(word);
    }
    // One to seven bytes are left, as two are of ten. The rest of the word is zero, and the length
    // mixed in at both ends tells such padding from zero bytes in the text.
    if (at < bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, bytes.size() - at);
        absorb(word ^ (std::uint64_t{0xff} << 56));
    }
    return mix(hash ^ bytes.size());
}

bool opens_display(std::string_view line) {
    const LineKind kind = classify(line);
    return kind == LineKind::DisplayBracket || kind == LineKind::DisplayDollars;
}

// A single marker line is enough here, whether or not it belongs to a whole conflict as
// `mark_conflicts` demands.
bool holds_conflict_marker(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos)
            feed = text.size();
        std::size_t end = feed;
        while (end > start && text[end - 1] == '\r')
            --end;
        if (conflict_marker(text.substr(start, end - start)) != ConflictMarker::None)
            return true;
        start = feed + 1;
    }
    return false;
}

// Leaves out where the chunk starts, so one that an edit merely moved is still the same. The bytes
// themselves are not compared, only their hash and lengths.
bool ChunkSpan::same_as(const ChunkSpan& other) const {
    return kind == other.kind && hash == other.hash && size() == other.size() &&
           content_len == other.content_len;
}

bool ChunkSpan::has_blank_tail(std::string_view text) const {
    // Both ends are clamped, as the span may reach past a shorter text.
    const std::size_t from = std::min(start.value() + content_len.value(), text.size());
    const std::size_t to = std::min(end.value(), text.size());
    std::size_t feeds = 0;
    for (std::size_t at = from; at < to; ++at)
        feeds += text[at] == '\n';
    // The first line feed only ends the content's last line, so `ab\n\n` with a content of 2 has a
    // blank tail and `ab\n` has none. Empty content has no line to end, and one feed will do.
    return feeds >= (content_len == Local{} ? 1u : 2u);
}

Chunked Chunked::of(std::string_view text) {
    CutText cut = cut_text(text);
    Chunked chunked;
    chunked.lone_conflict_marker = mark_conflicts(text, cut.lines, cut.body());
    BodyScan(text, cut.lines, chunked).run(cut.body());
    group_lines(text, cut, chunked);
    return chunked;
}

struct Chunker::Reading : Kept {};

Chunker::Chunker() = default;
Chunker::Chunker(Chunker&&) noexcept = default;
Chunker& Chunker::operator=(Chunker&&) noexcept = default;
Chunker::~Chunker() = default;

Chunked Chunker::of(std::string_view text) {
    // The reading before the last one lends its memory to this one.
    std::unique_ptr<Reading> next = spare_ ? std::move(spare_) : std::make_unique<Reading>();
    next->marks.clear();
    CutText cut = cut_text(text, std::move(next->lines));
    Chunked chunked;
    chunked.lone_conflict_marker = mark_conflicts(text, cut.lines, cut.body());
    // A conflict in either the last text or this one rules out going on from the last reading.
    next->conflicts = std::ranges::any_of(cut.lines, &Line::in_conflict);
    bool read = false;
    // A reading whose searches ran out of their allowance read less far than a whole reading of a text with
    // more allowance would: it is not gone on from.
    if (last_ && !last_->conflicts && !next->conflicts && last_->doc_begin == cut.doc_begin &&
        last_->spent < Allowance::of(last_->text.size())) {
        const Kept& old = *last_;
        // Everything between the shared ends counts as one edit. From `ab\ncd` to `ab\nx\ncd`,
        // with 3 and 2 bytes shared, an empty middle becomes `x\n`: offsets after it move by two
        // bytes and lines by one.
        const auto [prefix, suffix] = rechunk::common_ends(old.text, text);
        const std::size_t old_end = old.text.size() - suffix;
        const std::string_view old_middle = std::string_view(old.text).substr(prefix, old_end - prefix);
        const std::string_view middle = text.substr(prefix, text.size() - suffix - prefix);
        const Edited edited{old, prefix, old_end,
                            static_cast<std::ptrdiff_t>(text.size()) -
                                static_cast<std::ptrdiff_t>(old.text.size()),
                            std::ranges::count(middle, '\n') - std::ranges::count(old_middle, '\n')};
        BodyScan scan(text, cut.lines, chunked, &next->marks);
        const BodyScan::Resumed resumed = scan.resume(edited);
        read = resumed == BodyScan::Resumed::Yes;
        if (read) {
            scan.keep(*next);
            lines_read_ = scan.lines_read();
        } else if (resumed == BodyScan::Resumed::OutOfAllowance) {
            // The abandoned reading has already written into the lines, the marks and `chunked`,
            // so all are made anew. `NoMark` needs none of this, as `resume` then returns before
            // it writes anything.
            cut = cut_text(text);
            chunked = Chunked{};
            chunked.lone_conflict_marker = mark_conflicts(text, cut.lines, cut.body());
            next->marks.clear();
        }
    }
    if (!read) {
        BodyScan scan(text, cut.lines, chunked, &next->marks);
        scan.run(cut.body());
        scan.keep(*next);
        lines_read_ = scan.lines_read();
    }
    // The text is copied because the kept lines and marks hold only offsets, and the next call
    // compares against it.
    next->text.assign(text);
    next->doc_begin = cut.doc_begin;
    next->unended = chunked.unended;
    next->stray_ends = chunked.stray_ends;
    next->hidden_to_end = chunked.hidden_to_end;
    group_lines(text, cut, chunked);
    // Moved out only now, as `group_lines` still reads them.
    next->lines = std::move(cut.lines);
    // The last reading has to become the spare before the new one takes its place. Two readings
    // thus take turns, and their buffers are used again.
    spare_ = std::move(last_);
    last_ = std::move(next);
    return chunked;
}

}  // namespace quorbin::latex::projection
