#include "latex/scanner/scanner.h"

#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace quorbin::latex {
namespace {

constexpr auto significant_bytes = [] {
    std::array<bool, 256> table{};
    for (const unsigned char byte : std::string_view("\n%{}$\\"))
        table[byte] = true;
    return table;
}();

size_t past_prose(std::string_view text, size_t position) {
    const char* const bytes = text.data();
    const size_t size = text.size();
    while (position < size && !significant_bytes[static_cast<unsigned char>(bytes[position])])
        ++position;
    return position;
}

// Growing the array of a whole text's tokens would take as long as the scan. Room that stays unused is never
// touched.
constexpr size_t bytes_per_token_in_dense_math = 10;

/// `range` without what lies past the first `size` bytes.
TokenRange cut_to(TokenRange range, size_t size) {
    return token_range({std::min<size_t>(range.start, size), std::min<size_t>(range.end, size)});
}

/// Whether the brace after the first `length` bytes of `probed` is a token.
bool probe_stands(std::string_view probed, size_t length) {
    Scanner scanner(probed);
    while (auto token = scanner.next()) {
        if (token->span.start == length)
            return true;
    }
    return false;
}

/// The tokens of the first `length` bytes of `probed`, provided that the brace after them is a token too.
/// Their ranges end within the first `piece_size` bytes: a title left open would otherwise take in the probe.
std::optional<std::vector<Token>> tokens_before_probe(std::string_view probed, size_t length,
                                                      size_t piece_size) {
    std::vector<Token> tokens;
    tokens.reserve(length / bytes_per_token_in_dense_math);
    Scanner scanner(probed);
    while (auto token = scanner.next()) {
        if (token->span.start == length)
            return tokens;
        for (TokenRange* range : {&token->span, &token->name, &token->argument})
            *range = cut_to(*range, piece_size);
        tokens.push_back(*token);
    }
    return std::nullopt;
}

/// Where the blank line after the paragraph break at `line_feed` ends with its own line feed; none if it
/// ends the text without one.
std::optional<size_t> blank_line_end(std::string_view text, size_t line_feed) {
    size_t position = line_feed + 1;
    while (ascii::is_blank(byte_at(text, position)) || byte_at(text, position) == '\r')
        ++position;
    return byte_at(text, position) == '\n' ? std::optional(position) : std::nullopt;
}

}  // namespace

std::optional<Token> Scanner::next() {
    if (verbatim_end_)
        return std::exchange(verbatim_end_, std::nullopt);
    while ((position_ = past_prose(text_, position_)) < text_.size()) {
        switch (text_[position_]) {
        case '{': return take(TokenKind::Open, 1);
        case '}': return take(TokenKind::Close, 1);
        case '$':
            return byte_at(text_, position_ + 1) == '$' ? take(TokenKind::DoubleDollar, 2)
                                                        : take(TokenKind::Dollar, 1);
        case '%': position_ = line_end(text_, position_); break;
        case '\n':
            if (precedes_blank_line(text_, position_))
                return take(TokenKind::BlankLine, 1);
            ++position_;
            break;
        default:
            if (auto token =
                    ascii::is_alpha(byte_at(text_, position_ + 1)) ? control_word() : control_symbol())
                return token;
        }
    }
    return std::nullopt;
}

Token Scanner::take(TokenKind kind, size_t length) {
    position_ += length;
    return {.kind = kind, .span = token_range({position_ - length, position_})};
}

std::optional<Token> Scanner::control_symbol() {
    switch (byte_at(text_, position_ + 1)) {
    case '(': return take(TokenKind::OpenParen, 2);
    case ')': return take(TokenKind::CloseParen, 2);
    case '[': return take(TokenKind::OpenBracket, 2);
    case ']': return take(TokenKind::CloseBracket, 2);
    // A backslash at a line's end escapes no line feed: a blank line after it still ends the paragraph.
    case '\n': ++position_; return std::nullopt;
    default: position_ = past_character(text_, position_ + 1); return std::nullopt;
    }
}

std::optional<Token> Scanner::control_word() {
    const size_t start = position_;
    const Range name{start + 1, past_letters(text_, start + 1)};
    position_ = byte_at(text_, name.end) == '*' ? name.end + 1 : name.end;

    const CommandClass command_class = classify(slice(text_, name));
    switch (command_class) {
    case CommandClass::Other: break;
    case CommandClass::Begin: return environment(TokenKind::Begin, start);
    case CommandClass::End: return environment(TokenKind::End, start);
    case CommandClass::Reference:
    case CommandClass::Citation:
    case CommandClass::Path:
    case CommandClass::Label:
    case CommandClass::BibItem: return command(start, name);
    case CommandClass::Sectioning: return heading(start, slice(text_, name));
    case CommandClass::Literal: skip_literal_argument(); break;
    case CommandClass::IfFalse: position_ = lookahead_.skip_past_fi(position_); break;
    case CommandClass::MacroDefinition:
    case CommandClass::EnvironmentDefinition:
    case CommandClass::CommandDefinition:
        position_ = lookahead_.past_definition(position_, command_class);
        break;
    }
    return std::nullopt;
}

std::optional<Token> Scanner::environment(TokenKind kind, size_t start) {
    const auto group = lookahead_.name_group(position_);
    if (!group)
        return std::nullopt;
    position_ = group->end + 1;
    const Token token{
        .kind = kind, .span = token_range({start, position_}), .name = token_range(trimmed(text_, *group))};
    const std::string_view name = slice(text_, token.name);
    if (name.empty() || name.contains('\\') || name.contains('#'))
        return std::nullopt;
    if (kind == TokenKind::Begin && verbatim(name))
        skip_verbatim_body(name);
    return token;
}

