/*
 * Applies the header's per-character tests and mappings to whole strings, byte by byte. Only ASCII
 * letters change case, so bytes of other characters must match exactly.
 */
#include "support/ascii.h"

#include "support/range.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorbin::ascii {

bool is_ascii(std::string_view text) {
    // A high bit in any byte survives the OR, so one test at the end settles all; empty text
    // passes.
    unsigned char bits = 0;
    for (const char c : text)
        bits |= static_cast<unsigned char>(c);
    return is_ascii(bits);
}

size_t end_of_ascii(std::string_view text, size_t from) {
    // Eight bytes at a time: most text is long runs of ASCII.
    constexpr uint64_t high_bits = 0x8080'8080'8080'8080;
    // A block with a high bit is not skipped: the byte loop below finds the exact spot. With ten
    // ASCII bytes in a text of twelve, one block leads to 8 and the loop stops at 10.
    for (uint64_t eight = 0; from + sizeof eight <= text.size(); from += sizeof eight) {
        std::memcpy(&eight, text.data() + from, sizeof eight);
        if ((eight & high_bits) != 0)
            break;
    }
    while (from < text.size() && is_ascii(static_cast<unsigned char>(text[from])))
        ++from;
    return from;
}

bool all_blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return is_blank(c); });
}

bool all_whitespace(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return is_whitespace(c); });
}

std::string to_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = to_lower(c);
    return lowered;
}

std::string to_upper(std::string_view text) {
    std::string raised(text);
    for (char& c : raised)
        c = to_upper(c);
    return raised;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return to_lower(x) == to_lower(y); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // A text shorter than the prefix fails on length.
    return equals_ignoring_case(slice_to(text, prefix.size()), prefix);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    return equals_ignoring_case(slice_from(text, saturating_sub(text.size(), suffix.size())), suffix);
}

std::optional<size_t> find_ignoring_case(std::string_view text, std::string_view needle, size_t from) {
    // Saturating keeps the sum from wrapping round. An empty needle matches at `from` itself, up
    // to the text's end.
    for (size_t at = from; saturating_add(at, needle.size()) <= text.size(); ++at) {
        if (starts_with_ignoring_case(text.substr(at), needle))
            return at;
    }
    return std::nullopt;
}

}  // namespace quorbin::ascii
