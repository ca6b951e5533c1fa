/*
 * Turns a compile's diagnostics into marks on the current text of one file. The log is read first
 * for the commands it calls undefined, by TeX line, because `place` looks them up there and not in
 * a card's message. Each card that fits the file and its line count is then searched for in its
 * line, by command, key or file name. What is found becomes an underlined range; an error without
 * a place underlines its whole line, a warning without one sets the row's icon, and a bad box
 * highlights the row.
 */
#include "latex/marks/log_marks.h"

#include "core/logs/report.h"
#include "latex/document/tex_lines.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::latex::marks {
namespace {

using codecheck::Severity;

bool is_command_char(char c) {
    return ascii::is_alpha(static_cast<unsigned char>(c)) || c == '@';
}

/// The last command in a log line's context, such as `\foo` in "l.3 Some \foo".
std::optional<std::string_view> last_command(std::string_view context) {
    // Searches from the end, because TeX breaks the context line right after the command it
    // stopped at. A backslash with no name behind it is passed over, so `\foo \%` gives `\foo`.
    for (std::size_t at = context.size(); at-- > 0;) {
        if (context[at] != '\\')
            continue;
        std::size_t end = at + 1;
        while (end < context.size() && is_command_char(context[end]))
            ++end;
        if (end > at + 1)
            return context.substr(at, end - at);
    }
    return std::nullopt;
}

/// Whether `line` reports an undefined command, in TeX's own form or in the "file:line: " form that
/// `-file-line-error` gives it.
bool reports_undefined(std::string_view line) {
    constexpr std::string_view message = "Undefined control sequence";
    if (line.starts_with("! ") && line.substr(2).starts_with(message))
        return true;
    // "./chapters/intro.tex:12: Undefined control sequence."
    const auto at = line.find(fmt::format(": {}", message));
    if (at == std::string_view::npos)
        return false;
    // `rfind` gets the colon before the line number even when the path has one of its own:
    // `C:/a.tex:12` gives "12". Without a colon `number` is empty and the result is false,
    // although `npos` passes `colon > 0`.
    const std::string_view place = line.substr(0, at);
    const auto colon = place.rfind(':');
    const std::string_view number = colon == std::string_view::npos ? "" : place.substr(colon + 1);
    return colon > 0 && !number.empty() &&
           std::ranges::all_of(number, [](char c) { return ascii::is_digit(c); });
}

/// For each TeX line number, the first command that the log calls undefined there.
std::map<std::uint32_t, std::string_view> undefined_commands(std::span<const std::string> log) {
    // The views point into `log`, so the strings there must outlive the map. If a line is reported
    // more than once, `try_emplace` keeps the first command.
    std::map<std::uint32_t, std::string_view> commands;
    for (std::size_t at = 0; at + 1 < log.size(); ++at) {
        if (!reports_undefined(log[at]))
            continue;
        const std::string_view next = log[at + 1];
        if (!next.starts_with("l."))
            continue;
        const auto space = next.find(' ');
        if (space == std::string_view::npos)
            continue;
        // In `l.3 Some \foo` the space is at 3, so the number is the one character from 2 on.
        const auto number = parse_integer<std::uint32_t>(next.substr(2, space - 2));
        if (!number)
            continue;
        if (const auto command = last_command(next.substr(space + 1)))
            commands.try_emplace(*number, *command);
    }
    return commands;
}

/// The first `command` of `line` that is not the start of a longer name.
std::optional<Range> find_command(std::string_view line, std::string_view command) {
    // In `\foobar \foo`, a search for `\foo` passes over the match at 0, since a letter follows
    // it, and gives 8 to 12.
    for (std::size_t at = line.find(command); at != std::string_view::npos;
         at = line.find(command, at + command.size())) {
        const std::size_t end = at + command.size();
        if (end == line.size() || !ascii::is_alpha(static_cast<unsigned char>(line[end])))
            return Range{at, end};
    }
    return std::nullopt;
}

std::optional<Range> place_file(std::string_view line, std::string_view message) {
    const auto name = between(message, "File `", "' not found");
    if (!name)
        return std::nullopt;
    if (const auto found = key_in(line, *name))
        return found;
    // LaTeX may add an extension that the source leaves out: for `intro.tex`, this second try
    // finds `\input{intro}`.
    const auto dot = name->rfind('.');
    return dot == std::string_view::npos ? std::nullopt : key_in(line, name->substr(0, dot));
}

// `card.line` must be set, as the filter in `compile_marks` ensures. The result counts from the
// start of `line`, not of the text.
std::optional<Range> place(std::string_view line, const core::TeXError& card,
                           const std::map<std::uint32_t, std::string_view>& undefined) {
    const std::string_view message = card.message;
    if (message.starts_with("Undefined control sequence")) {
        if (const auto command = undefined.find(*card.line); command != undefined.end())
            return find_command(line, command->second);
    }
    for (const std::string_view opener : {"Reference `", "Citation `"}) {
        if (!message.contains(opener))
            continue;
        if (const auto key = between(message, opener, "'"))
            return key_in(line, *key);
        break;
    }
    return place_file(line, message);
}

std::vector<std::size_t> line_starts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        starts.push_back(at + 1);
    return starts;
}

