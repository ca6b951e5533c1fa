/*
 * Brings a set of injections up to date with its host by searching as little of the text as it
 * can. The pending changes are widened until they cut no old or new site; if that fails or covers
 * too much, the whole text is searched. The matches found there go through a plan, and the set is
 * changed only once the plan is complete. Deferred layers are parsed separately, for a given
 * range, and then move to the parsed ones.
 */
#include "tamsi/component/highlighter/injection/update.h"

#include "tamsi/component/highlighter/byte_ranges.h"
#include "tamsi/component/highlighter/injection/plan.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {
namespace {

constexpr int max_growth_passes = 16;
constexpr size_t max_deferred_parses = 128;
constexpr std::chrono::milliseconds deferred_time_limit{4};

/// Sorted and merged ranges of the text.
using Region = std::vector<Range>;

bool starts_with_chain(syntax::Node root, const AnchoredChildGuard& guard) {
    const auto child = root.named_child(0);
    const auto grandchild = child && child->kind_id() == guard.child ? child->named_child(0) : std::nullopt;
    return grandchild && grandchild->kind_id() == guard.grandchild;
}

/// The kinds of node within which every match lies. Nothing if a match could reach across the whole text.
std::optional<std::vector<syntax::KindId>> site_kinds(const InjectionSet& set, InjectionHost host) {
    std::vector<syntax::KindId> kinds;
    for (const InjectionPatternMeta& pattern : host.query.patterns) {
        if (!pattern.root_kind)
            return std::nullopt;
        // A pattern rooted at the host's root could match across the whole text. It can be ignored
        // only if it is anchored, has never matched in this set, and the tree does not begin with
        // the chain it needs.
        if (*pattern.root_kind != host.root.kind_id())
            kinds.push_back(*pattern.root_kind);
        else if (!pattern.anchored || set.anchored_match_seen ||
                 starts_with_chain(host.root, *pattern.anchored))
            return std::nullopt;
    }
    return kinds;
}

/// The sites, old and new, that `range` cuts or touches.
std::vector<Range> sites_at(Range range, const InjectionSet& set, syntax::Node root,
                            std::span<const syntax::KindId> kinds) {
    std::vector<Range> sites;
    // A site wholly inside the range needs no widening, so only the nodes at its first and last
    // byte are looked up. The range must not be empty.
    for (const size_t offset : {range.start, range.end - 1}) {
        std::optional node = root.descendant_for(Range::sized(offset, 1));
        while (node && std::ranges::find(kinds, node->kind_id()) == kinds.end())
            node = node->parent();
        if (node)
            sites.push_back(node->range());
    }
    // The new tree may no longer show a former site, but its layer or match still remembers it.
    for (const LayerList* list : {&set.layers, &set.deferred}) {
        for (const size_t index : list->touching(range)) {
            // A combined layer can span far more than one site, so its matches are checked one by
            // one below.
            if (const InjectionLayer& layer = list->all()[index]; !layer.combined)
                sites.push_back(layer.extent());
        }
    }
    for (const Injection& match : set.combined_matches) {
        if (match.site.touches(range))
            sites.push_back(match.site);
    }
    return sites;
}

/// The changes, widened until they cut no site. Nothing if the whole text must be, or is as well, searched.
std::optional<Region> dirty_region(const InjectionSet& set, InjectionHost host) {
    const size_t size = host.text.size();
    const auto kinds = site_kinds(set, host);
    if (!kinds || set.combined_incomplete || size == 0)
        return std::nullopt;

    Region region;
    const auto add = [&](Range range) {
        // Gives a range of at least one byte within the text: in a text of 100 bytes, 100–101
        // becomes 99–100. This needs a text that is not empty.
        const size_t start = std::min(range.start, size - 1);
        region.push_back({start, std::clamp(range.end, start + 1, size)});
    };
    // One more byte on each side takes in the neighbours of a change. A deletion at 10 leaves the
    // empty range 10–10, which becomes 9–11.
    for (const Range range : set.pending_changed_ranges)
        add({saturating_sub(range.start, size_t{1}), range.end + 1});
    // A layer can be dirty with no change inside it, for instance when its columns have moved.
    // Deferred layers are dirty from the start and do not count here.
    for (const InjectionLayer& layer : set.layers.all()) {
        if (layer.dirty && !layer.combined)
            add(layer.extent());
    }
    region = union_of(std::move(region));

    for (int pass = 0; pass < max_growth_passes; ++pass) {
        // A copy, since `add` appends to `region` during the loop. It also shows whether the pass
        // has widened anything; if not, no site is cut any more.
        const Region before = region;
        for (const Range range : before)
            std::ranges::for_each(sites_at(range, set, host.root, *kinds), add);
        region = union_of(std::move(region));
        if (region == before)
            return region;
        size_t covered = 0;
        for (const Range range : region)
            covered += range.size();
        // With 501 of 1000 bytes covered, widening stops in favour of a search of the whole text.
        if (covered > size / 2)
            break;
    }
    return std::nullopt;
}

/// The indices of the layers that a search of `region` replaces. Combined layers are always reconsidered.
std::vector<size_t> affected_layers(const LayerList& list, const Region& region) {
    std::vector<size_t> indices;
    for (size_t index = 0; const InjectionLayer& layer : list.all()) {
        if (layer.combined || touches_any(region, layer.extent()))
            indices.push_back(index);
        ++index;
    }
    return indices;
}

/// Finds the injections of `region` anew, and leaves the others alone.
bool patch(InjectionSet& set, InjectionHost host, const Region& region, const syntax::Budget& budget) {
    // The set is only read until the plan is there, so a failure keeps its layers and pending
    // ranges for another try.
    auto matches = InjectionFinder(host, set).find(region, budget);
    if (!matches)
        return false;

    const auto layers = affected_layers(set.layers, region);
    const auto deferred = affected_layers(set.deferred, region);
    PlanRequest request{.matches = std::move(*matches),
                        .changed_ranges = set.pending_changed_ranges,
                        .other_deferred = set.deferred.size() - deferred.size()};
    // Deferred layers go first, because the planner lets a later candidate with the same key
    // replace an earlier one.
    for (const size_t index : deferred)
        request.candidates.push_back(&set.deferred.all()[index]);
    for (const size_t index : layers)
        request.candidates.push_back(&set.layers.all()[index]);
    // Matches that the region touches are left out, as the search has just found those that still
    // exist.
    std::ranges::copy_if(set.combined_matches, std::back_inserter(request.other_combined_matches),
                         [&](const Injection& match) { return !touches_any(region, match.site); });
    auto plan = compute_injection_plan(std::move(request), host.text, budget);
    if (!plan)
        return false;

    // The candidates pointed into these lists, so they must not be used from here on.
    set.layers.replace(layers, std::move(plan->layers));
    set.deferred.replace(deferred, std::move(plan->deferred));
    set.combined_matches = std::move(plan->combined_matches);
    set.combined_incomplete = plan->combined_incomplete;
    // Added to, not replaced, because a match outside the region may have set it.
    set.anchored_match_seen |= plan->anchored_match_seen;
    // The plan viewed these ranges, so they are cleared only after it is done.
    set.pending_changed_ranges.clear();
    return true;
}

}  // namespace

