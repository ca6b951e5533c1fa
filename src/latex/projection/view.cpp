/*
 * Decides where the caret may stand in a leaf, converts between its source and shown offsets, and
 * words the headings of callouts. `is_stop` holds the caret rule; `stop_from` walks segments until
 * it agrees, and `source_at` uses it to choose among the source offsets that share one shown
 * place. `shown_at` goes the other way without asking it. The binary searches need the segments in
 * order and without gaps, in both source and shown offsets.
 */
#include "latex/projection/view.h"

#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::projection {
namespace {

/// The first segment whose source end is greater than `offset`.
std::vector<Segment>::const_iterator segment_after(const std::vector<Segment>& segments, Local offset) {
    // On an edge the later segment wins: with sources 0 to 4 and 4 to 9, offset 3 finds the first
    // and offset 4 the second.
    return std::upper_bound(segments.begin(), segments.end(), offset,
                            [](Local at, const Segment& segment) { return at < segment.source.end; });
}

/// The source offset of a shown offset inside text segment `segment`, kept within its source. A text segment
/// shows one byte for each of its source.
Local text_source(const Segment& segment, Shown shown) {
    // With source 10 to 14 shown at 3 to 7, shown offset 5 gives 12, 1 gives 10 and 9 gives 14.
    const Local at = segment.source.start + Local{saturating_sub(shown, segment.shown.start).value()};
    return shown < segment.shown.start ? segment.source.start : std::min(at, segment.source.end);
}

// A missing neighbour, at either end of the leaf, counts as not hidden.
std::optional<Hide> hide_of(const Segment* segment) {
    if (!segment)
        return std::nullopt;
    if (const auto* hidden = segment->hidden())
        return hidden->hide;
    return std::nullopt;
}

}  // namespace

bool Leaf::is_stop(Local offset) const {
    if (offset < source.start || offset > source.end)
        return false;
    const auto found = segment_after(segments, offset);
    // The offset lies strictly inside a segment: atoms and hidden runs cannot be entered, and text
    // only between whole UTF-8 characters.
    if (found != segments.end() && found->source.start < offset) {
        if (!found->is_text())
            return false;
        const std::size_t shown = found->shown_of(offset).value();
        return shown >= text.size() || utf8::is_boundary(text, shown);
    }
    // From here on the offset is on an edge, and the segments on its two sides decide.
    const Segment* before = found == segments.begin() ? nullptr : &*std::prev(found);
    const Segment* after = found == segments.end() ? nullptr : &*found;
    const auto hide_before = hide_of(before);
    const auto hide_after = hide_of(after);
    // After a closing brace the caret may stop only if the brace belongs to a construct and text
    // follows, which lets typing go on either inside or outside it.
    if (hide_before == Hide::Suffix)
        return before->hidden()->side.has_value() && after && after->is_text();
    // With `\section{` hidden as a prefix at 0 to 9, offset 0 is no stop but 9 is.
    if (hide_after == Hide::Prefix)
        return false;
    // A labelled item's line starts inside its label, shown in its brackets: what is typed before the "["
    // would end the label, and the label would read as the item's text.
    if (before && before == segments.data() && hide_before == Hide::Prefix && after && after->atom() &&
        after->atom()->role == Role::Begin) {
        if (const auto* item = std::get_if<leaf_role::Item>(&role); item && item->labelled)
            return false;
    }
    if (hide_before == Hide::Folded && hide_after == Hide::Folded)
        return false;
    return true;
}

