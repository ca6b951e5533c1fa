/*
 * Walks the shown text and its source side by side, from left to right, and records which source
 * bytes each shown character came from. Each step tries a character reference first and a single
 * character second, and appends a segment or, where nothing matches, passes over the shown
 * character. The source position never moves back, so segments come out in ascending order on both
 * sides. Code goes through the same walk without its fence lines, and without reading escapes or
 * references.
 */
#include "tamsi/base/text/markdown/source_segments.h"

#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/text/markdown/line.h"
#include "tamsi/base/text/markdown/scan.h"

#include <unordered_set>

namespace quorbin::tamsi::base::text::markdown {

namespace {

enum class Syntax { Prose, Code };

class Aligner {
public:
    Aligner(std::string_view source, std::string_view shown, size_t offset, Syntax syntax)
        : source_(source), shown_(shown), offset_(offset), syntax_(syntax) {}

    SourceSegments align() && {
        while (shown_at_ < shown_.size()) {
            if (!align_reference())
                align_character();
        }
        return std::move(segments_);
    }

private:
    // `source` counts from the start of `source_`; only the stored segment is moved by `offset_`.
    // Neighbours merge only if both are exact, as only there does byte n of one side match byte n
    // of the other. "a&amp;b" shown as "a&b" thus gives three segments, with source ranges 0-1,
    // 1-6 and 6-7.
    void add(size_t shown_size, Range source) {
        const SourceSegment next{Range::sized(shown_at_, shown_size), source + offset_,
                                 shown_size == source.size()};
        auto* last = segments_.empty() ? nullptr : &segments_.back();
        if (last && last->exact && next.exact && last->rendered.end == shown_at_ &&
            last->source.end == next.source.start) {
            last->rendered.end = next.rendered.end;
            last->source.end = next.source.end;
        } else {
            segments_.push_back(next);
        }
        shown_at_ += shown_size;
        source_at_ = source.end;
    }

    bool align_reference() {
        const auto reference =
            syntax_ == Syntax::Prose ? scan_character_reference(source_.substr(source_at_)) : std::nullopt;
        if (!reference || !shown_.substr(shown_at_).starts_with(reference->value))
            return false;
        add(reference->value.size(), Range::sized(source_at_, reference->size));
        return true;
    }

    void align_character() {
        const auto c = utf8::decode(shown_, shown_at_);
        const auto bytes = shown_.substr(shown_at_, c.size);
        const auto rest = source_.substr(source_at_);
        // A line end may be shown as a space or a newline. In prose the blanks before it are
        // passed over, so for "a \nb" shown as "a b" the space maps to byte 2, the newline, and
        // not to the blank at 1.
        if (c.value == ' ' || c.value == '\n') {
            const size_t end = source_at_ + (c.value == ' ' ? blanks_ahead() : 0);
            if (const char next = byte_at(source_, end); next == '\n' || next == '\r')
                return add(1, Range::sized(end, source_.substr(end).starts_with("\r\n") ? 2 : 1));
        }
        if (syntax_ == Syntax::Prose && ascii::is_punctuation(c.value) && rest.starts_with('\\') &&
            rest.substr(1).starts_with(bytes))
            return add(c.size, Range::sized(source_at_, c.size + 1));
        // The search jumps over markup that is not shown: in "**a**" the "a" is found at 2. What
        // is missing once stays missing, because the rest of the source only gets shorter.
        if (const size_t found = absent_.contains(c.value) ? rest.npos : rest.find(bytes); found != rest.npos)
            return add(c.size, Range::sized(source_at_ + found, c.size));
        absent_.insert(c.value);
        shown_at_ += c.size;
    }

    /// The blanks that a single shown space swallows before a line end. Code shows each of its own.
    size_t blanks_ahead() const {
        return syntax_ == Syntax::Prose ? skip_blanks(source_, source_at_) - source_at_ : 0;
    }

    std::string_view source_;
    std::string_view shown_;
    size_t offset_;
    Syntax syntax_;
    size_t source_at_ = 0;
    size_t shown_at_ = 0;
    /// What the rest of the source is known to lack, so that no search fails twice.
    std::unordered_set<char32_t> absent_;
    SourceSegments segments_;
};

}  // namespace

SourceSegments source_segments(std::string_view source, std::string_view shown, size_t offset) {
    // A break is one segment over its whole source, so "  \n" gives three bytes for one and is not
    // exact.
    if (shown == "\n" && !source.empty())
        return {{{0, 1}, Range::sized(offset, source.size()), source.size() == 1}};
    return Aligner(source, shown, offset, Syntax::Prose).align();
}

SourceSegments code_source_segments(std::string_view source, std::string_view code, size_t offset) {
    Range content{0, source.size()};
    if (const auto fence = scan_fence(first_line(source)); fence && source.contains('\n')) {
        content.start = line_end(source, 0) + 1;
        // A fence left open has no closing line to cut off, so its last line stays content.
        if (const size_t last = line_start(source, source.size());
            fence->is_closed_by(trim(source.substr(last))))
            content.end = last;
    }
    // Positions in the slice start at 0, so the start of the content is added to the offset. For
    // "```\nx\n```" at offset 10 the content is bytes 4 to 6, and "x" maps to 14.
    return Aligner(slice(source, content), code, offset + content.start, Syntax::Code).align();
}

}  // namespace quorbin::tamsi::base::text::markdown
