/*
 * Runs a source-editing command at a selection after checks chosen by its kind, and gives an edit
 * of the whole document, a refusal with a sentence, or a decline. Refusals over label lines and
 * blocks come first. A selection in a gap then gets a room edit, with the command run on the text
 * that edit yields, and only other selections reach the checks in the switch. Commands that pass
 * run on a stretch of text around the selection, in offsets relative to its base, and their edit
 * is shifted back. Document, chunk and stretch offsets must not be mixed.
 */
#include "latex/rules/commands.h"

#include "latex/projection/lexer.h"
#include "latex/rules/balance.h"
#include "latex/rules/cut.h"
#include "latex/rules/gap.h"
#include "latex/rules/keys.h"
#include "latex/scanner/math_regions.h"
#include "support/strings.h"

namespace quorbin::latex::rules::balance::commands {
namespace {

namespace role = projection::leaf_role;

constexpr std::string_view block_text = "A figure, table or equation needs a paragraph of its own. It cannot "
                                        "go inside math, a footnote, a table cell, "
                                        "a caption, a heading, a float or LaTeX source.";
constexpr std::string_view labels_text =
    "This line holds only labels: text on it would start the abstract. Put it in the body below.";
constexpr std::string_view items_text = "Select within one list item.";
constexpr std::string_view paragraph_text =
    "Select within one paragraph: all of each command, environment or formula, or none of it.";

// Without a caret context, or on a leaf of another role, the answer is no.
bool labels_only(const std::optional<keys::CaretContext>& context) {
    const auto* header = context ? std::get_if<role::Header>(&context->role) : nullptr;
    return header && header->flag == 0;
}

struct Landing {
    std::size_t chunk = 0;
    std::uint32_t leaf = 0;
    projection::Local local;
};

// A position that no leaf owns is moved by scanning, first one way and then the other. If both
// scans fail it stays where it is, the second lookup finds no owner either, and the caller gets
// nothing.
std::optional<Landing> land(const projection::Projection& projection, projection::At at) {
    if (!projection.owner(at))
        at = projection.scan(at, true).value_or(projection.scan(at, false).value_or(at));
    const auto owner = projection.owner(at);
    if (!owner)
        return std::nullopt;
    return Landing{owner->chunk, owner->leaf, projection.local(owner->chunk, at)};
}

bool in_double_dollars(const projection::Projection& projection, const Landing& where) {
    const std::string_view text = projection.text(where.chunk);
    return ends_in_double_dollars(text.substr(0, where.local.value()));
}

/// What a command reads of the text, from `base`: the selection's lines and those around them, with the
/// groups, environments and lists that hold them (`Projection::structure_around`); the whole text where the
/// chunks cannot tell those. It holds until the text is read whole or changed.
struct Stretch {
    projection::Excerpt near;
    std::string_view text;
    std::size_t base = 0;

