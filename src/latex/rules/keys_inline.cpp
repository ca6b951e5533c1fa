/*
 * Decides what a Backspace or Delete key does when it meets the markup of inline formulas, chips,
 * notes and formatting: the construct goes whole, its markup goes and the text stays, or the caret
 * only steps. The rules read the constructs and leaves of one chunk's view and change nothing
 * themselves; they hand back an edit, or nothing when they do not apply, and `delete_at` then
 * tries the next rule. Caret and range arguments are offsets in the document, while the view and
 * the chunk's text count from the chunk's start, so `base` is added or subtracted at each
 * crossing. `argument_edge` differs in giving back an offset, at which a word key's step is cut
 * short.
 */
#include "latex/projection/construct.h"
#include "latex/projection/lexer.h"
#include "latex/projection/link.h"
#include "latex/rules/keys.h"
#include "latex/rules/keys_parts.h"
#include "latex/rules/selection.h"
#include "latex/rules/special.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"

#include <algorithm>

// Backspace and Delete over the markup of what shows inside a line: formulas between dollars, chips, notes
// and formatting, whose markup goes whole or leaves its text.

namespace quorbin::latex::rules::keys {

using projection::ConstructRole;
using projection::Role;

// Also vouches for the entry's shape: true means that both `construct` and `group` are set, so
// callers read `entry.group` after it with no check of their own.
bool reopened_across_breaks(const projection::Occurrence& entry) {
    if (!entry.construct || !entry.group)
        return false;
    switch (entry.construct->role) {
    case ConstructRole::TextStyle:
    case ConstructRole::Color:
    case ConstructRole::Link: return true;
    default: return false;
    }
}

// Applies only when the removal covers exactly what lies between the dollars. With `$x$` at 10,
// removing 11 to 12 becomes removing 10 to 13; taking the `x` alone would leave `$$`, which TeX
// reads as the start of a display formula.
std::optional<Edit> emptying_dollar_formula(const projection::Projection& projection, std::size_t chunk,
                                            std::size_t start, std::size_t end) {
    const auto view = projection.view(chunk);
    const std::string_view source = projection.text(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& entry : view->constructs) {
        if (!entry.construct || entry.construct->role != ConstructRole::InlineMath || !entry.group ||
            base + entry.group->start.value() != start || base + entry.group->end.value() != end)
            continue;
        const std::size_t opening = entry.start.value();
        // The text must begin one character after the formula does, and that character must be a
        // dollar. A formula opened by `\(` has its text two characters in and is left to the other
        // rules.
        if (entry.group->start.value() != opening + 1 || source.substr(opening, 1) != "$")
            return std::nullopt;
        return Edit{"", {base + opening, base + entry.end.value()}, Range::at(base + opening)};
    }
    return std::nullopt;
}

// Lets a lone dollar be deleted as a plain character. The leaf's dollar tokens are counted, and
// the edit is made only if their number is odd and the one taken is among them: in `a $b` the
// dollar at 2 goes, while in `$a$` neither does by this rule.
std::optional<Edit> unpaired_dollar(const projection::Projection& projection, std::size_t chunk,
                                    std::uint32_t leaf_index, Range range) {
    const projection::Leaf* leaf = projection.view(chunk)->leaf(leaf_index);
    if (!leaf || range.size() != 1)
        return std::nullopt;
    const std::size_t start = projection.chunks()[chunk].start().value() + leaf->source.start.value();
    // Keeps the unsigned subtraction for `at` below from wrapping round.
    if (range.start < start)
        return std::nullopt;
    const std::string_view text = projection.text(chunk).substr(
        leaf->source.start.value(), leaf->source.end.value() - leaf->source.start.value());
    const std::size_t at = range.start - start;
    // Most keys take no dollar: the leaf, a paragraph of thousands of lines perhaps, is read only for one.
    if (at >= text.size() || text[at] != '$')
        return std::nullopt;
    bool taken = false;
    bool open = false;
    // The scan runs to the leaf's end even after the dollar is found, since a later one may still
    // pair up the count. A `$` that the lexer does not report as a dollar token leaves `taken`
    // false.
    for (const auto& token : projection::tokens(text)) {
        if (token.kind == projection::TokenKind::Dollar) {
            open = !open;
            taken = taken || token.start == at;
        }
    }
    if (!taken || !open)
        return std::nullopt;
    return Edit{"", range, Range::at(range.start)};
}

// Answers a key that takes exactly one markup segment, opening or closing, by removing both sides
// of its construct. For `\textbf{ab}` at 0, with markup at 0 to 8 and 10 to 11, the edit puts `ab`
// over 0 to 11; the caret lands at 0 if the opening was taken and at 2 if the closing was.
std::optional<Edit> unwrap(const projection::Projection& projection, std::size_t chunk,
                           std::uint32_t leaf_index, std::size_t start, std::size_t end) {
    const auto view = projection.view(chunk);
    const projection::Leaf* leaf = view->leaf(leaf_index);
    if (!leaf)
        return std::nullopt;
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& segment : leaf->segments) {
        const auto piece = markup(segment);
        if (!piece || base + segment.source.start.value() != start ||
            base + segment.source.end.value() != end || piece->second == Role::Grid)
            continue;
        const auto construct = piece->first;
        std::optional<projection::LocalRange> opening, closing;
        // The two sides may lie in different leaves, so the whole chunk is searched. The first
        // opening and the last closing are kept, which spans the construct from end to end even if
        // its markup comes in several segments.
        for (const auto& candidate : view->leaves)
            for (const auto& other : candidate.segments)
                if (const auto side = markup(other); side && side->first == construct) {
                    if (side->second == Role::Begin && !opening)
                        opening = other.source;
                    if (side->second == Role::End)
                        closing = other.source;
                }
        // A construct with only one side found cannot be unwrapped. The index is checked here too,
        // before it is used just below.
        if (!opening || !closing || construct >= view->constructs.size())
            return std::nullopt;
        if (is_chip(view->constructs[construct]))
            return insert(base + opening->start.value(), base + closing->end.value(), "");
        const std::string_view text = projection.text(chunk);
        std::string content(text.substr(opening->end.value(), closing->start.value() - opening->end.value()));
        // What the markup held must not run on the name of a control word before it: an item's label
        // taken away would make `\itemword` of `\item[word]`.
        const bool apart = !content.empty() && special::continues_name(content.front()) &&
                           special::ends_control_word(text, opening->start.value());
        if (apart)
            content.insert(content.begin(), ' ');
        // Worked out before `content` is moved into the edit, which would leave its size
        // unreliable. At the closing side the size already counts the added space; at the opening
        // side the space is stepped over by the 1.
        const std::size_t caret = piece->second == Role::Begin
                                      ? base + opening->start.value() + (apart ? 1 : 0)
                                      : base + opening->start.value() + content.size();
        return Edit{std::move(content),
                    {base + opening->start.value(), base + closing->end.value()},
                    Range::at(caret)};
    }
    return std::nullopt;
}

