#pragma once

#include "support/range.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::core::review {

/// Whether `range` covers one or more whole characters of `text`.
bool is_stretch_of(std::string_view text, Range range);

/// Carries positions from one version of a text into another, by a diff of lines and then of words.
class Remap {
public:
    /// `old_text` must outlive this object.
    Remap(std::string_view old_text, std::string_view new_text);

    /// An offset in what was replaced goes to the start of its replacement; one at an insertion, after that.
    size_t offset(size_t old_offset) const;
    /// None if less than half of the range survived. A bound in what was replaced takes in the replacement.
    std::optional<Range> range(Range old_range) const;

private:
    struct Op {
        Range old_range;
        Range new_range;
        bool same;
    };
    using Tokenizer = std::vector<std::string_view> (*)(std::string_view);

    /// Divides `whole` into the stretches whose tokens stayed and those whose tokens changed.
    std::vector<Op> align(Op whole, std::string_view new_text, Tokenizer tokenize) const;
    /// The same for the words of a changed stretch of lines.
    std::vector<Op> align_words(Op whole, std::string_view new_text) const;
    std::vector<Op>::const_iterator op_at(size_t old_offset) const;

    std::string_view old_text_;
    std::vector<Op> ops_;  // They tile both texts. Never empty.
};

}  // namespace quorbin::core::review
