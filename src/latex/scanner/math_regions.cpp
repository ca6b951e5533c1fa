#include "latex/scanner/math_regions.h"

#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorbin::latex {
namespace {

using enum MathDelimiter;

bool is_math_environment(std::string_view name) {
    static constexpr std::string_view names[] = {"math",    "displaymath", "equation", "align", "alignat",
                                                 "flalign", "gather",      "multline", "split", "eqnarray"};
    return std::ranges::find(names, name) != std::end(names);
}

}  // namespace

void MathReader::read(const Token& token, std::string_view text) {
    switch (token.kind) {
    case TokenKind::Begin:
        if (is_math_environment(slice(text, token.name)))
            ++state_.environments;
        break;
    case TokenKind::End:
        if (state_.environments > 0 && is_math_environment(slice(text, token.name)))
            --state_.environments;
        break;
    case TokenKind::Dollar:
        // The dollar with which the one before it opened a display, after a formula that it ended.
        if (!(state_.open && token.span.start < state_.open->range.end))
            toggle(Dollar, token.span);
        break;
    case TokenKind::DoubleDollar: double_dollar(token.span, text); break;
    case TokenKind::OpenParen: open(Paren, token.span); break;
    case TokenKind::OpenBracket: open(Bracket, token.span); break;
    case TokenKind::CloseParen: close(Paren, token.span); break;
    case TokenKind::CloseBracket: close(Bracket, token.span); break;
    case TokenKind::BlankLine: end_paragraph(); break;
    default: break;
    }
}

bool MathReader::is_open(MathDelimiter delimiter) const {
    return state_.open && state_.open->delimiter == delimiter;
}

void MathReader::open(MathDelimiter delimiter, Range span) {
    if (!state_.open)
        state_.open = Math{Math::State::Unclosed, delimiter, span};
}

void MathReader::close(MathDelimiter delimiter, Range span) {
    if (is_open(delimiter)) {
        found_.push_back({Math::State::Closed, delimiter, state_.open->range.hull(span)});
        state_.open.reset();
    } else if (!state_.open && state_.environments == 0) {
        found_.push_back({Math::State::Unmatched, delimiter, span});
    }
}

void MathReader::toggle(MathDelimiter delimiter, Range span) {
    if (state_.environments > 0)
        return;
    if (state_.open)
        close(delimiter, span);
    else
        open(delimiter, span);
}

/// In `$a$$b$` the pair ends one formula and starts the next; in `$a$$$b$$` its second dollar and the one
/// after it start a display.
void MathReader::double_dollar(Range span, std::string_view text) {
    if (!is_open(Dollar)) {
        toggle(DoubleDollar, span);
        return;
    }
    toggle(Dollar, Range::sized(span.start, 1));
    if (span.end < text.size() && text[span.end] == '$')
        toggle(DoubleDollar, {span.start + 1, span.end + 1});
    else
        toggle(Dollar, Range::sized(span.start + 1, 1));
}

void MathReader::end_paragraph() {
    if (state_.open)
        found_.push_back(*state_.open);
    state_.open.reset();
}

std::vector<Math> math_of(std::string_view text, std::span<const Token> tokens) {
    MathReader reader;
    for (const Token& token : tokens)
        reader.read(token, text);
    reader.end_paragraph();
    return std::move(reader.found());
}

bool ends_in_double_dollars(std::string_view text) {
    bool inline_math = false;
    bool display = false;
    // Where a pair that ended a formula, followed by a dollar, opened a display with that dollar.
    std::optional<std::size_t> joined;
    // Read token by token: the text may be a long chunk up to a caret, read at every key.
    Scanner scanner(text);
    while (const auto token = scanner.next()) {
        if (token->kind == TokenKind::Dollar && std::exchange(joined, std::nullopt) == token->span.start)
            continue;
        if (token->kind == TokenKind::Dollar && !display) {
            inline_math = !inline_math;
        } else if (token->kind == TokenKind::DoubleDollar && inline_math) {
            // As in `$a$$b$`, the pair ends a formula and starts the next, or a display as in `$a$$$b$$`.
            inline_math = false;
            if (byte_at(text, token->span.end) == '$') {
                display = !display;
                joined = token->span.end;
            } else {
                inline_math = true;
            }
        } else if (token->kind == TokenKind::DoubleDollar) {
            display = !display;
        }
    }
    return display;
}

}  // namespace quorbin::latex
