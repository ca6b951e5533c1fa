/*
 * Supplies the default pairs of a language and applies its pair and indentation rules. A
 * language's own list of closing pairs, or its own pattern for deeper lines, takes the place of
 * the default and is not merged with it.
 */
#include "tamsi/base/input/language/language_config.h"

#include "support/strings.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

bool AutoClosingPair::excludes(SyntaxContext context) const {
    return std::ranges::find(not_in, context) != not_in.end();
}

std::vector<BracketPair> LanguageConfig::default_brackets() {
    return {{"(", ")"}, {"[", "]"}, {"{", "}"}};
}

std::vector<AutoClosingPair> LanguageConfig::default_auto_closing_pairs() {
    const std::vector not_in{SyntaxContext::String, SyntaxContext::Comment};
    std::vector<AutoClosingPair> pairs;
    for (const auto& [open, close] : default_brackets())
        pairs.push_back({open, close, not_in});
    for (const char* quote : {"\"", "'"})
        pairs.push_back({quote, quote, not_in});
    return pairs;
}

std::vector<AutoClosingPair> LanguageConfig::closing_pairs() const {
    std::vector<AutoClosingPair> pairs;
    // An empty list turns closing off, whereas no list at all falls back to the brackets. Those
    // get an empty `not_in`, so they close in strings and comments too.
    if (auto_closing_pairs) {
        pairs = *auto_closing_pairs;
    } else {
        for (const auto& [open, close] : brackets)
            pairs.push_back({open, close});
    }
    std::erase_if(pairs, [](const auto& pair) { return pair.open.empty() || pair.close.empty(); });
    return pairs;
}

bool LanguageConfig::opens_indent(std::string_view line) const {
    // With a pattern the brackets no longer count. Without one, `if (x) {` opens a level by its
    // last character; empty openers are passed over because every line ends with an empty string.
    if (indentation_rules.increase)
        return indentation_rules.increase->is_match(line);
    line = trim_end(line);
    return std::ranges::any_of(
        brackets, [&](const auto& pair) { return !pair.open.empty() && line.ends_with(pair.open); });
}

bool LanguageConfig::closes_indent(std::string_view line) const {
    // Brackets have no say here: without a pattern no line moves out.
    return indentation_rules.decrease && indentation_rules.decrease->is_match(line);
}

}  // namespace quorbin::tamsi::base::input
