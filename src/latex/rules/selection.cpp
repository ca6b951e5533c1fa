/*
 * Decides where the view shows a construct as its LaTeX source, and widens a selection that would
 * cut through such markup. Both queries find the chunk of a position first and then work with
 * offsets inside it. The widening uses the second query to act only on an end that lies in visible
 * source, and repeats until nothing changes or four passes are done.
 */
#include "latex/rules/selection.h"

#include "latex/projection/construct.h"
#include "latex/rules/edit.h"

#include <algorithm>

namespace quorbin::latex::rules::selection {

using projection::ConstructRole;

namespace {

bool keeps_markup_whole(ConstructRole role) {
    return role == ConstructRole::Chip || role == ConstructRole::Note || role == ConstructRole::Link ||
           role == ConstructRole::TextStyle || role == ConstructRole::InlineMath;
}

}  // namespace

bool edited_as_latex(const projection::Projection& projection, std::size_t at) {
    const auto raw = projection.raw_chunk();
    // Without chunks there is nothing to index, so the answer is no before chunk_at is used.
    if (!raw || projection.chunks().empty())
        return false;
    return projection.chunks()[projection.chunk_at(projection::At{at})].id == *raw;
}

bool shown_as_source(const projection::Projection& projection, std::size_t at) {
    const auto owner = projection.owner(projection::At{at});
    if (!owner || edited_as_latex(projection, at))
        return false;
    const auto view = projection.view(owner->chunk);
    const projection::Leaf* leaf = view ? view->leaf(owner->leaf) : nullptr;
    if (!leaf)
        return false;
    if (leaf->is<projection::leaf_role::Source>())
        return true;
    const std::size_t local = at - projection.chunks()[owner->chunk].start().value();
    return std::ranges::any_of(leaf->segments, [&](const projection::Segment& segment) {
        // Both ends count, so a caret that just touches the segment is included: a segment from 5
        // to 9 matches at 5 and at 9.
        return segment.source.start.value() <= local && local <= segment.source.end.value() &&
               segment.style.has(projection::Style::Source);
    });
}

std::pair<std::size_t, std::size_t> keeping_markup(const projection::Projection& projection,
                                                   std::size_t anchor, std::size_t head, bool forward) {
    // A construct inside another's text may widen the selection over the markup of the one around it.
    for (int pass = 0; pass < 4; ++pass) {
        bool widened = false;
        // The list holds copies, so an end moved during this pass is looked up at its new place in
        // the next one.
        for (const std::size_t end : {head, anchor}) {
            const auto owner = projection.owner(projection::At{end});
            if (!owner)
                continue;
            const auto view = projection.view(owner->chunk);
            if (!view)
                continue;
            const std::size_t base = projection.chunks()[owner->chunk].start().value();
            const std::string_view text = projection.text(owner->chunk);
            for (const auto& entry : view->constructs) {
                if (!entry.construct || !keeps_markup_whole(entry.construct->role))
                    continue;
                const Range whole{base + entry.start.value(), base + entry.end.value()};
                // The text between the markup; a formula's delimiters are its markup.
                Range inner = whole;
                if (entry.group) {
                    inner = {base + entry.group->start.value(), base + entry.group->end.value()};
                } else if (entry.construct->role == ConstructRole::InlineMath && whole.size() >= 2) {
                    const std::size_t local = entry.start.value();
                    // A formula at 10 to 15 has its inner text at 11 to 14 with dollars, and at 12
                    // to 13 with two-character delimiters.
                    const std::size_t delimiter = local < text.size() && text[local] == '$' ? 1 : 2;
                    if (whole.size() < 2 * delimiter)
                        continue;
                    inner = {whole.start + delimiter, whole.end - delimiter};
                } else {
                    continue;
                }
                // Computed anew for each construct, since an earlier one may have moved an end.
                const Range selected = Range::between(anchor, head);
                const bool covers = selected.start <= whole.start && whole.end <= selected.end;
                const bool within = inner.start <= selected.start && selected.end <= inner.end;
                // Nothing is cut when the selection covers the construct, stays in its inner text
                // or does not overlap it.
                if (covers || within || selected.end <= whole.start || selected.start >= whole.end)
                    continue;
                const auto inside = [&](std::size_t at) { return whole.start < at && at < whole.end; };
                if (!(inside(head) && shown_as_source(projection, head)) &&
                    !(inside(anchor) && shown_as_source(projection, anchor)))
                    continue;
                // The head must move first, because the anchor's side is chosen from the head's
                // new place. With a construct at 10 to 22, anchor 19 and head 12 moving backward,
                // the head goes to 10 and the anchor then to 22.
                if (inside(head))
                    head = forward ? whole.end : whole.start;
                if (inside(anchor))
                    anchor = head >= anchor ? whole.start : whole.end;
                widened = true;
            }
        }
        if (!widened)
            break;
    }
    return {anchor, head};
}

}  // namespace quorbin::latex::rules::selection