bool update_injections(InjectionSet& set, InjectionHost host, const syntax::Budget& budget) {
    const Region everything{{0, std::numeric_limits<size_t>::max()}};
    if (set.is_reusable())
        return patch(set, host, dirty_region(set, host).value_or(everything), budget);

    // Starting from an empty set keeps languages compiled under the former registry from being
    // reused. The old set stays until the new one is complete.
    InjectionSet fresh{.registry_version = LanguageRegistry::singleton().version()};
    if (!patch(fresh, host, everything, budget))
        return false;
    set = std::move(fresh);
    return true;
}

bool parse_deferred_injections(InjectionSet& set, const Rope& text, Range range, bool limit_layer_time) {
    const auto allowance = syntax::Budget::within(deferred_time_limit);
    // A deadline that never comes still brings the limit on each layer.
    LayerParser parser(text, limit_layer_time
                                 ? syntax::Budget{.deadline = syntax::Budget::Clock::time_point::max()}
                                 : syntax::Budget{});
    std::vector<size_t> tried;
    std::vector<InjectionLayer> parsed;
    for (const size_t index : set.deferred.touching(range)) {
        const InjectionLayer& deferred = set.deferred.all()[index];
        // `touching` also returns layers that only border on the range or reach it with their
        // site.
        if (!deferred.content().overlaps(range))
            continue;
        // The first layer is tried even if the time is already spent, so each call with work to do
        // makes progress.
        if (tried.size() == max_deferred_parses || (!tried.empty() && allowance.is_spent()))
            break;
        // Noted before the parse, so a layer that fails is removed as well and not tried on every
        // call.
        tried.push_back(index);
        if (auto layer = parser.parse(deferred, &deferred))
            parsed.push_back(std::move(*layer));
    }
    // Waits until after the loop, which uses indices and references into this list.
    set.deferred.replace(tried, {});
    set.layers.replace({}, std::move(parsed));
    return !tried.empty();
}

}  // namespace quorbin::tamsi::highlighter
