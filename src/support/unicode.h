#pragma once

#include <string>
#include <string_view>

/// Character properties, case and normal forms. None of it depends on the locale.
namespace quorbin::unicode {

/// U+FFFC, which stands in a text for an object drawn in its place, such as a picture, in UTF-8.
inline constexpr std::string_view object_replacement = "\uFFFC";

/// The White_Space property, which includes the no-break space.
bool is_whitespace(char32_t c);
/// The Alphabetic property.
bool is_alphabetic(char32_t c);
/// The general categories Nd, Nl and No.
bool is_numeric(char32_t c);
bool is_alphanumeric(char32_t c);
/// Alphanumeric, or the underscore.
bool is_word_char(char32_t c);
bool is_uppercase(char32_t c);
/// The general category Cc.
bool is_control(char32_t c);
/// The general categories M, P and S.
bool is_mark(char32_t c);
bool is_punctuation(char32_t c);
bool is_symbol(char32_t c);
/// Han, Hiragana, Katakana, Bopomofo or Hangul.
bool is_cjk(char32_t c);
/// Whether it is shown as a coloured picture unless a variation selector asks otherwise.
bool has_emoji_presentation(char32_t c);

/// One character for one. Prefer the mappings of whole texts, which also know "ß" and the final sigma.
char32_t to_lower(char32_t c);
char32_t to_upper(char32_t c);
char32_t fold_case(char32_t c);

/// Full case mappings: the result can be longer or shorter than the text.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
/// The form in which texts that differ only in case are equal.
std::string fold_case(std::string_view text);
/// The text with its first character in upper case.
std::string capitalize(std::string_view text);

enum class NormalForm { Nfc, Nfd, Nfkc, Nfkd };

std::string normalize(std::string_view text, NormalForm form);

}  // namespace quorbin::unicode
