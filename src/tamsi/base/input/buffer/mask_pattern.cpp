/*
 * Checks, formats and strips input text against a token pattern or a signed decimal number,
 * whichever `form_` holds. Checking and unmasking a pattern give each character the first
 * remaining token that fits, so text may come with or without its literals. Masking walks the
 * tokens instead, putting in the literals that the text lacks. Grouped numbers lose their
 * separators and are then grouped afresh, and both kinds of masking carry a byte cursor over to
 * the new text.
 */
#include "tamsi/base/input/buffer/mask_pattern.h"

#include "support/ascii.h"
#include "support/range.h"
#include "support/utf8.h"

#include <algorithm>
#include <span>

namespace quorbin::tamsi::base::input {

namespace {

using Tokens = std::span<const MaskToken>;
constexpr size_t npos = std::u32string::npos;

// There is no escape, so these four characters can never be literals of a pattern.
MaskToken parse_token(char32_t c) {
    switch (c) {
    case '9': return {MaskToken::Digit};
    case 'A': return {MaskToken::Letter};
    case '#': return {MaskToken::LetterOrDigit};
    case '*': return {MaskToken::Any};
    default: return {MaskToken::Literal, c};
    }
}

/// Drops tokens up to and including the first that `c` fits, which it returns.
const MaskToken* take_match(Tokens& tokens, char32_t c) {
    // Tokens passed over may be slots too: in "A9", '5' skips the letter slot and takes the digit
    // one. Without a match `tokens` stays as it was.
    auto match = std::ranges::find_if(tokens, [&](const auto& token) { return token.is_match(c); });
    if (match == tokens.end())
        return nullptr;
    tokens = {match + 1, tokens.end()};
    return &*match;
}

// Literals go in only while text is left: for "(99)", "12" with the cursor at 1 becomes "(12" with
// the cursor at 2, still right after the '1'.
MaskedText mask_pattern(Tokens tokens, std::string_view text, size_t cursor) {
    auto is_literal = [&](char32_t c) {
        return std::ranges::any_of(
            tokens, [&](const auto& token) { return token.is_literal() && token.literal == c; });
    };

    std::string masked;
    // Zero is settled here, since `use_up` would place the cursor behind the first character used
    // and any literals put before it.
    auto masked_cursor = cursor == 0 ? std::optional<size_t>(0) : std::nullopt;
    auto current = utf8::decode(text, 0);
    auto use_up = [&] {
        // The first character to reach the cursor fixes it, even one that is dropped. A kept
        // character must already be in `masked` by then.
        if (!masked_cursor && current.end() >= cursor)
            masked_cursor = masked.size();
        current = utf8::decode(text, current.end());
    };

    for (const auto& token : tokens) {
        // An edit in the middle leaves literals where slots are now.
        while (!token.is_literal() && current.size > 0 && !token.is_match(current.value) &&
               is_literal(current.value))
            use_up();
        const bool fits = token.is_match(current.value);
        // A missing literal is put in without using up a character, but a slot that the character
        // does not fit ends the result.
        if (current.size == 0 || (!fits && !token.is_literal()))
            break;
        utf8::append(masked, token.is_literal() ? token.literal : current.value);
        if (fits)
            use_up();
    }
    return {masked, masked_cursor.value_or(masked.size())};
}

bool is_valid_number(const NumberMask& mask, std::string_view text) {
    if (text.starts_with('+') || text.starts_with('-'))
        text.remove_prefix(1);
    // An unset separator equals no character, so then only digits and one point pass. Empty text
    // and a lone sign pass as well.
    return std::ranges::count(text, '.') <= 1 && utf8::all_of(text, [&](char32_t c) {
               return ascii::is_digit(c) || c == '.' || c == mask.separator;
           });
}

std::u32string without(std::string_view text, char32_t separator) {
    auto characters = utf8::to_utf32(text);
    std::erase(characters, separator);
    return characters;
}

// Needs a mask with a separator and a number already stripped of it. With ',' and two fraction
// digits, "-1234567.891" becomes "-1,234,567.89".
std::u32string group_number(const NumberMask& mask, std::u32string_view number) {
    const size_t point = number.find('.');
    std::u32string integer(number.substr(0, point));

    std::u32string grouped;
    // The sign is taken out before grouping, or it would count as a digit and turn "-123" into
    // "-,123".
    if (const size_t sign = integer.find_last_of(U"+-"); sign != npos) {
        grouped += integer[sign];
        integer.erase(sign, 1);
    }
    for (size_t i = 0; i < integer.size(); ++i) {
        // The number of digits from here to the end decides: with seven digits, separators go
        // before indexes 1 and 4.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += *mask.separator;
        grouped += integer[i];
    }
    // An unset limit differs from 0 and keeps the whole fraction, while a limit of 0 drops the
    // point too.
    if (point != npos && mask.max_fraction_digits != 0u) {
        const auto fraction = number.substr(point + 1);
        grouped += '.';
        grouped += fraction.substr(0, std::min(fraction.find('.'), mask.max_fraction_digits.value_or(npos)));
    }
    return grouped;
}

MaskedText mask_number(const NumberMask& mask, std::string_view text, size_t cursor) {
    auto masked = utf8::from_utf32(group_number(mask, without(text, *mask.separator)));

    // The caret keeps its place among the characters that are not separators.
    size_t remaining = without(slice_to(text, utf8::ceil_boundary(text, cursor)), *mask.separator).size();
    // Separators are passed without being counted: "1234" with the cursor at 2 becomes "1,234"
    // with the cursor at 3, after the '2'. Once the count is used up the walk stops, even in front
    // of a separator.
    const size_t masked_cursor = utf8::skip_while(masked, 0, [&](char32_t c) {
        if (remaining == 0)
            return false;
        remaining -= c != mask.separator;
        return true;
    });
    return {std::move(masked), masked_cursor};
}

// "1.50" becomes "1.5" and "1.00" becomes "1", but "100" has no point and stays. Where no digit
// would be left, one zero is kept, so ".00" becomes ".0".
std::string without_trailing_zeros(std::string number) {
    if (!number.contains('.') || !number.ends_with('0'))
        return number;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.find('.') + 1 < number.size())
        return number;
    if (std::ranges::any_of(number, ascii::is_digit))
        number.pop_back();
    else
        number += '0';
    return number;
}

// The ideographic full stop counts as a point, and the mathematical minus sign as '-'.
char32_t to_ascii_numeral(char32_t c) {
    if (c >= U'０' && c <= U'９')
        return c - U'０' + '0';
    switch (c) {
    case U'＋': return '+';
    case U'，': return ',';
    case U'－':
    case U'−': return '-';
    case U'．':
    case U'。': return '.';
    default: return c;
    }
}

}  // namespace

