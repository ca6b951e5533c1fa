/*
 * Turns the removal of the break between two leaves into a single Edit: the range replaced, the
 * text put there and the caret. `join` first tries to undo a split exactly, through
 * `join_split_line` or its counterpart for items, and otherwise shortens the break by its own
 * rule. Where formatting closes before the break and opens again after it, `reopened_formatting`
 * locates that markup and `join_reopened` runs `join` on a copy of the source without it.
 * Constructs count their offsets from the start of their chunk, so the functions that read the
 * projection convert between those and source offsets.
 */
#include "latex/rules/item.h"
#include "latex/rules/keys.h"
#include "latex/rules/keys_parts.h"
#include "support/ascii.h"

#include <algorithm>

// Backspace or Delete between two leaves: the break between them goes, and what Enter wrote there with it.

namespace quorbin::latex::rules::keys {
namespace {

/// Where Enter split a line, it wrote one blank line and the line's indentation again into the white space
/// that stood there, and joining gives that white space back. `start..end` is the source between the two
/// leaves; the white space around it on their lines counts too, and the result replaces all of it.
std::optional<Edit> join_split_line(std::string_view source, std::size_t start, std::size_t end) {
    const auto horizontal = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t from = start;
    while (from > 0 && horizontal(source[from - 1]))
        --from;
    std::size_t to = end;
    while (to < source.size() && horizontal(source[to]))
        ++to;
    const std::string_view run = source.substr(from, to - from);
    const auto without_cr = [](std::string_view line) {
        return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    };
    const std::size_t first = run.find('\n');
    const std::size_t second = first == std::string_view::npos ? first : run.find('\n', first + 1);
    // Exactly two line feeds pass, with at most a carriage return between them. Blanks on the
    // middle line or a third line feed give nothing, and `join` falls back to its own rule.
    if (second == std::string_view::npos || run.find('\n', second + 1) != std::string_view::npos ||
        !ascii::all_whitespace(run) || !without_cr(run.substr(first + 1, second - first - 1)).empty())
        return std::nullopt;
    const std::string_view indent = indent_before(source, from);
    std::string_view tail = run.substr(second + 1);
    if (!tail.starts_with(indent))
        return std::nullopt;
    tail.remove_prefix(indent.size());
    // The carriage return belongs to the line break and goes with it. If a line indented by two
    // blanks was split after one space, the head is that space and the tail is empty once the
    // indentation is off, so the words get one space back.
    const std::string_view head = without_cr(run.substr(0, first));
    // With no white space to give back, the two texts would touch. Unless `closes_word` accepts
    // what follows, `join` then leaves one line feed between them.
    if (head.empty() && tail.empty() && !closes_word(source, to))
        return std::nullopt;
    std::string text = std::string(head) + std::string(tail);
    return Edit{std::move(text), {from, to}, Range::at(from)};
}

}  // namespace

Edit join(std::string_view source, std::size_t start, std::size_t end, bool forward) {
    const std::string_view between = source.substr(start, end - start);
    const auto feeds = static_cast<std::size_t>(std::ranges::count(between, '\n'));
    const bool has_item = between.contains("\\item");
    if (auto split = has_item ? item::join_items(source, start, end) : join_split_line(source, start, end)) {
        if (!forward)
            split->selection = Range::at(split->range.start + split->text.size());
        return *split;
    }
    std::string text;
    if (feeds > 0) {
        const std::string_view tail = between.substr(between.rfind('\n') + 1);
        // A lone line feed without an item goes entirely. Otherwise one line feed stays: two of
        // them followed by two blanks become one followed by two blanks, while a last line that
        // holds a marker loses it together with its indentation.
        if (feeds == 1 && !has_item)
            text = "";
        else if (!ascii::all_whitespace(tail))
            text = "\n";
        else
            text = "\n" + std::string(tail);
    } else if (has_item) {
        text = " ";
    }
    const std::size_t caret = forward ? start : start + text.size();
    return Edit{std::move(text), {start, end}, Range::at(caret)};
}

bool behind_opening_markup(const projection::Projection& projection, const CaretContext& here,
                           std::size_t leaf_start, std::size_t caret) {
    const std::size_t base = projection.chunks()[here.chunk].start().value();
    const std::string_view text = projection.text(here.chunk);
    const auto past_white = [&](std::size_t at) {
        while (at < text.size() && ascii::is_whitespace(text[at]))
            ++at;
        return at;
    };
    std::size_t at = past_white(leaf_start - base);
    if (text.substr(at).starts_with("\\item"))
        at = past_white(item::past_item_marker(text, at));
    const auto constructs = projection.view(here.chunk)->constructs;
    bool opened = false;
    // Each step jumps from a construct's start to the start of its text, so `\emph{\textbf{` leads
    // from 0 to 6 to 14. Anything else on the way, even a blank between the two commands, ends the
    // walk with false.
    while (at < caret - base) {
        const auto entry = std::ranges::find_if(constructs, [&](const projection::Occurrence& entry) {
            return reopened_across_breaks(entry) && entry.start.value() == at &&
                   entry.group->start.value() <= caret - base;
        });
        if (entry == constructs.end())
            return false;
        at = entry->group->start.value();
        opened = true;
    }
    return opened && at == caret - base;
}

std::optional<Reopened> reopened_formatting(const projection::Projection& projection, projection::Owner above,
                                            std::string_view source, std::size_t base, Range range) {
    const auto white_start =
        std::ranges::find_if(source.substr(range.start, range.size()), ascii::is_whitespace);
    const std::size_t white = range.start + (white_start - (source.begin() + range.start));
    if (white >= range.end)
        return std::nullopt;
    const auto past_white = [&](std::size_t at) {
        while (at < range.end && ascii::is_whitespace(source[at]))
            ++at;
        return at;
    };
    // Between two items the break holds the second one's marker.
    std::size_t text_end = past_white(white);
    if (source.substr(text_end, range.end - text_end).starts_with("\\item"))
        text_end = past_white(item::past_item_marker(source, text_end));

    const std::size_t chunk_start = projection.chunks()[above.chunk].start().value();
    const auto view = projection.view(above.chunk);
    const std::string_view text = projection.text(above.chunk);
    // The first test also keeps the unsigned subtraction after it from wrapping.
    if (chunk_start < base || chunk_start - base + text.size() < white)
        return std::nullopt;
    // From the break back over the closing markup, outermost formatting first.
    std::size_t closing = white;
    std::string opening;
    for (;;) {
        const auto entry = std::ranges::find_if(view->constructs, [&](const projection::Occurrence& entry) {
            return reopened_across_breaks(entry) && chunk_start + entry.end.value() == base + closing &&
                   entry.group->end < entry.end;
        });
        if (entry == view->constructs.end())
            break;
        opening += projection::local_slice(text, {entry->start, entry->group->start});
        closing = chunk_start + entry->group->end.value() - base;
    }
    // The markup after the break must repeat the collected openings exactly, in the same order;
    // different or partly reopened formatting is left to the plain join.
    if (opening.empty() || closing > range.start || source.substr(text_end, range.end - text_end) != opening)
        return std::nullopt;
    return Reopened{{closing, range.end}, {white, text_end}};
}

Edit join_reopened(std::string_view source, const Reopened& reopened, bool forward) {
    const Range range = reopened.markup;
    const Range white = reopened.white;
    std::string without(source.substr(0, range.start));
    without += source.substr(white.start, white.size());
    without += source.substr(range.end);
    // For `\emph{a}`, two line feeds and `\emph{b}`, the markup is 7 to 16 and the white space 8
    // to 10. The copy is joined over 7 to 9, and adding 9 - 2 = 7 to the end gives 16 in the
    // source. The start and the caret need no shift, as nothing before them was removed.
    Edit edit = join(without, range.start, range.start + white.size(), forward);
    // The join may take the white space around the range too, which after it lies further on in the source.
    edit.range.end += range.size() - white.size();
    return edit;
}

}  // namespace quorbin::latex::rules::keys
