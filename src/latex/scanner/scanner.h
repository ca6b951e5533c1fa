#pragma once

#include "latex/scanner/lookahead.h"
#include "latex/scanner/token.h"
#include "latex/scanner/tokens.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::latex {

/// The fast LaTeX reader: one forward pass over the bytes, no tree. Comments, verbatim bodies, literal
/// arguments, `\iffalse` blocks and the bodies of definitions give no tokens. Broken input gives fewer
/// tokens, never an error.
class Scanner {
public:
    /// `text` must outlive the scanner, which starts reading at `from`. Past `scannable_size` bytes it reads
    /// no further.
    explicit Scanner(std::string_view text, std::size_t from = 0)
        : text_(text.substr(0, scannable_size)), lookahead_(text_), position_(from) {}

    /// The next token; at the end of the text nothing, however often it is asked.
    std::optional<Token> next();

    /// How many bytes the searches for arguments, group ends and `\fi` have read so far.
    std::size_t read_ahead() const { return lookahead_.spent(); }
    /// How far the searches for group ends that found none read (`Lookahead::open_reach`).
    std::size_t open_reach() const { return lookahead_.open_reach(); }

private:
    Token take(TokenKind kind, std::size_t length);
    std::optional<Token> control_symbol();
    std::optional<Token> control_word();
    std::optional<Token> environment(TokenKind kind, std::size_t start);
    std::optional<Token> command(std::size_t start, Range name);
    std::optional<Token> heading(std::size_t start, std::string_view name);

    void skip_verbatim_body(std::string_view name);
    void skip_literal_argument();

    std::string_view text_;
    Lookahead lookahead_;
    std::size_t position_ = 0;
    std::optional<Token> verbatim_end_;
};

/// All the tokens of `text`.
std::vector<Token> scan(std::string_view text);

/// Where the tokens of a scan made from an earlier one differ from that one's.
struct Splice {
    /// The first token read again: those before it are the earlier scan's.
    std::size_t first = 0;
    /// Past the last token of the earlier scan that gave way to those read again.
    std::size_t old_end = 0;
    /// Past the last token read again: those from it on are the earlier scan's from `old_end` on, `shift`
    /// bytes further on.
    std::size_t end = 0;
    std::ptrdiff_t shift = 0;
};

/// The tokens of a text, with what a later version's scan needs to read only around its edits.
struct Scan {
    Tokens tokens;
    /// Where they differ from those of the scan that they were made from; none if the text was read whole.
    std::optional<Splice> splice;
    /// Of the text scanned.
    std::size_t size = 0;
    /// At least how many bytes the scanner's searches read; past what a text allows them, they see less.
    std::size_t read_ahead = 0;
};

/// The scan of all of `text`.
Scan scan_whole(std::string_view text);

/// The scan of `text`, made from `before`, the scan of the text that `text` was before its `replaced` bytes
/// gave way to `inserted` new ones. It reads from the last paragraph break before the edit to the first one
/// after it at which the scan of the text before stood as it does now, so further where what the edit does
/// reaches further (a verbatim body or an `\iffalse` that it opens or closes), and takes over the tokens
/// around that; they are the tokens of a scan of the whole of `text`. An edit that does not fit `before` is
/// scanned whole.
Scan rescan(const Scan& before, std::string_view text, Range replaced, std::size_t inserted);

/// The tokens of a piece of a longer text; nothing if the piece would swallow what follows it, by ending
/// inside a verbatim body, an `\iffalse` block, a literal group or a definition.
std::optional<std::vector<Token>> scan_piece(std::string_view piece);

}  // namespace quorbin::latex
