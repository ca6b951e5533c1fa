/*
 * Turns the query sources of a language into compiled queries. Injection, locals and highlight
 * sources are joined into one query, in which the injection patterns are then switched off. The
 * injection source is compiled once more by itself, and the start of each of its patterns is read
 * as text to learn which nodes it can match. Meanwhile the fold query compiles on another thread
 * and is collected last.
 */
#include "tamsi/component/highlighter/queries.h"

#include "support/ascii.h"
#include "support/log.h"
#include "support/strings.h"
#include "tamsi/component/highlighter/language_registry.h"

#include <future>

namespace quorbin::tamsi::highlighter {
namespace {

/// Reads the start of a pattern's source: the compiled query does not tell which nodes it matches.
class PatternReader {
public:
    PatternReader(syntax::Language grammar, std::string_view source) : grammar_(grammar), rest_(source) {}

    // Further opening parentheses are groups, so `((comment) @c` gives the kind of `comment`.
    // Reading stops just past the name, where anchored_child_kind goes on, so this must be called
    // first.
    std::optional<syntax::KindId> root_kind() {
        if (!take("("))
            return std::nullopt;
        while (take("(")) {
        }
        return kind();
    }

    std::optional<syntax::KindId> anchored_child_kind() {
        return take(".") && take("(") ? kind() : std::nullopt;
    }

private:
    // Loops because a comment line may be followed by more blanks and comments.
    void skip_blanks() {
        for (rest_ = trim_start(rest_); rest_.starts_with(';'); rest_ = trim_start(rest_))
            take_line(rest_);
    }

    bool take(std::string_view token) {
        skip_blanks();
        return consume_prefix(rest_, token);
    }

    std::optional<syntax::KindId> kind() {
        skip_blanks();
        const auto end = std::ranges::find_if_not(
            rest_, [](char c) { return ascii::is_alphanumeric(c) || c == '_' || c == '-'; });
        const std::string_view name(rest_.begin(), end);
        rest_.remove_prefix(name.size());
        // None of these names one particular kind of node, so the kind counts as unknown.
        if (name.empty() || name == "_" || name == "ERROR" || name == "MISSING")
            return std::nullopt;
        return grammar_.kind_id(name);
    }

    syntax::Language grammar_;
    std::string_view rest_;
};

InjectionPatternMeta describe(const syntax::Pattern& pattern, syntax::Language grammar,
                              std::string_view source) {
    InjectionPatternMeta meta{.combined = pattern.property("injection.combined") != nullptr};
    if (const auto* language = pattern.property("injection.language"))
        meta.language = language->value;
    // The first kind in the source does not confine such a pattern to one node, so root_kind stays
    // unset.
    if (!pattern.rooted || pattern.non_local)
        return meta;

    PatternReader reader(grammar, slice(source, pattern.source));
    meta.root_kind = reader.root_kind();
    // Each call reads on from where the last one stopped. `(a . (b . (c` yields all three kinds;
    // `(a . (b) @x)` meets the closing parenthesis after `b`, so only root_kind is set.
    const auto child = meta.root_kind ? reader.anchored_child_kind() : std::nullopt;
    if (const auto grandchild = child ? reader.anchored_child_kind() : std::nullopt)
        meta.anchored = {*meta.root_kind, *child, *grandchild};
    return meta;
}

}  // namespace

Result<CompiledInjectionsQuery> CompiledInjectionsQuery::compile(syntax::Language grammar,
                                                                 std::string_view source) {
    CompiledInjectionsQuery compiled{.query = TRY(syntax::Query::compile(grammar, source))};
    compiled.content_capture = compiled.query.capture_index("injection.content");
    compiled.language_capture = compiled.query.capture_index("injection.language");
    // Kept in the query's own order, so that a match's pattern index finds its entry here.
    for (const syntax::Pattern& pattern : compiled.query.patterns())
        compiled.patterns.push_back(describe(pattern, grammar, source));
    return compiled;
}

Result<LanguageQueries> LanguageQueries::compile(const LanguageConfig& config,
                                                 const std::optional<std::string>& fold_source) {
    const syntax::Language grammar = config.grammar.value();
    // Each query first goes through the whole grammar, which for a large one takes longer than the rest of
    // its compiling; so the fold query compiles on a thread of its own meanwhile.
    std::future<Result<syntax::Query>> folds;
    if (fold_source) {
        // The thread works on its own copies. Should a TRY below return early, the destructor of a
        // future made by std::async still waits for the thread to end.
        folds = std::async(std::launch::async, [grammar, source = *fold_source] {
            return syntax::Query::compile(grammar, source);
        });
    }
    // The highlight query begins with the injection patterns, which never match in it: a language whose
    // injections do not compile is not highlighted at all.
    const std::string source = config.injections + '\n' + config.locals + '\n' + config.highlights;
    LanguageQueries queries{
        .grammar = grammar,
        .highlight = TRY(with_context(syntax::Query::compile(grammar, source), "new query")),
    };
    // Relies on patterns standing in source order. With 100 bytes of injections the joining line
    // break is byte 100 and the locals start at 101, so a pattern starting below 100 is an
    // injection.
    for (size_t pattern = 0; pattern < queries.highlight.patterns().size() &&
                             queries.highlight.patterns()[pattern].source.start < config.injections.size();
         ++pattern)
        queries.highlight.disable_pattern(pattern);
    if (!config.injections.empty()) {
        // Compiled alone, pattern indexes and source offsets count from the start of
        // config.injections, as describe needs for its slices.
        if (auto injections = CompiledInjectionsQuery::compile(grammar, config.injections))
            queries.injections = std::move(*injections);
    }
    if (folds.valid()) {
        // Waits for the thread if it is still compiling. A failure leaves folds unset and the
        // other queries usable.
        if (auto compiled = folds.get())
            queries.folds = std::move(*compiled);
        else
            log::warn("fold query of {:?} failed to compile: {}", config.name, compiled.error().chain());
    }
    return queries;
}

}  // namespace quorbin::tamsi::highlighter
