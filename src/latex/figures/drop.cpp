/*
 * Finds the places in LaTeX source where a float may stand. Building a `Places` scans the text
 * once and keeps the body, the closed environments and a list of spans closed to floats, sorted by
 * start; the queries only read these. `drop_at` cuts the text into blocks of lines on each call
 * and moves a position to a block's edge. `spots` runs it for the place asked for and for a
 * fallback near the start of the body, filters the results by the body and the spans, and ends
 * with the fallback itself, so that its list is not empty.
 */
#include "latex/figures/drop.h"

#include "latex/editing/float.h"
#include "latex/projection/construct.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::figures {

namespace {

/// Boxes and floats of packages that hold no float, beside the verbatim blocks and the constructs below.
constexpr auto boxes = std::to_array<std::string_view>({
    "framed",
    "SCtable",
    "listing",
    "minipage",
    "mdframed",
    "SCfigure",
    "tcolorbox",
    "adjustbox",
    "longtable",
    "wraptable",
    "wrapfigure",
    "margintable",
    "marginfigure",
    "sidewaystable",
    "sidewaysfigure",
});

/// A float never goes inside verbatim blocks, boxes, tabulars, floats, display mathematics, pictures and
/// algorithms.
bool is_protected(std::string_view environment) {
    using enum projection::ConstructRole;
    if (verbatim(environment) || std::ranges::count(boxes, environment) > 0)
        return true;
    const projection::Construct* construct = projection::construct::environment(environment);
    if (!construct)
        return false;
    // A known construct with another role, like an environment with no construct at all, stays
    // open to floats. A new role that must keep floats out needs a case here.
    switch (construct->role) {
    case Figure:
    case TableFloat:
    case Tabular:
    case DisplayMath:
    case Diagram:
    case Verbatim: return true;
    default: return false;
    }
}

bool is_multicols(std::string_view environment) {
    return environment == "multicols" || environment == "multicols*";
}

// Display mathematics becomes a block of its own. Other mathematics gets a span only when it
// crosses a line break, and then as `Text`, so that its lines stay in one paragraph: a drop inside
// `$a` / `+b$` goes to the paragraph's edge and not between the two lines. Unclosed mathematics
// gives no span.
std::optional<Span> math_span(std::string_view text, const Math& math) {
    if (math.state != Math::State::Closed)
        return std::nullopt;
    if (math.delimiter == MathDelimiter::DoubleDollar || math.delimiter == MathDelimiter::Bracket)
        return Span{math.range, BlockKind::Display};
    if (slice(text, math.range).contains('\n'))
        return Span{math.range, BlockKind::Text};
    return std::nullopt;
}

/// A heading's span runs to the end of its title, its closing brace included.
Span heading_span(std::string_view text, const Token& heading) {
    // The argument's range stops before the closing brace, so one more byte takes the brace in.
    // Without a brace there, the span ends with the title.
    const size_t end =
        byte_at(text, heading.argument.end) == '}' ? heading.argument.end + 1 : heading.argument.end;
    return {{heading.span.start, end}, BlockKind::After};
}

// A run of lines that a float may go before or after but not into. The first line sets `kind`;
// lines that join later only move the two ends.
struct Block {
    BlockKind kind;
    size_t start = 0;
    /// Before the line break of its last line.
    size_t content_end = 0;
    // Past the line feed of its last line, or equal to `content_end` if the text ends without one.
    size_t end = 0;
};

struct Line {
    Range range;  ///< With its line feed.
    size_t content_end = 0;
    size_t first_non_blank = 0;
};

// Empty text gives no lines, and a final line feed opens no further line: "a\n" is one line with
// the range 0 to 2 and `content_end` 1.
std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t line_feed = text.find('\n', start);
        const size_t end = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
        // A carriage return before the line feed is trimmed too, so `content_end` stands before
        // the whole line break.
        const auto content = trim_end(slice(text, {start, end}), "\r\n");
        const auto code = trim_start(content);
        lines.push_back({{start, end}, start + content.size(), range_in(text, code).start});
        start = end;
    }
    return lines;
}

