#include "support/segmentation.h"

#include "support/ascii.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorbin {
namespace {

using Breaker = icu::BreakIterator;

/// This thread's iterator of one kind, set on `text`. Making one costs far more than using it.
template <Breaker* (*create)(const icu::Locale&, UErrorCode&)>
Breaker& breaker_for(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local const std::unique_ptr<Breaker> breaker(create(icu::Locale::getRoot(), status));
    VERIFY(breaker != nullptr);
    UText source = UTEXT_INITIALIZER;
    utext_openUTF8(&source, text.data(), saturating_cast<int32_t>(text.size()), &status);
    breaker->setText(&source, status);
    utext_close(&source);
    VERIFY(U_SUCCESS(status));
    return *breaker;
}

constexpr auto grapheme_breaker = breaker_for<Breaker::createCharacterInstance>;
constexpr auto word_breaker = breaker_for<Breaker::createWordInstance>;
constexpr auto line_breaker = breaker_for<Breaker::createLineInstance>;

std::vector<Range> segments(Breaker& breaker) {
    std::vector<Range> found;
    for (int start = breaker.first(), end = breaker.next(); end != Breaker::DONE;
         start = end, end = breaker.next())
        found.push_back({static_cast<size_t>(start), static_cast<size_t>(end)});
    return found;
}

/// The segment that holds the byte at `offset`, which lies in the text.
Range segment_at(Breaker& breaker, size_t offset) {
    const int end = breaker.following(saturating_cast<int32_t>(offset));
    return {saturating_cast<size_t>(breaker.previous()), saturating_cast<size_t>(end)};
}

/// Whether the byte at `offset` is plainly a grapheme of its own, as nearly all in a LaTeX source are.
bool stands_alone(std::string_view text, size_t offset) {
    const std::string_view around = slice(text, {saturating_sub(offset, 1), offset + 2});
    return ascii::is_ascii(around) && !around.contains('\r');
}

/// The character at `offset`, when it is a grapheme of its own between ASCII bytes or the ends of the text,
/// as a letter with an accent, a dash or a no-break space in a LaTeX source is: only a mark joins what comes
/// before it, and only a prefix such as an Arabic number sign what follows it.
std::optional<Range> alone_between_ascii(std::string_view text, size_t offset) {
    const utf8::Char c = utf8::decode(text, utf8::floor_boundary(text, offset));
    if (ascii::is_ascii(c.value) || c.value == utf8::replacement_character || c.end() <= offset)
        return std::nullopt;
    if ((c.offset > 0 && !ascii::is_ascii(text[c.offset - 1])) ||
        (c.end() < text.size() && !ascii::is_ascii(text[c.end()])))
        return std::nullopt;
    switch (u_getIntPropertyValue(static_cast<UChar32>(c.value), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
    case U_GCB_PREPEND: return std::nullopt;
    default: return Range{c.offset, c.end()};
    }
}

/// The classes that the line-breaking rules give printable ASCII, letters beyond it, the no-break space and
/// the dashes after which a row may end, and `Other` for the rest.
enum class BreakClass : std::uint8_t {
    Other,
    Space,
    /// The no-break space, which holds to its neighbours.
    Glue,
    Alphabetic,
    Numeric,
    /// `$`, `+` and the backslash, which hold to a number after them.
    Prefix,
    /// `%`, which holds to a number before it.
    Postfix,
    Open,
    /// The closing brace.
    Close,
    /// The closing parenthesis and bracket, which hold to a letter or a digit after them.
    CloseParenthesis,
    Quotation,
    Exclamation,
    /// `,`, `.`, `:` and `;`.
    InfixSeparator,
    /// The slash.
    Symbol,
    Hyphen,
    /// The vertical bar, and beyond ASCII the dashes and the spaces of a set width, after which a row may
    /// end.
    BreakAfter,
};

constexpr BreakClass break_class(char c) {
    using enum BreakClass;
    if (ascii::is_alpha(c))
        return Alphabetic;
    if (ascii::is_digit(c))
        return Numeric;
    switch (c) {
    case ' ': return Space;
    case '#':
    case '&':
    case '*':
    case '<':
    case '=':
    case '>':
    case '@':
    case '^':
    case '_':
    case '`':
    case '~': return Alphabetic;
    case '$':
    case '+':
    case '\\': return Prefix;
    case '%': return Postfix;
    case '(':
    case '[':
    case '{': return Open;
    case '}': return Close;
    case ')':
    case ']': return CloseParenthesis;
    case '"':
    case '\'': return Quotation;
    case '!':
    case '?': return Exclamation;
    case ',':
    case '.':
    case ':':
    case ';': return InfixSeparator;
    case '/': return Symbol;
    case '-': return Hyphen;
    case '|': return BreakAfter;
    default: return Other;
    }
}

constexpr auto break_classes = [] {
    std::array<BreakClass, 256> classes{};
    for (size_t c = 0; c < 0x80; ++c)
        classes[c] = break_class(char(c));
    return classes;
}();

BreakClass break_class_at(std::string_view text, size_t offset) {
    return break_classes[static_cast<unsigned char>(text[offset])];
}

BreakClass break_class_of(char32_t c) {
    if (ascii::is_ascii(c))
        return break_classes[c];
    if (c == utf8::replacement_character)
        return BreakClass::Other;
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
    case U_LB_ALPHABETIC: return BreakClass::Alphabetic;
    case U_LB_GLUE: return BreakClass::Glue;
    case U_LB_BREAK_AFTER: return BreakClass::BreakAfter;
    default: return BreakClass::Other;
    }
}

/// The class of the character that starts at `offset`.
BreakClass class_starting_at(std::string_view text, size_t offset) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    return byte < 0x80 ? break_classes[byte] : break_class_of(utf8::decode(text, offset).value);
}

