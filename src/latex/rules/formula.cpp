#include "latex/rules/formula.h"

#include "latex/editing/lines.h"
#include "latex/rules/keys.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::rules::formula {
namespace {

using projection::ConstructRole;
using namespace std::string_view_literals;

/// The environments whose rows `\\` ends, as a display or inside one.
constexpr std::array row_environments{
    "align"sv,   "align*"sv,   "alignat"sv,     "alignat*"sv, "flalign"sv,   "flalign*"sv, "gather"sv,
    "gather*"sv, "multline"sv, "multline*"sv,   "eqnarray"sv, "eqnarray*"sv, "xalignat"sv, "xxalignat"sv,
    "split"sv,   "aligned"sv,  "alignedat"sv,   "gathered"sv, "multlined"sv, "cases"sv,    "cases*"sv,
    "dcases"sv,  "dcases*"sv,  "rcases"sv,      "matrix"sv,   "pmatrix"sv,   "bmatrix"sv,  "Bmatrix"sv,
    "vmatrix"sv, "Vmatrix"sv,  "smallmatrix"sv, "array"sv,    "subarray"sv,
};

bool takes_rows(std::string_view environment) {
    return std::ranges::find(row_environments, environment) != row_environments.end();
}

/// A display's markup and its body, in chunk offsets.
struct Display {
    std::size_t start = 0;
    std::size_t end = 0;
    Range body;
    /// Empty for `\[ … \]` and `$$ … $$`.
    std::string_view environment;
};

/// Past the arguments that follow `at` directly, such as an array's columns.
std::size_t past_arguments(std::string_view text, std::size_t at, std::size_t limit) {
    while (at < limit && (text[at] == '{' || text[at] == '[')) {
        const char open = text[at];
        const char close = open == '{' ? '}' : ']';
        std::size_t depth = 0;
        std::size_t i = at;
        for (; i < limit; ++i) {
            if (text[i] == '\\') {
                ++i;
                continue;
            }
            if (text[i] == open)
                ++depth;
            else if (text[i] == close && --depth == 0)
                break;
        }
        if (i >= limit)
            return at;
        at = i + 1;
    }
    return at;
}

std::optional<Display> display_of(std::string_view text, const projection::Occurrence& entry) {
    std::size_t start = std::min<std::size_t>(entry.start.value(), text.size());
    std::size_t end = std::min<std::size_t>(entry.end.value(), text.size());
    while (start < end && ascii::is_whitespace(text[start]))
        ++start;
    while (end > start && ascii::is_whitespace(text[end - 1]))
        --end;
    const std::string_view markup = text.substr(start, end - start);
    constexpr std::size_t delimiter = 2;
    if (markup.size() >= 2 * delimiter && ((markup.starts_with("\\[") && markup.ends_with("\\]")) ||
                                           (markup.starts_with("$$") && markup.ends_with("$$"))))
        return Display{start, end, {start + delimiter, end - delimiter}, {}};
    constexpr std::string_view begin = "\\begin{";
    if (!markup.starts_with(begin))
        return std::nullopt;
    const std::size_t close = markup.find('}', begin.size());
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = markup.substr(begin.size(), close - begin.size());
    const std::string closing = "\\end{" + std::string(name) + "}";
    if (!markup.ends_with(closing) || markup.size() < close + 1 + closing.size())
        return std::nullopt;
    return Display{start, end, {start + close + 1, end - closing.size()}, name};
}

/// What a row break at `at` would meet.
struct RowPlace {
    /// `at` stands in the rows of an environment that takes them, outside every group in them.
    bool rows = false;
    /// Only white space and comments stand between `at` and the start of its row.
    bool row_started = true;
};

/// Reads the display's body up to `at`, through the environments, groups and `\left … \right` fences that
/// open and close in it.
RowPlace row_place(std::string_view text, const Display& display, std::size_t at) {
    struct Frame {
        std::string_view environment;
        int groups = 0;
        int fences = 0;
    };
    std::vector<Frame> frames{{display.environment}};
    int groups = 0;
    int fences = 0;
    bool started = true;
    std::size_t i = past_arguments(text, display.body.start, at);
    while (i < at) {
        const char c = text[i];
        if (c == '%') {
            i = editing::line_end(text, i);
            continue;
        }
        if (c == '{' || c == '}') {
            groups += c == '{' ? 1 : -1;
            started = false;
            ++i;
            continue;
        }
        if (c != '\\') {
            started = started && ascii::is_whitespace(c);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < at && ascii::is_alpha(text[j]))
            ++j;
        if (j == i + 1) {
            // A control symbol; `\\` ends the row, with its star and its space below.
            if (j < at && text[j] == '\\') {
                started = true;
                j = j + 1 < at && text[j + 1] == '*' ? j + 2 : j + 1;
                i = j < at && text[j] == '[' ? past_arguments(text, j, at) : j;
                continue;
            }
            started = false;
            i = std::min(j + 1, at);
            continue;
        }
        const std::string_view word = text.substr(i + 1, j - i - 1);
        if ((word == "begin" || word == "end") && j < at && text[j] == '{') {
            const std::size_t close = text.find('}', j);
            if (close != std::string_view::npos && close < at) {
                const std::string_view name = text.substr(j + 1, close - j - 1);
                if (word == "begin") {
                    frames.push_back({name, groups, fences});
                    started = true;
                    i = past_arguments(text, close + 1, at);
                    continue;
                }
                if (frames.size() > 1 && frames.back().environment == name)
                    frames.pop_back();
                started = false;
                i = close + 1;
                continue;
            }
        }
        if (word == "left")
            ++fences;
        else if (word == "right")
            fences = std::max(0, fences - 1);
        started = false;
        i = j;
    }
    const Frame& inner = frames.back();
    return {takes_rows(inner.environment) && groups == inner.groups && fences == inner.fences, started};
}

/// The end of the row break that follows `at` past blanks, on its line or at the start of the next, with its
/// star and its spacing argument.
std::optional<std::size_t> row_break_ahead(std::string_view text, std::size_t at, std::size_t limit) {
    const auto blanks = [&](std::size_t i) {
        while (i < limit && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        return i;
    };
    std::size_t i = blanks(at);
    if (i < limit && text[i] == '\r')
        ++i;
    if (i < limit && text[i] == '\n')
        i = blanks(i + 1);
    if (!text.substr(i, limit - i).starts_with("\\\\"))
        return std::nullopt;
    i += 2;
    if (i < limit && text[i] == '*')
        ++i;
    const std::size_t spacing = blanks(i);
    return spacing < limit && text[spacing] == '[' ? past_arguments(text, spacing, limit) : i;
}

/// Enter at the end of a row already ended, whose line ends at `line_end`: the next line's text takes the
/// caret where it closes the environment, else a row of its own, with its row break, opens below, written in
/// place of `replaced`.
Edit row_after(std::string_view text, std::size_t base, const Display& display, std::size_t line_end,
               Range replaced) {
    const auto next = editing::line_after(text, line_end);
    if (!next || next->start > display.body.end)
        return Edit::select(Range::at(base + replaced.end));
    const std::size_t next_indent = editing::line_indent(text.substr(next->start));
    const std::size_t next_text = next->start + next_indent;
    if (next_text >= display.body.end || text.substr(next_text).starts_with("\\end{"))
        return Edit::select(Range::at(base + next_text));
    const std::string row = "\n" + std::string(text.substr(next->start, next_indent));
    return Edit{row + " \\\\",
                {base + replaced.start, base + replaced.end},
                Range::at(base + replaced.start + row.size())};
}

bool is_display(std::string_view environment) {
    const auto* construct = projection::construct::environment(environment);
    return construct && construct->role == ConstructRole::DisplayMath;
}

/// The outermost display around `start`..`end` that the chunk's own source opens and closes, read from the
/// source where the view keeps no record of it: one that the preambles' `markers` open and close, such as
/// `\be … \ee`, and with `any`, any other, as in an environment that the view shows as its source.
std::optional<Display>
display_in_source(std::string_view text, std::size_t start, std::size_t end,
                  const std::map<std::string, projection::EnvironmentMarker, std::less<>>& markers,
                  bool any) {
    struct Open {
        std::size_t start = 0;
        std::size_t body = 0;
        std::string_view environment;
        /// `\[` or `$$`; empty for an environment.
        std::string_view close;
    };
    std::optional<Open> open;
    bool inline_math = false;
    for (std::size_t i = 0; i < text.size();) {
        // A display must open before the caret.
        if (!open && i >= start)
            return std::nullopt;
        const char c = text[i];
        if (c == '%') {
            i = editing::line_end(text, i);
            continue;
        }
        if (c == '$') {
            const bool dollars = !inline_math && i + 1 < text.size() && text[i + 1] == '$';
            if (dollars && !open && any) {
                open = Open{i, i + 2, {}, "$$"};
            } else if (dollars && open && open->close == "$$") {
                if (i >= end)
                    return Display{open->start, i + 2, {open->body, i}, {}};
                open.reset();
            } else if (!dollars && !open) {
                inline_math = !inline_math;
            }
            i += dollars ? 2 : 1;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            ++i;
            continue;
        }
        const char next = text[i + 1];
        if (!ascii::is_alpha(next)) {
            if (next == '[' && !open && any)
                open = Open{i, i + 2, {}, "\\]"};
            else if (next == ']' && open && open->close == "\\]") {
                if (i >= end)
                    return Display{open->start, i + 2, {open->body, i}, {}};
                open.reset();
            }
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && ascii::is_alpha(text[j]))
            ++j;
        const std::string_view word = text.substr(i + 1, j - i - 1);
        if (word == "verb" && j < text.size()) {
            const std::size_t delimiter = text[j] == '*' ? j + 1 : j;
            const std::size_t verb_end =
                delimiter < text.size() ? text.find(text[delimiter], delimiter + 1) : std::string_view::npos;
            if (verb_end == std::string_view::npos)
                break;
            i = verb_end + 1;
            continue;
        }
        if ((word == "begin" || word == "end") && j < text.size() && text[j] == '{') {
            const std::size_t close = text.find('}', j);
            if (close == std::string_view::npos)
                break;
            const std::string_view name = text.substr(j + 1, close - j - 1);
            if (word == "begin" && !open) {
                const auto* construct = projection::construct::environment(name);
                const auto role = construct ? construct->role : ConstructRole::DefinitionLike;
                if (role == ConstructRole::DisplayMath && any) {
                    open = Open{i, close + 1, name, {}};
                } else if (role == ConstructRole::Verbatim) {
                    // Its text is no formula, whatever it holds.
                    const std::size_t verbatim_end = text.find("\\end{" + std::string(name) + "}", close);
                    if (verbatim_end == std::string_view::npos)
                        break;
                    i = verbatim_end + 1;
                    continue;
                }
            } else if (word == "end" && open && open->close.empty() && name == open->environment) {
                if (i >= end)
                    return Display{open->start, close + 1, {open->body, i}, name};
                open.reset();
            }
            i = close + 1;
            continue;
        }
        if (const auto marker = markers.find(word); marker != markers.end()) {
            const std::string_view name = marker->second.environment;
            if (marker->second.begins && !open && is_display(name)) {
                open = Open{i, j, name, {}};
            } else if (!marker->second.begins && open && open->close.empty() && name == open->environment) {
                if (i >= end)
                    return Display{open->start, j, {open->body, i}, name};
                open.reset();
            }
        }
        i = j;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> inline_end(const projection::Projection& projection, std::size_t chunk,
                                      std::size_t start, std::size_t end) {
    const std::size_t base = projection.chunks()[chunk].start().value();
    if (start < base)
        return std::nullopt;
    const auto view = projection.view(chunk);
    std::optional<std::size_t> found;
    for (const auto& entry : view->constructs)
        if (entry.construct && entry.construct->role == ConstructRole::InlineMath &&
            entry.start.value() < start - base && end - base < entry.end.value())
            found = std::max(found.value_or(0), base + entry.end.value());
    return found;
}

std::optional<Edit> enter_in_display(const projection::Projection& projection, std::size_t chunk,
                                     std::size_t start, std::size_t end, bool shown_as_source) {
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    if (start < base || end > base + text.size())
        return std::nullopt;
    const std::size_t s = start - base;
    const std::size_t e = end - base;
    const auto view = projection.view(chunk);
    std::optional<Display> display;
    for (const auto& entry : view->constructs) {
        if (!entry.construct || entry.construct->role != ConstructRole::DisplayMath)
            continue;
        if (const auto found = display_of(text, entry);
            found && found->start < s && e < found->end && (!display || found->start > display->start))
            display = found;
    }
    const auto& markers = projection.declared().environment_markers;
    if (!display && (shown_as_source || !markers.empty()))
        display = display_in_source(text, s, e, markers, shown_as_source);
    if (!display)
        return std::nullopt;
    const Edit nothing = Edit::select(Range::at(end));
    if (s < display->body.start || e > display->body.end)
        return nothing;

    const std::size_t line = line_start(text, s);
    const std::size_t line_end = editing::line_end(text, e);
    // What follows the caret in a comment is the comment's: the line breaks where its code ends, as at the
    // line's end.
    const std::size_t code_end = line + editing::uncommented(text.substr(line, line_end - line)).size();
    const bool in_comment = code_end < line_end && s >= code_end;
    if (in_comment && s != e)
        return nothing;
    const bool text_before = !ascii::all_whitespace(text.substr(line, s - line));
    const bool text_after = !in_comment && !ascii::all_whitespace(text.substr(e, line_end - e));
    const std::string indent(keys::indent_before(text, s));
    const auto place = row_place(text, *display, s);
    if (!place.rows) {
        // A line break of the source is a space in a formula, but a line left blank ends it.
        if (text_before && text_after)
            return insert(start, end, "\n" + indent);
        return nothing;
    }
    if (s == e && !place.row_started) {
        // Where the row already ends at a row break ahead of the caret, the caret goes on past it to the row
        // after, rather than leave an empty row between the two breaks.
        if (const auto ended = row_break_ahead(text, in_comment ? line_end : s, display->body.end)) {
            const std::size_t ended_line_end = editing::line_end(text, *ended);
            const std::size_t row = *ended + editing::line_indent(text.substr(*ended));
            if (row == ended_line_end)
                return row_after(text, base, *display, ended_line_end, Range::at(ended_line_end));
            return insert(base + *ended, base + row, "\n" + std::string(keys::indent_before(text, *ended)));
        }
    }
    if (text_after) {
        if (!place.row_started)
            return insert(start, end, "\\\\\n" + indent);
        // Where a row starts no break is written; after a row break on the same line, the row that follows
        // goes on a line of its own.
        return text_before ? insert(start, end, "\n" + indent) : nothing;
    }
    if (place.row_started)
        return row_after(text, base, *display, line_end, in_comment ? Range::at(line_end) : Range{s, e});
    // At the end of an open row the row break ends it and the next line's text takes the caret, as a line
    // holding only the indentation would be blank. In a comment the break goes before the comment and the
    // blanks in front of it.
    const auto next = editing::line_after(text, line_end);
    if (!next || next->start > display->body.end)
        return nothing;
    const std::size_t next_text = next->start + editing::line_indent(text.substr(next->start));
    Range replaced{s, e};
    if (in_comment) {
        std::size_t at = code_end;
        while (at > line && (text[at - 1] == ' ' || text[at - 1] == '\t'))
            --at;
        replaced = Range::at(at);
    }
    return Edit{"\\\\",
                {base + replaced.start, base + replaced.end},
                Range::at(base + next_text - replaced.size() + 2)};
}

}  // namespace quorbin::latex::rules::formula
