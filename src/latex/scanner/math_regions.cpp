#include "latex/scanner/math_regions.h"

#include "latex/scanner/scanner.h"

#include <algorithm>
#include <optional>

namespace quorbin::latex {
namespace {

using enum MathDelimiter;

bool is_math_environment(std::string_view name) {
    static constexpr std::string_view names[] = {"math",    "displaymath", "equation", "align", "alignat",
                                                 "flalign", "gather",      "multline", "split", "eqnarray"};
    return std::ranges::find(names, name) != std::end(names);
}

class MathFinder {
public:
    void read(const Token& token, std::string_view text) {
        switch (token.kind) {
        case TokenKind::Begin:
            if (is_math_environment(slice(text, token.name)))
                ++environments_;
            break;
        case TokenKind::End:
            if (environments_ > 0 && is_math_environment(slice(text, token.name)))
                --environments_;
            break;
        case TokenKind::Dollar: toggle(Dollar, token.span); break;
        case TokenKind::DoubleDollar: double_dollar(token.span); break;
        case TokenKind::OpenParen: open(Paren, token.span); break;
        case TokenKind::OpenBracket: open(Bracket, token.span); break;
        case TokenKind::CloseParen: close(Paren, token.span); break;
        case TokenKind::CloseBracket: close(Bracket, token.span); break;
        case TokenKind::BlankLine: end_paragraph(); break;
        default: break;
        }
    }

    std::vector<Math> finish() && {
        end_paragraph();
        return std::move(found_);
    }

private:
    bool is_open(MathDelimiter delimiter) const { return open_ && open_->delimiter == delimiter; }

    void open(MathDelimiter delimiter, Range span) {
        if (!open_)
            open_ = Math{Math::State::Unclosed, delimiter, span};
    }

    void close(MathDelimiter delimiter, Range span) {
        if (is_open(delimiter)) {
            found_.push_back({Math::State::Closed, delimiter, open_->range.hull(span)});
            open_.reset();
        } else if (!open_ && environments_ == 0) {
            found_.push_back({Math::State::Unmatched, delimiter, span});
        }
    }

    void toggle(MathDelimiter delimiter, Range span) {
        if (environments_ > 0)
            return;
        if (open_)
            close(delimiter, span);
        else
            open(delimiter, span);
    }

    /// In `$a$$b$` the pair ends one formula and starts the next.
    void double_dollar(Range span) {
        if (is_open(Dollar)) {
            toggle(Dollar, Range::sized(span.start, 1));
            toggle(Dollar, Range::sized(span.start + 1, 1));
        } else {
            toggle(DoubleDollar, span);
        }
    }

    void end_paragraph() {
        if (open_)
            found_.push_back(*open_);
        open_.reset();
    }

    std::vector<Math> found_;
    std::optional<Math> open_;
    size_t environments_ = 0;
};

}  // namespace

std::vector<Math> math_of(std::string_view text, std::span<const Token> tokens) {
    MathFinder finder;
    for (const Token& token : tokens)
        finder.read(token, text);
    return std::move(finder).finish();
}

bool ends_in_double_dollars(std::string_view text) {
    bool inline_math = false;
    bool display = false;
    for (const auto& token : scan(text)) {
        if (token.kind == TokenKind::Dollar && !display)
            inline_math = !inline_math;
        else if (token.kind == TokenKind::DoubleDollar && !inline_math)
            display = !display;
    }
    return display;
}

}  // namespace quorbin::latex