/// The class of the character that ends at `end`, and where it starts.
std::pair<BreakClass, size_t> class_ending_at(std::string_view text, size_t end) {
    const auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte < 0x80)
        return {break_classes[byte], end - 1};
    const utf8::Char c = utf8::decode_before(text, end);
    return {break_class_of(c.value), c.offset};
}

Range grapheme_at(std::string_view text, size_t offset) {
    if (stands_alone(text, offset))
        return Range::sized(offset, 1);
    // Setting the break iterator on the text and asking it costs far more than looking the character up.
    if (const auto alone = alone_between_ascii(text, offset))
        return *alone;
    return segment_at(grapheme_breaker(text), offset);
}

}  // namespace

std::vector<Range> graphemes(std::string_view text) {
    if (!ascii::is_ascii(text) || text.contains('\r'))
        return segments(grapheme_breaker(text));
    std::vector<Range> found(text.size());
    for (size_t offset = 0; offset < text.size(); ++offset)
        found[offset] = {offset, offset + 1};
    return found;
}

size_t next_grapheme_boundary(std::string_view text, size_t offset) {
    return offset < text.size() ? grapheme_at(text, offset).end : text.size();
}

size_t previous_grapheme_boundary(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    return offset > 0 ? grapheme_at(text, offset - 1).start : 0;
}

std::vector<Range> word_segments(std::string_view text) {
    return segments(word_breaker(text));
}

Range word_segment_at(std::string_view text, size_t offset) {
    return offset < text.size() ? segment_at(word_breaker(text), offset) : Range::at(text.size());
}

size_t next_word_end(std::string_view text, size_t offset) {
    const std::string_view rest = trim_start(text.substr(utf8::floor_boundary(text, offset)));
    return word_segment_at(text, text.size() - rest.size()).end;
}

size_t previous_word_start(std::string_view text, size_t offset) {
    const std::string_view before = trim_end(text.substr(0, utf8::floor_boundary(text, offset)));
    return before.empty() ? 0 : word_segment_at(text, before.size() - 1).start;
}

std::vector<size_t> line_break_opportunities(std::string_view text) {
    std::vector<size_t> ends;
    for (const Range segment : segments(line_breaker(text)))
        ends.push_back(segment.end);
    return ends;
}

/// Whether the digits, separators and slashes that end just before `end` hold a digit, as a number that a
/// closing bracket, a prefix or a postfix after them holds to; none if they reach the start of the text or
/// a character beyond ASCII, or run on too far to look.
std::optional<bool> ends_number(std::string_view text, size_t end) {
    constexpr size_t farthest = 32;
    for (size_t at = end; at-- > saturating_sub(end, farthest);) {
        switch (break_class_at(text, at)) {
        case BreakClass::Numeric: return true;
        case BreakClass::InfixSeparator:
        case BreakClass::Symbol:
            if (at == 0)
                return std::nullopt;
            continue;
        case BreakClass::Other: return std::nullopt;
        default: return false;
        }
    }
    return std::nullopt;
}

