/*
 * Decodes, measures and converts UTF-8 by byte offset. Validation and multi-byte decoding rest on
 * `read_sequence`, while ASCII is handled by cheaper tests before it. Boundary searches and counts
 * only look at whether a byte is a continuation byte, so they decode nothing and count correctly
 * only in valid text. The conversions to UTF-16 and UTF-32 walk `chars`, and those back to UTF-8
 * go through `append`, which replaces what is no scalar value.
 */
#include "support/utf8.h"

#include "support/range.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quorbin::utf8 {
namespace {

constexpr size_t longest_sequence = 4;

/// The value is negative for a malformed sequence.
struct Sequence {
    UChar32 value;
    size_t end;
};

// Needs `offset` to be inside the text, because the macro reads the first byte unchecked. It moves
// by at least one byte even when the sequence is malformed, so callers that loop always advance.
Sequence read_sequence(std::string_view text, size_t offset) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    UChar32 value = 0;
    // The library's macro steps the offset inside its own tests.
    U8_NEXT(bytes, offset, text.size(), value);  // NOLINT(bugprone-inc-dec-in-conditions)
    return {value, offset};
}

// A byte outside ASCII has its top bit set, and the mask tests that bit in eight bytes at once.
// Byte order does not matter, as the mask is the same for each byte. `memcpy` allows any
// alignment.
bool starts_with_ascii_word(std::string_view text) {
    uint64_t word = 0;
    if (text.size() < sizeof word)
        return false;
    std::memcpy(&word, text.data(), sizeof word);
    return (word & 0x8080'8080'8080'8080) == 0;
}

// The size, not the value, tells whether there is a character: U+0000 is a real one, with size 1.
std::optional<char32_t> value_of(Char c) {
    return c.size > 0 ? std::optional(c.value) : std::nullopt;
}

}  // namespace

Char detail::decode_multibyte(std::string_view text, size_t offset) {
    const auto [value, end] = read_sequence(text, offset);
    return {value < 0 ? replacement_character : static_cast<char32_t>(value), offset, end - offset};
}

// Steps back over at most three continuation bytes, then decodes forward to check the guess. In
// "a€" (61 E2 82 AC) at 4, `start` goes 3, 2, 1 and the decoded character ends at 4. In 61 82 at 2
// it reaches the "a", which ends at 1, so the stray last byte alone becomes a replacement
// character.
Char decode_before(std::string_view text, size_t offset) {
    text = slice_to(text, offset);
    if (text.empty())
        return {};
    const size_t last = text.size() - 1;
    size_t start = last;
    while (start > saturating_sub(text.size(), longest_sequence) && is_continuation(text[start]))
        --start;
    const Char c = decode(text, start);
    return c.end() == text.size() ? c : Char{replacement_character, last, 1};
}

std::optional<char32_t> char_at(std::string_view text, size_t offset) {
    return value_of(decode(text, offset));
}

std::optional<char32_t> char_before(std::string_view text, size_t offset) {
    return value_of(decode_before(text, offset));
}

std::optional<char32_t> first_char(std::string_view text) {
    return char_at(text, 0);
}

std::optional<char32_t> last_char(std::string_view text) {
    return char_before(text, text.size());
}

// An empty text passes the size comparison with 0, and `value_of` then turns it into nothing.
std::optional<char32_t> only_char(std::string_view text) {
    const Char c = decode(text, 0);
    return c.size == text.size() ? value_of(c) : std::nullopt;
}

void append(std::string& text, char32_t c) {
    char bytes[longest_sequence];
    size_t size = 0;
    // The macro checks neither the value nor the room, so the value must be made a scalar first;
    // four bytes then always suffice.
    U8_APPEND_UNSAFE(bytes, size, is_scalar(c) ? c : replacement_character);
    text.append(bytes, size);
}

std::string encode(char32_t c) {
    std::string text;
    append(text, c);
    return text;
}

// The end is accepted before `text[offset]` is read, and an offset past the end is no boundary.
bool is_boundary(std::string_view text, size_t offset) {
    return offset == 0 || offset == text.size() || (offset < text.size() && !is_continuation(text[offset]));
}

size_t floor_boundary(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    while (!is_boundary(text, offset))
        --offset;
    return offset;
}

size_t ceil_boundary(std::string_view text, size_t offset) {
    // Without this clamp an offset past the end would step over `text.size()` and the loop would
    // not stop there.
    offset = std::min(offset, text.size());
    while (!is_boundary(text, offset))
        ++offset;
    return offset;
}

// In "a€b" the boundary after 1 is found from 2 and is 4. Saturating keeps the largest offset from
// wrapping to 0.
size_t next_boundary(std::string_view text, size_t offset) {
    return ceil_boundary(text, saturating_add(offset, 1));
}

size_t previous_boundary(std::string_view text, size_t offset) {
    return floor_boundary(text, saturating_sub(offset, 1));
}

bool is_valid(std::string_view bytes) {
    return valid_prefix_size(bytes) == bytes.size();
}

