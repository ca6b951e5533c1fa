#pragma once

#include "support/range.h"

#include <concepts>
#include <string>
#include <string_view>

namespace quorbin {
class Rope;
}

namespace quorbin::syntax {

/// A borrowed text, in one piece or in a rope, for a parser or a query to read.
class Source {
public:
    Source(const std::convertible_to<std::string_view> auto& text) : chunk_(text), size_(chunk_.size()) {}
    Source(const Rope& rope);
    /// `range` of `rope` between `before` and `after`, read as one text that starts with `before`: a part of
    /// a long text read in the frame that stands for the rest of it, without copying the part.
    Source(std::string_view before, const Rope& rope, Range range, std::string_view after);

    size_t size() const { return size_; }

    /// As many bytes from `offset` on as lie together; none at the end of the text.
    std::string_view read(size_t offset);

    /// The bytes of `range`. They are copied, into `scratch`, only if they do not lie together.
    std::string_view read(Range range, std::string& scratch);

private:
    const Rope* rope_ = nullptr;
    /// Of the rope, what is read.
    Range within_;
    std::string_view before_;
    std::string_view after_;
    // The last chunk read: neighbouring reads need no search of the rope.
    std::string_view chunk_;
    size_t chunk_start_ = 0;
    size_t size_ = 0;
};

}  // namespace quorbin::syntax
