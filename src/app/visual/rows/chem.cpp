/*
 * Turns a `\ce` formula into plain Unicode text in one left-to-right pass. At each position the
 * pass tries arrows first, then `^` and `_` groups, then single characters. One flag, carried from
 * step to step, decides whether a bare digit or sign is an index, a charge or ordinary text. The
 * character maps return what they have no form for unchanged, so unknown input comes through as
 * written.
 */
#include "app/visual/rows/chem.h"

#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace quorbin::application::visual::rows {

namespace {

char32_t to_sub(char32_t c) {
    if (ascii::is_digit(c))
        return U'\u2080' + (c - U'0');
    switch (c) {
    case U'+': return U'\u208A';
    case U'-': return U'\u208B';
    case U'=': return U'\u208C';
    case U'(': return U'\u208D';
    case U')': return U'\u208E';
    default: return c;
    }
}

char32_t to_sup(char32_t c) {
    switch (c) {
    case U'0': return U'\u2070';
    case U'1': return U'\u00B9';
    case U'2': return U'\u00B2';
    case U'3': return U'\u00B3';
    case U'+': return U'\u207A';
    case U'-': return U'\u207B';
    case U'=': return U'\u207C';
    case U'(': return U'\u207D';
    case U')': return U'\u207E';
    case U'i': return U'\u2071';
    case U'n': return U'\u207F';
    // Superscript 4 to 9 are consecutive from U+2074, but 1, 2 and 3 lie elsewhere, so they need
    // cases of their own above.
    default: return ascii::is_digit(c) ? U'\u2074' + (c - U'4') : c;
    }
}

void append_mapped(std::string& out, std::string_view text, char32_t (*map)(char32_t)) {
    for (const auto [c, offset, size] : utf8::chars(text))
        utf8::append(out, map(c));
}

bool is_sign(char c) {
    return c == '+' || c == '-';
}

/// Whether a sign at `at` ends its word, and so is a charge.
bool ends_word(std::string_view text, size_t at) {
    // A sign is one byte, so `at + 1` is where the next character starts.
    if (at + 1 >= text.size())
        return true;
    const char32_t next = utf8::decode(text, at + 1).value;
    return unicode::is_whitespace(next) || next == U')' || next == U',' || next == U';' || next == U']';
}

}  // namespace

std::string format_chem(std::string_view formula) {
    const std::string_view text = trim(formula);
    std::string out;
    out.reserve(text.size());
    // Right after an element symbol, a closing bracket or an index, where a digit is an index and a sign
    // that ends the word is a charge.
    bool after_symbol = false;
    size_t at = 0;
    while (at < text.size()) {
        const std::string_view rest = text.substr(at);
        // The three-character arrows go before the two-character ones: `<->` also starts with
        // `<-`, which would leave a stray `>`.
        if (rest.starts_with("<=>") || rest.starts_with("<->")) {
            out += rest[1] == '=' ? "\u21CC" : "\u2194";
            at += 3;
            after_symbol = false;
            continue;
        }
        if (rest.starts_with("->") || rest.starts_with("<-")) {
            out += rest[0] == '-' ? "\u2192" : "\u2190";
            at += 2;
            after_symbol = false;
            continue;
        }
        const char c = rest[0];
        if ((c == '^' || c == '_') && rest.size() > 1) {
            const bool up = c == '^';
            const char next = rest[1];
            if (next == '{') {
                // Without a closing brace nothing is consumed here, and the `^` or `_` is copied
                // below as an ordinary character.
                if (const size_t close = rest.find('}', 2); close != std::string_view::npos) {
                    append_mapped(out, rest.substr(2, close - 2), up ? to_sup : to_sub);
                    at += close + 1;
                    after_symbol = !up;
                    continue;
                }
            } else if (up ? ascii::is_digit(next) || is_sign(next) : ascii::is_digit(next)) {
                size_t end = 1;
                // A superscript run takes signs too, so `SO4^2-` gives SO₄²⁻; a subscript run
                // stops at a sign, which may then be a charge, as in `NH_4+`.
                while (end < rest.size() && (ascii::is_digit(rest[end]) || (up && is_sign(rest[end]))))
                    ++end;
                append_mapped(out, rest.substr(1, end - 1), up ? to_sup : to_sub);
                at += end;
                after_symbol = !up;
                continue;
            }
        }
        const utf8::Char character = utf8::decode(text, at);
        // In `Na+` the sign is raised; in `A + B` the space has cleared the flag, so the plus is
        // copied.
        if (after_symbol && is_sign(c) && ends_word(text, at)) {
            out += c == '+' ? "\u207A" : "\u207B";
            after_symbol = false;
        } else if (after_symbol && ascii::is_digit(c)) {
            // The flag stays set, so both digits of `C12` are lowered and the sign of `NH4+` still
            // counts as a charge.
            utf8::append(out, to_sub(character.value));
        } else {
            out += text.substr(at, character.size);
            // Anything else clears the flag, so a number after it is a coefficient: `CuSO4*5H2O`
            // gives CuSO₄*5H₂O.
            after_symbol = c == ')' || c == ']' || ascii::is_alpha(character.value);
        }
        at += character.size;
    }
    return out;
}

}  // namespace quorbin::application::visual::rows
