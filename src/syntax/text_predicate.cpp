/*
 * Turns a query's predicate into a condition on captured text and tests matches against it.
 * `parse` reduces the name to a base test and two flags; `holds` applies that test to the nodes of
 * one capture and combines the results by those flags.
 */
#include "syntax/text_predicate.h"

#include "support/overloaded.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::syntax {

Result<std::optional<TextPredicate>> TextPredicate::parse(std::string_view name,
                                                          std::span<const Operand> operands) {
    TextPredicate predicate;
    std::string_view test = name;
    // Prefixes come off in this order: `any-not-eq?` sets both flags and leaves `eq?`. `any-of?`
    // is exempt, as its own name starts with the prefix.
    predicate.any_node_ = test != "any-of?" && consume_prefix(test, "any-");
    predicate.negated_ = consume_prefix(test, "not-");
    if (test != "eq?" && test != "match?" && test != "any-of?")
        return std::nullopt;

    if (operands.empty() || !std::holds_alternative<std::uint32_t>(operands.front()))
        return fail("#{} needs a capture first", name);
    if (test != "any-of?" && operands.size() != 2)
        return fail("#{} takes two arguments", name);
    predicate.capture_ = std::get<std::uint32_t>(operands.front());

    // `expected_` starts as an empty list of alternatives, so strings for `eq?` and `any-of?` can
    // be appended directly; the other cases replace it.
    for (const Operand& operand : operands.subspan(1)) {
        const auto* text = std::get_if<std::string_view>(&operand);
        if (!text && test != "eq?")
            return fail("#{} compares with strings only", name);
        if (!text)
            predicate.expected_ = std::get<std::uint32_t>(operand);
        else if (test == "match?")
            predicate.expected_ = TRY(Regex::compile(*text));
        else
            std::get<Alternatives>(predicate.expected_).emplace_back(*text);
    }
    return predicate;
}

bool TextPredicate::holds(std::span<const Capture> captures, Source& source) const {
    std::string scratch;
    for (const Capture& capture : captures) {
        if (capture.index != capture_)
            continue;
        const bool passes = accepts(source.read(capture.node.range(), scratch), captures, source) != negated_;
        // One node settles it early: a pass when any is enough, a failure when all must pass.
        if (passes == any_node_)
            return passes;
    }
    // With no node of the capture, this is true for "all" and false for "any".
    return !any_node_;
}

bool TextPredicate::accepts(std::string_view text, std::span<const Capture> captures, Source& source) const {
    return match(
        expected_,
        [&](const Alternatives& alternatives) { return std::ranges::count(alternatives, text) > 0; },
        [&](const Regex& pattern) { return pattern.is_match(text); },
        [&](std::uint32_t index) {
            // A buffer of its own, since `text` may lie in the one that `holds` passed to `read`.
            std::string scratch;
            // Compares with the first node of the other capture; if there is none the test fails,
            // which `negated_` turns into a pass.
            const auto other = std::ranges::find(captures, index, &Capture::index);
            return other != captures.end() && source.read(other->node.range(), scratch) == text;
        });
}

}  // namespace quorbin::syntax
