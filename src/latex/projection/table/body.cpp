/*
 * Turns the text of one table environment into a `Table` of rows, cells and rules with their
 * offsets, or into an `Unsupported` reason. `read` parses the column specification, fixes where
 * the body ends, then lexes the body line by line and hands each token to `Body::step`. `Body` is
 * either between rows (`open_` empty) or inside one, and the first refusal stops the lexing.
 * `close` must follow the last token, since it finishes a row that no break ended; only then does
 * `read` check the grid. `takes_a_length` stands apart and reads a text backwards from its end.
 */
#include "latex/projection/table/body.h"

#include "latex/projection/lexer.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::latex::projection::table {

namespace {

using Kind = Unsupported::Kind;

// Line breaks count as blank, so a cell may spread over several lines while its content still
// starts and ends at visible text.
constexpr std::string_view blanks = " \t\r\n";

bool is_rule(std::string_view name) {
    static constexpr std::array names = {"hline", "cline", "toprule", "midrule", "cmidrule", "bottomrule"};
    return std::ranges::find(names, name) != names.end();
}

/// The reader's state between tokens.
class Body {
public:
    Body(std::string_view text, Local spec_close, Local body_end, std::uint32_t column_count)
        : text_(text), body_end_(body_end), column_count_(column_count), next_start_(spec_close) {}

    /// One token of the body; false stops the reading, with `reason` saying why.
    bool step(TokenKind kind, std::string_view name, Local start, Local end, bool opening);
    /// After the last token: closes the last row and checks the grid.
    Read<void> close();

    Unsupported reason = Unsupported::of(Kind::Misplaced);
    std::vector<Row> rows;
    std::vector<Rule> rules;

private:
    // Returns false so that a caller can store the reason and stop in one `return fail(...)`.
    bool fail(Unsupported why) {
        reason = std::move(why);
        return false;
    }
    bool in_math() const {
        return display_depth_ > 0 || paren_depth_ > 0 || in_display_dollars_ || in_dollar_;
    }
    // `at` may lie before the token that opens the row, as the row begins at the start of its
    // line.
    void open_row(Local at) {
        open_ = std::vector<Cell>();
        pending_.reset();
        cell_start_ = at;
    }
    /// Where a row whose first text is at `at` begins: the start of that line, never before `next_start_`.
    Local row_start(Local at) const { return std::max(next_start_, Local{line_start(text_, at.value())}); }
    // Leaves `open_` empty when it took a rule, and opens a row for anything else.
    bool between_rows(TokenKind kind, std::string_view name, Local start, Local end);
    bool in_row(TokenKind kind, std::string_view name, Local start, Local end, bool opening);
    bool end_row(Local start, Local taken);
    bool close_cell(Local end);

