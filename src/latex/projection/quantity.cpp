/*
 * Turns the brace-group arguments of a quantity, a unit alone or a number and a unit, into plain
 * Unicode text. `shown` splits the groups, has `unit_text` render the unit and `with_exponent` the
 * number, then decides whether a space goes between them. Input that these steps cannot render
 * gives none rather than a partial result, so a caller must be ready to show the quantity another
 * way. Nothing is kept between calls.
 */
#include "latex/projection/quantity.h"

#include "support/ascii.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

namespace quorbin::latex::projection::quantity {
namespace {

using Symbol = std::pair<std::string_view, std::string_view>;

// A command name is looked for here before it is looked for in `units`, so a name in both tables
// would be read as a prefix and its unit never reached.
constexpr std::array<Symbol, 18> prefixes{{
    {"yocto", "y"},
    {"zepto", "z"},
    {"atto", "a"},
    {"femto", "f"},
    {"pico", "p"},
    {"nano", "n"},
    {"micro", "µ"},
    {"milli", "m"},
    {"centi", "c"},
    {"deci", "d"},
    {"deca", "da"},
    {"hecto", "h"},
    {"kilo", "k"},
    {"mega", "M"},
    {"giga", "G"},
    {"tera", "T"},
    {"peta", "P"},
    {"exa", "E"},
}};

// Names match whole, so `\kilo\gram` reads as kg while a single `\kilogram` is in neither table
// and makes the whole unit unreadable. The array's size is written out, so a new row needs it
// raised.
constexpr std::array<Symbol, 48> units{{
    {"metre", "m"},     {"meter", "m"},    {"gram", "g"},          {"second", "s"},     {"ampere", "A"},
    {"kelvin", "K"},    {"mole", "mol"},   {"candela", "cd"},      {"hertz", "Hz"},     {"newton", "N"},
    {"pascal", "Pa"},   {"joule", "J"},    {"watt", "W"},          {"coulomb", "C"},    {"volt", "V"},
    {"farad", "F"},     {"ohm", "Ω"},      {"siemens", "S"},       {"weber", "Wb"},     {"tesla", "T"},
    {"henry", "H"},     {"lumen", "lm"},   {"lux", "lx"},          {"becquerel", "Bq"}, {"gray", "Gy"},
    {"sievert", "Sv"},  {"katal", "kat"},  {"litre", "L"},         {"liter", "L"},      {"minute", "min"},
    {"hour", "h"},      {"day", "d"},      {"tonne", "t"},         {"hectare", "ha"},   {"bar", "bar"},
    {"byte", "B"},      {"bit", "bit"},    {"electronvolt", "eV"}, {"dalton", "Da"},    {"angstrom", "Å"},
    {"decibel", "dB"},  {"radian", "rad"}, {"steradian", "sr"},    {"degree", "°"},     {"arcminute", "′"},
    {"arcsecond", "″"}, {"celsius", "°C"}, {"percent", "%"},
}};

std::optional<std::string_view> lookup(std::span<const Symbol> table, std::string_view name) {
    for (const auto& [key, symbol] : table) {
        if (key == name)
            return symbol;
    }
    return std::nullopt;
}

/// Every character of `text` through `superscript`.
std::string superscripted(std::string_view text) {
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Char c = utf8::decode(text, at);
        result += utf8::encode(superscript(c.value));
        // Steps at least one byte even if the decoded character ends where it began, so the loop
        // must end.
        at = std::max(c.end(), at + 1);
    }
    return result;
}

/// The contents of the brace groups that make up all of `text`, trimmed; none if anything else is there.
std::optional<std::vector<std::string_view>> groups(std::string_view text) {
    // For `{3}{\metre}` this gives `3` and `\metre`. The views point into `text`, so they hold
    // only as long as its bytes do.
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && ascii::is_blank_or_break(text[at]))
            ++at;
        if (at == text.size())
            break;
        if (text[at] != '{')
            return std::nullopt;
        int depth = 0;
        std::size_t close = at;
        for (; close < text.size(); ++close) {
            // Goes up at an opening brace and down at a closing one, so nested groups stay inside
            // the outer one; the loop stops at the brace that brings it back to zero.
            depth += (text[close] == '{') - (text[close] == '}');
            if (depth == 0)
                break;
        }
        if (close == text.size())
            return std::nullopt;
        found.push_back(trim(text.substr(at + 1, close - at - 1)));
        at = close + 1;
    }
    if (found.empty())
        return std::nullopt;
    return found;
}

/// 3.2e5 as 3.2×10⁵; anything else unchanged.
std::string with_exponent(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    if (e == std::string_view::npos || e == 0 || e + 1 >= number.size())
        return std::string(number);
    const std::string_view after = number.substr(e + 1);
    const std::string_view digits = trim_start(after, "+-");
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(number);
    // A plus is dropped because `superscript` has no raised form for it, while a minus is kept:
    // `3.2e+5` ends in 10⁵ and `3.2e-5` in 10⁻⁵.
    return std::string(number.substr(0, e)) + "×10" + superscripted(trim_start(after, "+"));
}

}  // namespace

