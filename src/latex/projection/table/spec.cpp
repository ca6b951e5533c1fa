/*
 * Reads a tabular's opening, its column specification and the arguments of `\multicolumn`,
 * `\cline` and `\cmidrule` into the grid model. `group`, `enclosed` and `spaces` do the scanning:
 * each takes a position and returns the one past what it read, which is where the next reader
 * starts. `column_spec` yields the range that `columns` then reads, and `multicolumn` uses
 * `columns` again for its second argument. Whatever has no place in the model is refused rather
 * than skipped. Ranges exclude the surrounding braces, hence the many steps of `one`.
 */
#include "latex/projection/table/spec.h"

#include "latex/projection/lexer.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace quorbin::latex::projection::table {

namespace {

using Kind = Unsupported::Kind;

std::unexpected<Unsupported> refuse(Kind kind) {
    return std::unexpected(Unsupported::of(kind));
}

/// One byte on, as past an opening brace.
constexpr Local one{1};

// Past the end it gives NUL, so callers can test for an expected byte without a bounds check of
// their own.
char at_or_nul(std::string_view text, Local at) {
    return at.value() < text.size() ? text[at.value()] : '\0';
}

/// A decimal u32, an optional leading `+` allowed.
std::optional<std::uint32_t> number(std::string_view text) {
    // `from_chars` takes no plus sign, so it is dropped first: "+3" gives 3, and a lone "+" gives
    // nothing.
    consume_prefix(text, "+");
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses trailing bytes, as in "3x", and a value too large for 32 bits, such as 4294967296.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Local> group(std::string_view text, Local at) {
    if (at_or_nul(text, at) != '{') {
        return std::nullopt;
    }
    // The group has to close on its line, so the scan ends at the first line break.
    const auto line_end = text.find_first_of("\r\n", at.value() + 1);
    const auto end = line_end == std::string_view::npos ? text.size() : line_end;
    // Counts the open braces, the first one included: `{a{b}c}` at 0 goes through depths 1, 2, 1
    // and 0 and returns 7.
    int depth = 0;
    std::size_t i = at.value();
    while (i < end) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
            ++i;
        } else if (c == '}') {
            ++i;
            if (--depth == 0) {
                return static_cast<Local>(i);
            }
        } else if (c == '%') {
            return std::nullopt;
        } else if (c == '\\') {
            auto word = i + 1;
            while (word < end && ascii::is_alpha(text[word])) {
                ++word;
            }
            const auto name = text.substr(i + 1, word - i - 1);
            // A backslash before a non-letter takes that byte with it, so `\{` and `\}` don't
            // change the depth and `\%` isn't taken for a comment. The limit keeps a backslash at
            // the line's end inside the scan.
            if (name.empty()) {
                i = std::min(end, i + 2);
            } else if (name == "begin" || name == "end") {
                // Jumps past the name's braces if a name can be read, else only past the command
                // word.
                const auto environment = environment_name(text, word);
                i = environment ? environment->end : word;
            } else if (name == "verb" || name == "lstinline") {
                // Braces in verbatim text don't nest, so the scan goes on at the position
                // `verb_end` gives. If that is past the line, the loop ends and the group counts
                // as unclosed.
                i = verb_end(text, word);
            } else {
                i = word;
            }
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

std::optional<Local> enclosed(std::string_view text, Local at, char open, char close) {
    if (at_or_nul(text, at) != open) {
        return std::nullopt;
    }
    const auto end = text.find(close, at.value() + 1);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Takes the first `close` and refuses nested or escaped content instead of matching it: `[t]`
    // at 0 returns 3, while `[\x]` gives nothing.
    if (slice(text, {at.value() + 1, end}).find_first_of("[{}(\\%\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<Local>(end + 1);
}

Local spaces(std::string_view text, Local at) {
    while (at_or_nul(text, at) == ' ' || at_or_nul(text, at) == '\t') {
        ++at;
    }
    // The loop can't leave the text; the limit matters for an `at` that is already past its end.
    return std::min(at, Local{text.size()});
}

Read<Opening> column_spec(std::string_view text) {
    constexpr std::string_view begin = "\\begin{";
    if (!text.starts_with(begin)) {
        return refuse(Kind::RowLines);
    }
    const auto close = text.find('}', begin.size());
    if (close == std::string_view::npos) {
        return refuse(Kind::RowLines);
    }
    // A view into `text`, which therefore has to outlive the returned `Opening`.
    const auto name = text.substr(begin.size(), close - begin.size());
    if (name != "tabular" && name != "tabular*" && name != "tabularx") {
        return refuse(Kind::RowLines);
    }
    auto at = static_cast<Local>(close + 1);
    // The starred and the X form have a width group in front of the optional position.
    if (name != "tabular") {
        const auto width = group(text, at);
        if (!width) {
            return refuse(Kind::ColumnSpec);
        }
        at = *width;
    }
    // The position argument may be absent, in which case `at` stays where the specification should
    // open.
    if (const auto position = enclosed(text, at, '[', ']')) {
        at = *position;
    }
    const auto spec = group(text, at);
    if (!spec) {
        return refuse(Kind::ColumnSpec);
    }
    // For `\begin{tabular}{lr}` the group runs from 15 to 19, so the specification's content is 16
    // to 18.
    return Opening{name, {at + one, *spec - one}};
}

std::optional<Columns> columns(std::string_view text, LocalRange spec) {
    Columns read;
    // One boundary exists before any column, and `add` appends one per column, which keeps the
    // count at columns + 1. `|l||r` gives 1, 2, 0.
    read.vertical_rules.push_back(0);
    // Where the first `>` not yet given to a column stands; the next column letter takes it as its
    // start.
    std::optional<Local> pending;
    // Past the brace group that must open at `at` and close within the specification.
    const auto argument = [&](Local at) -> std::optional<Local> {
        const auto end = group(text, at);
        // `group` scans the whole text, so a group that ends beyond the specification has to be
        // turned down here.
        return end && *end <= spec.end ? end : std::nullopt;
    };
    const auto add = [&](Local letter, Local end, Align align) {
        read.columns.push_back({pending.value_or(letter), end, letter, align});
        pending.reset();
        read.vertical_rules.push_back(0);
    };
    Local i = spec.start;
    while (i < spec.end) {
        const char c = text[i.value()];
        switch (c) {
        case 'l':
        case 'X': add(i, i + one, Align::Left), ++i; break;
        case 'c': add(i, i + one, Align::Center), ++i; break;
        case 'r': add(i, i + one, Align::Right), ++i; break;
        case 'p':
        case 'm':
        case 'b': {
            const auto end = argument(i + one);
            if (!end) {
                return std::nullopt;
            }
            // The width belongs to the column: `p{3cm}` at 0 has its letter at 0 and its end at 6.
            add(i, *end, Align::Left);
            i = *end;
            break;
        }
        case '>': {
            const auto end = argument(i + one);
            if (!end) {
                return std::nullopt;
            }
            // Several `>{...}` may precede one letter; the column starts at the first.
            if (!pending) {
                pending = i;
            }
            i = *end;
            break;
        }
        case '<': {
            const auto end = argument(i + one);
            // A `<{...}` must touch the column it extends, because a column is one unbroken range.
            // `l<{a}<{b}` is read; `l <{a}` isn't.
            if (!end || read.columns.empty() || read.columns.back().end != i) {
                return std::nullopt;
            }
            read.columns.back().end = *end;
            i = *end;
            break;
        }
        case '@':
        case '!': {
            const auto end = argument(i + one);
            if (!end) {
                return std::nullopt;
            }
            // The argument is checked for its braces and passed over; it leaves no trace in the
            // columns or the rule counts.
            i = *end;
            break;
        }
        case '|': {
            // A bar can't stand between a `>{...}` and its letter, or it would fall inside the
            // column's range.
            if (pending) {
                return std::nullopt;
            }
            auto& count = read.vertical_rules.back();
            // Stops at 255 instead of wrapping round to 0.
            count = count == std::numeric_limits<std::uint8_t>::max() ? count : count + 1;
            ++i;
            break;
        }
        case ' ':
        case '\t':
            if (pending) {
                return std::nullopt;
            }
            ++i;
            break;
        default: return std::nullopt;
        }
    }
    // A `>{...}` with no letter after it, or a specification without columns, describes no grid.
    if (pending || read.columns.empty()) {
        return std::nullopt;
    }
    return read;
}

Read<MulticolumnCell> multicolumn(std::string_view text, Local at) {
    const auto first = group(text, at);
    if (!first) {
        return refuse(Kind::MulticolumnShape);
    }
    const auto digits = local_slice(text, {at + one, *first - one});
    // `number` alone would accept "+2", so the digits are checked before it is called.
    const bool all_digits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    const auto span = all_digits ? number(digits) : std::nullopt;
    // A span of 0 would break the rule that a cell covers at least one column. Whether the span
    // fits the table isn't checked here.
    if (!span || *span == 0) {
        return refuse(Kind::MulticolumnShape);
    }
    const auto second = group(text, *first);
    if (!second) {
        return refuse(Kind::MulticolumnShape);
    }
    const auto spec = columns(text, {*first + one, *second - one});
    if (!spec || spec->columns.size() != 1) {
        return refuse(Kind::ColumnSpec);
    }
    const auto third = group(text, *second);
    if (!third) {
        return refuse(Kind::MulticolumnShape);
    }
    const LocalRange content{*second + one, *third - one};
    std::optional<Unsupported> reason;
    // The slice keeps the text's beginning and ends before the closing brace, so offsets in it are
    // the same as in `text`.
    const auto inside = slice_to(text, content.end.value());
    lex(inside, content.start.value(), [&](const Token& token) {
        switch (token.kind) {
        case TokenKind::Begin:
        case TokenKind::End: reason = Unsupported::of(Kind::Environment); break;
        case TokenKind::Ampersand:
        case TokenKind::Newline: reason = Unsupported::of(Kind::Misplaced); break;
        case TokenKind::Comment: reason = Unsupported::of(Kind::Comment); break;
        case TokenKind::Command: {
            // Commands outside this list pass and remain part of the cell's content.
            static constexpr std::string_view refused[] = {"verb",    "lstinline",  "mintinline", "begin",
                                                           "end",     "hline",      "cline",      "toprule",
                                                           "midrule", "bottomrule", "cmidrule",   "multirow"};
            if (token.name == "multicolumn") {
                reason = Unsupported::of(Kind::MulticolumnShape);
            } else if (std::ranges::find(refused, token.name) != std::end(refused)) {
                reason = Unsupported::command(token.name);
            }
            break;
        }
        default: break;
        }
        // False once a reason is set, as the first one in the source is the one to report.
        return !reason;
    });
    if (reason) {
        return std::unexpected(*reason);
    }
    // `group` paired the braces without looking at formulas, so content such as `$x` gets this
    // far.
    if (!balanced(local_slice(text, content))) {
        return refuse(Kind::Unclosed);
    }
    // One column means two boundaries, so both indexes exist. `\multicolumn{2}{|c|}{Total}` gives
    // span 2, one bar on each side and, counted from the backslash, content from 21 to 26.
    Multicolumn record{{at + one, *first - one},
                       *span,
                       spec->columns.front(),
                       spec->vertical_rules[0],
                       spec->vertical_rules[1]};
    return MulticolumnCell{record, content};
}

Read<Rule> partial_rule(std::string_view text, std::string_view name, Local start, Local at,
                        std::uint32_t column_count) {
    // Only `\cmidrule` has the optional width and trim; each is passed over if present, and
    // otherwise `at` stays.
    if (name == "cmidrule") {
        at = spaces(text, at);
        at = enclosed(text, at, '[', ']').value_or(at);
        at = spaces(text, at);
        at = enclosed(text, at, '(', ')').value_or(at);
    }
    at = spaces(text, at);
    const auto end = group(text, at);
    if (!end) {
        return refuse(Kind::Misplaced);
    }
    const LocalRange inner{at + one, *end - one};
    const auto halves = split_once(local_slice(text, inner), "-");
    if (!halves) {
        return refuse(Kind::PartialRule);
    }
    // Trimming allows blanks around the numbers, as in `{1 - 3}`.
    const auto a = number(trim(halves->first));
    const auto b = number(trim(halves->second));
    // Columns count from 1 in the source. Refusing 0 also keeps `*a - 1` from wrapping round.
    if (!a || !b || *a < 1 || *a > *b || *b > column_count) {
        return refuse(Kind::PartialRule);
    }
    // `\cmidrule(lr){2-3}` covers zero-based columns 1 up to, but not including, 3. The row 0 is
    // for the caller to replace.
    return Rule{Rule::Partial{{start, *end}, inner}, 0, *a - 1, *b, false};
}

}  // namespace quorbin::latex::projection::table
