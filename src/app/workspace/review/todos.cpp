#include "app/workspace/review/todos.h"

#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::application::review::todos {

namespace {

constexpr std::string_view no_text_near = "There is no text near the note to put a comment on.";
constexpr std::string_view spans_lines =
    "This note runs over lines that also hold other text. Put it on lines of its own to convert it.";

struct Definition {
    // Without the backslash, since `blanked` compares it with the letters after one.
    std::string_view command;
    // The brace groups that follow the defined name. `\newenvironment{n}{a}{b}` has two after
    // `{n}`, `\newcommand{\n}{a}` one.
    int groups;
};

constexpr std::array definitions{
    Definition{"newcommand", 1},
    Definition{"renewcommand", 1},
    Definition{"providecommand", 1},
    Definition{"DeclareRobustCommand", 1},
    Definition{"NewDocumentCommand", 2},
    Definition{"RenewDocumentCommand", 2},
    Definition{"newenvironment", 2},
    Definition{"renewenvironment", 2},
    Definition{"def", 1},
    Definition{"gdef", 1},
    Definition{"edef", 1},
    Definition{"xdef", 1},
};

// Gives the text's size when only blanks are left, so callers check the bound before they read.
size_t skip_blanks(std::string_view text, size_t at) {
    while (at < text.size() && ascii::is_blank_or_break(text[at]))
        ++at;
    return at;
}

/// Past a `[...]` at `at`, up to its first `]`; `at` itself when there is none.
size_t skip_option(std::string_view text, size_t at) {
    if (at >= text.size() || text[at] != '[')
        return at;
    const size_t close = text.find(']', at);
    return close == text.npos ? at : close + 1;
}

void blank(std::string& copy, Range range) {
    for (size_t at = range.start; at < std::min(range.end, copy.size()); ++at) {
        // Line breaks stay, so that the copy splits into the same lines as the text.
        if (copy[at] != '\r' && copy[at] != '\n')
            copy[at] = ' ';
    }
}

/// Where a definition that starts with `\command` at `backslash` ends, `after` being past its name.
std::optional<size_t> definition_end(std::string_view text, size_t after, int groups) {
    // Steps over an optional star, the defined name and then `groups` brace groups with whatever
    // options come before each. Nothing is returned when the shape does not fit, and `blanked`
    // then leaves the text after the command to be scanned as usual.
    size_t at = skip_blanks(text, after);
    if (at < text.size() && text[at] == '*')
        at = skip_blanks(text, at + 1);
    if (at >= text.size())
        return std::nullopt;
    if (text[at] == '\\') {
        const size_t name_end = latex::past_letters(text, at + 1);
        // A name without letters, as in `\def\,{...}`, is one character long, which may take
        // several bytes.
        at = name_end > at + 1 ? name_end : std::min(text.size(), utf8::next_boundary(text, at + 1));
    } else if (text[at] == '{') {
        const auto closed = latex::group_end(text, at);
        if (!closed)
            return std::nullopt;
        at = *closed;
    } else {
        return std::nullopt;
    }
    for (int group = 0; group < groups; ++group) {
        while (true) {
            // Passes the `#1#2` of a `\def` and the options of the other commands. In
            // `\newcommand{\n}[2][x]{...}` the rounds skip `[2]` and then `[x]`, and the third
            // finds no option and leaves `at` on the body's brace.
            while (at < text.size() &&
                   (ascii::is_blank_or_break(text[at]) || text[at] == '#' || ascii::is_digit(text[at])))
                ++at;
            const size_t past = skip_option(text, at);
            if (past == at)
                break;
            at = past;
        }
        if (at >= text.size() || text[at] != '{')
            return std::nullopt;
        const auto closed = latex::group_end(text, at);
        if (!closed)
            return std::nullopt;
        at = *closed;
    }
    return at;
}

/// A copy of `text` in which whatever cannot hold a note is spaces, with every offset unchanged.
std::string blanked(std::string_view text) {
    std::string copy(text);
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '%') {
            at = line_end(text, at);
            continue;
        }
        if (c != '\\') {
            ++at;
            continue;
        }
        const size_t backslash = at;
        const size_t name_end = latex::past_letters(text, at + 1);
        // A backslash before something other than a letter takes that character with it. So `\%`
        // starts no comment, and the second backslash of `\\verb` starts no command.
        if (name_end == at + 1) {
            at = at + 1 < text.size() ? utf8::next_boundary(text, at + 1) : text.size();
            continue;
        }
        const std::string_view name = text.substr(at + 1, name_end - at - 1);
        // Set before the cases below, so that one that gives up resumes just past the name.
        at = name_end;
        if (name == "verb") {
            size_t open = at < text.size() && text[at] == '*' ? at + 1 : at;
            if (open >= text.size())
                continue;
            // The delimiter is read as a whole code point, so one of several bytes is matched in
            // full.
            const char32_t delimiter = utf8::decode(text, open).value;
            if (unicode::is_alphabetic(delimiter) || unicode::is_whitespace(delimiter))
                continue;
            const std::string mark = utf8::encode(delimiter);
            const size_t body = open + mark.size();
            const size_t close = text.find(mark, body);
            const size_t line_end = text.find('\n', body);
            // The closing delimiter must be on the same line; otherwise a stray `\verb|` would
            // blank text up to some unrelated `|` further down.
            if (close == text.npos || (line_end != text.npos && line_end < close))
                continue;
            at = close + mark.size();
            blank(copy, {backslash, at});
        } else if (name == "begin") {
            const size_t open = latex::past_blanks(text, at);
            const size_t close = open < text.size() && text[open] == '{' ? text.find('}', open) : text.npos;
            if (close == text.npos)
                continue;
            const std::string_view environment = text.substr(open + 1, close - open - 1);
            if (!latex::verbatim(environment))
                continue;
            const std::string end = fmt::format("\\end{{{}}}", environment);
            const size_t found = text.find(end, close + 1);
            // An environment that is never closed hides the rest of the text.
            at = found == text.npos ? text.size() : found + end.size();
            blank(copy, {backslash, at});
        } else if (auto definition = std::ranges::find(definitions, name, &Definition::command);
                   definition != definitions.end()) {
            if (auto end = definition_end(text, at, definition->groups)) {
                at = *end;
                blank(copy, {backslash, at});
            }
        }
    }
    return copy;
}