bool MaskToken::is_match(char32_t character) const {
    switch (kind) {
    case Digit: return ascii::is_digit(character);
    case Letter: return ascii::is_alpha(character);
    case LetterOrDigit: return ascii::is_alphanumeric(character);
    case Literal: return character == literal;
    case Any: break;
    }
    return true;
}

MaskPattern::MaskPattern(std::string_view pattern) {
    auto& tokens = form_.emplace<std::vector<MaskToken>>();
    for (const auto c : utf8::chars(pattern))
        tokens.push_back(parse_token(c.value));
}

const NumberMask* MaskPattern::grouped_number() const {
    const auto* number = std::get_if<NumberMask>(&form_);
    return number && number->separator ? number : nullptr;
}

bool MaskPattern::is_valid(std::string_view text) const {
    if (const auto* number = std::get_if<NumberMask>(&form_))
        return is_valid_number(*number, text);
    if (!is_active())
        return true;
    Tokens rest = *tokens();
    // Each call shortens `rest`, so the characters must be tested in order. For "(99)", "12" and
    // the unfinished "(1" pass; "123" fails because only ')' is left for the '3'.
    return utf8::all_of(text, [&](char32_t c) { return take_match(rest, c) != nullptr; });
}

// `index` counts tokens, not bytes. In "(99)" a '1' is valid at 0, because the slot after the
// literal takes it, but just one literal is looked past.
bool MaskPattern::is_valid_at(char32_t character, size_t index) const {
    if (!is_active() || is_number())
        return true;
    const Tokens all = *tokens();
    auto fits = [&](size_t place) { return place < all.size() && all[place].is_match(character); };
    return fits(index) || (index < all.size() && all[index].is_literal() && fits(index + 1));
}

MaskedText MaskPattern::mask_with_cursor(std::string_view text, size_t cursor) const {
    cursor = std::min(cursor, text.size());
    if (const auto* number = grouped_number())
        return mask_number(*number, text, cursor);
    if (is_active() && !is_number())
        return mask_pattern(*tokens(), text, cursor);
    // A number without a separator also ends up here and is returned as typed.
    return {std::string(text), cursor};
}

// "(12)" and "12" both give "12" for the pattern "(99)". The first character that no remaining
// token fits ends the result, and what was gathered before it is kept.
std::string MaskPattern::unmask(std::string_view text) const {
    if (const auto* number = grouped_number())
        return without_trailing_zeros(utf8::from_utf32(without(text, *number->separator)));
    if (!tokens())
        return std::string(text);

    std::string unmasked;
    Tokens rest = *tokens();
    for (const auto c : utf8::chars(text)) {
        const auto* token = take_match(rest, c.value);
        if (!token)
            break;
        if (!token->is_literal())
            utf8::append(unmasked, c.value);
    }
    return unmasked;
}

std::optional<std::string> MaskPattern::placeholder() const {
    if (!tokens())
        return std::nullopt;
    std::string shown;
    for (const auto& token : *tokens())
        utf8::append(shown, token.is_literal() ? token.literal : U'_');
    return shown;
}

// `is_valid` takes only ASCII digits for a number, so full-width input passes it only after this
// conversion.
std::string normalize_number_input(std::string_view text) {
    std::string normalized;
    for (const auto c : utf8::chars(text))
        utf8::append(normalized, to_ascii_numeral(c.value));
    return normalized;
}

}  // namespace quorbin::tamsi::base::input
