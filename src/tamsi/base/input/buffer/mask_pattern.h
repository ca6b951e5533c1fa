#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin::tamsi::base::input {

/// One place of a pattern mask: a slot for a class of ASCII characters, or a literal.
struct MaskToken {
    enum Kind : uint8_t { Digit, Letter, LetterOrDigit, Any, Literal };

    Kind kind = Any;
    char32_t literal = 0;

    bool is_literal() const { return kind == Literal; }
    bool is_match(char32_t character) const;
};

/// A signed decimal number.
struct NumberMask {
    /// Groups the integer digits in threes. Without one, the text is checked but never rewritten.
    std::optional<char32_t> separator;
    std::optional<size_t> max_fraction_digits;
};

struct MaskedText {
    std::string text;
    size_t cursor = 0;

    bool operator==(const MaskedText&) const = default;
};

/// The form that the value of a single-line input must have. The default accepts everything.
class MaskPattern {
public:
    MaskPattern() = default;
    explicit MaskPattern(NumberMask number) : form_(number) {}
    /// In `pattern`, `9` is a digit, `A` a letter, `#` either and `*` any character; the rest are literals.
    explicit MaskPattern(std::string_view pattern);

    bool is_number() const { return std::holds_alternative<NumberMask>(form_); }
    /// False for no mask and for an empty pattern.
    bool is_active() const { return is_number() || (tokens() && !tokens()->empty()); }

    /// Whether `text` fits, with or without the literals.
    bool is_valid(std::string_view text) const;
    /// Whether `character` may be typed at place `index`, or at the slot after a literal there.
    bool is_valid_at(char32_t character, size_t index) const;

    /// `text` with the literals or separators put in, and where the byte offset `cursor` ends up.
    MaskedText mask_with_cursor(std::string_view text, size_t cursor) const;
    /// `text` without literals or separators, and for a number without trailing zeros.
    std::string unmask(std::string_view text) const;
    /// What an empty input shows for a pattern: "(__)".
    std::optional<std::string> placeholder() const;

private:
    const std::vector<MaskToken>* tokens() const { return std::get_if<std::vector<MaskToken>>(&form_); }
    /// The number mask, if it rewrites text.
    const NumberMask* grouped_number() const;

    std::variant<std::monostate, std::vector<MaskToken>, NumberMask> form_;
};

/// `text` with full-width digits and signs made ASCII.
std::string normalize_number_input(std::string_view text);

}  // namespace quorbin::tamsi::base::input
