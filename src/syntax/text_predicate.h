#pragma once

#include "support/regex.h"
#include "support/result.h"
#include "syntax/query.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin::syntax {

/// An argument of a predicate: a capture's index or a string.
using Operand = std::variant<std::uint32_t, std::string_view>;

/// A condition on the text of a match's captures.
class TextPredicate {
public:
    /// Nothing if `name`, given without its `#`, is no text predicate; an error if the operands do not fit
    /// it.
    static Result<std::optional<TextPredicate>> parse(std::string_view name,
                                                      std::span<const Operand> operands);

    bool holds(std::span<const Capture> captures, Source& source) const;

private:
    using Alternatives = std::vector<std::string>;

    bool accepts(std::string_view text, std::span<const Capture> captures, Source& source) const;

    std::uint32_t capture_ = 0;
    /// One of some strings, a pattern, or the text of another capture.
    std::variant<Alternatives, Regex, std::uint32_t> expected_;
    bool negated_ = false;
    /// Whether one node of a repeated capture is enough.
    bool any_node_ = false;
};

}  // namespace quorbin::syntax