/// Whether text follows the `\begin` that opens `line`, past the environment's name, any arguments after it
/// and its `\label`, as in `\begin{proof} The claim holds.`: that text is the environment's first paragraph.
bool text_follows_begin(std::string_view line) {
    constexpr std::string_view label = "\\label";
    line = trim_start(line);
    if (leading_control_word(line) != "begin")
        return false;
    auto rest = trim_start(slice_from(line, std::string_view("\\begin").size()));
    // The first round must find the braces with the environment's name; later rounds take brace
    // groups, bracket groups and `\label` in any order. `\begin{theorem}[Main]\label{t} Text`
    // drops `{theorem}`, `[Main]` and `\label{t}` in turn and stops at `Text`, which gives true. A
    // group that doesn't close on this line gives false.
    for (bool at_name = true; !rest.empty(); at_name = false) {
        if (!at_name && leading_control_word(rest) == "label")
            rest = trim_start(slice_from(rest, label.size()));
        if (rest.starts_with('{')) {
            const auto argument = group(rest, Escapes::Honoured);
            if (!argument)
                return false;
            rest = trim_start(argument->rest);
        } else if (rest.starts_with('[') && !at_name) {
            const size_t close = rest.find(']');
            if (close == std::string_view::npos)
                return false;
            rest = trim_start(slice_from(rest, close + 1));
        } else {
            // A comment after the arguments is not text, and a `\begin` without a name in braces
            // gives false here in the first round.
            return !at_name && !rest.empty() && !rest.starts_with('%');
        }
    }
    return false;
}

// A label line counts as text only if `drop_at` can't join it to the block above, which it tests
// apart from this kind.
BlockKind kind_of_line(editing::LineBlock line) {
    switch (line) {
    case editing::LineBlock::Blank: return BlockKind::Blank;
    case editing::LineBlock::Before: return BlockKind::Before;
    case editing::LineBlock::After: return BlockKind::After;
    case editing::LineBlock::Text:
    case editing::LineBlock::Label: return BlockKind::Text;
    }
    return BlockKind::Text;
}

// Without a document environment the fallback is the start of the text. Otherwise it is the line
// after `\begin{document}`, past directly following lines that hold nothing but `\maketitle`; a
// blank line ends that run.
size_t fallback_at(std::string_view text, const std::optional<DocumentSpan>& body) {
    if (!body)
        return 0;
    size_t at = text.find('\n', body->begin.end);
    at = at == std::string_view::npos ? text.size() : at + 1;
    while (at < body->end && trim(first_line(slice_from(text, at))) == "\\maketitle") {
        const size_t line_feed = text.find('\n', at);
        at = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    }
    // If `\end{document}` stands on the line of `\begin{document}`, the next line lies past the
    // body, so the spot is held at the body's end.
    return std::min(at, body->end);
}

}  // namespace

Places::Places(std::string_view text) : text_(text) {
    const auto tokens = scan(text);
    std::vector<OpenEnvironment<size_t>> open;
    std::optional<Range> begin_document;
    for (const auto& token : tokens) {
        const auto name = slice(text, token.name);
        if (token.kind == TokenKind::Begin) {
            open.push_back({name, token.span.start});
            if (name == "document" && !begin_document)
                begin_document = token.span;
        } else if (token.kind == TokenKind::End) {
            // The first `\begin{document}` and the first `\end{document}` after it bound the body;
            // later ones don't change it.
            if (name == "document" && begin_document && !document_)
                document_ = DocumentSpan{*begin_document, token.span.start};
            // Entries come in the order of their `\end`, so an inner environment stands before the
            // one around it, and one that is never closed has no entry.
            if (const auto closed = close_environment(open, name))
                environments_.push_back({name, {closed->value, token.span.end}, token.span.start});
        } else if (token.kind == TokenKind::Sectioning) {
            spans_.push_back(heading_span(text, token));
        }
    }
    // A document without its `\end` runs to the end of the text. With no `\begin{document}`,
    // `document_` stays empty and `is_in_body` accepts each range, as for a file that is included
    // in another.
    if (begin_document && !document_)
        document_ = DocumentSpan{*begin_document, text.size()};

    // Until here `spans_` holds just the headings. The full list is gathered in the order
    // mathematics, headings, protected environments.
    std::vector<Span> spans;
    for (const auto& math : math_of(text, tokens))
        if (const auto span = math_span(text, math))
            spans.push_back(*span);
    spans.insert(spans.end(), spans_.begin(), spans_.end());
    for (const auto& environment : environments_)
        if (is_protected(environment.name))
            spans.push_back({environment.range, BlockKind::Display});
    // `drop_at` walks the spans with a single index and relies on this order. The sort is stable,
    // so of spans with the same start the one gathered first comes first and sets the kind of its
    // line.
    std::ranges::stable_sort(spans, {}, [](const Span& span) { return span.range.start; });
    spans_ = std::move(spans);
}

