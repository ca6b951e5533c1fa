/*
 * Reads a figure environment into its fields, writes changed fields back, and builds new figures.
 * `parse` collects the commands of the body with `scan_body`, refuses layouts that the fields
 * can't describe, and keeps byte ranges in a `Float`. Those ranges hold only for the text that was
 * parsed, so `Float::rewrite` must get that same text. It gathers its changes in offsets of that
 * text and leaves it to `applied` to carry them out together, so that what no change touches stays
 * as written. `insert` needs no parsed figure: it writes the lines, has `editing::placed` fit them
 * in, and then works out the caret.
 */
#include "latex/figures/figure_float.h"

#include "latex/editing/blocks.h"
#include "latex/editing/lines.h"
#include "latex/scanner/lexical.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <vector>

namespace quorbin::latex::figures {

namespace {

constexpr std::string_view image_command = "\\includegraphics";
// Each of these is read as the full width, but `width_option` writes only `\linewidth`, so a
// changed width also changes the macro.
constexpr std::array<std::string_view, 4> width_macros{"\\linewidth", "\\textwidth", "\\columnwidth",
                                                       "\\hsize"};
// Compared both with command names and with the names in `\begin` and `\end`, which is why
// environments and commands share one list.
constexpr std::array<std::string_view, 10> nested_layouts{
    "input",    "figure",    "figure*",    "tabular",     "subfloat",
    "minipage", "subfigure", "includepdf", "tikzpicture", "subcaptionbox",
};

constexpr std::string_view not_a_figure = "This is not a figure.";
constexpr std::string_view no_end = "This figure has no end.";
constexpr std::string_view nested =
    "This figure holds more than one image or a nested layout. Edit it as LaTeX.";
constexpr std::string_view caption_without_text = "The caption of this figure has no text. Edit it as LaTeX.";
constexpr std::string_view label_without_key = "The label of this figure has no key. Edit it as LaTeX.";
constexpr std::string_view image_without_file =
    "An \\includegraphics in this figure has no file. Edit it as LaTeX.";
constexpr std::string_view several_captions =
    "This figure has more than one caption or label. Edit it as LaTeX.";
constexpr std::string_view not_one_image = "This figure does not hold exactly one image. Edit it as LaTeX.";
constexpr std::string_view label_in_caption = "This figure's label is inside its caption. Edit it as LaTeX.";

bool is_nested_layout(std::string_view name) {
    return std::ranges::count(nested_layouts, name) > 0;
}

/// The part of an option before its first `=`, trimmed; the whole option if it has none.
std::string_view key_of(std::string_view option) {
    return trim(option.substr(0, option.find('=')));
}

/// The brace argument of the command whose name ends at `after_name`, past any bracket groups.
std::optional<Command> command_at(std::string_view text, size_t backslash, size_t after_name) {
    size_t at = after_name;
    while (const auto brackets = delimited(text, at, '[', ']'))
        at = brackets->second;
    const auto braces = delimited(text, at, '{', '}');
    if (!braces)
        return std::nullopt;
    // The pair from `delimited` includes the braces: the span runs from the backslash past the
    // closing brace, while the argument is only what lies between them.
    return Command{{backslash, braces->second}, {braces->first + 1, braces->second - 1}};
}

struct Scan {
    std::vector<Command> captions;
    std::vector<Command> labels;
    std::vector<Command> images;
};

/// Reads the commands of the float's body, between its opening and the `\end` at `end`.
Result<Scan> scan_body(std::string_view text, size_t start, size_t end) {
    Scan found;
    size_t at = start;
    while (at < end) {
        if (text[at] != '\\') {
            // Passes a whole comment at once, so commands that are commented out are not found.
            at = skip(text, at);
            continue;
        }
        const size_t backslash = at;
        size_t after_name = past_letters(text, at + 1);
        // No letters follow the backslash, as in `\%` or `\\`. Both characters are passed
        // together, so the second can't start a comment or a command.
        if (after_name == at + 1) {
            at = skip(text, at);
            continue;
        }
        const auto name = slice(text, {at + 1, after_name});
        // A star belongs to the name, so `\caption*` counts as a caption.
        if (byte_at(text, after_name) == '*')
            ++after_name;
        // Moves past the name only, not the arguments, so the scan goes on inside them. That is
        // how a label within a caption is found, which `parse` must detect.
        at = after_name;

        if (name == "caption" || name == "label" || name == "includegraphics") {
            const auto command = command_at(text, backslash, after_name);
            if (name == "caption") {
                if (!command)
                    return fail("{}", caption_without_text);
                found.captions.push_back(*command);
            } else if (name == "label") {
                if (!command)
                    return fail("{}", label_without_key);
                found.labels.push_back(*command);
            } else {
                if (!command)
                    return fail("{}", image_without_file);
                found.images.push_back(*command);
            }
        } else if (name == "begin" || name == "end") {
            if (const auto braces = delimited(text, after_name, '{', '}'))
                if (is_nested_layout(trim(slice(text, {braces->first + 1, braces->second - 1}))))
                    return fail("{}", nested);
        } else if (is_nested_layout(name)) {
            return fail("{}", nested);
        }
    }
    return found;
}

// The range is in offsets of the original text, whatever other changes there are.
struct Change {
    std::string text;
    Range range;
    /// A removal that takes its whole line with it when it leaves the line blank.
    bool drops_line = false;
};

/// The line around `offset` with its line feed.
Range line_with_break(std::string_view text, size_t offset) {
    const size_t line_feed = text.find('\n', offset);
    return {line_start(text, offset), line_feed == std::string_view::npos ? text.size() : line_feed + 1};
}

std::string applied(std::string_view text, std::vector<Change> changes) {
    std::vector<Range> dropped_lines;
    for (const auto& change : changes) {
        if (!change.drops_line)
            continue;
        // The line goes only if each change within it is a removal of this kind and nothing but
        // blanks would be left. A replacement or an insertion in the same line keeps it.
        const Range line = line_with_break(text, change.range.start);
        std::vector<const Change*> inside;
        for (const auto& other : changes)
            if (line.contains(other.range))
                inside.push_back(&other);
        if (!std::ranges::all_of(inside, &Change::drops_line))
            continue;
        // Worked from the back, so that the offsets of the changes nearer the line's start still
        // fit the copy.
        std::ranges::sort(inside, std::greater{}, [](const Change* c) { return c->range.start; });
        std::string copy(slice(text, line));
        for (const auto* other : inside)
            copy.replace(other->range.start - line.start, other->range.size(), other->text);
        // A line that reaches the end of the text is kept. Two removals in one line, such as a
        // caption and its label, record the line once.
        if (is_blank(copy) && line.end < text.size() && std::ranges::count(dropped_lines, line) == 0)
            dropped_lines.push_back(line);
    }
    // The removal of the line stands in for the changes inside it; with both, the ranges would
    // overlap and a replacement would hit the wrong bytes.
    std::erase_if(changes, [&](const Change& change) {
        return std::ranges::any_of(dropped_lines, [&](Range line) { return line.contains(change.range); });
    });
    for (const Range line : dropped_lines)
        changes.push_back({"", line});

    // The changes are applied from last to first, so earlier offsets stay right. Because the sort
    // is stable, insertions at one offset end up in the order in which they were added.
    std::ranges::stable_sort(changes, {},
                             [](const Change& c) { return std::pair(c.range.start, c.range.end); });
    std::string result(text);
    for (const auto& change : changes | std::views::reverse)
        result.replace(change.range.start, change.range.size(), change.text);
    return result;
}

/// The inside of an option list with its width set to `width`, or without one.
std::string with_width(std::string_view inside, std::optional<float> width) {
    std::vector<std::string> pieces;
    bool rewritten = false;
    for (const auto piece : split(inside, ',')) {
        // Options other than the width are kept as written. The first width is replaced in place
        // with its leading blanks: `angle=90, width=5cm` at full width becomes `angle=90,
        // width=\linewidth`. Further widths are dropped, and without a new width each of them is.
        if (key_of(piece) != "width") {
            pieces.emplace_back(piece);
        } else if (width && !rewritten) {
            pieces.push_back(std::string(piece.substr(0, piece.size() - trim_start(piece).size())) +
                             width_option(*width));
            rewritten = true;
        }
    }
    // No width was there to replace, so it goes first. Blank pieces are removed before that, or an
    // empty list `[]` would end up with a stray comma.
    if (width && !rewritten) {
        std::erase_if(pieces, [](const std::string& piece) { return is_blank(piece); });
        pieces.insert(pieces.begin(), width_option(*width));
    }
    return join(pieces, ",");
}

// The comment counts as the label's only if the label opens its line; otherwise it may belong to
// what stands before. The blanks before the `%` are part of the result, so `\label{a} % note`
// gives ` % note`.
std::string_view trailing_comment(std::string_view text, const Command& label) {
    const Range line = editing::line_at(text, label.span.start);
    if (!is_blank(slice(text, {line.start, label.span.start})))
        return {};
    const auto rest = slice(text, {label.span.end, line.end});
    return trim_start(rest).starts_with('%') ? rest : std::string_view{};
}

}  // namespace

size_t skip(std::string_view text, size_t offset) {
    // Moves on even at the end of the text, so that a loop over offsets can't stand still.
    if (offset >= text.size())
        return offset + 1;
    if (text[offset] == '%') {
        const size_t line_feed = text.find('\n', offset);
        // Stops at the line feed and not after it, so the caller still sees the line break.
        return line_feed == std::string_view::npos ? text.size() : line_feed;
    }
    // A backslash takes the next character with it, so `\{`, `\]` and `\%` don't act as a
    // delimiter or a comment.
    if (text[offset] == '\\' && offset + 1 < text.size())
        return past_character(text, offset + 1);
    return past_character(text, offset);
}

std::optional<std::pair<size_t, size_t>> delimited(std::string_view text, size_t offset, char open,
                                                   char close) {
    const size_t start = past_blanks(text, offset);
    if (byte_at(text, start) != open)
        return std::nullopt;
    // Braces nest, but brackets don't: a second `[` is plain text and the first `]` outside braces
    // closes the group. In `[a={]}]` the brace group is passed as a whole, so the result is 0 to
    // 7, both brackets included. A brace group that doesn't close makes the whole search fail.
    const bool brackets = open == '[';
    size_t depth = 0;
    size_t at = start;
    while (at < text.size()) {
        const char c = text[at];
        if (c == open && (!brackets || depth == 0)) {
            ++depth;
            ++at;
        } else if (brackets && c == '{') {
            const auto group = delimited(text, at, '{', '}');
            if (!group)
                return std::nullopt;
            at = group->second;
        } else if (c == close) {
            if (depth == 1)
                return std::pair(start, at + 1);
            --depth;
            ++at;
        } else if (c == '%' || c == '\\') {
            at = skip(text, at);
            // A comment that runs to the end of the text hides any closing delimiter.
            if (at >= text.size())
                return std::nullopt;
        } else {
            at = past_character(text, at);
        }
    }
    return std::nullopt;
}

Result<Float> parse(std::string_view text) {
    size_t opening = 0;
    for (const auto begin : {"\\begin{figure}", "\\begin{figure*}"})
        if (text.starts_with(begin))
            opening = std::string_view(begin).size();
    if (opening == 0)
        return fail("{}", not_a_figure);
    // The last `\end{` in the text is taken for the figure's own, so `text` should hold the figure
    // and no other environment after it.
    const size_t end = text.rfind("\\end{");
    if (end == std::string_view::npos || end < opening)
        return fail("{}", no_end);

    const auto found = TRY(scan_body(text, opening, end));
    if (found.captions.size() > 1 || found.labels.size() > 1)
        return fail("{}", several_captions);
    if (found.images.size() != 1)
        return fail("{}", not_one_image);

    Float figure;
    figure.image = found.images.front();
    if (!found.captions.empty())
        figure.caption = found.captions.front();
    if (!found.labels.empty())
        figure.label = found.labels.front();
    // With the label inside the caption, a change to one would overlap a change to the other, and
    // `applied` needs separate ranges.
    if (figure.caption && figure.label && figure.caption->span.start < figure.label->span.start &&
        figure.label->span.end < figure.caption->span.end)
        return fail("{}", label_in_caption);

    size_t after_name = figure.image.span.start + image_command.size();
    if (byte_at(text, after_name) == '*')
        ++after_name;
    if (const auto brackets = delimited(text, after_name, '[', ']')) {
        // The range is the inside of the brackets; `rewrite` widens it by one on each side to take
        // the brackets too.
        figure.options = {true, {brackets->first + 1, brackets->second - 1}};
        figure.width = width_fraction(slice(text, figure.options.range));
    } else {
        // An empty range right after the name, where `rewrite` inserts a new option list.
        figure.options = {false, Range::at(after_name)};
    }

    figure.file = trim(slice(text, figure.image.argument));
    if (figure.caption)
        figure.caption_text = slice(text, figure.caption->argument);
    if (figure.label)
        figure.label_key = trim(slice(text, figure.label->argument));
    return figure;
}

// Reads a width only as a share of the line: `width=0.5\linewidth` gives 0.5 and
// `width=\textwidth` gives 1. `width=5cm` ends with none of the macros and gives nothing, as if
// there were no width.
std::optional<float> width_fraction(std::string_view options) {
    for (const auto piece : split(options, ',')) {
        const auto halves = split_once(piece, "=");
        if (!halves || trim(halves->first) != "width")
            continue;
        const auto value = trim(halves->second);
        for (const auto macro : width_macros) {
            const auto number = strip_suffix(value, macro);
            if (!number)
                continue;
            const auto written = trim(*number);
            const auto fraction = written.empty() ? std::optional(1.0f) : parse_float(written);
            // A factor that isn't a number ends the search, while one of zero or less only passes
            // on to the next option.
            if (!fraction)
                return std::nullopt;
            if (*fraction > 0)
                return fraction;
            break;
        }
    }
    return std::nullopt;
}

std::string factor(float fraction) {
    // From 1 upwards the factor is left out, so 1.2 is written as plain `\linewidth` too.
    return fraction >= 1 ? "" : format_decimal(fraction, 3);
}

std::string width_option(float fraction) {
    return fmt::format("width={}\\linewidth", factor(fraction));
}

std::string Float::rewrite(std::string_view text, const Fields& fields) const {
    std::vector<Change> changes;
    if (fields.file != file)
        changes.push_back({fields.file, image.argument});

    // A missing `fields.width` counts as a change only if a fraction was read. So `width=5cm`,
    // which `width_fraction` can't read, stays as it is until a new width is given.
    const bool width_changes = fields.width ? !width || *width != *fields.width : width.has_value();
    // A width can only come from an option list. Without one, a change therefore means that
    // `fields.width` is set.
    if (width_changes && !options.given) {
        changes.push_back({fmt::format("[{}]", width_option(*fields.width)), options.range});
    } else if (width_changes) {
        auto inside = with_width(slice(text, options.range), fields.width);
        // Nothing is left in the list, so its brackets go as well.
        if (is_blank(inside))
            changes.push_back({"", {options.range.start - 1, options.range.end + 1}});
        else
            changes.push_back({std::move(inside), options.range});
    }

    const auto line_break = editing::line_end_at(text, image.span.start);
    const bool changed = fields.caption != caption_text || fields.label != label_key;
    // A LaTeX `\label` refers to the number that `\caption` sets, so a label needs a caption
    // before it, even an empty one. If neither field changed, no caption is added to a figure that
    // has a label alone.
    const bool needs_caption = !fields.caption.empty() || (changed && !fields.label.empty());
    // The end of the caption, or the end of the image's line, where a new caption would go. A
    // label that starts before this point would come before its caption, so it must move.
    const size_t anchor_end = caption ? caption->span.end : editing::line_end(text, image.span.end);
    const bool label_moves =
        changed && needs_caption && !fields.label.empty() && label && label->span.start < anchor_end;

    // New lines go after their anchor's line, or before the float's `\end` when that ends the same line: on a
    // line of their own, so that a comment they carry cannot swallow it.
    const size_t closing = text.rfind("\\end{");
    const auto lines_after = [&](const Command& anchor, std::span<const std::string> lines) {
        const auto indent = indentation(slice_from(text, line_start(text, anchor.span.start)));
        std::string inserted;
        for (const auto& line : lines)
            inserted += fmt::format("{}{}{}", line_break, indent, line);
        const size_t end = editing::line_end(text, anchor.span.end);
        if (closing >= anchor.span.end && closing < end)
            return Change{inserted + std::string(line_break), Range::at(closing)};
        return Change{std::move(inserted), Range::at(end)};
    };

    // A new caption and a label that follows it go in as one insertion after the image, which
    // fixes their order.
    std::vector<std::string> queued;
    if (caption && fields.caption != caption_text) {
        // An emptied caption that a label still needs keeps its command and loses only its text.
        // Otherwise the command goes, and its line too if that leaves it blank.
        if (needs_caption)
            changes.push_back({fields.caption, caption->argument});
        else
            changes.push_back({"", caption->span, true});
    } else if (!caption && needs_caption) {
        queued.push_back(fmt::format("\\caption{{{}}}", fields.caption));
    }

    std::string_view kept_comment;
    if (label_moves) {
        kept_comment = trailing_comment(text, *label);
        // The comment is removed along with the label, because `label_line` below carries it to
        // the new place.
        const size_t removed_to = kept_comment.empty() ? label->span.end : range_in(text, kept_comment).end;
        changes.push_back({"", {label->span.start, removed_to}, true});
    }
    const auto label_line = fmt::format("\\label{{{}}}{}", fields.label, kept_comment);
    // A label that already stands after its caption is edited where it is, and one whose key is
    // emptied is removed.
    if (label && !label_moves) {
        if (fields.label != label_key) {
            if (!fields.label.empty())
                changes.push_back({fields.label, label->argument});
            else
                changes.push_back({"", label->span, true});
        }
    } else if (!fields.label.empty()) {
        if (caption && needs_caption)
            changes.push_back(lines_after(*caption, std::array{label_line}));
        else
            queued.push_back(label_line);
    }
    if (!queued.empty())
        changes.push_back(lines_after(image, queued));
    return applied(text, std::move(changes));
}

editing::Edit insert(std::string_view text, Range selection, const Fields& fields,
                     editing::FloatEnv environment) {
    using editing::body_marker;
    using editing::FloatKind;
    const auto options = fields.width ? fmt::format("[{}]", width_option(*fields.width)) : "";
    // With a label but no caption text, the caption is written with just the marker in it, so that
    // the caret ends up between its braces, ready for the text.
    const bool marker_in_caption = fields.caption.empty() && !fields.label.empty();
    const auto caption = marker_in_caption ? std::string(1, body_marker) : fields.caption;

    std::vector<std::string> lines{environment.begin(FloatKind::Figure), "  \\centering",
                                   fmt::format("  {}{}{{{}}}", image_command, options, fields.file)};
    if (!caption.empty())
        lines.push_back(fmt::format("  \\caption{{{}}}", caption));
    if (!fields.label.empty())
        lines.push_back(fmt::format("  \\label{{{}}}", fields.label));
    lines.push_back(environment.end(FloatKind::Figure));
    // In the other cases the marker follows the `\end`, so the caret starts out below the figure's
    // content.
    if (!marker_in_caption)
        lines.back() += body_marker;

    auto edit = editing::placed(text, selection, join(lines, "\n"), editing::BlockKind::Float);
    // The selection counts from the start of the document and the edit's text from its own start,
    // hence the subtraction. What is selected is erased, so the marker doesn't reach the document.
    const size_t marker = edit.selection.start - edit.range.start;
    edit.text.erase(marker, edit.selection.size());

    // Right for a caret in the caption. After a whole figure it moves on: to the end of the
    // inserted text if some follows the marker, else over a blank rest of the line to the next
    // one. With the edit ending at 120, `range.end` 40 and the line feed at 42, the caret goes to
    // 123. If other text follows on the line, it stays after the figure.
    size_t caret = edit.selection.start;
    if (!marker_in_caption) {
        const size_t after_edit = edit.range.start + edit.text.size();
        const size_t line_feed = text.find('\n', edit.range.end);
        if (marker < edit.text.size())
            caret = after_edit;
        else if (line_feed != std::string_view::npos && is_blank(slice(text, {edit.range.end, line_feed})))
            caret = after_edit + (line_feed + 1 - edit.range.end);
    }
    edit.selection = Range::at(caret);
    return edit;
}

}  // namespace quorbin::latex::figures
