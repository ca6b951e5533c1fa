/*
 * Strips input down to what a single-line value may hold, and tests a value against mask,
 * validator and pattern.
 */
#include "tamsi/base/input/buffer/value_rules.h"

namespace quorbin::tamsi::base::input {

std::string ValueRules::normalize_input(std::string_view text) const {
    auto normalized = mask_pattern.is_number() ? normalize_number_input(text) : std::string(text);
    std::erase_if(normalized, [](char byte) { return byte == '\t' || byte == '\n' || byte == '\r'; });
    return normalized;
}

bool ValueRules::is_valid_input(std::string_view value) const {
    if (value.empty())
        return true;
    // An unset validator or pattern passes. The validator runs first, and a refusal skips the
    // rest.
    return (!validator || validator(value)) && mask_pattern.is_valid(value) &&
           (!pattern || pattern->is_match(value));
}

}  // namespace quorbin::tamsi::base::input
