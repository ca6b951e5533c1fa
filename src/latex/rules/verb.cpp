/*
 * Keeps a `\verb` well formed while its body is edited. around finds the occurrence that holds the
 * selection; typed then builds the body as it would read after the input, and picks a plain
 * insertion or a rewrite of the whole command. Offsets in a chunk's view are relative to that
 * chunk, while selections and edits use document positions, so the chunk's start is subtracted on
 * the way in and added on the way out.
 */
#include "latex/rules/verb.h"

#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::rules::verb {
namespace {

using projection::ConstructRole;

// In order of preference: the first one absent from the new body is taken.
constexpr std::string_view candidates = "|+!/=@#:;^~-.,'\"";

/// The `\verb` whose body holds the selection, with its chunk's start.
struct Found {
    // Points into the constructs of `view`, so it is valid only while that pointer keeps the view
    // alive.
    const projection::Occurrence* verb = nullptr;
    std::shared_ptr<const projection::ChunkView> view;
    std::size_t chunk = 0;
    std::size_t base = 0;
};

std::optional<Found> around(const projection::Projection& projection, Range selection) {
    if (projection.chunks().empty())
        return std::nullopt;
    const std::size_t chunk = projection.chunk_at(projection::At{selection.start});
    if (projection.chunk_at(projection::At{selection.end}) != chunk)
        return std::nullopt;
    const std::size_t base = projection.chunks()[chunk].start().value();
    // Keeps the unsigned subtractions below from wrapping.
    if (selection.start < base)
        return std::nullopt;
    auto view = projection.view(chunk);
    const std::size_t from = selection.start - base;
    const std::size_t to = selection.end - base;
    for (const auto& occurrence : view->constructs) {
        // Both bounds count as inside, so a caret right after the opening delimiter or right
        // before the closing one is in the body.
        if (occurrence.construct && occurrence.construct->role == ConstructRole::Verb && occurrence.group &&
            occurrence.group->start.value() <= from && to <= occurrence.group->end.value())
            return Found{&occurrence, std::move(view), chunk, base};
    }
    return std::nullopt;
}

}  // namespace

bool in_verb(const projection::Projection& projection, Range selection) {
    return around(projection, selection).has_value();
}

std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text) {
    const auto found = around(projection, selection);
    if (!found)
        return std::nullopt;
    // The `\verb` and the selection lie in one chunk, whose bytes are all that is read.
    const std::string_view source = projection.text(found->chunk);
    const std::size_t base = found->base;
    const auto& verb = *found->verb;
    const std::size_t body_start = verb.group->start.value();
    const std::size_t body_end = verb.group->end.value();
    // The delimiter is the byte before the body, so a body at the chunk's first byte has none to
    // read.
    if (body_start == 0)
        return std::nullopt;
    const char delimiter = source[body_start - 1];
    const std::string_view command = source.substr(verb.start.value(), body_start - 1 - verb.start.value());

    // CRLF goes first so that it becomes one space; replaced byte by byte it would become two.
    std::string cleaned = replace_all(text, "\r\n", " ");
    for (char& c : cleaned)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (cleaned == text && !text.contains(delimiter))
        return std::nullopt;

    const std::size_t from = selection.start - base;
    const std::size_t to = selection.end - base;
    std::string body(source.substr(body_start, from - body_start));
    body += cleaned;
    const std::size_t caret_in_body = body.size();
    body += source.substr(to, body_end - to);
    if (!body.contains(delimiter))
        return insert(selection.start, selection.end, cleaned);

    const auto fresh = std::ranges::find_if(candidates, [&](char c) { return !body.contains(c); });
    // With every candidate in use in the body no delimiter is left, so the typed text is dropped
    // and the caret goes to the selection's start.
    if (fresh == candidates.end())
        return Edit::select(Range::at(selection.start));
    const std::size_t start = found->base + verb.start.value();
    std::string rewritten(command);
    rewritten += *fresh;
    // For `\verb|a|` at position 0 with `|` typed after the `a`, the body becomes `a|` and `+` is
    // chosen. `\verb+` is 6 bytes and the caret stands 2 bytes into the body, so it lands at 8,
    // before the closing `+`.
    const std::size_t caret = start + rewritten.size() + caret_in_body;
    rewritten += body;
    rewritten += *fresh;
    return Edit{std::move(rewritten), {start, found->base + verb.end.value()}, Range::at(caret)};
}

std::optional<Edit> delimiter(const projection::Projection& projection, std::size_t chunk,
                              std::uint32_t leaf_index, std::size_t start, std::size_t end,
                              std::size_t target) {
    if (chunk >= projection.chunks().size())
        return std::nullopt;
    const auto view = projection.view(chunk);
    const projection::Leaf* leaf = view->leaf(leaf_index);
    if (!leaf)
        return std::nullopt;
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& segment : leaf->segments) {
        std::optional<std::uint32_t> construct;
        if (const auto* hidden = segment.hidden(); hidden && hidden->side)
            construct = hidden->side->construct;
        else if (const auto* atom = segment.atom(); atom && atom->role != projection::Role::Whole)
            construct = atom->construct;
        // Only a segment that covers exactly `start`..`end` counts, compared in document
        // positions.
        if (!construct || base + segment.source.start.value() != start ||
            base + segment.source.end.value() != end || *construct >= view->constructs.size())
            continue;
        const auto& entry = view->constructs[*construct];
        if (!entry.construct || (entry.construct->role != ConstructRole::InlineMath &&
                                 entry.construct->role != ConstructRole::Verb))
            return std::nullopt;
        // `\verb||` goes whole, name included. With a body, taking out one delimiter would leave
        // the other unpaired, so the source stays as it is.
        if (entry.group && entry.group->empty())
            return insert(base + entry.start.value(), base + entry.end.value(), "");
        return Edit::select(Range::at(target));
    }
    return std::nullopt;
}

}  // namespace quorbin::latex::rules::verb