    std::string_view text_;
    Local body_end_;
    std::uint32_t column_count_;
    // The finished cells of the current row. No value means between rows; an empty vector means a
    // row whose first cell is still being read.
    std::optional<std::vector<Cell>> open_;
    // The end of the last row or rule taken, from which the gap before the next token is measured.
    Local next_start_;
    // Holds from a row's end until a line break shows up in the gap, so that a rule on the row's
    // own line can be counted to that row.
    bool same_line_ = false;
    Local cell_start_;
    // The `\multicolumn` read in the current cell, kept until the cell ends; a second one in the
    // same cell is refused.
    std::optional<MulticolumnCell> pending_;
    // Tokens starting before this belong to a `\multicolumn` already read and must not touch the
    // depths.
    Local skip_to_;
    // Open braces in the current row. Above zero, `&` and row breaks are part of the cell and
    // separate nothing.
    std::int64_t depth_ = 0;
    std::int64_t display_depth_ = 0;
    std::int64_t paren_depth_ = 0;
    bool in_display_dollars_ = false;
    bool in_dollar_ = false;
};

bool Body::step(TokenKind kind, std::string_view name, Local start, Local end, bool opening) {
    reason = Unsupported::of(Kind::Misplaced);
    // Between rows, tokens before `next_start_` are skipped too: after `\\[2pt]` or `\cline{2-3}`
    // the arguments are already taken and must not open a row.
    if (start < skip_to_ || (!open_ && start < std::max(skip_to_, next_start_))) {
        return true;
    }
    if (kind == TokenKind::Begin || kind == TokenKind::End) {
        return fail(Unsupported::of(Kind::Environment));
    }
    if (kind == TokenKind::Comment) {
        return fail(Unsupported::of(Kind::Comment));
    }
    if (kind == TokenKind::Command) {
        static constexpr std::array anywhere = {"verb", "lstinline", "mintinline", "multirow"};
        static constexpr std::array outside_braces = {
            "cr",      "crcr",    "span",         "rowcolor",    "hdashline",   "cdashline",   "noalign",
            "endhead", "endfoot", "endfirsthead", "endlastfoot", "specialrule", "addlinespace"};
        if (std::ranges::find(anywhere, name) != anywhere.end()) {
            return fail(Unsupported::command(name));
        }
        if (name == "begin" || name == "end") {
            return fail(Unsupported::of(Kind::Environment));
        }
        if (depth_ == 0 && std::ranges::find(outside_braces, name) != outside_braces.end()) {
            return fail(Unsupported::command(name));
        }
    }
    // A token that opens a row goes on to `in_row` as well, since it may itself be a brace, a
    // dollar or an `&` that counts there.
    if (!open_ && !between_rows(kind, name, start, end)) {
        return false;
    }
    return !open_ || in_row(kind, name, start, end, opening);
}

bool Body::between_rows(TokenKind kind, std::string_view name, Local start, Local end) {
    const auto gap = local_slice(text_, {next_start_, start});
    const auto text_at = gap.find_first_not_of(blanks);
    // Visible text in the gap means the row began before this token, so it opens at that text's
    // line.
    if (text_at != std::string_view::npos) {
        open_row(row_start(next_start_ + Local{text_at}));
        return true;
    }
    if (gap.contains('\n')) {
        same_line_ = false;
    }
    if (kind != TokenKind::Command || !is_rule(name)) {
        open_row(row_start(start));
        return true;
    }
    Rule rule;
    if (name == "cline" || name == "cmidrule") {
        auto partial = partial_rule(text_, name, start, end, column_count_);
        if (!partial) {
            return fail(partial.error());
        }
        rule = *partial;
    } else {
        rule = {std::nullopt, 0, 0, column_count_, name == "toprule" || name == "bottomrule"};
        rule.source.reset();
        // Takes the optional argument of a rule, as in `\toprule[1pt]`; left in the gap, the
        // bracket would be read as the first text of a row.
        if (const auto past = enclosed(text_, end, '[', ']'); past && *past <= body_end_) {
            end = *past;
        }
    }
    // The number of rows finished so far: 0 for a rule above the first row, 2 for one after the
    // second.
    rule.row = static_cast<std::uint32_t>(rows.size());
    const auto past = rule.source ? rule.source->command.end : end;
    rules.push_back(rule);
    next_start_ = past;
    if (same_line_ && !rows.empty()) {
        rows.back().end = past;
    }
    return true;
}

bool Body::close_cell(Local end) {
    auto closed = finish(text_, cell_start_, end, pending_);
    if (!closed) {
        return fail(closed.error());
    }
    open_->push_back(*closed);
    pending_.reset();
    return true;
}

bool Body::end_row(Local start, Local taken) {
    if (in_math()) {
        return fail(Unsupported::of(Kind::Misplaced));
    }
    // The cell must be closed before `open_` is moved into the row, as it is added to that vector.
    if (!close_cell(start)) {
        return false;
    }
    rows.push_back({std::move(*open_), start, taken, taken});
    open_.reset();
    next_start_ = taken;
    same_line_ = true;
    const auto rest = local_slice(text_, {taken, body_end_});
    const auto first = rest.find_first_not_of(blanks);
    // LaTeX looks past blanks for the optional length of `\\`, so a visible `[` next, even on a
    // later line, is refused rather than read as cell text.
    if (first != std::string_view::npos && rest[first] == '[') {
        return fail(Unsupported::of(Kind::Misplaced));
    }
    return true;
}

bool Body::in_row(TokenKind kind, std::string_view name, Local start, Local end, bool opening) {
    const auto count = [&](std::int64_t& depth, bool opening) {
        depth += opening ? 1 : -1;
        return depth >= 0 || fail(Unsupported::of(Kind::Unclosed));
    };
    switch (kind) {
    case TokenKind::Open: ++depth_; return true;
    case TokenKind::Close: return depth_-- > 0 || fail(Unsupported::of(Kind::Unclosed));
    case TokenKind::DisplayOpen: return count(display_depth_, true);
    case TokenKind::DisplayClose: return count(display_depth_, false);
    case TokenKind::Paren: return count(paren_depth_, opening);
    case TokenKind::DoubleDollar: in_display_dollars_ = !in_display_dollars_; return true;
    case TokenKind::Dollar: in_dollar_ = !in_dollar_; return true;
    case TokenKind::Ampersand:
        if (depth_ > 0) {
            return true;
        }
        if (in_math() || !close_cell(start)) {
            // `close_cell` has already set its own reason, so only the math case sets one here.
            return in_math() ? fail(Unsupported::of(Kind::Misplaced)) : false;
        }
        cell_start_ = end;
        return true;
    case TokenKind::Newline: {
        if (depth_ > 0) {
            return true;
        }
        // Grows over all that belongs to the break. For `\\*[2pt]` at 10, it goes from 12 to 13
        // for the star and to 18 for the bracket; the next row is then sought from 18.
        auto taken = end;
        if (taken.value() < text_.size() && text_[taken.value()] == '*') {
            ++taken;
        }
        const auto bracket = spaces(text_, taken);
        if (bracket < body_end_ && text_[bracket.value()] == '[') {
            const auto past = enclosed(text_, bracket, '[', ']');
            if (!past || *past > body_end_) {
                return fail(Unsupported::of(Kind::Misplaced));
            }
            taken = *past;
        }
        return end_row(start, taken);
    }
    case TokenKind::Command:
        if (name == "tabularnewline") {
            return depth_ > 0 || end_row(start, end);
        }
        if (name == "multicolumn") {
            // Only blanks may stand before `\multicolumn` in its cell; `finish` checks the same
            // for what follows it.
            const bool alone = is_blank(local_slice(text_, {cell_start_, start}));
            if (depth_ > 0 || in_math() || pending_ || !alone) {
                return fail(Unsupported::of(Kind::MulticolumnShape));
            }
            auto read = multicolumn(text_, end);
            if (!read) {
                return fail(read.error());
            }
            // One past the content's closing brace, so an `&` or a brace inside the content never
            // reaches the switch above.
            skip_to_ = read->content.end + Local{1};
            pending_ = *read;
            return true;
        }
        // Inside braces a rule's name passes as cell content; outside them a rule belongs between
        // rows.
        if (depth_ == 0 && is_rule(name)) {
            return fail(Unsupported::of(Kind::Misplaced));
        }
        return true;
    default: return true;
    }
}

Read<void> Body::close() {
    if (depth_ != 0 || display_depth_ != 0 || paren_depth_ != 0 || in_display_dollars_ || in_dollar_) {
        return std::unexpected(Unsupported::of(Kind::Unclosed));
    }
    // The last row needs no `\\`: it ends at the body's end, with an empty break there.
    if (open_) {
        if (!close_cell(body_end_)) {
            return std::unexpected(reason);
        }
        rows.push_back({std::move(*open_), body_end_, body_end_, body_end_});
        open_.reset();
    } else {
        // Text after the last break that opened no row held no `&` either, so it makes a row of
        // one cell.
        const auto rest = local_slice(text_, {next_start_, body_end_});
        const auto first = rest.find_first_not_of(blanks);
        if (first != std::string_view::npos) {
            const auto start = row_start(next_start_ + Local{first});
            rows.push_back({{cell(text_, start, body_end_)}, body_end_, body_end_, body_end_});
        }
    }
    return {};
}

}  // namespace