/// The first `%` of `line` that no backslash escapes.
std::optional<size_t> comment_in(std::string_view line) {
    for (size_t at = line.find('%'); at != line.npos; at = line.find('%', at + 1)) {
        if (!latex::is_escaped_at(line, at))
            return at;
    }
    return std::nullopt;
}

// Finds the trimmed part's offsets from where its view points inside the untrimmed one. A range of
// blanks alone gives an empty range at its start.
Range trimmed(std::string_view text, Range range) {
    const std::string_view part = slice(text, range);
    const std::string_view inner = trim(part);
    if (inner.empty())
        return Range::at(range.start);
    const size_t start = range.start + static_cast<size_t>(inner.data() - part.data());
    return Range::sized(start, inner.size());
}

void scan_line(std::string_view text, std::string_view copy, Range line, std::vector<Todo>& notes) {
    const std::string_view content = slice(copy, line);
    const auto comment = comment_in(content);
    const size_t code_end = line.start + comment.value_or(content.size());
    // Searched up to the line's end only: searching on to the end of the text made a book take seconds.
    const std::string_view code = std::string_view(copy).substr(0, code_end);
    for (size_t at = code.find("\\todo", line.start); at != code.npos; at = code.find("\\todo", at + 5)) {
        const size_t after = at + 5;
        if (after < copy.size() && ascii::is_alpha(copy[after]))
            continue;
        const size_t open = latex::past_blanks(copy, skip_option(copy, latex::past_blanks(copy, after)));
        if (open >= copy.size() || copy[open] != '{')
            continue;
        // Looks through the whole copy, not just `code`, since a note may close on a later line.
        const auto close = latex::group_end(copy, open);
        if (!close)
            continue;
        notes.push_back({.text = std::string(trim(text.substr(open + 1, *close - open - 2))),
                         .start = at,
                         .end = *close,
                         .kind = Todo::Kind::Command});
    }
    if (!comment)
        return;
    const size_t percent = line.start + *comment;
    const std::string_view rest = slice(copy, {latex::past_blanks(copy, percent + 1), line.end});
    if (!rest.starts_with("TODO"))
        return;
    const size_t body = line.end - rest.size() + 4;
    const std::string_view words = trim_start(slice(text, {body, line.end}), ":");
    const bool alone = trim(slice(copy, {line.start, percent})).empty();
    notes.push_back({.text = std::string(trim(words)),
                     .start = percent,
                     .end = line.end,
                     .kind = alone ? Todo::Kind::CommentLine : Todo::Kind::TrailingComment});
}

