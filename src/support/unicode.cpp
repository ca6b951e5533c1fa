/*
 * Answers questions about characters and maps whole texts by handing the work to ICU, with short
 * cuts for ASCII. Tests of general categories share one bit-mask lookup, and the others ask ICU
 * for a single property. The text mappings first check for pure ASCII, which needs no ICU call,
 * and send other text through `converted`, which owns the output string and the error status.
 */
#include "support/unicode.h"

#include "support/ascii.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace quorbin::unicode {
namespace {

constexpr const char* root_locale = "";

// The macro turns the category of `c` into one bit, so a single AND tests a group: `U_GC_N_MASK`
// holds the bits of Nd, Nl and No.
bool in_categories(char32_t c, uint32_t mask) {
    return (U_GET_GC_MASK(c) & mask) != 0;
}

/// Collects what `convert(sink, status)` writes.
template <typename Convert>
std::string converted(Convert convert) {
    std::string text;
    icu::StringByteSink sink(&text);
    // Must start as success, since ICU functions do nothing when handed a failed status.
    UErrorCode status = U_ZERO_ERROR;
    convert(sink, status);
    VERIFY(U_SUCCESS(status));
    return text;
}

// The instances belong to ICU and must not be deleted. On failure the result is null and `status`
// holds the error.
const icu::Normalizer2* normalizer(NormalForm form, UErrorCode& status) {
    switch (form) {
    case NormalForm::Nfc: return icu::Normalizer2::getNFCInstance(status);
    case NormalForm::Nfd: return icu::Normalizer2::getNFDInstance(status);
    case NormalForm::Nfkc: return icu::Normalizer2::getNFKCInstance(status);
    case NormalForm::Nfkd: return icu::Normalizer2::getNFKDInstance(status);
    }
    panic("unknown normal form");
}

}  // namespace

bool is_whitespace(char32_t c) {
    return ascii::is_ascii(c) ? ascii::is_whitespace(c) || c == '\v' : u_isUWhiteSpace(c);
}

bool is_alphabetic(char32_t c) {
    return ascii::is_ascii(c) ? ascii::is_alpha(c) : u_isUAlphabetic(c);
}

bool is_numeric(char32_t c) {
    return ascii::is_ascii(c) ? ascii::is_digit(c) : in_categories(c, U_GC_N_MASK);
}

bool is_alphanumeric(char32_t c) {
    return is_alphabetic(c) || is_numeric(c);
}

// A combining mark such as U+0301 is neither alphabetic nor numeric, so it gives false here.
bool is_word_char(char32_t c) {
    return c == '_' || is_alphanumeric(c);
}

bool is_uppercase(char32_t c) {
    return u_isUUppercase(c);
}

bool is_control(char32_t c) {
    return in_categories(c, U_GC_CC_MASK);
}

bool is_mark(char32_t c) {
    return in_categories(c, U_GC_M_MASK);
}

bool has_emoji_presentation(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
}

bool is_punctuation(char32_t c) {
    return in_categories(c, U_GC_P_MASK);
}

bool is_symbol(char32_t c) {
    return in_categories(c, U_GC_S_MASK);
}

// Characters shared between scripts, such as the ideographic full stop U+3002, have the script
// Common and give false.
bool is_cjk(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_BOPOMOFO || script == USCRIPT_HANGUL;
}

char32_t to_lower(char32_t c) {
    return u_tolower(c);
}

char32_t to_upper(char32_t c) {
    return u_toupper(c);
}

char32_t fold_case(char32_t c) {
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

std::string to_lower(std::string_view text) {
    if (ascii::is_ascii(text))
        return ascii::to_lower(text);
    return converted([&](auto& sink, auto& status) {
        icu::CaseMap::utf8ToLower(root_locale, 0, text, sink, nullptr, status);
    });
}

std::string to_upper(std::string_view text) {
    if (ascii::is_ascii(text))
        return ascii::to_upper(text);
    return converted([&](auto& sink, auto& status) {
        icu::CaseMap::utf8ToUpper(root_locale, 0, text, sink, nullptr, status);
    });
}

// ASCII folds exactly as it lowercases. Elsewhere folding goes further: "ß" becomes "ss".
std::string fold_case(std::string_view text) {
    if (ascii::is_ascii(text))
        return ascii::to_lower(text);
    return converted(
        [&](auto& sink, auto& status) { icu::CaseMap::utf8Fold(0, text, sink, nullptr, status); });
}

// Uses the text mapping, so the first character can grow: "ßa" gives "SSa". The rest is kept as it
// is.
std::string capitalize(std::string_view text) {
    const std::string_view first = utf8::first_chars(text, 1);
    return to_upper(first).append(text.substr(first.size()));
}

std::string normalize(std::string_view text, NormalForm form) {
    // ASCII is the same in all four forms.
    if (ascii::is_ascii(text))
        return std::string(text);
    return converted([&](auto& sink, auto& status) {
        // With no instance nothing is written, and the failed status reaches the check in
        // `converted`.
        if (const auto* instance = normalizer(form, status))
            instance->normalizeUTF8(0, text, sink, nullptr, status);
    });
}

}  // namespace quorbin::unicode