std::optional<Token> Scanner::command(size_t start, Range name) {
    const auto after_options = lookahead_.skip_optional(position_);
    const auto argument = !after_options                    ? std::nullopt
                          : names_files(slice(text_, name)) ? lookahead_.list_group(*after_options)
                                                            : lookahead_.name_group(*after_options);
    if (!argument)
        return std::nullopt;
    position_ = argument->end + 1;
    return Token{.kind = TokenKind::Command,
                 .span = token_range({start, position_}),
                 .name = token_range(name),
                 .argument = token_range(*argument)};
}

std::optional<Token> Scanner::heading(size_t start, std::string_view name) {
    const auto title = lookahead_.title(position_);
    if (!title)
        return std::nullopt;
    return Token{.kind = TokenKind::Sectioning,
                 .level = *sectioning_level(name),
                 .span = token_range({start, title->start - 1}),
                 .argument = token_range(*title)};
}

void Scanner::skip_verbatim_body(std::string_view name) {
    const std::string marker = "\\end{" + std::string(name) + "}";
    const size_t found = text_.find(marker, position_);
    if (found == std::string_view::npos) {
        position_ = text_.size();
        return;
    }
    position_ = found + marker.size();
    const size_t brace = position_ - 1;
    verbatim_end_ = Token{.kind = TokenKind::End,
                          .span = token_range({found, position_}),
                          .name = token_range({brace - name.size(), brace})};
}

void Scanner::skip_literal_argument() {
    const utf8::Char delimiter = utf8::decode(text_, position_);
    if (delimiter.size == 0 || unicode::is_whitespace(delimiter.value))
        return;
    if (delimiter.value == '{') {
        position_ = lookahead_.past_group(position_, GroupMode::Literal);
        return;
    }
    const auto in_body = [&](char32_t c) { return c != delimiter.value && c != '\n'; };
    position_ = utf8::skip_while(text_, delimiter.end(), in_body);
    if (byte_at(text_, position_) != '\n')
        position_ = past_character(text_, position_);
}

std::vector<Token> scan(std::string_view text) {
    std::vector<Token> tokens;
    tokens.reserve(text.size() / bytes_per_token_in_dense_math);
    Scanner scanner(text);
    while (const auto token = scanner.next())
        tokens.push_back(*token);
    return tokens;
}

Scan scan_whole(std::string_view text) {
    Scan made{.size = text.size()};
    Scanner scanner(text);
    std::vector<Token> block;
    block.reserve(Tokens::block_size);
    while (const auto token = scanner.next()) {
        block.push_back(*token);
        if (block.size() == Tokens::block_size) {
            made.tokens.append(std::exchange(block, {}));
            block.reserve(Tokens::block_size);
        }
    }
    made.tokens.append(std::move(block));
    made.read_ahead = scanner.read_ahead();
    return made;
}

Scan rescan(const Scan& before, std::string_view text, Range replaced, std::size_t inserted) {
    const bool fits = replaced.start <= replaced.end && replaced.end <= before.size &&
                      before.size - replaced.size() + inserted == text.size();
    // Once the searches have read all that they may, what they find depends on everything read before.
    if (!fits || before.read_ahead >= Allowance::of(before.size))
        return scan_whole(text);
    const TokenView old(before.tokens);
    const auto starts_before = [&](size_t position) {
        return std::ranges::lower_bound(old, position, {},
                                        [](const Token& token) { return token.span.start; });
    };
    // Right after a paragraph break, the scanner is in no body and no argument, and what it finds next
    // depends only on what follows; nothing before the break reads past the blank line after it.
    auto kept = starts_before(replaced.start);
    while (kept != old.begin()) {
        const Token token = *(kept - 1);
        if (token.kind == TokenKind::BlankLine) {
            const auto blank_end = blank_line_end(text, token.span.start);
            if (blank_end && *blank_end < replaced.start)
                break;
        }
        --kept;
    }
    const size_t from = kept == old.begin() ? 0 : size_t(kept[-1].span.end);
    const size_t edit_end = replaced.start + inserted;
    const std::ptrdiff_t shift = std::ptrdiff_t(inserted) - std::ptrdiff_t(replaced.size());

    // Read on until a paragraph break past the edit at which the scan before stood too: from there both
    // read the same bytes from the same state.
    std::vector<Token> read;
    auto resumed = old.end();
    Scanner scanner(text, from);
    while (const auto token = scanner.next()) {
        read.push_back(*token);
        if (token->kind != TokenKind::BlankLine || token->span.start < edit_end)
            continue;
        const size_t was_at = offset_by(token->span.start, -shift);
        const auto match = starts_before(was_at);
        if (match != old.end() && (*match).span.start == was_at && (*match).kind == TokenKind::BlankLine) {
            resumed = match + 1;
            break;
        }
    }
    Scan made{.size = text.size(), .read_ahead = before.read_ahead + scanner.read_ahead()};
    if (made.read_ahead >= Allowance::of(text.size()))
        return scan_whole(text);
    const size_t first = kept.index();
    made.splice = Splice{first, resumed.index(), first + read.size(), shift};
    made.tokens = Tokens::spliced(before.tokens, first, read, resumed.index(), shift);
    return made;
}

std::optional<std::vector<Token>> scan_piece(std::string_view piece) {
    std::string probed(piece);
    if (!probed.ends_with('\n'))
        probed += '\n';
    const size_t length = probed.size();

    // A command that still wants an argument takes the group; an open group takes the closing braces.
    probed += "{}";
    if (!probe_stands(probed, length))
        return std::nullopt;
    probed.resize(length);
    probed.append(std::max<size_t>(std::ranges::count(piece, '{'), 1), '}');
    return tokens_before_probe(probed, length, piece.size());
}

}  // namespace quorbin::latex
