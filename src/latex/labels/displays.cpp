/*
 * Cuts numbered display math into rows by walking braces and control sequences instead of parsing
 * the math. Body yields those tokens, and lines_from counts nesting depth over them and closes a
 * row at a top-level separator. Its lines hold views and offsets into the source, so the text must
 * outlive them. find_displays does this for the Begin tokens of a scan and keeps rows that own
 * their labels, which join can share between texts.
 */
#include "latex/labels/displays.h"

#include "latex/scanner/allowance.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <algorithm>
#include <span>

namespace quorbin::latex::labels {
namespace {

/// Reads the braces and control sequences of a display's body, passing over comments.
class Body {
public:
    Body(std::string_view text, size_t position) : text_(text), position_(position) {}

    /// The source of the next one: a view into the text.
    std::optional<std::string_view> next() {
        while (position_ < text_.size()) {
            const size_t start = position_++;
            switch (text_[start]) {
            case '%': position_ = line_end(text_, start); break;
            // A control symbol has no letters after its backslash, so at least one character is
            // taken. This makes `\{` a token of its own that does not count as a brace, and keeps
            // `\%` from starting a comment.
            case '\\': position_ = std::max(past_letters(text_, position_), position_ + 1); [[fallthrough]];
            case '{':
            case '}': return slice(text_, {start, position_});
            default: break;
            }
        }
        return std::nullopt;
    }

    /// Takes the argument of the `\label` just read. If there is no whole one, nothing is consumed.
    std::optional<std::string_view> take_label() {
        const std::string_view rest = trim_start(slice_from(text_, position_));
        if (!rest.starts_with('{'))
            return std::nullopt;
        const size_t start = range_in(text_, rest).start + 1;
        // A second Body reads ahead over the same text, so its position can be copied back once
        // the closing brace is found. Until then position_ stays behind the `\label`.
        Body argument(text_, start);
        size_t depth = 1;
        while (const auto token = argument.next()) {
            // A label holds neither command, so meeting one means that the brace was never closed.
            // Stopping here keeps the label from swallowing the end of the display.
            if (token == "\\end" || token == "\\label")
                break;
            if (token == "{") {
                ++depth;
            } else if (token == "}" && --depth == 0) {
                position_ = argument.position_;
                return trim(slice(text_, {start, position_ - 1}));
            }
        }
        return std::nullopt;
    }

private:
    std::string_view text_;
    size_t position_;
};

}  // namespace

// Names are compared whole, so a starred form such as `align*` gives nothing.
std::optional<Rows> rows_of(std::string_view environment) {
    static constexpr std::string_view several[] = {"align",   "gather",   "flalign",
                                                   "alignat", "eqnarray", "xalignat"};
    if (std::ranges::find(several, environment) != std::end(several))
        return Rows::Several;
    if (environment == "equation" || environment == "multline")
        return Rows::One;
    return std::nullopt;
}

std::vector<Line> lines_from(std::string_view text, size_t body_start, Rows rows,
                             std::string_view end_command) {
    std::vector<Line> found(1);
    Body body(text, body_start);
    size_t depth = 0;
    const auto ends = [&](std::string_view token) {
        // The empty check matters: a brace token without its first character is empty too, and
        // would otherwise equal an end_command that was not given.
        return token == "\\end" || (!end_command.empty() && token.substr(1) == end_command);
    };
    while (const auto token = body.next()) {
        Line& line = found.back();
        if (depth == 0 && (ends(*token) || (token == "\\\\" && rows == Rows::Several))) {
            line.end = range_in(text, *token).start;
            if (token != "\\\\")
                break;
            found.emplace_back();
        } else if (token == "{" || token == "\\begin") {
            ++depth;
        } else if (token == "}" || token == "\\end") {
            // A stray closing brace leaves the depth at 0 instead of wrapping around, so the
            // display's own `\end` is still recognised.
            depth = saturating_sub(depth, size_t{1});
        } else if (token == "\\tag") {
            line.tag = true;
        } else if (token == "\\notag" || token == "\\nonumber") {
            line.nonumber = true;
        } else if (const auto label = token == "\\label" ? body.take_label() : std::nullopt) {
            // The last whole label of a row wins. Like `\tag` and `\nonumber`, it counts at any
            // depth.
            line.label = label;
        }
    }
    return found;
}

namespace {

struct FoundDisplays {
    Displays displays;
    bool all_closed = true;
};

FoundDisplays find_displays(std::string_view text, std::span<const Token> tokens) {
    FoundDisplays found;
    Allowance allowance(text);
    for (const Token& token : tokens) {
        const auto kind = token.kind == TokenKind::Begin ? rows_of(slice(text, token.name)) : std::nullopt;
        if (!kind)
            continue;
        const std::string_view reach = allowance.reach(token.span.end);
        const auto display = lines_from(reach, token.span.end, *kind);
        // Charges what was read: up to the end of the last row, or the whole reach if the display
        // did not close within it.
        allowance.spend({token.span.end, display.back().end.value_or(reach.size())});
        found.all_closed = found.all_closed && display.back().end;

        auto rows = std::make_shared<std::vector<Row>>();
        std::ranges::transform(display, std::back_inserter(*rows), Row::from);
        found.displays.entries.push_back({token.span.start, std::move(rows)});
    }
    return found;
}

}  // namespace

std::optional<std::vector<Line>> lines(std::string_view text) {
    const auto after_begin = strip_prefix(trim_start(text), "\\begin");
    const auto name = after_begin ? group(trim_start(*after_begin), Escapes::Ignored) : std::nullopt;
    const auto rows = name ? rows_of(trim(name->inner)) : std::nullopt;
    if (!rows)
        return std::nullopt;
    // The rest is turned back into an offset of `text`, so row ends count from its start, leading
    // white space included. The column count of an `alignat` stays in the body, where its braces
    // balance.
    return lines_from(text, range_in(text, name->rest).start, *rows);
}

std::optional<std::vector<size_t>> numbered_line_ends(std::string_view text) {
    const auto all = lines(text);
    if (!all)
        return std::nullopt;
    std::vector<size_t> ends;
    for (const Line& line : *all) {
        if (!line.is_numbered())
            continue;
        // An open row without a number does no harm and was skipped above. A display with no
        // numbered rows gives an empty list, not nothing.
        if (!line.end)
            return std::nullopt;
        ends.push_back(*line.end);
    }
    return ends;
}

Row Row::from(const Line& line) {
    // The label is copied, so a row can outlive the source. That of an unnumbered or tagged row is
    // dropped.
    return line.is_numbered() ? Row{.label = std::optional<std::string>(line.label)} : Row{.numbered = false};
}

Displays Displays::scan(std::string_view text) {
    return find_displays(text, latex::scan(text)).displays;
}

std::optional<Displays> Displays::of_piece(std::string_view piece) {
    const auto tokens = scan_piece(piece);
    if (!tokens)
        return std::nullopt;
    FoundDisplays found = find_displays(piece, *tokens);
    return found.all_closed ? std::optional(std::move(found.displays)) : std::nullopt;
}

void Displays::join(size_t offset, const Displays& piece) {
    // A display at 20 in a piece that starts at 100 is entered at 120. Nothing is sorted here, so
    // pieces must be joined in text order.
    for (const Display& display : piece.entries)
        entries.push_back({offset + display.offset, display.rows});
}

}  // namespace quorbin::latex::labels