bool Places::is_inside_span(size_t position) const {
    return std::ranges::any_of(
        spans_, [&](const Span& span) { return span.range.start < position && position < span.range.end; });
}

bool Places::is_in_body(Range range) const {
    if (!document_)
        return true;
    const Range body = document_->body();
    return body.start <= range.start && range.end <= body.end;
}

bool Places::is_legal(size_t position) const {
    return is_in_body(Range::at(position)) && !is_inside_span(position);
}

bool Places::is_in_multicols(size_t position) const {
    return !is_inside_span(position) &&
           std::ranges::any_of(environments_, [&](const Environment& environment) {
               return is_multicols(environment.name) && environment.range.start < position &&
                      position < environment.range.end;
           });
}

bool Places::takes(Range range) const {
    if (!is_in_body(range) || is_inside_span(range.start) || is_inside_span(range.end))
        return false;
    // An environment must lie wholly in the range or have neither end in it. With an environment
    // at 10 to 50, the range 0 to 30 is refused because it takes only the `\begin`, while 20 to 30
    // passes. An environment that merely touches the range counts as outside it.
    return std::ranges::all_of(environments_, [&](const Environment& environment) {
        const bool starts_inside =
            environment.range.start >= range.start && environment.range.start < range.end;
        const bool ends_inside = environment.range.end > range.start && environment.range.end <= range.end;
        return starts_inside == ends_inside;
    });
}

size_t Places::drop_at(size_t position) const {
    std::vector<Block> blocks;
    size_t next_span = 0;
    // The furthest end of the spans that start on the lines read so far.
    size_t covered = 0;
    for (const auto& line : lines_of(text_)) {
        // Taken before this line's own spans are added: a line that starts before this offset is
        // still inside a span from an earlier line.
        const size_t covered_before = covered;
        std::optional<BlockKind> kind;
        for (; next_span < spans_.size() && spans_[next_span].range.start < line.range.end; ++next_span) {
            const auto& span = spans_[next_span];
            // Only a span that opens the line sets its kind. One that starts after other text just
            // extends `covered`, so the lines below it join the block of that text.
            if (!kind && span.range.start == line.first_non_blank)
                kind = span.kind;
            covered = std::max(covered, span.range.end);
        }
        const auto content = slice(text_, {line.range.start, line.content_end});
        const auto line_class = editing::line_block(content);
        const bool is_label = !kind && line_class == editing::LineBlock::Label;
        // A float goes before an environment's `\begin`, but a caret in text on the same line stands in the
        // environment's first paragraph, which starts with that line and may end below it.
        const bool opens_text =
            !kind && line_class == editing::LineBlock::Before && text_follows_begin(content);
        if (!kind)
            kind = opens_text ? BlockKind::Text : kind_of_line(line_class);

        const size_t end = slice(text_, line.range).ends_with('\n') ? line.range.end : line.content_end;
        // A line joins the block above for one of three reasons: a span from above reaches into
        // it, even if the line is blank; it continues a paragraph; or it is a label below
        // something that isn't blank. So a `\label` line under a `\section` belongs to the
        // heading's block, and a float goes below both.
        const bool joins =
            !blocks.empty() &&
            (line.range.start < covered_before ||
             (kind == BlockKind::Text && !opens_text && blocks.back().kind == BlockKind::Text) ||
             (is_label && blocks.back().kind != BlockKind::Blank));
        if (joins) {
            blocks.back().content_end = line.content_end;
            blocks.back().end = end;
        } else {
            blocks.push_back({*kind, line.range.start, line.content_end, end});
        }
    }

    // A position at the end of a line's content belongs to that line and not to the next. One past
    // the content of the last block finds no block and is returned as it is.
    const auto block =
        std::ranges::find_if(blocks, [&](const Block& b) { return b.content_end >= position; });
    if (block == blocks.end())
        return position;
    switch (block->kind) {
    case BlockKind::Blank: return position;
    case BlockKind::Before: return block->start;
    case BlockKind::After: return block->end;
    case BlockKind::Text:
    case BlockKind::Display: break;
    }
    // A position between a carriage return and its line feed lies past one block's content and
    // before the next block's start. Clamping moves it to that start, as the unsigned subtraction
    // below would wrap otherwise.
    const size_t clamped = Range{block->start, block->end}.clamp(position);
    // A tie goes to the start: in a block from 10 to 30, position 20 gives 10 and position 21
    // gives 30.
    return clamped - block->start <= block->end - clamped ? block->start : block->end;
}

