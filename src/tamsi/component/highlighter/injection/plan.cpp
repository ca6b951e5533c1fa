/*
 * Decides what becomes of each injection match and parses the layers that need it. A match of a
 * separate pattern takes over an unchanged earlier layer, is parsed, or is deferred once too many
 * have been parsed. Matches of combined patterns are first collected, then grouped by language and
 * parsed as one layer for each. Earlier layers are only read and cloned, so a plan given up for
 * lack of time leaves them as they were.
 */
#include "tamsi/component/highlighter/injection/plan.h"

#include "tamsi/component/highlighter/byte_ranges.h"

namespace quorbin::tamsi::highlighter {
namespace {

constexpr std::chrono::milliseconds layer_time_limit{20};
constexpr size_t max_layer_ranges = 4096;
constexpr size_t max_layer_bytes = 512 * 1024;
// Counts attempts at separate layers only. Layers taken over and combined layers do not use it up.
constexpr size_t max_parses = 512;
constexpr size_t max_deferred = 16'384;

/// The ranges of one layer, up to the limits on their number and size.
class BoundedRanges {
public:
    /// Adds all of `spans`, or none.
    bool add(std::span<const syntax::Span> spans) {
        // Summed apart from `bytes_`, so that a refused call changes nothing but `overflowed`.
        size_t bytes = bytes_;
        for (const syntax::Span& span : spans)
            bytes += span.range.size();
        if (ranges.size() + spans.size() > max_layer_ranges || bytes > max_layer_bytes) {
            // Stays set even if smaller spans are added later, so the caller learns that something
            // is lacking.
            overflowed = true;
            return false;
        }
        bytes_ = bytes;
        ranges.insert(ranges.end(), spans.begin(), spans.end());
        return true;
    }

    std::vector<syntax::Span> ranges;
    bool overflowed = false;

private:
    size_t bytes_ = 0;
};

/// The sorted `spans` and the text between them, so that markup split across them still parses.
BoundedRanges with_gaps_filled(std::span<const syntax::Span> spans) {
    BoundedRanges filled;
    for (const syntax::Span& span : spans) {
        std::vector<syntax::Span> step;
        // Spans 0–5 and 8–12 become 0–5, 5–8 and 8–12. The gap is added in one step with the span
        // after it, so the result never ends in a gap.
        if (!filled.ranges.empty() && filled.ranges.back().range.end < span.range.start) {
            const syntax::Span& last = filled.ranges.back();
            step.push_back({{last.range.end, span.range.start}, last.end_point, span.start_point});
        }
        step.push_back(span);
        if (!filled.add(step))
            break;
    }
    return filled;
}

class Planner {
public:
    Planner(const PlanRequest& request, const Rope& text, const syntax::Budget& budget)
        : request_(request), parser_(text, budget) {
        // Of candidates with the same key the last one wins. The caller lists deferred layers
        // first, so a parsed layer is preferred to them.
        for (const InjectionLayer* layer : request.candidates)
            candidates_[key_of(*layer, layer->combined)] = layer;
    }

    void add_separate(Injection injection) {
        // An injection beyond the limits is dropped whole, not cut short.
        if (!BoundedRanges().add(injection.ranges))
            return;
        const InjectionLayer* earlier = candidate_for(key_of(injection, false));
        if (take_over(earlier, injection))
            return;
        if (++parses_ <= max_parses) {
            if (auto layer = parser_.parse(std::move(injection), earlier))
                plan.layers.push_back(std::move(*layer));
        } else if (request_.other_deferred + plan.deferred.size() < max_deferred) {
            // The earlier tree goes along as a start for the later parse. The dirty mark keeps
            // `take_over` from accepting this layer as if it were parsed.
            plan.deferred.push_back({std::move(injection), earlier ? earlier->clone().tree : std::nullopt});
            plan.deferred.back().dirty = true;
        }
    }

    /// `matches` are all those of one language.
    void add_combined(std::span<const Injection> matches) {
        BoundedRanges gathered;
        for (const Injection& match : matches) {
            for (const syntax::Span& span : match.ranges) {
                // Ends only this match; spans of later matches may still fit.
                if (!gathered.add({&span, 1}))
                    break;
            }
        }
        // Read here because filling the gaps below replaces `gathered`, and its flag with it.
        plan.combined_incomplete |= gathered.overflowed;
        // The spans of different matches may interleave, and both the parser and the filling of
        // gaps need them in order.
        std::ranges::sort(gathered.ranges, {}, &syntax::Span::range);
        const auto& language = matches.front().language;
        if (language->name == inline_markdown)
            gathered = with_gaps_filled(gathered.ranges);
        plan.combined_incomplete |= gathered.overflowed;
        if (gathered.ranges.empty())
            return;

        Injection injection{language, gathered.ranges, bounding_byte_range(gathered.ranges)};
        // The key holds no ranges, so the earlier tree can help to parse even when matches have
        // come or gone.
        const InjectionLayer* earlier = candidate_for(key_of(injection, true));
        if (take_over(earlier, injection))
            return;
        if (auto layer = parser_.parse(std::move(injection), earlier)) {
            layer->combined = true;
            plan.layers.push_back(std::move(*layer));
        }
    }

