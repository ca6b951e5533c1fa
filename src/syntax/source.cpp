/*
 * Lets a parser or query read a text by offset, whether it lies in one string or in a rope framed
 * by two strings. The last chunk found is cached, so a read within it skips the lookup; a range
 * that crosses chunks is pieced together in the caller's buffer.
 */
#include "syntax/source.h"

#include "support/rope.h"

namespace quorbin::syntax {

Source::Source(const Rope& rope) : rope_(&rope), within_{0, rope.size()}, size_(rope.size()) {}

Source::Source(std::string_view before, const Rope& rope, Range range, std::string_view after)
    : rope_(&rope),
      within_(range.clamped_to({0, rope.size()})),
      before_(before),
      after_(after),
      size_(before.size() + within_.size() + after.size()) {}

std::string_view Source::read(size_t offset) {
    // Without a rope, `chunk_` is the whole text from the start and is never replaced.
    if (rope_ && offset < size_ && !Range::sized(chunk_start_, chunk_.size()).contains(offset)) {
        const size_t body = before_.size();
        if (offset < body) {
            chunk_ = before_;
            chunk_start_ = 0;
        } else if (offset < body + within_.size()) {
            // A chunk of the rope, cut to the range read.
            const auto chunk = rope_->chunk_at(within_.start + offset - body);
            const Range piece = Range::sized(chunk.start, chunk.text.size()).clamped_to(within_);
            chunk_ = chunk.text.substr(piece.start - chunk.start, piece.size());
            // Back to offsets of the framed text: with 10 bytes before and rope range 100 to 200,
            // a chunk at 80 to 130 is cut to 100 to 130 and starts at 10.
            chunk_start_ = piece.start - within_.start + body;
        } else {
            chunk_ = after_;
            chunk_start_ = body + within_.size();
        }
    }
    if (offset < chunk_start_)
        return {};
    return slice_from(chunk_, offset - chunk_start_);
}

std::string_view Source::read(Range range, std::string& scratch) {
    range = range.clamped_to({0, size_});
    const std::string_view first = slice_to(read(range.start), range.size());
    if (first.size() == range.size() || !rope_)
        return first;
    // Here offsets of this text equal those of the rope.
    if (before_.empty() && after_.empty() && within_.start == 0)
        return rope_->view(range, scratch);
    scratch.clear();
    for (size_t at = range.start; at < range.end;) {
        const std::string_view piece = slice_to(read(at), range.end - at);
        if (piece.empty())
            break;
        scratch.append(piece);
        at += piece.size();
    }
    return scratch;
}

}  // namespace quorbin::syntax
