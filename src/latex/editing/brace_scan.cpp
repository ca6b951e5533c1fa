/*
 * Reads LaTeX in one pass over its bytes to find commands, brace groups, unmatched braces and a
 * comment that runs to the end. Groups refer to their parents by index, so once `scan_latex` has
 * seen the whole text, `drop_unclosed` removes the unclosed ones and renumbers the rest.
 * `without_final_comment` uses the same scan to shorten a range.
 */
#include "latex/editing/brace_scan.h"

#include "latex/scanner/lexical.h"
#include "support/strings.h"

namespace quorbin::latex::editing {

namespace {

/// Past the argument of the `\verb` whose name ends at `position`.
size_t past_verb_argument(std::string_view text, size_t position) {
    if (byte_at(text, position) == '*')
        ++position;
    const auto delimiter = slice(text, {position, past_character(text, position)});
    if (delimiter.empty() || delimiter == "\n")
        return position;
    // In `\verb|{|` this skips the brace, so it opens no group. An argument that is never closed
    // ends at the line break.
    for (position += delimiter.size(); position < text.size() && text[position] != '\n'; ++position) {
        if (text.substr(position).starts_with(delimiter))
            return position + delimiter.size();
    }
    return position;
}

/// Moves the groups that never close to `unmatched`; their children pass to the nearest closed ancestor.
void drop_unclosed(LatexScan& scan) {
    // Maps each old index to the new index of that group or its nearest closed ancestor. Parents
    // are pushed before their children, so their entries are there in time. In `{a{b}` the first
    // group is dropped, and the second becomes index 0 with no parent.
    std::vector<std::optional<size_t>> nearest_closed;
    std::vector<BraceGroup> closed;
    for (BraceGroup group : scan.groups) {
        if (group.parent)
            group.parent = nearest_closed[*group.parent];
        // `scan_latex` sets `close` equal to `open` until it meets the closing brace.
        if (group.close > group.open) {
            nearest_closed.emplace_back(closed.size());
            closed.push_back(group);
        } else {
            nearest_closed.push_back(group.parent);
            // These come after the stray closing braces, so `unmatched` need not be in text order.
            scan.unmatched.push_back(group.open);
        }
    }
    scan.groups = std::move(closed);
}

}  // namespace

LatexScan scan_latex(std::string_view text) {
    LatexScan scan;
    std::optional<size_t> innermost;
    for (size_t next = 0; next < text.size();) {
        const size_t at = next++;
        switch (text[at]) {
        case '\\':
            if (const auto name = leading_control_word(text.substr(at)); name.empty()) {
                // Skips the character after the backslash, so `\{` and `\%` open nothing. After a
                // final backslash `next` passes the end, which the loop condition allows.
                ++next;
            } else {
                next += name.size();
                scan.commands.push_back({at, next});
                if (name == "verb")
                    next = past_verb_argument(text, next);
            }
            break;
        case '{': {
            // Only a brace directly after a command's name belongs to it: in `\textbf{a}` the
            // group starts at 0 and opens at 7, while the second group of `\frac{a}{b}` starts at
            // its own brace.
            const bool has_command = !scan.commands.empty() && scan.commands.back().end == at;
            const size_t start = has_command ? scan.commands.back().start : at;
            scan.groups.push_back({innermost, start, slice(text, {start + 1, at}), at, at});
            innermost = scan.groups.size() - 1;
            break;
        }
        case '}':
            if (innermost) {
                scan.groups[*innermost].close = at;
                innermost = scan.groups[*innermost].parent;
            } else {
                scan.unmatched.push_back(at);
            }
            break;
        case '%':
            next = quorbin::line_end(text, at);
            // A comment that a line break ends is not open.
            if (next == text.size())
                scan.open_comment = at;
            break;
        default: break;
        }
    }
    drop_unclosed(scan);
    return scan;
}

Range without_final_comment(std::string_view text, Range range) {
    const auto part = slice(text, range);
    const auto comment = scan_latex(part).open_comment;
    if (!comment)
        return range;
    const auto code = trim_end(slice_to(part, *comment), " \t");
    // The space of `\ ` stays with its backslash.
    return Range::sized(range.start, std::min(*comment, code.size() + (code.ends_with('\\') ? 1 : 0)));
}

}  // namespace quorbin::latex::editing