const Places::Environment* Places::ended_at(size_t position) const {
    // Line feeds are not skipped, so an `\end` on a later line doesn't count.
    const size_t at = text_.find_first_not_of(" \t", position);
    if (at == std::string_view::npos || byte_at(text_, at) != '\\')
        return nullptr;
    const auto environment = std::ranges::find(environments_, at, &Environment::end_at);
    return environment == environments_.end() || environment->name == "document" ? nullptr : &*environment;
}

Edge Places::edge_at(size_t position) const {
    const auto line = trim_start(first_line(slice_from(text_, position)));
    return leading_control_word(line) == "item" ? Edge::ItemEnd : Edge::Block;
}

std::vector<Spot> Places::spots(size_t start, size_t end, bool offer_range) const {
    std::vector<Spot> spots;
    // A range that is already in the list is skipped, so the first entry keeps its edge and its
    // place in the order.
    const auto add = [&](Range range, Edge edge) {
        if (std::ranges::none_of(spots, [&](const Spot& spot) { return spot.range == range; }))
            spots.push_back({range, is_in_multicols(range.start), edge});
    };
    if (offer_range && takes({start, end}))
        add({start, end}, Edge::Block);
    // The nearest edge may still be illegal, for example in the preamble; then only the fallback
    // spots remain.
    if (const size_t dropped = drop_at(start); is_legal(dropped)) {
        add(Range::at(dropped), edge_at(dropped));
        // A float at the end of an environment may stand below it too, for a caller that cannot put one at
        // the end of the environment's last paragraph, as on a proof's title line.
        if (const Environment* ended = ended_at(dropped)) {
            const size_t below = drop_at(ended->end_at);
            // The second spot must lie further down. If the `\end` line belongs to a block whose
            // nearer edge is above it, no spot is added.
            if (below > dropped && is_legal(below) && takes(Range::at(below)))
                add(Range::at(below), Edge::EnvironmentEnd);
        }
    }
    const size_t fallback = fallback_at(text_, document_);
    if (const size_t dropped = drop_at(fallback); is_legal(dropped))
        add(Range::at(dropped), edge_at(dropped));
    // Added without a test of its legality, which is what keeps the list from being empty; `spot`
    // relies on that when it takes the front.
    add(Range::at(fallback), edge_at(fallback));
    return spots;
}

Spot Places::spot(size_t start, size_t end, bool offer_range) const {
    return spots(start, end, offer_range).front();
}

size_t drop_at(std::string_view text, size_t position) {
    return Places(text).drop_at(position);
}

size_t figure_fallback_at(std::string_view text) {
    return fallback_at(text, document(text));
}

}  // namespace quorbin::latex::figures
