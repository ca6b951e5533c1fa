#pragma once

#include "syntax/parser.h"
#include "tamsi/component/highlighter/injection/finder.h"

namespace quorbin::tamsi::highlighter {

/// Parses layers, with one parser for each language.
class LayerParser {
public:
    /// If `budget` has any limit, no single layer may take longer than 20 ms.
    LayerParser(const Rope& text, syntax::Budget budget) : text_(text), budget_(std::move(budget)) {}

    /// Nothing if the ranges overlap or time runs out.
    std::optional<InjectionLayer> parse(Injection injection, const InjectionLayer* earlier);

private:
    const Rope& text_;
    syntax::Budget budget_;
    std::map<std::string, syntax::Parser> parsers_;
};

/// What a plan decides on: the injections in a part of the text, and the layers that stood for them so far.
struct PlanRequest {
    std::vector<InjectionMatch> matches;
    /// Matches of combined patterns outside that part.
    std::vector<Injection> other_combined_matches;
    std::vector<const InjectionLayer*> candidates;
    /// Merged. No layer that they touch is taken over as it is.
    std::span<const Range> changed_ranges;
    /// How many deferred layers there are outside that part.
    size_t other_deferred = 0;
};

struct InjectionPlan {
    std::vector<InjectionLayer> layers;
    std::vector<InjectionLayer> deferred;
    std::vector<Injection> combined_matches;
    bool combined_incomplete = false;
    bool anchored_match_seen = false;
};

/// Takes over, parses or defers a layer for each match. Nothing if `budget` runs out.
std::optional<InjectionPlan> compute_injection_plan(PlanRequest request, const Rope& text,
                                                    const syntax::Budget& budget);

}  // namespace quorbin::tamsi::highlighter