/// Past the line break that ends the line holding `offset`, or the end of the text.
size_t next_line_start(std::string_view text, size_t offset) {
    // The text's size also means that no further line follows, which is how `lines_from` and
    // `nearest_text` read it.
    const size_t feed = text.find('\n', offset);
    return feed == text.npos ? text.size() : feed + 1;
}

// `Blank` is a line with only notes, a comment or nothing on it; `NoText` has something left, but
// no letter or digit outside the leading markup.
enum class Neighbour : std::uint8_t { Found, Blank, NoText };

/// Whether the line can carry the comment: its notes blanked out, it must hold more than markup.
std::pair<Neighbour, Range> neighbour(std::string_view text, std::span<const Todo> all, Range line) {
    std::string copy(slice(text, line));
    for (const Todo& todo : all) {
        // A note may run over several lines, so only its part on this line is blanked, moved to
        // offsets within the line.
        if (todo.range().overlaps(line) || line.contains(todo.start))
            blank(copy, todo.range().clamped_to(line) - line.start);
    }
    const Range inner = trimmed(copy, {0, copy.size()});
    const std::string_view shown = slice(copy, inner);
    if (shown.empty() || shown.starts_with('%'))
        return {Neighbour::Blank, {}};
    // Peels markup off the front until a round moves nothing. `\begin{figure}[ht]` loses the
    // command and its group, then the option, and has no text left. `\item[A] Buy milk` keeps `Buy
    // milk`.
    size_t at = 0;
    while (true) {
        const size_t before = at;
        at = skip_blanks(shown, at);
        for (std::string_view markup : {"\\begin", "\\end", "\\item"}) {
            if (shown.substr(at).starts_with(markup) &&
                (at + markup.size() >= shown.size() || !ascii::is_alpha(shown[at + markup.size()])))
                at += markup.size();
        }
        at = skip_blanks(shown, at);
        if (at < shown.size() && shown[at] == '[')
            at = skip_option(shown, at);
        else if (at < shown.size() && shown[at] == '{')
            at = latex::group_end(shown, at).value_or(shown.size());
        if (at == before)
            break;
    }
    const bool has_text = utf8::any_of(shown.substr(std::min(at, shown.size())),
                                       [](char32_t c) { return unicode::is_alphanumeric(c); });
    if (!has_text)
        return {Neighbour::NoText, {}};
    // The range covers the whole trimmed line, peeled markup included, moved back to offsets in
    // the text.
    return {Neighbour::Found, inner + line.start};
}

// Looks down first, past blank lines, up to text or a line of markup. Then it looks up, past
// markup too, and last of all below the markup that stopped it. A note between a paragraph and
// `\begin{figure}` thus goes to the paragraph, and to the figure's content only when nothing above
// has text.
std::optional<Range> nearest_text(std::string_view text, std::span<const Todo> all, Range removal) {
    std::optional<Range> found;
    // Found ends a search, and so does a line of markup alone below the note.
    const auto found_on = [&](Range line) {
        const auto [kind, range] = neighbour(text, all, line);
        if (kind == Neighbour::Found)
            found = range;
        return kind;
    };
    std::optional<size_t> stopped;
    lines_from(text, removal.end, Direction::Forward, [&](Range line) {
        const Neighbour kind = found_on(line);
        if (kind == Neighbour::NoText)
            stopped = line.end;
        return kind == Neighbour::Blank;
    });
    if (!found)
        lines_from(text, removal.start, Direction::Backward,
                   [&](Range line) { return found_on(line) != Neighbour::Found; });
    if (!found && stopped && next_line_start(text, *stopped) < text.size()) {
        lines_from(text, next_line_start(text, *stopped), Direction::Forward,
                   [&](Range line) { return found_on(line) != Neighbour::Found; });
    }
    return found;
}

/// The part of `text` from `start` to `end` that comes before a comment, trimmed.
Range code_before_comment(std::string_view text, size_t start, size_t end) {
    const std::string_view part = slice(text, {start, end});
    const auto comment = comment_in(part);
    return trimmed(text, {start, start + comment.value_or(part.size())});
}

}  // namespace

