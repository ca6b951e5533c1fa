/*
 * Works out the numbers to show for references and display rows from the labels of the last
 * compile. Labelled rows are looked up. For the others, count fills the gap between two labelled
 * rows when their numbers differ by just as much as their positions. Numbers::displays then walks
 * the same rows in the same order to pair them with these results.
 */
#include "latex/labels/numbers.h"

#include "latex/labels/displays.h"
#include "latex/labels/labels.h"
#include "latex/labels/wording.h"
#include "latex/scanner/lexical.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <fmt/core.h>

namespace quorbin::latex::labels {
namespace {

/// The number of a labelled row, split for counting on from it.
struct Counted {
    /// Among the numbered rows.
    size_t index = 0;
    /// "2." of "2.15".
    std::string_view prefix;
    std::uint64_t value = 0;

    static std::optional<Counted> parse(size_t index, std::string_view number) {
        // "2.15" splits into the prefix "2." and the value 15.
        const std::string_view prefix = trim_end(number, "0123456789");
        const auto value = parse_integer<std::uint64_t>(number.substr(prefix.size()));
        return value ? std::optional(Counted{index, prefix, *value}) : std::nullopt;
    }

    bool counts_up_to(const Counted& later) const {
        // The values are compared before they are subtracted, since the unsigned difference would
        // wrap. "2.3" at index 0 counts up to "2.7" at index 4, but not to "2.8" there.
        return prefix == later.prefix && value <= later.value && later.value - value == later.index - index;
    }
};

/// For each numbered row, the number that its labelled neighbours leave for it, if they leave exactly one.
std::vector<std::optional<std::string>> count(const Labels& labels, const Displays& displays) {
    std::vector<std::optional<std::string>> numbers;
    // Until a label says otherwise, the numbering started at 1.
    std::optional<Counted> previous = Counted{.index = 0, .value = 1};
    for (const Display& display : displays.entries) {
        for (const Row& row : *display.rows) {
            if (row.label) {
                const Label* label = labels.get(*row.label);
                // The row has no entry of its own yet, so the size of numbers is its index.
                const auto current = label ? Counted::parse(numbers.size(), label->number) : std::nullopt;
                if (previous && current && previous->counts_up_to(*current)) {
                    // With "1.4" at index 2 and "1.7" at index 5, rows 2 to 4 get 1.4, 1.5 and
                    // 1.6. Rows after the last label stay empty.
                    for (size_t i = previous->index; i < current->index; ++i)
                        numbers[i] =
                            fmt::format("{}{}", previous->prefix, previous->value + i - previous->index);
                }
                // This also stores nothing for an unknown label or a number that cannot be split,
                // so no counting crosses such a row.
                previous = current;
            }
            if (row.numbered)
                numbers.emplace_back();
        }
    }
    return numbers;
}

Number known(const Numbers& numbers, std::string text) {
    return {numbers.stale ? Number::State::Stale : Number::State::Current, std::move(text)};
}

std::optional<Number> row_number(const Numbers& numbers, const Row& row,
                                 const std::optional<std::string>& counted) {
    // A row without a label shows nothing when its number could not be derived, while an unknown
    // label shows a question mark.
    if (!row.label)
        return counted ? std::optional(known(numbers, parenthesised(*counted))) : std::nullopt;
    const Label* label = numbers.labels->get(*row.label);
    return label ? known(numbers, parenthesised(label->number)) : Number{Number::State::Missing, "(?)"};
}

}  // namespace

Number Numbers::reference(std::string_view command, std::string_view argument) const {
    command = trim_start(trim_start(command), "\\");
    // Keeping just the letters drops a star: `\cref*` is looked up as `cref`.
    auto text = labels->reference(command.substr(0, past_letters(command, 0)), argument);
    return text ? known(*this, std::move(*text)) : Number{Number::State::Missing, "?"};
}

std::vector<std::vector<std::optional<Number>>> Numbers::displays(const Displays& displays) const {
    const auto counted = count(*labels, displays);
    auto next_counted = counted.begin();
    std::vector<std::vector<std::optional<Number>>> shown;
    for (const Display& display : displays.entries) {
        auto& rows = shown.emplace_back();
        // The iterator moves for numbered rows alone, labelled ones included, because count makes
        // one entry for each of those.
        for (const Row& row : *display.rows)
            rows.push_back(row.numbered ? row_number(*this, row, *next_counted++) : std::nullopt);
    }
    return shown;
}

}  // namespace quorbin::latex::labels
