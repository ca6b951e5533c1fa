/*
 * Turns labels into reference text in which numbers are grouped under type names and consecutive
 * ones shortened to ranges. Labels are grouped by type, then each group is sorted, rid of repeats,
 * shortened and named before the texts are joined. Shortening looks only at neighbours, so it
 * depends on the sort. Labels without a cref share one group, which is neither sorted nor
 * shortened.
 */
#include "latex/labels/cref.h"

#include "latex/labels/labels.h"
#include "latex/labels/wording.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::labels {
namespace {

struct TypeName {
    std::string_view singular;
    std::string_view plural;
    /// The types that go by this name, separated by spaces.
    std::string_view types;
    /// Used in place of the full name, except at the start of a sentence.
    std::string_view short_singular = singular;
    // Entries that give no short forms use the full ones: `tables` stays, while `equations`
    // becomes `eqs.`.
    std::string_view short_plural = plural;
};

constexpr TypeName type_names[] = {
    {"equation", "equations", "equation", "eq.", "eqs."},
    {"figure", "figures", "figure", "fig.", "figs."},
    {"table", "tables", "table"},
    {"page", "pages", "page"},
    {"part", "parts", "part"},
    {"line", "lines", "line"},
    {"chapter", "chapters", "chapter"},
    {"section", "sections", "section subsection subsubsection"},
    {"appendix", "appendices", "appendix subappendix subsubappendix"},
    {"item", "items", "enumi enumii enumiii enumiv"},
    {"footnote", "footnotes", "footnote"},
    {"theorem", "theorems", "theorem"},
    {"lemma", "lemmas", "lemma"},
    {"corollary", "corollaries", "corollary"},
    {"proposition", "propositions", "proposition"},
    {"definition", "definitions", "definition"},
    {"example", "examples", "example"},
    {"remark", "remarks", "remark"},
    {"algorithm", "algorithms", "algorithm"},
};

/// Labels of one type, or without any.
using Group = std::vector<const Label*>;

std::optional<std::string_view> type_of(const Label& label) {
    return label.cref ? std::optional<std::string_view>(label.cref->type) : std::nullopt;
}

std::string shown_number(const Label& label) {
    return type_of(label) == "equation" ? parenthesised(label.number) : label.number;
}

std::string number_range(const Label& first, const Label& last) {
    return shown_number(first) + " to " + shown_number(last);
}

/// In the order in which the types first occur.
std::vector<Group> group_by_type(std::span<const Label* const> labels) {
    std::vector<Group> groups;
    for (const Label* label : labels) {
        // A new group gets its first label in the same statement, so no group is ever empty and
        // its front can stand for its type.
        const auto group = std::ranges::find(groups, type_of(*label),
                                             [](const Group& known) { return type_of(*known.front()); });
        (group == groups.end() ? groups.emplace_back() : *group).push_back(label);
    }
    return groups;
}

void sort_and_thin(Group& group) {
    // Checking the front is enough, since grouping never mixes labels with and without a cref.
    if (!group.front()->cref)
        return;
    std::ranges::stable_sort(group, {}, [](const Label* label) { return label->cref->order(); });
    group.erase(std::ranges::unique(group, {}, &Label::cref).begin(), group.end());
}

// Both labels must come from one group: `previous.cref` is read unchecked because it is then set
// whenever `label.cref` is. Value 4 under prefix 2 does not follow value 3 under prefix 1.
bool follows(const Label& label, const Label& previous) {
    return label.cref && label.cref->prefix == previous.cref->prefix &&
           label.cref->value == previous.cref->value + 1;
}

/// Three or more consecutive numbers become a range.
std::string compressed_numbers(const Group& group) {
    std::vector<std::string> items;
    for (size_t first = 0; first < group.size();) {
        size_t last = first;
        while (last + 1 < group.size() && follows(*group[last + 1], *group[last]))
            ++last;
        // Values 1, 2, 3, 5 give a range from 1 to 3, then 5. With 1, 2, 5 the first run is too
        // short, so 1 is written alone and 2 gets its own turn.
        const bool is_range = last - first >= 2;
        items.push_back(is_range ? number_range(*group[first], *group[last]) : shown_number(*group[first]));
        first = (is_range ? last : first) + 1;
    }
    return conjoin(items);
}

std::string with_name(const Label& label, Plurality plurality, Initial initial, std::string_view numbers) {
    return named(cref_label_name(label, plurality, initial), initial, numbers);
}

}  // namespace

// Reads type, value and prefix in that order: `[section][3][1,2]` gives section, 3 and `1,2`. The
// prefix may be empty but not missing, and text after it is ignored.
std::optional<Cref> Cref::parse(std::string_view entry) {
    const auto next_bracket = [&]() -> std::optional<std::string_view> {
        if (!consume_prefix(entry, "["))
            return std::nullopt;
        // An unclosed bracket takes all that is left, so parsing then fails unless it was the
        // third.
        const auto [inner, rest] = split_once(entry, "]").value_or(StringHalves(entry, ""));
        entry = rest;
        return inner;
    };
    const auto type = next_bracket();
    const auto value = parse_integer<std::uint64_t>(trim(next_bracket().value_or("")));
    const auto prefix = next_bracket();
    if (!type || !value || !prefix)
        return std::nullopt;
    return Cref{std::string(*type), std::string(*prefix), *value};
}

// Prefix pieces come before the value: prefix `2,10` with value 3 gives 2, 10, then 3. Numeric
// pieces are kept as numbers, so that 9 sorts before 10.
Cref::Order Cref::order() const {
    Order key{{}, value};
    for (const std::string_view dotted : split(prefix, ',')) {
        for (const std::string_view piece : split(dotted, '.')) {
            if (const auto number = parse_integer<std::uint64_t>(piece))
                key.first.emplace_back(*number);
            else
                key.first.emplace_back(piece);
        }
    }
    return key;
}

std::optional<std::string> cref_label_name(const Label& label, Plurality plurality, Initial initial) {
    if (!label.cref)
        return std::nullopt;
    const bool plural = plurality == Plurality::Plural;
    for (const TypeName& name : type_names) {
        if (std::ranges::count(split(name.types, ' '), label.cref->type) == 0)
            continue;
        if (initial == Initial::Capital)
            return with_initial(plural ? name.plural : name.singular, initial);
        return std::string(plural ? name.short_plural : name.short_singular);
    }
    return std::nullopt;
}

// Without `initial`, the numbers stand alone, with no type names.
std::string cref(std::span<const Label* const> labels, std::optional<Initial> initial) {
    std::vector<std::string> texts;
    for (Group& group : group_by_type(labels)) {
        sort_and_thin(group);
        std::string text = compressed_numbers(group);
        if (initial) {
            // Counted after repeats are gone, so one equation given twice is named in the
            // singular.
            const Plurality plurality = group.size() > 1 ? Plurality::Plural : Plurality::Singular;
            // Only the first group's name can open a sentence, so later ones ignore the caller's
            // `initial`.
            text = with_name(*group.front(), plurality, texts.empty() ? *initial : Initial::AsIs, text);
        }
        texts.push_back(std::move(text));
    }
    return conjoin(texts, texts.size() > 2 ? ", and " : " and ");
}

// The name comes from `first` alone, and the numbers keep the order given.
std::string range(const Label& first, const Label& last, Initial initial) {
    return with_name(first, Plurality::Plural, initial, number_range(first, last));
}

}  // namespace quorbin::latex::labels
