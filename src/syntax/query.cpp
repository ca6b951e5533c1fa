/*
 * Compiling turns query source into a tree-sitter query plus the data kept beside it: capture
 * names, pattern settings and text conditions. The raw query is built first, then capture names
 * are copied, then patterns are read in index order, so that positions in these lists equal the
 * runtime's own ids. A failure at any step becomes an error placed by line and column in the
 * source.
 */
#include "syntax/query.h"

#include "support/strings.h"
#include "syntax/raw.h"
#include "syntax/text_predicate.h"

#include <algorithm>

namespace quorbin::syntax {
namespace {

std::string_view describe(TSQueryError error) {
    switch (error) {
    case TSQueryErrorNodeType: return "unknown node kind";
    case TSQueryErrorField: return "unknown field";
    case TSQueryErrorCapture: return "unknown capture";
    case TSQueryErrorStructure: return "impossible pattern";
    case TSQueryErrorLanguage: return "incompatible grammar";
    default: return "invalid syntax";
    }
}

Error error_at(Error cause, std::string_view source, size_t offset) {
    const size_t line = count_occurrences(slice_to(source, offset), "\n") + 1;
    return Error(fmt::format("{} at line {}, column {} of the query", cause.chain(), line,
                             offset - line_start(source, offset) + 1));
}

// A capture becomes its index, a string a view of the query's own memory, which lasts only as long
// as the raw query.
Operand operand_of(const TSQuery* query, const TSQueryPredicateStep& step) {
    if (step.type == TSQueryPredicateStepTypeCapture)
        return step.value_id;
    std::uint32_t size = 0;
    const char* text = ts_query_string_value_for_id(query, step.value_id, &size);
    return std::string_view(text, size);
}

/// Each is a name followed by its arguments.
std::vector<std::vector<Operand>> predicates_of(const TSQuery* query, std::uint32_t pattern) {
    std::uint32_t count = 0;
    const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, pattern, &count);
    std::vector<std::vector<Operand>> predicates;
    std::vector<Operand> current;
    // The steps of all predicates come as one flat list, each predicate closed by a Done step:
    // `(#eq? @a "b")` gives a string, a capture, a string and Done, hence one entry of three
    // operands.
    for (const TSQueryPredicateStep& step : std::span(steps, count)) {
        if (step.type == TSQueryPredicateStepTypeDone)
            predicates.push_back(std::exchange(current, {}));
        else
            current.push_back(operand_of(query, step));
    }
    return predicates;
}

/// A capture among the operands, which would tie the setting to it, is passed over.
Result<Property> parse_property(std::span<const Operand> operands) {
    std::vector<std::string> words;
    for (const Operand& operand : operands) {
        if (const auto* word = std::get_if<std::string_view>(&operand))
            words.emplace_back(*word);
    }
    if (words.empty() || words.size() > 2)
        return fail("#set! takes a key and at most one value");
    // With one word, `back()` is the key itself, so the count decides whether there is a value.
    return Property{words.front(), words.size() == 2 ? std::optional(words.back()) : std::nullopt};
}

}  // namespace

const Property* Pattern::property(std::string_view key) const {
    // Searched from the back, so that a later `#set!` of a key overrides an earlier one.
    const auto found = std::ranges::find(properties.rbegin(), properties.rend(), key, &Property::key);
    return found == properties.rend() ? nullptr : &*found;
}

Query::Query(TSQuery* raw) : raw_(raw, ts_query_delete) {}
// Defaulted here, where `TextPredicate` is complete; the header only declares it.
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;
Query::~Query() = default;

Result<Query> Query::compile(Language language, std::string_view source) {
    std::uint32_t error_offset = 0;
    TSQueryError error = TSQueryErrorNone;
    use_node_heap();
    TSQuery* raw = ts_query_new(language.raw(), source.data(), narrow(source.size()), &error_offset, &error);
    if (!raw)
        return fail(error_at(Error(std::string(describe(error))), source, error_offset));

    // Owns the raw query from here on, so that a failure below frees it.
    Query query(raw);
    for (std::uint32_t i = 0; i < ts_query_capture_count(raw); ++i) {
        std::uint32_t size = 0;
        const char* name = ts_query_capture_name_for_id(raw, i, &size);
        query.capture_names_.emplace_back(name, size);
    }
    for (std::uint32_t i = 0; i < ts_query_pattern_count(raw); ++i) {
        // A bad predicate is reported at the start of its pattern.
        if (const auto read = query.read_pattern(i); !read)
            return fail(error_at(read.error(), source, ts_query_start_byte_for_pattern(raw, i)));
    }
    return query;
}

// Appends one entry to each list, so it must run once per pattern, in ascending order.
Result<void> Query::read_pattern(std::uint32_t index) {
    const TSQuery* raw = raw_.get();
    Pattern& pattern = patterns_.emplace_back(Pattern{
        .source = {ts_query_start_byte_for_pattern(raw, index), ts_query_end_byte_for_pattern(raw, index)},
        .rooted = ts_query_is_pattern_rooted(raw, index),
        .non_local = ts_query_is_pattern_non_local(raw, index),
    });
    // Added even for a pattern without predicates, to keep both lists in step.
    auto& conditions = predicates_.emplace_back();
    for (const auto& predicate : predicates_of(raw, index)) {
        const auto name = std::get<std::string_view>(predicate.front());
        const auto operands = std::span(predicate).subspan(1);
        if (name == "set!")
            pattern.properties.push_back(TRY(parse_property(operands)));
        else if (auto condition = TRY(TextPredicate::parse(name, operands)))
            conditions.push_back(std::move(*condition));
    }
    return {};
}

std::optional<std::uint32_t> Query::capture_index(std::string_view name) const {
    const auto found = std::ranges::find(capture_names_, name);
    return found == capture_names_.end() ? std::nullopt
                                         : std::optional(narrow(found - capture_names_.begin()));
}

// Changes the query itself, so no other thread may be running it meanwhile.
void Query::disable_pattern(size_t index) {
    ts_query_disable_pattern(raw_.get(), narrow(index));
}

}  // namespace quorbin::syntax
