#include "latex/rules/formula.h"

#include "latex/editing/lines.h"
#include "latex/rules/keys.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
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
                                     std::size_t start, std::size_t end) {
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
    if (!display)
        return std::nullopt;
    const Edit nothing = Edit::select(Range::at(end));
    if (s < display->body.start || e > display->body.end)
        return nothing;

    const std::size_t line = line_start(text, s);
    const std::size_t line_end = editing::line_end(text, e);
    const bool text_before = !ascii::all_whitespace(text.substr(line, s - line));
    const bool text_after = !ascii::all_whitespace(text.substr(e, line_end - e));
    const std::string indent(keys::indent_before(text, s));
    const auto place = row_place(text, *display, s);
    if (!place.rows) {
        // A line break of the source is a space in a formula, but a line left blank ends it.
        if (text_before && text_after)
            return insert(start, end, "\n" + indent);
        return nothing;
    }
    if (text_after) {
        if (!place.row_started)
            return insert(start, end, "\\\\\n" + indent);
        // Where a row starts no break is written; after a row break on the same line, the row that follows
        // goes on a line of its own.
        return text_before ? insert(start, end, "\n" + indent) : nothing;
    }
    // At the end of a line, a line holding only the indentation would be blank: the next line's text is where
    // the new row starts, or, before another row, a row of its own is opened with its row break.
    const auto next = editing::line_after(text, line_end);
    if (!next || next->start > display->body.end)
        return nothing;
    const std::size_t taken = end - start;
    const std::size_t next_indent = editing::line_indent(text.substr(next->start));
    const std::size_t next_text = next->start + next_indent;
    if (!place.row_started)
        return Edit{"\\\\", {start, end}, Range::at(base + next_text - taken + 2)};
    if (next_text >= display->body.end || text.substr(next_text).starts_with("\\end{"))
        return Edit::select(Range::at(base + next_text));
    const std::string row = "\n" + std::string(text.substr(next->start, next_indent));
    return Edit{row + " \\\\", {start, end}, Range::at(start + row.size())};
}

}  // namespace quorbin::latex::rules::formula
