/*
 * Turns matches of a host's injection query into injections with a resolved language, the ranges
 * to parse and the site around them. The search goes range by range. A match takes its language
 * from its pattern or from captured text, and the name is resolved through a cache that the
 * constructor fills from layers already known. An injection that reaches into two ranges is
 * reported once, and a spent budget discards the whole result.
 */
#include "tamsi/component/highlighter/injection/finder.h"

#include "support/log.h"
#include "support/strings.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {
namespace {

constexpr size_t max_language_name_size = 64;

bool is_worth_parsing(const InjectedLanguage& language, Range range, const Rope& text) {
    // Single characters are sought, so a chunk border cannot hide one. Inline markdown such as
    // "plain words" is left out, while "a *b*" is parsed.
    return language.name != inline_markdown ||
           std::ranges::any_of(text.chunks(range), [](std::string_view chunk) {
               return chunk.find_first_of("!$()*<>[]_`~") != chunk.npos;
           });
}

/// The node that the whole pattern matched or, if its kind is unknown, the span of the captures.
Range site_of(const syntax::Match& match, std::optional<syntax::KindId> root_kind) {
    Range captured = match.captures.front().node.range();
    for (const syntax::Capture& capture : match.captures)
        captured = captured.hull(capture.node.range());
    // Climbs from the first capture. The containment test passes over a nested node of the same
    // kind that holds only some of the captures.
    for (std::optional node = match.captures.front().node; root_kind && node; node = node->parent()) {
        if (node->kind_id() == *root_kind && node->range().contains(captured))
            return node->range();
    }
    return captured;
}

}  // namespace

InjectionFinder::InjectionFinder(InjectionHost host, const InjectionSet& known) : host_(host) {
    for (const LayerList* list : {&known.layers, &known.deferred}) {
        for (const InjectionLayer& layer : list->all())
            languages_.try_emplace(layer.language->name, layer.language);
    }
}

std::optional<std::vector<InjectionMatch>> InjectionFinder::find(std::span<const Range> region,
                                                                 const syntax::Budget& budget) {
    std::vector<InjectionMatch> found;
    syntax::QueryCursor cursor;
    std::optional<Range> previous;
    for (const Range range : region) {
        cursor.start(host_.query.query, host_.root, host_.text, {.range = range, .budget = budget});
        while (const auto match = cursor.next_match()) {
            if (budget.is_spent())
                return std::nullopt;
            auto injection = injection_of(*match);
            if (!injection || !injection->extent().overlaps(range))
                continue;
            // The region is sorted and merged, so a look at the previous range is enough: with
            // 0–10 and 20–30, an extent of 5–25 is reported for the first and skipped for the
            // second.
            const bool found_before = previous && injection->extent().overlaps(*previous);
            if (!found_before)
                found.push_back({std::move(*injection), &host_.query.patterns[match->pattern]});
        }
        // The cursor has the budget too, so the end of its matches may mean that time ran out.
        if (budget.is_spent())
            return std::nullopt;
        previous = range;
    }
    return found;
}

std::optional<Injection> InjectionFinder::injection_of(const syntax::Match& match) {
    const auto name = language_named_by(match);
    Injection injection{.language = name ? resolve(*name) : nullptr};
    if (!injection.language)
        return std::nullopt;
    for (const auto& [node, index] : match.captures) {
        if (index == host_.query.content_capture &&
            is_worth_parsing(*injection.language, node.range(), host_.text))
            injection.ranges.push_back(node.span());
    }
    if (injection.ranges.empty())
        return std::nullopt;
    std::ranges::sort(injection.ranges, {}, &syntax::Span::range);
    injection.site = site_of(match, host_.query.patterns[match.pattern].root_kind);
    return injection;
}

std::optional<std::string> InjectionFinder::language_named_by(const syntax::Match& match) const {
    if (const auto& fixed = host_.query.patterns[match.pattern].language)
        return fixed;
    for (const auto& [node, index] : match.captures) {
        if (index != host_.query.language_capture)
            continue;
        // The first language capture decides: if it is too long, the match has no language.
        if (node.range().size() > max_language_name_size)
            break;
        return std::string(trim(host_.text.slice(node.range())));
    }
    return std::nullopt;
}

InjectionFinder::LanguageHandle InjectionFinder::resolve(const std::string& name) {
    // The new entry starts out null and stays so on failure, so a name that fails is not looked up
    // again.
    const auto [entry, is_new] = languages_.try_emplace(name);
    if (!is_new)
        return entry->second;
    const auto config = LanguageRegistry::singleton().language(name);
    if (!config || !config->grammar)
        return nullptr;

    // Aliases share one compiled language through the entry of the configured name. Adding that
    // entry leaves `entry` valid, as insertion into a map moves no elements.
    LanguageHandle& canonical = languages_[config->name];
    if (!canonical) {
        if (auto query = syntax::Query::compile(*config->grammar, config->highlights))
            canonical = std::make_shared<InjectedLanguage>(config->name, *config->grammar, std::move(*query));
        else
            log::error("failed to build injection query for {:?}: {}", name, query.error().chain());
    }
    return entry->second = canonical;
}

}  // namespace quorbin::tamsi::highlighter
