#pragma once

#include "latex/projection/projection.h"

#include <cstddef>

namespace quorbin::latex::rules::testing {

/// Whether the view shows the source around `at` as LaTeX or as a comment, which the user edits as such: the
/// random edits hold the rules to balance only elsewhere.
inline bool shown_as_source(const projection::Projection& projection, std::size_t at) {
    for (const std::size_t place : {at, at == 0 ? at : at - 1}) {
        const auto owner = projection.owner(latex::projection::At{place});
        if (!owner)
            continue;
        const auto view = projection.view(owner->chunk);
        const projection::Leaf& leaf = view->leaves[owner->leaf];
        if (leaf.is<projection::leaf_role::Source>())
            return true;
        const std::size_t local = place - projection.chunks()[owner->chunk].start().value();
        for (const auto& segment : leaf.segments)
            if (segment.source.start.value() <= local && local <= segment.source.end.value() &&
                (segment.style.has(projection::Style::Source) ||
                 segment.style.has(projection::Style::Comment)))
                return true;
    }
    return false;
}

}  // namespace quorbin::latex::rules::testing