    // The range must not start before the base, since the unsigned offsets would wrap.
    Range local(Range range) const { return {range.start - base, range.end - base}; }
};

Stretch stretch(const projection::Projection& projection, Range selection) {
    const projection::At start{selection.start};
    const projection::At end{selection.end};
    auto near = projection.structure_around(start, end);
    // A base of 0 makes local offsets equal to the document's, so callers need not know which of
    // the two texts they got.
    if (!near)
        return {{}, projection.source(), 0};
    Stretch made{*std::move(near), {}, 0};
    made.text = made.near.text();
    made.base = made.near.base();
    return made;
}

/// `run` on the stretch of the text from `base`, with the selection in its offsets.
RuleOutcome run_here(std::string_view stretch, std::size_t base, Range selection, Command run) {
    auto result = run(stretch, selection);
    if (!result)
        return RuleOutcome::refused(result.error().message());
    // The command answers in offsets of the stretch. With a base of 40, an edit at 3 lands at 43
    // in the document.
    return RuleOutcome::edit(result->from(base));
}

}  // namespace

// A selection that ends right after a line break takes in the next line too: in "ab\ncd", 0 to 3
// gives 0 to 5. In "ab\r\ncd" a caret at 1 gives 0 to 2, as the carriage return belongs to the
// break. Offsets past the text are clamped.
std::pair<std::size_t, std::size_t> lines(std::string_view text, Range selection) {
    const std::size_t start = quorbin::line_start(text, std::min(selection.start, text.size()));
    std::size_t end = std::min(text.find('\n', std::min(selection.end, text.size())), text.size());
    if (end < text.size() && end > 0 && text[end - 1] == '\r')
        --end;
    return {start, end};
}

RuleOutcome in_room(std::string_view source, const Edit& room, Command run) {
    // The command has to see the text as the room edit leaves it, because its range is the caret
    // that edit sets.
    const std::string between = after(source, room);
    auto result = run(between, room.selection);
    if (!result)
        return RuleOutcome::refused(result.error().message());
    // An edit that neither removes nor adds text would leave just the room behind, so the outcome
    // is a decline and the caller decides whether the room is still due.
    if (result->range.empty() && result->text.empty())
        return RuleOutcome::declined();
    return RuleOutcome::edit(then(between, room, *result));
}

std::optional<std::string> block_refusal(const projection::Projection& projection, Range selection) {
    const auto start = land(projection, projection::At{selection.start});
    const auto end = land(projection, projection::At{selection.end});
    // Having no leaf to land on is no ground for refusal.
    if (!start || !end)
        return std::nullopt;
    // The leaves are read where the views hold them: a long paragraph's leaf is large.
    const auto start_view = projection.view(start->chunk);
    const auto end_view = end->chunk == start->chunk ? start_view : projection.view(end->chunk);
    const projection::Leaf& first = start_view->leaves[start->leaf];
    const projection::Leaf& last = end_view->leaves[end->leaf];
    for (const projection::Leaf* leaf : {&first, &last}) {
        if (leaf->is<role::Heading>() || leaf->is<role::Caption>() || leaf->is<role::Label>() ||
            leaf->is<role::Header>() || leaf->is<role::Cell>())
            return std::string(block_text);
    }
    // Both ends must lie strictly inside the same source leaf, so this test does not stop a
    // selection at its edge. The chunk that raw_chunk names is exempt.
    if (first.is<role::Source>() && start->chunk == end->chunk && start->leaf == end->leaf &&
        first.source.start < start->local && start->local < first.source.end &&
        first.source.start < end->local && end->local < first.source.end &&
        projection.raw_chunk() != projection.chunks()[start->chunk].id)
        return std::string(block_text);
    // The comparisons are strict, so a selection that covers a construct from its start to its end
    // is not inside it. Constructs that hold paragraphs are no obstacle.
    if (start->chunk == end->chunk)
        for (const auto& entry : start_view->constructs)
            if (entry.construct && !holds_paragraphs(entry.construct->role) && entry.start < start->local &&
                end->local < entry.end)
                return std::string(block_text);
    const bool one_place = start->chunk == end->chunk && start->local == end->local;
    // For a caret the second test would only read the same prefix again.
    if (in_double_dollars(projection, *start) || (!one_place && in_double_dollars(projection, *end)))
        return std::string(block_text);
    return std::nullopt;
}

RuleOutcome command(const projection::Projection& projection, std::size_t start, std::size_t end,
                    CommandKind kind, Command run) {
    const Range selection{start, end};
    if (kind == CommandKind::InlineWrap || kind == CommandKind::Emphasis) {
        if (labels_only(keys::context(projection, start)))
            return RuleOutcome::refused(std::string(labels_text));
    }
    if (kind == CommandKind::FigureBlock || kind == CommandKind::WrapBlock)
        if (auto refusal = block_refusal(projection, selection))
            return RuleOutcome::refused(*std::move(refusal));
    // In a gap the checks below are skipped, as the command works in the new room and not on
    // existing text.
    if (const auto room = gap::room(projection, selection))
        return in_room(projection.source(), *room, run);
    const auto header_room = kind == CommandKind::Insert ? header::room(projection, selection) : std::nullopt;

    switch (kind) {
    case CommandKind::LineCommand: {
        for (const std::size_t at : {start, end}) {
            const auto context = keys::context(projection, at);
            if (context && (context->is<role::Caption>() || context->is<role::Label>() ||
                            context->is<role::Header>() || context->is<role::Cell>()))
                return RuleOutcome::declined();
        }
        const Stretch around = stretch(projection, selection);
        auto [first, last] = lines(around.text, around.local(selection));
        // A heading's title may be wrapped over lines, which its chunk holds and the command rewrites.
        for (const std::size_t at : {start, end}) {
            const auto context = keys::context(projection, at);
            if (!context || !context->is<role::Heading>())
                continue;
            const auto& chunk = projection.chunks()[context->chunk];
            const std::size_t from = chunk.start().value();
            const std::size_t to = from + chunk.span.content_len.value();
            // A heading that reaches outside the stretch leaves the lines as they were. The test
            // also keeps the subtraction of the base from wrapping.
            if (from >= around.base && to <= around.base + around.text.size()) {
                first = std::min(first, from - around.base);
                last = std::max(last, to - around.base);
            }
        }
        // unpaired takes document offsets while balanced takes the text itself, hence the base
        // added on one side only. Lines that hold half of a pair are declined, since rewriting
        // them alone could part it from its other half.
        if (!unpaired(projection, around.base + first, around.base + last).empty() ||
            !projection::balanced(around.text.substr(first, last - first)))
            return RuleOutcome::declined();
        break;
    }
    case CommandKind::WrapBlock:
    case CommandKind::InlineWrap:
    case CommandKind::KeyCommand:
    case CommandKind::Emphasis: {
        // The kind is passed as its number, and cut tests for 4, KeyCommand, and 6, Emphasis.
        // Reordering CommandKind would silently apply the wrong checks there.
        const auto verdict = cut::cut(projection, selection, static_cast<std::uint8_t>(kind));
        if (verdict == cut::spans_items)
            return RuleOutcome::refused(std::string(items_text));
        if (verdict != cut::allowed)
            return RuleOutcome::refused(std::string(paragraph_text));
        break;
    }
    case CommandKind::FigureBlock:
    case CommandKind::Insert: {
        // With nothing unpaired in the selection, the command replaces it directly. Otherwise a
        // balanced removal comes first, and the command runs at the caret it leaves.
        if (unpaired(projection, start, end).empty() && !header_room)
            break;
        const Edit room = header_room ? *header_room : replace_balanced(projection, start, end, "");
        auto placed = in_room(projection.source(), room, run);
        // A decline means that the command changed nothing, but the room edit is still due and
        // becomes the outcome by itself.
        if (placed.is_declined())
            return RuleOutcome::edit(room);
        return placed;
    }
    }
    const Stretch around = stretch(projection, selection);
    return run_here(around.text, around.base, around.local(selection), run);
}

}  // namespace quorbin::latex::rules::balance::commands