// Takes a chip or note whole when the key enters it from its outer edge, or, for a chip alone,
// when the key would take a brace around its text. For a chip at 0 to 9 with text at 6 to 8,
// Backspace from 9, Backspace from 6 over `{` and Delete from 8 over `}` all remove 0 to 9. A
// range that reaches outside the construct does not match.
std::optional<Edit> into_open_chip(const projection::Projection& projection, std::size_t chunk, Range range,
                                   bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group ||
            (entry.construct->role != ConstructRole::Chip && entry.construct->role != ConstructRole::Note))
            continue;
        const Range chip{base + entry.start.value(), base + entry.end.value()};
        if (range.start < chip.start || range.end > chip.end || range.empty())
            continue;
        const std::size_t content = entry.group->start.value();
        const std::size_t content_end = entry.group->end.value();
        // True when the given brace stands at that place in the chunk and the key's range covers
        // it. The bounds test comes first because the text may end the chunk.
        const auto holds = [&](std::size_t local, char brace) {
            return local < text.size() && text[local] == brace && range.start <= base + local &&
                   base + local < range.end;
        };
        const bool from_edge = forward ? range.start == chip.start : range.end == chip.end;
        // A footnote's text is longer than a key: from inside it, the braces stay where they are.
        const bool over_brace = entry.construct->role == ConstructRole::Chip &&
                                ((content > 0 && holds(content - 1, '{')) || holds(content_end, '}'));
        if (from_edge || over_brace)
            return insert(chip.start, chip.end, "");
    }
    return std::nullopt;
}