/// The editor's line, from 0, that holds `offset`.
std::size_t row_of(std::span<const std::size_t> line_starts, std::size_t offset) {
    // Takes the last start that is not past `offset`: with starts 0 and 2, offset 2 gives row 1.
    // The leading 0 in the list keeps the result from going below 0.
    return static_cast<std::size_t>(std::ranges::upper_bound(line_starts, offset) - line_starts.begin()) - 1;
}

}  // namespace

LogMarks compile_marks(std::span<const std::string> log_lines, std::span<const core::logs::Card> cards,
                       std::string_view path, std::string_view text) {
    const auto undefined = undefined_commands(log_lines);
    // The cards count lines as TeX does; the marks on whole lines go on the editor's.
    const auto starts = tex_line_starts(std::array{text});
    const auto rows = line_starts(text);
    LogMarks result;
    for (const core::logs::Card& card : cards) {
        // Lines of cards count from 1, so a 0 must be turned away before 1 is subtracted.
        if (!card.line || *card.line < 1 || *card.line - 1 >= starts.size() || card.project_file != path)
            continue;
        const std::size_t line_number = *card.line - 1;
        const std::size_t start = starts[line_number];
        const std::size_t row = row_of(rows, start);
        if (card.kind == core::DiagnosticKind::BadBox) {
            result.rows[row].highlight = true;
            continue;
        }
        const std::size_t end = line_number + 1 < starts.size() ? starts[line_number + 1] : text.size();
        const std::string_view line = trim_end(text.substr(start, end - start), "\n");
        // Leaves the carriage return out, so that a mark on the whole line ends before it.
        const std::string_view bare = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        const bool error = card.kind == core::DiagnosticKind::Error;
        auto range = place(bare, card, undefined);
        if (!range && error)
            range = Range{0, bare.size()};
        if (!range) {
            result.rows[row].icon = true;
            continue;
        }
        result.marks.push_back({{start + range->start, start + range->end},
                                error ? Severity::Error : Severity::Warning,
                                card.message});
    }
    return result;
}

std::optional<Range> key_in(std::string_view line, std::string_view key) {
    // An empty key would be found at the same offset again and again, as the next search starts
    // `key.size()` further on.
    if (key.empty())
        return std::nullopt;
    for (std::size_t at = line.find(key); at != std::string_view::npos;
         at = line.find(key, at + key.size())) {
        const std::string_view before = line.substr(0, at);
        const std::string_view after = line.substr(at + key.size());
        const auto last = std::ranges::find_if_not(before.rbegin(), before.rend(), ascii::is_space);
        const auto first = std::ranges::find_if_not(after, ascii::is_space);
        // White space around an item is allowed, but both delimiters must be on this line. In
        // `\cite{ab, a}` the key `a` fails at 6, where `b` follows, and matches at 10.
        if (last != before.rend() && (*last == '{' || *last == ',') && first != after.end() &&
            (*first == ',' || *first == '}'))
            return Range{at, at + key.size()};
    }
    return std::nullopt;
}

std::optional<std::string_view> between(std::string_view text, std::string_view open,
                                        std::string_view close) {
    const auto start = text.find(open);
    if (start == std::string_view::npos)
        return std::nullopt;
    // `close` is looked for only behind `open`, so one that stands earlier doesn't count.
    const std::string_view rest = text.substr(start + open.size());
    const auto end = rest.find(close);
    if (end == std::string_view::npos)
        return std::nullopt;
    return rest.substr(0, end);
}

}  // namespace quorbin::latex::marks