char32_t superscript(char32_t c) {
    static constexpr std::array<char32_t, 10> digits{U'⁰', U'¹', U'²', U'³', U'⁴',
                                                     U'⁵', U'⁶', U'⁷', U'⁸', U'⁹'};
    if (c == U'-')
        return U'⁻';
    if (c >= U'0' && c <= U'9')
        return digits[c - U'0'];
    return c;
}

// Raises only the leading minus signs and digits and keeps the rest as it is, so `2/s` gives
// `²/s`.
std::string power(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] == '-')
        ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return superscripted(text.substr(0, end)) + std::string(text.substr(end));
}

std::optional<std::string> unit_text(std::string_view unit) {
    // Without a command the unit is literal text, where each `^` raises what follows: `m/s^2`
    // splits into `m/s` and `2` and gives `m/s²`. A braced exponent such as `m^{2}` leaves its
    // braces in the result and so gives none.
    if (!unit.contains('\\')) {
        const std::vector<std::string_view> parts = split(unit, '^');
        std::string result(parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i)
            result += power(parts[i]);
        if (result.find_first_of("{}") != std::string::npos)
            return std::nullopt;
        return result;
    }
    // Each entry is a finished unit, with its prefix and power. `\joule\per\kilo\gram\per\kelvin`
    // leaves `J` above and `kg`, `K` below, which join as `J/(kg K)`.
    std::vector<std::string> numerator;
    std::vector<std::string> denominator;
    bool per = false;
    std::string_view prefix;
    std::string_view pending_power;
    std::size_t at = 0;
    while (true) {
        while (at < unit.size() && ascii::is_blank_or_break(unit[at]))
            ++at;
        if (at == unit.size())
            break;
        // Only commands made of letters may stand here, so a digit, a dot or a `^` among them
        // gives none.
        if (unit[at] != '\\' || at + 1 >= unit.size() || !ascii::is_alpha(unit[at + 1]))
            return std::nullopt;
        std::size_t end = at + 1;
        while (end < unit.size() && ascii::is_alpha(unit[end]))
            ++end;
        const std::string_view name = unit.substr(at + 1, end - at - 1);
        at = end;
        auto& current = per ? denominator : numerator;
        if (name == "per") {
            per = true;
        } else if (const auto symbol = lookup(prefixes, name)) {
            prefix = *symbol;
        } else if (name == "square" || name == "cubic") {
            pending_power = name == "square" ? "²" : "³";
        } else if (name == "squared" || name == "cubed") {
            // The power belongs to the unit before it, on the side now being filled; straight
            // after `\per` that side can be empty, and `back()` on an empty vector is undefined.
            if (current.empty())
                return std::nullopt;
            current.back() += name == "squared" ? "²" : "³";
        } else if (name == "tothe") {
            while (at < unit.size() && ascii::is_blank_or_break(unit[at]))
                ++at;
            const std::size_t close = unit.find('}', at);
            // The bounds check must come before `unit[at]` is read, as the blanks skipped may have
            // run to the end.
            if (at >= unit.size() || unit[at] != '{' || close == std::string_view::npos || current.empty())
                return std::nullopt;
            current.back() += superscripted(unit.substr(at + 1, close - at - 1));
            at = close + 1;
        } else if (const auto symbol = lookup(units, name)) {
            // Prefix and power wait for their unit and are used up by it: `\square\kilo\metre`
            // gives `km²`, and the next unit starts without either.
            current.push_back(std::string(prefix) + std::string(*symbol) + std::string(pending_power));
            prefix = {};
            pending_power = {};
        } else {
            return std::nullopt;
        }
    }
    // A prefix still waiting has no unit to join.
    if (!prefix.empty() || (numerator.empty() && denominator.empty()))
        return std::nullopt;
    // With units only below the line a 1 stands above it: `\per\second` gives `1/s`.
    std::string text = numerator.empty() ? std::string("1") : join(numerator, " ");
    if (denominator.size() == 1)
        return text + "/" + denominator[0];
    if (denominator.size() > 1)
        return text + "/(" + join(denominator, " ") + ")";
    return text;
}

std::optional<std::string> shown(std::string_view arguments) {
    const auto parts = groups(trim(arguments));
    if (!parts || parts->size() > 2)
        return std::nullopt;
    if (parts->size() == 1)
        return unit_text((*parts)[0]);
    const std::string number = replace_all(replace_all((*parts)[0], "\\pm", "±"), "\\times", "×");
    // Any command, brace or math shift left after the two replacements would show as raw LaTeX, so
    // the quantity gives none.
    if (number.find_first_of("\\{}$") != std::string::npos)
        return std::nullopt;
    const auto unit = unit_text((*parts)[1]);
    if (!unit)
        return std::nullopt;
    // Angle signs follow the number directly, as in `90°`, but degrees Celsius take a space, as in
    // `20 °C`.
    const bool attached =
        (unit->starts_with("°") && *unit != "°C") || unit->starts_with("′") || unit->starts_with("″");
    return with_exponent(number) + (attached ? "" : " ") + *unit;
}

}  // namespace quorbin::latex::projection::quantity