// For word keys: the caret must stand exactly at the formula's outer edge and the word must reach
// into it, however far. The formula's own extent is removed, so a target beyond its far side takes
// nothing more.
std::optional<Edit> whole_formula(const projection::Projection& projection, std::size_t chunk,
                                  std::size_t caret, std::size_t target, bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& entry : view->constructs) {
        if (!entry.construct || entry.construct->role != ConstructRole::InlineMath || !entry.group)
            continue;
        const Range formula{base + entry.start.value(), base + entry.end.value()};
        const bool into = forward ? caret == formula.start && target > formula.start
                                  : caret == formula.end && target < formula.end;
        if (into)
            return insert(formula.start, formula.end, "");
    }
    return std::nullopt;
}

namespace {

/// The text of formatting that goes and leaves it: a URL's address stays as text that prints it.
std::string formatting_text(const projection::Occurrence& entry, std::string_view text) {
    // Reads `entry.group` unchecked; callers must have made sure that it is set.
    std::string kept(
        text.substr(entry.group->start.value(), entry.group->end.value() - entry.group->start.value()));
    return projection::is_url(entry, text) ? escape(kept) : kept;
}

}  // namespace

// Removes formatting but keeps its text, when Backspace takes exactly the closing brace or Delete
// starts at the command's first character and stays within the opening markup. With `\textbf{ab}`
// at 0, Backspace over 10 to 11 leaves `ab` with the caret at 2, and Delete over 0 to 1 leaves it
// with the caret at 0.
std::optional<Edit> out_of_open_formatting(const projection::Projection& projection, std::size_t chunk,
                                           Range range, bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!reopened_across_breaks(entry))
            continue;
        const Range whole{base + entry.start.value(), base + entry.end.value()};
        const Range content{base + entry.group->start.value(), base + entry.group->end.value()};
        const bool over_closing = !forward && range == Range{content.end, whole.end} &&
                                  text.substr(entry.group->end.value(), 1) == "}";
        const bool over_opening = forward && range.start == whole.start && range.end <= content.start;
        if (!over_closing && !over_opening)
            continue;
        std::string kept = formatting_text(entry, text);
        // Measured on the text that is put back, not on the source, since escaping a URL can
        // change its length.
        const std::size_t caret = over_closing ? whole.start + kept.size() : whole.start;
        return Edit{std::move(kept), whole, Range::at(caret)};
    }
    return std::nullopt;
}

// Backspace right behind the brace that opens a note's or formatting's text removes nothing: the
// caret moves to before the command. Chips are not handled here, as `into_open_chip` has removed
// them by then.
std::optional<Edit> out_of_open_text(const projection::Projection& projection, std::size_t chunk, Range range,
                                     bool forward) {
    if (forward)
        return std::nullopt;
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group ||
            (entry.construct->role != ConstructRole::Note && !reopened_across_breaks(entry)))
            continue;
        const std::size_t content = entry.group->start.value();
        if (content > 0 && text[content - 1] == '{' && range == Range{base + content - 1, base + content})
            return Edit::select(Range::at(base + entry.start.value()));
    }
    return std::nullopt;
}