// Steps over one whole atom or hidden run at a time, or one character of text, testing each place
// reached; gives nothing when the segments run out.
std::optional<Local> Leaf::stop_from(Local offset, bool forward) const {
    Local at = std::clamp(offset, source.start, std::max(source.start, source.end));
    if (is_stop(at))
        return at;
    while (true) {
        if (forward) {
            const auto found = segment_after(segments, at);
            if (found == segments.end())
                return std::nullopt;
            if (!found->is_text()) {
                at = found->source.end;
            } else {
                // Character boundaries are looked up in the shown text, then carried back to the
                // source, which works because text segments match byte for byte.
                const Shown shown = found->shown_of(at);
                at = text_source(*found, Shown{utf8::next_boundary(text, shown.value())});
            }
        } else {
            // Finds the last segment that starts before `at`, so that going to its start always
            // moves back.
            auto found =
                std::lower_bound(segments.begin(), segments.end(), at,
                                 [](const Segment& segment, Local p) { return segment.source.start < p; });
            if (found == segments.begin())
                return std::nullopt;
            --found;
            if (!found->is_text()) {
                at = found->source.start;
            } else {
                const Shown shown = found->shown_of(std::min(at, found->source.end));
                if (shown == Shown{})
                    return std::nullopt;
                at = text_source(*found, Shown{utf8::previous_boundary(
                                             text, std::min<std::size_t>(shown.value(), text.size()))});
            }
        }
        if (is_stop(at))
            return at;
    }
}

// Gathers candidates from each segment that touches the shown offset, ends included. If
// `\textbf{a}b` has its markup hidden as a construct's prefix and suffix, shown offset 1 stands
// for both 9, before the brace, and 10, after it: forward gives 9, backward 10.
Local Leaf::source_at(Shown at, bool forward) const {
    const Shown shown = std::min(at, Shown{text.size()});
    std::optional<Local> best;
    const auto consider = [&](Local candidate) {
        if (!is_stop(candidate))
            return;
        if (!best || (forward ? candidate < *best : candidate > *best))
            best = candidate;
    };
    if (segments.empty()) {
        consider(source.start);
    } else {
        auto it = std::lower_bound(segments.begin(), segments.end(), shown,
                                   [](const Segment& segment, Shown x) { return segment.shown.end < x; });
        for (; it != segments.end() && it->shown.start <= shown; ++it) {
            if (it->is_text()) {
                consider(text_source(*it, shown));
            } else if (it->atom()) {
                if (shown == it->shown.start)
                    consider(it->source.start);
                else if (shown == it->shown.end)
                    consider(it->source.end);
                else
                    consider(forward ? it->source.end : it->source.start);
            } else {
                // A hidden run has no width, so both of its ends show at the same place.
                consider(it->source.start);
                consider(it->source.end);
            }
        }
    }
    if (best)
        return *best;
    const auto first =
        std::lower_bound(segments.begin(), segments.end(), shown,
                         [](const Segment& segment, Shown x) { return segment.shown.end < x; });
    // No touching segment offered a stop, so the search goes on from the first of them, in the
    // wanted direction and then in the other. If both fail, the leaf's start is returned even
    // though it is not a stop.
    const Local fallback = first == segments.end() ? source.end : first->source.start;
    if (const auto stop = stop_from(fallback, forward))
        return *stop;
    if (const auto stop = stop_from(fallback, !forward))
        return *stop;
    return source.start;
}

// Any offset gets an answer, stop or not: one inside an atom or hidden run maps to where that
// segment starts, and one at or past the last segment's end to the end of the text.
Shown Leaf::shown_at(Local offset) const {
    const auto found = segment_after(segments, offset);
    if (found == segments.end())
        return Shown{text.size()};
    if (found->is_text())
        return found->shown_of(offset);
    return found->shown.start;
}

std::string callout_title(CalloutKind kind, std::string_view name, std::optional<std::string_view> note,
                          std::optional<std::string_view> number) {
    std::string title;
    switch (kind) {
    case CalloutKind::Plain: return std::string(name);
    case CalloutKind::Theorem:
        title = name;
        if (number)
            title.append(" ").append(*number);
        if (note)
            title.append(" (").append(*note).append(")");
        return title + ".";
    // A note replaces the name here instead of following it: the note "Proof of Lemma 2" gives
    // "Proof of Lemma 2.". Frames do the same without the full stop, and neither uses the number.
    case CalloutKind::Proof: return std::string(note ? *note : name) + ".";
    case CalloutKind::Frame: return std::string(note ? *note : name);
    }
    return title;
}

}  // namespace quorbin::latex::projection