    InjectionPlan plan;

private:
    /// A language and byte ranges. A combined layer is known by its language alone.
    using LayerKey = std::pair<std::string_view, std::vector<Range>>;

    static LayerKey key_of(const Injection& injection, bool combined) {
        LayerKey key{injection.language->name, {}};
        if (!combined)
            std::ranges::transform(injection.ranges, std::back_inserter(key.second), &syntax::Span::range);
        return key;
    }

    const InjectionLayer* candidate_for(const LayerKey& key) const {
        const auto found = candidates_.find(key);
        return found != candidates_.end() ? found->second : nullptr;
    }

    bool take_over(const InjectionLayer* earlier, const Injection& injection) {
        // The ranges must be compared because the key of a combined layer does not tell them.
        if (!earlier || earlier->dirty || earlier->ranges != injection.ranges ||
            touches_any(request_.changed_ranges, injection.extent()))
            return false;
        plan.layers.push_back(earlier->clone());
        // The site is not part of the key and may differ while the content is the same, as when
        // only the node around it has changed.
        plan.layers.back().site = injection.site;
        return true;
    }

    const PlanRequest& request_;
    LayerParser parser_;
    // The keys view names owned by the candidates' languages, so the candidates must outlive the
    // planner.
    std::map<LayerKey, const InjectionLayer*> candidates_;
    size_t parses_ = 0;
};

}  // namespace

std::optional<InjectionLayer> LayerParser::parse(Injection injection, const InjectionLayer* earlier) {
    syntax::Parser& parser =
        parsers_.try_emplace(injection.language->name, injection.language->grammar).first->second;
    if (!parser.restrict_to(injection.ranges))
        return std::nullopt;

    // A copy, so that the limit on this layer does not shorten the time of the next.
    syntax::Budget budget = budget_;
    if (budget.deadline || budget.stop.stop_possible()) {
        const auto cap = syntax::Budget::Clock::now() + layer_time_limit;
        // A deadline 5 ms away stays, one 50 ms away becomes 20 ms, and a budget with only a stop
        // token gets 20 ms. Without any limit, the parse runs to its end.
        budget.deadline = std::min(budget.deadline.value_or(cap), cap);
    }
    auto tree = parser.parse(text_, earlier && earlier->tree ? &*earlier->tree : nullptr, budget);
    if (!tree)
        return std::nullopt;
    return InjectionLayer{std::move(injection), std::move(tree)};
}

std::optional<InjectionPlan> compute_injection_plan(PlanRequest request, const Rope& text,
                                                    const syntax::Budget& budget) {
    Planner planner(request, text, budget);
    InjectionPlan& plan = planner.plan;
    // A combined layer needs all matches of its language, so those outside the searched part join
    // the new ones.
    plan.combined_matches = std::move(request.other_combined_matches);
    for (auto& [injection, pattern] : request.matches) {
        plan.anchored_match_seen |= pattern->anchored.has_value();
        if (pattern->combined)
            plan.combined_matches.push_back(std::move(injection));
        else
            planner.add_separate(std::move(injection));
        // A parse that ran out of time has left its layer out, so the plan would have holes.
        if (budget.is_spent())
            return std::nullopt;
    }

    // Brings the matches of one language together, as the loop below takes each run of equal names
    // for a whole language.
    std::ranges::stable_sort(plan.combined_matches, {}, [](const Injection& match) {
        return std::pair(std::string_view(match.language->name), match.site.start);
    });
    for (std::span<const Injection> rest = plan.combined_matches; !rest.empty();) {
        const auto end = std::ranges::find_if(rest, [&](const Injection& match) {
            return match.language->name != rest.front().language->name;
        });
        planner.add_combined({rest.begin(), end});
        if (budget.is_spent())
            return std::nullopt;
        rest = {end, rest.end()};
    }
    // An incomplete set makes the next update search the whole text, which finds these matches
    // again.
    if (plan.combined_incomplete)
        plan.combined_matches.clear();
    // `plan` is a reference, so without the move the return would copy it.
    return std::move(plan);
}

}  // namespace quorbin::tamsi::highlighter
