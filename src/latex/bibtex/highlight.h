#pragma once

#include "support/range.h"

#include <string_view>
#include <vector>

namespace quorbin {
class Rope;
}

namespace quorbin::latex::bibtex {

struct Highlight {
    Range range;
    /// A name of the highlight theme: "keyword", "comment", "string.special", "property", "constant",
    /// "number", "string" or "function".
    std::string_view capture;

    bool operator==(const Highlight&) const = default;
};

/// The highlights of a BibTeX text: sorted, disjoint and never empty ranges.
std::vector<Highlight> highlights(std::string_view text);

/// Those inside `range`, cut to it. Only the entries that it touches are read, so an editor needs no state
/// and can ask again for every frame.
std::vector<Highlight> highlights(const Rope& text, Range range);

}  // namespace quorbin::latex::bibtex