Range line_around(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    const size_t start = line_start(text, offset);
    size_t end = line_end(text, offset);
    // The `\r` of a `\r\n` break is not part of the line: offset 0 of `ab` with such a break gives
    // {0, 2}. The check against `start` keeps an empty line from reading the character before it.
    if (end < text.size() && end > start && text[end - 1] == '\r')
        --end;
    return {start, end};
}

void lines_from(std::string_view text, size_t offset, Direction direction,
                FunctionRef<bool(Range line)> visit) {
    if (direction == Direction::Forward) {
        // At least one line is visited, even in an empty text. The empty line after a final break
        // is not visited when the walk starts before it.
        for (size_t at = std::min(offset, text.size());; at = next_line_start(text, at)) {
            if (!visit(line_around(text, at)) || next_line_start(text, at) >= text.size())
                return;
        }
    }
    // `end - 1` is the break of the line before, or a character of the line that `offset` is
    // inside. At offset 0 there is nothing to visit.
    for (size_t end = std::min(offset, text.size()); end > 0;) {
        const Range line = line_around(text, end - 1);
        if (!visit(line))
            return;
        end = line.start;
    }
}

// Lines are split on the copy, whose breaks are those of `text`, and each is handed on without its
// `\r`, so that a comment's end excludes it too.
std::vector<Todo> scan(std::string_view text) {
    const std::string copy = blanked(text);
    std::vector<Todo> notes;
    for (size_t at = 0; at <= text.size();) {
        const size_t feed = copy.find('\n', at);
        size_t end = feed == copy.npos ? copy.size() : feed;
        if (end > at && copy[end - 1] == '\r')
            --end;
        scan_line(text, copy, {at, end}, notes);
        if (feed == copy.npos)
            break;
        at = feed + 1;
    }
    return notes;
}

// Tells three cases apart. A note alone on its lines takes those lines with it and comments on a
// neighbour. A note beside text on a single line comments on that text. One that runs over lines
// shared with other text is refused.
Result<Cut> conversion(std::string_view text, std::span<const Todo> all, const Todo& todo) {
    const Range first_line = line_around(text, todo.start);
    const Range last_line = line_around(text, todo.end);
    const bool multi_line = first_line.start != last_line.start;
    const Range after = code_before_comment(text, todo.end, last_line.end);
    const bool before_blank = trim(slice(text, {first_line.start, todo.start})).empty();

    const auto on_neighbour = [&](Range removal) -> Result<Cut> {
        // Text that overlaps the cut would be removed along with the note, so it can't carry the
        // comment.
        if (auto near = nearest_text(text, all, removal); near && !near->overlaps(removal))
            return Cut{removal, *near};
        return fail("{}", no_text_near);
    };

    if (before_blank) {
        if (multi_line && !after.empty())
            return fail("{}", spans_lines);
        if (after.empty()) {
            const auto comment = comment_in(slice(text, {todo.end, last_line.end}));
            const size_t end = comment ? todo.end + *comment : next_line_start(text, last_line.end);
            return on_neighbour({first_line.start, end});
        }
    } else if (multi_line) {
        return fail("{}", spans_lines);
    }

    size_t cut_from = todo.start;
    if (todo.kind == Todo::Kind::Command) {
        const bool space_before = todo.start > 0 && text[todo.start - 1] == ' ';
        const bool space_after = todo.end < text.size() &&
                                 (text[todo.end] == ' ' || text[todo.end] == '\n' || text[todo.end] == '\r');
        if (space_before && space_after)
            --cut_from;
    } else {
        while (cut_from > first_line.start && (text[cut_from - 1] == ' ' || text[cut_from - 1] == '\t'))
            --cut_from;
        // A `%` directly after text keeps TeX from reading the line break as a space. It stays and
        // only the words after it go, or the output would gain a space.
        if (cut_from == todo.start && cut_from > first_line.start)
            cut_from = todo.start + 1;
    }
    const Range removal{cut_from, todo.end};
    // Text before the note is preferred; text after it is used only when the note comes first on
    // the line.
    Range comment = trimmed(text, {first_line.start, todo.start});
    if (comment.empty())
        comment = after;
    if (comment.empty())
        return on_neighbour(removal);
    if (comment.overlaps(removal))
        return fail("{}", no_text_near);
    return Cut{removal, comment};
}

}  // namespace quorbin::application::review::todos
