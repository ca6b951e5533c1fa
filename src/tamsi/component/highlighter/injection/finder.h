#pragma once

#include "support/rope.h"
#include "tamsi/component/highlighter/injection/layers.h"
#include "tamsi/component/highlighter/queries.h"

#include <map>

namespace quorbin::tamsi::highlighter {

/// The one language with rules of its own: it is parsed only where markup is possible, and without holes.
inline constexpr std::string_view inline_markdown = "markdown_inline";

/// A parsed text that may embed other languages.
struct InjectionHost {
    const CompiledInjectionsQuery& query;
    syntax::Node root;
    const Rope& text;
};

struct InjectionMatch {
    Injection injection;
    const InjectionPatternMeta* pattern;
};

/// Runs the injection query of a host, and resolves each language that it names once.
class InjectionFinder {
public:
    /// The languages that `known` uses are not compiled again.
    InjectionFinder(InjectionHost host, const InjectionSet& known);

    /// The injections that overlap any range of the merged `region`; none if `budget` runs out.
    std::optional<std::vector<InjectionMatch>> find(std::span<const Range> region,
                                                    const syntax::Budget& budget);

private:
    using LanguageHandle = std::shared_ptr<const InjectedLanguage>;

    std::optional<Injection> injection_of(const syntax::Match& match);
    std::optional<std::string> language_named_by(const syntax::Match& match) const;
    LanguageHandle resolve(const std::string& name);

    InjectionHost host_;
    /// Null for a name that cannot be resolved.
    std::map<std::string, LanguageHandle> languages_;
};

}  // namespace quorbin::tamsi::highlighter