// Trims the blanks around a cell's content. `after` is where the blanks behind the content stop,
// at most `end`.
Cell cell(std::string_view text, Local start, Local end) {
    Cell made{start, end, {end, end}, end, std::nullopt};
    const auto range = local_slice(text, {start, end});
    const auto first = range.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        // An empty cell still needs a spot for its content. In `a &  & b` the cell runs from 3 to
        // 5 and the spot is 4, leaving a blank on either side.
        const bool blank_before = end > start && (range.back() == ' ' || range.back() == '\t');
        const Local spot = blank_before ? end - Local{1} : end;
        made.content = {spot, spot};
        made.after = spot;
        return made;
    }
    const auto last = range.find_last_not_of(blanks);
    Local content_end = start + Local{last + 1};
    if (is_escaped_at(range, last + 1) && content_end < end) {
        ++content_end;  // The blank after a trailing backslash is a control space.
    }
    made.content = {start + Local{first}, content_end};
    made.after = std::min(spaces(text, content_end), end);
    return made;
}

// With a pending `\multicolumn`, the cell keeps its full extent, but its content is the trimmed
// inside of the command's last braces.
Read<Cell> finish(std::string_view text, Local start, Local end,
                  const std::optional<MulticolumnCell>& pending) {
    if (!pending) {
        return cell(text, start, end);
    }
    if (!is_blank(local_slice(text, {pending->content.end + Local{1}, end}))) {
        return std::unexpected(Unsupported::of(Kind::MulticolumnShape));
    }
    const auto inner = cell(text, pending->content.start, pending->content.end);
    return Cell{start, end, inner.content, inner.after, pending->multicolumn};
}