// Guards the opening markup of a command shown as its source, from the backslash up to its text. A
// key that takes only some letters of the name gets no edit from here, so the name can still be
// changed letter by letter. One that takes the backslash, the whole name or an inner bracket would
// break the command, and is answered by the construct's kind: a chip goes, a note stays and
// formatting leaves its text.
std::optional<Edit> keeping_command(const projection::Projection& projection, std::size_t chunk, Range range,
                                    bool forward) {
    if (range.empty())
        return std::nullopt;
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group)
            continue;
        const ConstructRole role = entry.construct->role;
        const bool formatting = reopened_across_breaks(entry);
        if (role != ConstructRole::Chip && role != ConstructRole::Note && !formatting)
            continue;
        const std::size_t start = entry.start.value();
        if (start >= text.size() || text[start] != '\\')
            continue;
        // Stops at the first character that is not a letter, so the name may be empty, as for a
        // backslash followed by a sign.
        std::size_t name_end = start + 1;
        while (name_end < text.size() && ascii::is_alpha(text[name_end]))
            ++name_end;
        const Range whole{base + start, base + entry.end.value()};
        const Range name{base + start + 1, base + name_end};
        const Range opening{whole.start, base + entry.group->start.value()};
        if (!opening.contains(range) || !selection::shown_as_source(projection, name.start))
            continue;
        const bool takes_backslash = range.start == whole.start;
        // An empty name must be ruled out: its start and end coincide, and a range merely touching
        // that place would count as taking it. A name of one letter is taken whole by a single
        // key.
        const bool takes_name = !name.empty() && range.start <= name.start && name.end <= range.end;
        // The brace that opens the text is the text's edge, which the rules for its edges keep.
        const std::size_t before_text = opening.end - 1;
        // Cut off before the last character of the opening markup. In `\textcolor{red}{ab}` with
        // its text at 16, a key over the `{` at 10 counts as taking a delimiter, but one over the
        // `{` at 15 gives an empty piece and passes.
        const std::string_view taken =
            range.start < before_text
                ? text.substr(range.start - base, std::min(range.end, before_text) - range.start)
                : std::string_view();
        const bool takes_delimiter = taken.find_first_of("{}[]") != std::string_view::npos;
        if (!takes_backslash && !takes_name && !takes_delimiter)
            continue;
        if (role == ConstructRole::Chip)
            return insert(whole.start, whole.end, "");
        // Nothing is removed: Delete leaves the caret where it was, and Backspace puts it before
        // the command. Returning this edit rather than nothing also keeps the caller from going on
        // to delete the character.
        if (role == ConstructRole::Note)
            return Edit::select(Range::at(forward ? range.start : whole.start));
        std::string kept = formatting_text(entry, text);
        return Edit{std::move(kept), whole, Range::at(whole.start)};
    }
    return std::nullopt;
}

// Finds where a word key must stop when its word would run out of the argument that holds the
// caret. With text at 8 to 10, the caret at 9 and a target of 15, the answer is 10. It can equal
// the caret, which `delete_at` checks for and then treats the key as a character key.
std::optional<std::size_t> argument_edge(const projection::Projection& projection, std::size_t chunk,
                                         std::size_t caret, std::size_t target, bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    std::optional<projection::LocalRange> inner;
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group)
            continue;
        const auto role = entry.construct->role;
        if (role != ConstructRole::Chip && role != ConstructRole::Note && role != ConstructRole::InlineMath &&
            !reopened_across_breaks(entry))
            continue;
        const std::size_t start = base + entry.group->start.value();
        const std::size_t end = base + entry.group->end.value();
        // A target exactly on the edge does not leave the argument, so such a word keeps its own
        // end.
        const bool leaves = forward ? target > end : target < start;
        if (caret < start || caret > end || !leaves)
            continue;
        // Several nested arguments can hold the caret; the one that starts last is the innermost,
        // and its edge is the first that the word would cross.
        if (!inner || entry.group->start.value() >= inner->start.value())
            inner = entry.group;
    }
    if (!inner)
        return std::nullopt;
    return base + (forward ? inner->end.value() : inner->start.value());
}

}  // namespace quorbin::latex::rules::keys
