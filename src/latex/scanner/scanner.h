#pragma once

#include "latex/scanner/lookahead.h"
#include "latex/scanner/token.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::latex {

/// The fast LaTeX reader: one forward pass over the bytes, no tree. Comments, verbatim bodies, literal
/// arguments, `\iffalse` blocks and the bodies of definitions give no tokens. Broken input gives fewer
/// tokens, never an error.
class Scanner {
public:
    /// `text` must outlive the scanner.
    explicit Scanner(std::string_view text) : text_(text), lookahead_(text) {}

    /// The next token; at the end of the text nothing, however often it is asked.
    std::optional<Token> next();

private:
    Token take(TokenKind kind, std::size_t length);
    std::optional<Token> control_symbol();
    std::optional<Token> control_word();
    std::optional<Token> environment(TokenKind kind, std::size_t start);
    std::optional<Token> command(std::size_t start, Range name);
    std::optional<Token> heading(std::size_t start, std::string_view name);

    void skip_verbatim_body(std::string_view name);
    void skip_literal_argument();
    void skip_parameter_text();
    void skip_argument();
    void skip_optional_arguments();

    std::string_view text_;
    Lookahead lookahead_;
    std::size_t position_ = 0;
    std::optional<Token> verbatim_end_;
};

/// All the tokens of `text`.
std::vector<Token> scan(std::string_view text);

/// The tokens of a piece of a longer text; nothing if the piece would swallow what follows it, by ending
/// inside a verbatim body, an `\iffalse` block, a literal group or a definition.
std::optional<std::vector<Token>> scan_piece(std::string_view piece);

}  // namespace quorbin::latex