// Skips eight bytes at a time while they are all ASCII, and otherwise reads one sequence and tries
// again. It stops at the start of the first malformed sequence.
size_t valid_prefix_size(std::string_view bytes) {
    size_t offset = 0;
    while (offset < bytes.size()) {
        if (starts_with_ascii_word(bytes.substr(offset))) {
            offset += sizeof(uint64_t);
            continue;
        }
        const auto [value, end] = read_sequence(bytes, offset);
        if (value < 0)
            break;
        offset = end;
    }
    return offset;
}

// Each pass copies the valid prefix, writes one replacement and drops the malformed sequence: 61
// FF 62 gives "a", U+FFFD, "b". The result can outgrow the reserved size, since one bad byte
// becomes three.
std::string decode_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (true) {
        const size_t valid = valid_prefix_size(bytes);
        text += bytes.substr(0, valid);
        if (valid == bytes.size())
            return text;
        append(text, replacement_character);
        bytes.remove_prefix(read_sequence(bytes, valid).end);
    }
}

size_t char_count(std::string_view text) {
    return static_cast<size_t>(std::ranges::count_if(text, [](char byte) { return !is_continuation(byte); }));
}

size_t char_to_offset(std::string_view text, size_t index) {
    for (size_t offset = 0; offset < text.size(); ++offset) {
        // The index drops only at bytes that start a character, thanks to the order of the tests.
        // For index 2 in "a€b" it falls at 0 and 1, and is 0 at offset 4.
        if (!is_continuation(text[offset]) && index-- == 0)
            return offset;
    }
    return text.size();
}

std::string_view first_chars(std::string_view text, size_t count) {
    return text.substr(0, char_to_offset(text, count));
}

std::string_view last_chars(std::string_view text, size_t count) {
    size_t start = text.size();
    for (; count > 0 && start > 0; --count)
        start = previous_boundary(text, start);
    return text.substr(start);
}

// Characters above U+FFFF take two units, and they are the ones whose first byte is 0xF0 or more.
// "a😀" has 2 characters and 1 pair, so 3 units.
Utf16 utf16_length(std::string_view text) {
    const auto starts_pair = [](char byte) { return static_cast<unsigned char>(byte) >= 0xF0; };
    return Utf16{char_count(text) + static_cast<size_t>(std::ranges::count_if(text, starts_pair))};
}

Lengths lengths(std::string_view text) {
    // Counted in blocks short enough for sums of a byte each, so that the loop takes a register of bytes at a
    // time; sums as wide as the result would take a few.
    constexpr size_t block = std::numeric_limits<uint8_t>::max();
    size_t chars = 0;
    size_t pairs = 0;
    for (size_t start = 0; start < text.size(); start += block) {
        // These start again with each block: 255 ASCII bytes fill `block_chars` exactly, and one
        // more would wrap it to 0.
        uint8_t block_chars = 0;
        uint8_t block_pairs = 0;
        for (const char byte : text.substr(start, block)) {
            block_chars += !is_continuation(byte);
            block_pairs += static_cast<unsigned char>(byte) >= 0xF0;
        }
        chars += block_chars;
        pairs += block_pairs;
    }
    return {chars, Utf16{chars + pairs}};
}

Utf16 offset_to_utf16(std::string_view text, size_t offset) {
    return utf16_length(text.substr(0, floor_boundary(text, offset)));
}

size_t utf16_to_offset(std::string_view text, Utf16 offset) {
    size_t units = offset.value();
    for (const Char c : chars(text)) {
        // Fewer units left than the character takes means the position is at or inside it. In
        // "a😀b", 2 leaves 1 after the "a", less than the 2 of the emoji, so the result is 1.
        if (units < utf16_size(c.value))
            return c.offset;
        units -= utf16_size(c.value);
    }
    return text.size();
}

std::u16string to_utf16(std::string_view text) {
    std::u16string units;
    // Enough for any text, as no character takes more UTF-16 units than UTF-8 bytes.
    units.reserve(text.size());
    for (const Char c : chars(text)) {
        if (utf16_size(c.value) == 1)
            units += static_cast<char16_t>(c.value);
        else
            units += {U16_LEAD(c.value), U16_TRAIL(c.value)};
    }
    return units;
}

std::string from_utf16(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    for (size_t index = 0; index < units.size();) {
        UChar32 c = 0;
        // Joins a surrogate pair into one character and steps past both units. A lone surrogate
        // comes out as itself, and `append` replaces it.
        U16_NEXT(units, index, units.size(), c);
        append(text, static_cast<char32_t>(c));
    }
    return text;
}

std::u32string to_utf32(std::string_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    for (const Char c : chars(text))
        characters += c.value;
    return characters;
}

std::string from_utf32(std::u32string_view characters) {
    std::string text;
    text.reserve(characters.size());
    for (const char32_t c : characters)
        append(text, c);
    return text;
}

}  // namespace quorbin::utf8
