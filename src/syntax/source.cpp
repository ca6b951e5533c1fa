#include "syntax/source.h"

#include "support/rope.h"

namespace quorbin::syntax {

std::string_view Source::read(size_t offset) {
    if (rope_ && offset < rope_->size() && !Range::sized(chunk_start_, chunk_.size()).contains(offset)) {
        const auto chunk = rope_->chunk_at(offset);
        chunk_ = chunk.text;
        chunk_start_ = chunk.start;
    }
    return slice_from(chunk_, offset - chunk_start_);
}

std::string_view Source::read(Range range, std::string& scratch) {
    const std::string_view first = slice_to(read(range.start), range.size());
    return first.size() == range.size() || !rope_ ? first : rope_->view(range, scratch);
}

}  // namespace quorbin::syntax
