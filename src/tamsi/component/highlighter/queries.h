#pragma once

#include "syntax/query.h"

#include <optional>
#include <string>
#include <vector>

namespace quorbin::tamsi::highlighter {

struct LanguageConfig;

/// The head of a pattern of the shape `(root . (child . (grandchild`.
struct AnchoredChildGuard {
    syntax::KindId root;
    syntax::KindId child;
    syntax::KindId grandchild;
};

struct InjectionPatternMeta {
    /// Takes precedence over a name that the pattern captures.
    std::optional<std::string> language;
    /// Whether all matches of one language are parsed together, as one text.
    bool combined = false;
    /// Known only for a pattern that matches within one node of a named kind.
    std::optional<syntax::KindId> root_kind;
    std::optional<AnchoredChildGuard> anchored;
};

/// Finds the stretches of a text that are written in another language.
struct CompiledInjectionsQuery {
    static Result<CompiledInjectionsQuery> compile(syntax::Language grammar, std::string_view source);

    syntax::Query query;
    /// By pattern index.
    std::vector<InjectionPatternMeta> patterns;
    std::optional<std::uint32_t> content_capture;
    std::optional<std::uint32_t> language_capture;
};

/// The queries of a language. They never change, so highlighters and threads share them.
struct LanguageQueries {
    /// `config` must have a grammar. Only faulty highlight, locals or injection sources are an error.
    static Result<LanguageQueries> compile(const LanguageConfig& config,
                                           const std::optional<std::string>& fold_source);

    syntax::Language grammar;
    syntax::Query highlight;
    std::optional<CompiledInjectionsQuery> injections;
    std::optional<syntax::Query> folds;
};

}  // namespace quorbin::tamsi::highlighter
