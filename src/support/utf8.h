#pragma once

#include "support/utf16.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

/// Walking and converting UTF-8. Offsets are bytes and may be anything: nothing here reads outside the text.
/// Each run of bytes that is not UTF-8 decodes as one `replacement_character`.
namespace quorbin::utf8 {

inline constexpr char32_t replacement_character = U'\uFFFD';
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

/// A character and the bytes it takes.
struct Char {
    char32_t value = 0;
    size_t offset = 0;
    size_t size = 0;

    constexpr size_t end() const { return offset + size; }
};

constexpr bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
/// Whether `c` is a character: at most U+10FFFF and not a surrogate.
constexpr bool is_scalar(char32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}
constexpr size_t encoded_size(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}
constexpr size_t utf16_size(char32_t c) {
    return c < 0x10000 ? 1 : 2;
}

namespace detail {
Char decode_multibyte(std::string_view text, size_t offset);
}

/// The character that starts at `offset`. At or past the end its size is 0.
inline Char decode(std::string_view text, size_t offset) {
    if (offset >= text.size())
        return {0, text.size(), 0};
    const auto byte = static_cast<unsigned char>(text[offset]);
    return byte < 0x80 ? Char{byte, offset, 1} : detail::decode_multibyte(text, offset);
}

/// The character that ends at `offset`. At the start its size is 0.
Char decode_before(std::string_view text, size_t offset);

std::optional<char32_t> char_at(std::string_view text, size_t offset);
std::optional<char32_t> char_before(std::string_view text, size_t offset);
std::optional<char32_t> first_char(std::string_view text);
std::optional<char32_t> last_char(std::string_view text);
/// The character of a text that has exactly one.
std::optional<char32_t> only_char(std::string_view text);

/// Appends `c`, or the replacement character if it is no scalar value.
void append(std::string& text, char32_t c);
std::string encode(char32_t c);

/// Whether `offset` is an end of the text or the start of a character.
bool is_boundary(std::string_view text, size_t offset);
/// The nearest boundary at or before, and at or after, `offset`. Past the end, both give the end.
size_t floor_boundary(std::string_view text, size_t offset);
size_t ceil_boundary(std::string_view text, size_t offset);
/// The nearest boundary strictly after, and strictly before, `offset`, stopping at the ends.
size_t next_boundary(std::string_view text, size_t offset);
size_t previous_boundary(std::string_view text, size_t offset);

bool is_valid(std::string_view bytes);
/// The length of the longest prefix that is UTF-8.
size_t valid_prefix_size(std::string_view bytes);
/// `bytes` with a replacement character for each malformed sequence.
std::string decode_lossy(std::string_view bytes);

/// The counts and conversions below expect valid text, and stop at its end.
size_t char_count(std::string_view text);
/// The offset of the character with the given index.
size_t char_to_offset(std::string_view text, size_t index);
/// At most the first `count` characters.
std::string_view first_chars(std::string_view text, size_t count);
/// At most the last `count` characters.
std::string_view last_chars(std::string_view text, size_t count);

Utf16 utf16_length(std::string_view text);
/// `char_count` and `utf16_length` together, in one read of the text.
struct Lengths {
    size_t chars = 0;
    Utf16 utf16;
};
Lengths lengths(std::string_view text);
/// Both round a position inside a character down to its start.
Utf16 offset_to_utf16(std::string_view text, size_t offset);
size_t utf16_to_offset(std::string_view text, Utf16 units);

std::u16string to_utf16(std::string_view text);
/// A lone surrogate becomes the replacement character.
std::string from_utf16(std::u16string_view units);
std::u32string to_utf32(std::string_view text);
std::string from_utf32(std::u32string_view characters);

/// `for (auto [c, offset, size] : utf8::chars(text))`
class Chars {
public:
    class Iterator {
    public:
        using value_type = Char;
        using difference_type = ptrdiff_t;

        Iterator() = default;
        explicit Iterator(std::string_view text) : text_(text), current_(decode(text, 0)) {}

        Char operator*() const { return current_; }
        Iterator& operator++() {
            current_ = decode(text_, current_.end());
            return *this;
        }
        Iterator operator++(int) {
            const Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return current_.offset == other.current_.offset; }
        bool operator==(std::default_sentinel_t) const { return current_.size == 0; }

    private:
        std::string_view text_;
        Char current_;
    };

    explicit Chars(std::string_view text) : text_(text) {}

    Iterator begin() const { return Iterator(text_); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::string_view text_;
};

inline Chars chars(std::string_view text) {
    return Chars(text);
}

/// Where the run of characters that satisfy `test` and starts at `offset` ends.
template <typename Test>
size_t skip_while(std::string_view text, size_t offset, Test test) {
    Char c = decode(text, offset);
    while (c.size > 0 && test(c.value))
        c = decode(text, c.end());
    return c.offset;
}

/// Where the run of characters that satisfy `test` and ends at `offset` starts.
template <typename Test>
size_t skip_back_while(std::string_view text, size_t offset, Test test) {
    Char c = decode_before(text, offset);
    while (c.size > 0 && test(c.value))
        c = decode_before(text, c.offset);
    return c.end();
}

template <typename Test>
bool all_of(std::string_view text, Test test) {
    return skip_while(text, 0, test) == text.size();
}

template <typename Test>
bool any_of(std::string_view text, Test test) {
    return !all_of(text, [&](char32_t c) { return !test(c); });
}

}  // namespace quorbin::utf8