Read<Table> read(std::string_view text) {
    const auto opening = column_spec(text);
    if (!opening) {
        return std::unexpected(opening.error());
    }
    auto parsed = columns(text, opening->spec);
    if (!parsed) {
        return std::unexpected(Unsupported::of(Kind::ColumnSpec));
    }
    const auto closing = fmt::format("\\end{{{}}}", opening->name);
    const Local spec_close = opening->spec.end + Local{1};
    const std::size_t body_start = spec_close.value();
    // The second test keeps `\end{...}` from overlapping the column specification in a very short
    // text.
    if (!text.ends_with(closing) || text.size() - closing.size() < body_start) {
        return std::unexpected(Unsupported::of(Kind::RowLines));
    }
    // `\end` must stand on its own line, indented or not, and the break before it is not part of
    // the body. With `\r\n` at 40 and 41, `feed` stops at 42, steps to 41, and the body ends at
    // 40.
    auto feed = text.size() - closing.size();
    while (feed > body_start && (text[feed - 1] == ' ' || text[feed - 1] == '\t')) {
        --feed;
    }
    if (feed <= body_start || text[feed - 1] != '\n') {
        return std::unexpected(Unsupported::of(Kind::RowLines));
    }
    --feed;
    const Local body_end{feed > body_start && text[feed - 1] == '\r' ? feed - 1 : feed};

    Body body(text, spec_close, body_end, static_cast<std::uint32_t>(parsed->columns.size()));
    bool stopped = false;
    for (Local line = spec_close; line < body_end && !stopped;) {
        const auto feed_at = text.find('\n', line.value());
        const Local line_end{std::min<std::size_t>(feed_at, body_end.value())};
        // The slice keeps the text's beginning, so token positions serve as offsets in the whole
        // text. `body` carries open rows, braces and math from line to line.
        lex(slice_to(text, line_end.value()), line.value(), [&](const Token& token) {
            stopped = !body.step(token.kind, token.name, static_cast<Local>(token.start),
                                 static_cast<Local>(token.end), token.opening);
            return !stopped;
        });
        line = line_end + Local{1};
    }
    if (stopped) {
        return std::unexpected(body.reason);
    }
    if (auto closed = body.close(); !closed) {
        return std::unexpected(closed.error());
    }
    if (body.rows.empty()) {
        return std::unexpected(Unsupported::of(Kind::RowLines));
    }
    // Each stored row has at least one cell, so `front` is valid. The first content must lie below
    // the line of the column specification.
    const auto first_content = body.rows.front().cells.front().content.start;
    if (!local_slice(text, {spec_close, first_content}).contains('\n')) {
        return std::unexpected(Unsupported::of(Kind::RowLines));
    }
    const auto column_count = parsed->columns.size();
    for (std::size_t i = 0; i < body.rows.size(); ++i) {
        std::uint64_t sum = 0;
        for (const auto& one : body.rows[i].cells) {
            sum += one.span();
        }
        // Spans must fill the columns exactly: of three, `\multicolumn{2}{c}{x} & y` gives 2 + 1
        // and passes, while `a & b` gives 2 and is refused. Rows are reported counting from one.
        if (sum != column_count) {
            return std::unexpected(Unsupported::row_cells(i + 1, sum, column_count));
        }
    }
    return Table{std::move(parsed->columns),        std::move(body.rows),          std::move(body.rules),
                 std::move(parsed->vertical_rules), {Local{}, Local{text.size()}}, opening->spec};
}

// Tells whether `before` ends in a row break, `\\` or `\tabularnewline`, with or without a star
// and a bracket argument. It strips these from the end: `\\*[2pt]` becomes `\\*`, then `\\`, which
// gives true.
bool takes_a_length(std::string_view before) {
    auto text = trim_end(before, " \t\r\n");
    if (text.ends_with(']')) {
        // A bracket argument holds no `[`, so only the last one can reach the end.
        const auto open = text.rfind('[');
        const auto past = open == std::string_view::npos ? std::nullopt
                                                         : enclosed(text, static_cast<Local>(open), '[', ']');
        // The bracket is dropped only when it closes at the very end of the text.
        if (past && past->value() == text.size()) {
            text = trim_end(text.substr(0, open), " \t");
        }
    }
    if (text.ends_with('*')) {
        text.remove_suffix(1);
    }
    std::size_t letters = 0;
    while (letters < text.size() && ascii::is_alpha(text[text.size() - 1 - letters])) {
        ++letters;
    }
    if (letters == 0) {
        // A `\\`: the last backslash is escaped by the one before it.
        return text.ends_with('\\') && is_escaped_at(text, text.size() - 1);
    }
    // The whole run of letters must match and follow an odd number of backslashes:
    // `\\tabularnewline` is a break followed by plain letters, so it gives false.
    return text.substr(text.size() - letters) == "tabularnewline" &&
           is_escaped_at(text, text.size() - letters);
}

}  // namespace quorbin::latex::projection::table
