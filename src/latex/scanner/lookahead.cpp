/*
 * Reads ahead from a command to find where its arguments, its definition or its title ends, and
 * returns offsets into the one text. The searches that may run long take a view from `allowance_`
 * and charge it on leaving with the span they read. `group_close` matches braces for the larger
 * steps and records its failures in members that gather over the object's life, so the accessors
 * for them speak of the searches made so far.
 */
#include "latex/scanner/lookahead.h"

#include "latex/scanner/arguments.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "support/utf8.h"

namespace quorbin::latex {

std::optional<Range> Lookahead::name_group(size_t position) const {
    const size_t open = past_blanks(text_, position);
    if (byte_at(text_, open) != '{')
        return std::nullopt;
    for (size_t i = open + 1; i < text_.size(); ++i) {
        switch (text_[i]) {
        case '}': return Range{open + 1, i};
        case '\\':
            // A backslash at a line's end escapes no line feed: a name stays on its line.
            if (byte_at(text_, i + 1) != '\n')
                ++i;
            break;
        case '\n':
        case '%':
        case '{': return std::nullopt;
        default: break;
        }
    }
    return std::nullopt;
}

std::optional<Range> Lookahead::list_group(size_t position) {
    const size_t open = past_blanks(text_, position);
    if (byte_at(text_, open) != '{')
        return std::nullopt;
    // The view shares the offsets of `text_` but may end before it, so the loop is bounded by
    // `text`.
    const std::string_view text = allowance_.reach(open);
    size_t i = open + 1;
    // Holds `i` by reference, so whichever return is taken, the bytes read up to there are
    // charged. `i` must be declared first, to be alive when this runs.
    const ScopeExit spend([&] { allowance_.spend({open, i}); });
    for (; i < text.size(); ++i) {
        // Leaves `i` on the line feed, so that the blank-line check below still sees it; at the
        // text's end `byte_at` gives NUL.
        if (text[i] == '%')
            i = line_end(text, i);
        switch (byte_at(text, i)) {
        case '}': return Range{open + 1, i};
        case '\\':
            if (byte_at(text, i + 1) != '\n')
                ++i;
            break;
        case '\n':
            if (precedes_blank_line(text, i))
                return std::nullopt;
            break;
        case '{': return std::nullopt;
        default: break;
        }
    }
    return std::nullopt;
}

std::optional<size_t> Lookahead::group_close(size_t position, GroupMode mode) {
    const std::string_view text = allowance_.reach(position);
    size_t i = position;
    const ScopeExit spend([&] { allowance_.spend({position, i}); });
    for (size_t depth = 0; i < text.size(); ++i) {
        if (text[i] == '%' && mode == GroupMode::Source)
            i = line_end(text, i);
        switch (byte_at(text, i)) {
        case '\\':
            // A backslash at a line's end escapes no line feed: a blank line after it still ends the
            // paragraph, as the chunks of a body end there.
            if (byte_at(text, i + 1) != '\n')
                ++i;
            break;
        case '{': ++depth; break;
        case '}':
            // The opening brace itself counts 1. In `{a{b}c}` the depth is 2 at the first `}` and
            // 1 at the second, which is returned. Testing for less than 2 also catches depth 0,
            // where the decrement would wrap.
            if (depth < 2)
                return i;
            --depth;
            break;
        case '\n':
            if (precedes_blank_line(text, i)) {
                // `group_ran_out_` is left alone here: the blank line ended the search, so text
                // added at the end could not close this group.
                open_reach_ = std::max(open_reach_, i);
                ++unclosed_groups_;
                return std::nullopt;
            }
            break;
        default: break;
        }
    }
    // Compared with `text_`, not `text`: a search cut short by the allowance has not seen the real
    // end. `>=` is needed because a final backslash carries `i` beyond it.
    group_ran_out_ = group_ran_out_ || i >= text_.size();
    open_reach_ = std::max(open_reach_, i);
    ++unclosed_groups_;
    return std::nullopt;
}

size_t Lookahead::past_group(size_t position, GroupMode mode) {
    // An unclosed group costs only its opening brace, so the caller reads on inside it.
    return group_close(position, mode).value_or(position) + 1;
}

size_t Lookahead::argument_start(size_t position) const {
    position = past_blanks(text_, position);
    // For a space, a line feed, two spaces and `{`, `position` is 1 and `next` is 4, which is
    // returned. Before a plain word the answer is 1, and the line break stays unread.
    const size_t next = past_blanks(text_, past_line_break(text_, position));
    return byte_at(text_, next) == '[' || byte_at(text_, next) == '{' ? next : position;
}

size_t Lookahead::past_argument(size_t position) {
    position = argument_start(position);
    switch (byte_at(text_, position)) {
    // No argument is taken here: the line break or comment is left for the caller to read.
    case '\n':
    case '\r':
    case '%': return position;
    case '{': return past_group(position, GroupMode::Source);
    // `\foo` ends with its letters; `\%` has none, so the larger result takes the one character.
    case '\\': return std::max(past_letters(text_, position + 1), past_character(text_, position + 1));
    default: return past_character(text_, position);
    }
}

std::optional<size_t> Lookahead::skip_optional(size_t position) {
    const std::string_view text = allowance_.reach(position);
    size_t i = past_blanks(text, position);
    const ScopeExit spend([&] { allowance_.spend({position, i}); });
    while (byte_at(text, i) == '[') {
        while (i < text.size() && text[i] != ']' && text[i] != '\n')
            ++i;
        if (byte_at(text, i) != ']')
            return std::nullopt;
        i = past_blanks(text, i + 1);
    }
    return i;
}

size_t Lookahead::skip_past_fi(size_t position) const {
    return past_fi(text_, position).value_or(text_.size());
}

size_t Lookahead::past_definition(size_t position, CommandClass definition) {
    switch (definition) {
    case CommandClass::MacroDefinition: {
        const std::size_t parameters_end = parameter_text_end(text_, past_argument(position));
        // Comments that run the parameter text on to the text's end leave its body to be sought after it, as
        // a group that finds no close does.
        group_ran_out_ = group_ran_out_ || parameters_end >= text_.size();
        return past_argument(parameters_end);
    }
    case CommandClass::EnvironmentDefinition:
        // For `{x}[1]{A}{B}` this passes `{x}[1]`; the case below then passes `{A}` where a
        // command's name would stand, and `{B}` as the body.
        position = past_optionals(past_argument(position));
        [[fallthrough]];
    case CommandClass::CommandDefinition: return past_argument(past_optionals(past_argument(position)));
    default: return position;
    }
}

size_t Lookahead::past_optionals(size_t position) {
    while (true) {
        const size_t start = argument_start(position);
        const auto end = byte_at(text_, start) == '[' ? skip_optional(start) : std::nullopt;
        // `position` moves only past brackets that closed, so an open `[` is left for the caller.
        if (!end)
            return position;
        position = *end;
    }
}

std::optional<Range> Lookahead::title(size_t position) {
    const auto open = title_brace(position);
    if (!open)
        return std::nullopt;
    const auto close = group_close(*open, GroupMode::Source);
    const size_t end = close ? *close : line_end(allowance_.reach(*open), *open);
    // Without a closing brace, `end` may be where the allowance stops, possibly inside a
    // multi-byte character, so it is moved back to a boundary.
    return Range{*open + 1, utf8::floor_boundary(text_, end)};
}

/// Only white space and a short title in brackets may come first, all within the paragraph.
std::optional<size_t> Lookahead::title_brace(size_t position) {
    const std::string_view text = allowance_.reach(position);
    size_t i = position;
    const ScopeExit spend([&] { allowance_.spend({position, i}); });
    for (size_t brackets = 0; i < text.size(); ++i) {
        if (text[i] == '%' && brackets > 0)
            i = line_end(text, i);
        const char c = byte_at(text, i);
        if (c == '\n' && precedes_blank_line(text, i))
            return std::nullopt;
        // The order of these tests matters: outside brackets a `]` fails the second one and ends
        // the search, so the count never drops below zero. In `[a{b}]{T}` the first `{` lies
        // within brackets and is passed over; the second is returned.
        if (c == '[')
            ++brackets;
        else if (brackets == 0 && !ascii::is_whitespace(c))
            return c == '{' ? std::optional(i) : std::nullopt;
        else if (c == ']')
            --brackets;
        else if (c == '\\' && byte_at(text, i + 1) != '\n')
            // As in a group, a backslash at a line's end escapes no line feed: a blank line after it still
            // ends the paragraph, and the title with it.
            ++i;
    }
    return std::nullopt;
}

}  // namespace quorbin::latex