/// Whether a row may end between what a number holds to and `end`, where digits or separators lie: not if
/// they end a number.
std::optional<bool> breaks_unless_number(std::string_view text, size_t end) {
    const std::optional<bool> number = ends_number(text, end);
    if (!number)
        return std::nullopt;
    return !*number;
}

std::optional<bool> line_break_by_neighbours(std::string_view text, size_t offset) {
    using enum BreakClass;
    if (utf8::is_continuation(text[offset])) {
        // Never inside a character.
        const utf8::Char c = utf8::decode(text, utf8::floor_boundary(text, offset));
        if (c.value == utf8::replacement_character || offset <= c.offset || offset >= c.end())
            return std::nullopt;
        return false;
    }
    const auto [before, before_start] = class_ending_at(text, offset);
    const BreakClass after = class_starting_at(text, offset);
    if (before == Other || after == Other)
        return std::nullopt;
    // A no-break space holds to what follows it, and to what comes before it but for what a row may end
    // after.
    if (before == Glue)
        return false;
    if (after == Glue) {
        if (before == Space || before == BreakAfter || before == Hyphen)
            return std::nullopt;
        return false;
    }
    // Never before a space.
    if (after == Space)
        return false;
    // The class of what the spaces before `offset` follow, when it is one this knows: a zero width space
    // there, which is none, lets a row end after them whatever comes.
    const auto ahead_of_spaces = [&]() -> std::optional<BreakClass> {
        size_t start = offset - 1;
        while (start > 0 && text[start - 1] == ' ')
            --start;
        if (start == 0)
            return std::nullopt;
        const BreakClass ahead = class_ending_at(text, start).first;
        return ahead == Other ? std::nullopt : std::optional(ahead);
    };
    // Nor before what closes or follows on, even after spaces, but for a separator that starts a number
    // after them.
    if (after == Close || after == CloseParenthesis || after == Exclamation || after == InfixSeparator ||
        after == Symbol) {
        if (before == Space && (after == InfixSeparator || !ahead_of_spaces()))
            return std::nullopt;
        return false;
    }
    if (before == Space) {
        // After spaces, unless they follow an opening bracket, or a quotation mark and an opening one comes.
        const std::optional<BreakClass> ahead = ahead_of_spaces();
        if (!ahead)
            return std::nullopt;
        return *ahead != Open && !(*ahead == Quotation && after == Open);
    }
    if (before == Open || before == Quotation || after == Quotation || after == Hyphen || after == BreakAfter)
        return false;
    // What is left after is a letter, a digit, an opening bracket, a prefix or a postfix.
    const bool holds_letters = after == Alphabetic || after == Numeric;
    const bool is_affix = after == Prefix || after == Postfix;
    switch (before) {
    case Alphabetic:
    case Numeric: return false;
    case Prefix:
    case Postfix: {
        if (after != Open)
            return !holds_letters;
        // An affix holds to an opening bracket that starts a number, as in $(1 or $(.5.
        const auto class_after = [&](size_t at) {
            return at < text.size() ? break_class_at(text, at) : Other;
        };
        BreakClass next = class_after(offset + 1);
        if (next == InfixSeparator)
            next = class_after(offset + 2);
        if (next == Other)
            return std::nullopt;
        return next != Numeric;
    }
    // A number holds to a closing bracket after it, and both to an affix after them, as in {1}$ or 1.5%.
    case InfixSeparator: return is_affix ? breaks_unless_number(text, offset) : !holds_letters;
    case CloseParenthesis: return is_affix ? breaks_unless_number(text, offset - 1) : !holds_letters;
    case Symbol: return is_affix || after == Numeric ? breaks_unless_number(text, offset) : true;
    case Close: return is_affix ? breaks_unless_number(text, offset - 1) : true;
    case Exclamation: return true;
    case Hyphen:
    case BreakAfter: {
        if (before == Hyphen && after == Numeric)
            return false;
        // A hyphen or a dash that starts a word may hold to a letter after it, and a Hebrew letter before
        // either holds to what follows them.
        if (before_start == 0)
            return std::nullopt;
        const BreakClass ahead = class_ending_at(text, before_start).first;
        if (ahead == Other || (after == Alphabetic && (ahead == Space || ahead == Glue)))
            return std::nullopt;
        return true;
    }
    case Other:
    case Space:
    case Glue:
    case Open:
    case Quotation: break;
    }
    return std::nullopt;
}

}  // namespace quorbin
