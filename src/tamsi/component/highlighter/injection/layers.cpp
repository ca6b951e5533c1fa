/*
 * Keeps layers sorted by the start of their content and moves them along with edits of the host
 * text. A running maximum of extent ends, and the largest distance by which a site precedes its
 * content, let a lookup skip layers at both ends of the list. An edit moves spans, sites and trees
 * and marks affected layers dirty, while the set gathers the changed ranges for the next update.
 */
#include "tamsi/component/highlighter/injection/layers.h"

#include "tamsi/component/highlighter/byte_ranges.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {

Range Injection::content() const {
    return bounding_byte_range(ranges);
}

bool Injection::edit(const syntax::Edit& edit) {
    // Taken before anything moves, since `old_end` is a position in the old text.
    bool affected = extent().touches(Range{edit.start, edit.old_end});
    for (syntax::Span& span : ranges) {
        const syntax::Span before = span;
        span.edit(edit);
        // Two characters inserted earlier on the line move a span from column 4 to 6 without
        // touching it, yet the positions in its tree change.
        affected |= span.start_point.column != before.start_point.column ||
                    span.end_point.column != before.end_point.column;
    }
    site = after_edit(site, edit);
    return affected;
}

InjectionLayer InjectionLayer::clone() const {
    return {Injection(*this), tree ? std::optional(tree->clone()) : std::nullopt, combined, dirty};
}

LayerList::LayerList(std::vector<InjectionLayer> layers) {
    replace({}, std::move(layers));
}

LayerList LayerList::clone() const {
    std::vector<InjectionLayer> copies;
    copies.reserve(layers_.size());
    for (const InjectionLayer& layer : layers_)
        copies.push_back(layer.clone());
    return LayerList(std::move(copies));
}

size_t LayerList::first_reaching(size_t offset) const {
    // Running maxima never fall, so a binary search works: extents ending at 10, 50 and 20 give
    // 10, 50, 50, and offset 30 yields index 1.
    return std::ranges::lower_bound(max_ends_, offset) - max_ends_.begin();
}

std::vector<size_t> LayerList::touching(Range range) const {
    std::vector<size_t> indices;
    // A site may begin before its content. With a range ending at 100 and a lead of 8, layers are
    // checked up to a content start of 108.
    const size_t last_start = saturating_add(range.end, max_lead_);
    for (size_t index = first_reaching(range.start);
         index < size() && layers_[index].content().start <= last_start; ++index) {
        if (layers_[index].extent().touches(range))
            indices.push_back(index);
    }
    return indices;
}

void LayerList::edit(const syntax::Edit& edit) {
    const size_t first = first_reaching(edit.start);
    for (InjectionLayer& layer : std::span(layers_).subspan(first)) {
        // Goes before `layer.edit`, which moves the content that this test reads.
        if (layer.tree && layer.content().end >= edit.start)
            layer.tree->edit(edit);
        layer.dirty |= layer.edit(edit);
    }
    reindex(first);
}

void LayerList::mark_dirty(Range range) {
    for (const size_t index : touching(range))
        layers_[index].dirty = true;
}

void LayerList::replace(std::span<const size_t> indices, std::vector<InjectionLayer> added) {
    if (indices.empty() && added.empty())
        return;
    // A null language marks a layer for removal, so the indices stay valid until all are marked.
    for (const size_t index : indices)
        layers_[index].language = nullptr;
    std::erase_if(layers_, [](const InjectionLayer& layer) { return !layer.language; });

    const auto start = [](const InjectionLayer& layer) { return layer.ranges.front().range.start; };
    std::ranges::stable_sort(added, {}, start);
    const auto middle =
        layers_.insert(layers_.end(), std::move_iterator(added.begin()), std::move_iterator(added.end()));
    std::ranges::inplace_merge(layers_, middle, {}, start);
    // `edit` only lets the lead grow, which keeps it a valid bound; here it is measured anew.
    max_lead_ = 0;
    reindex(0);
}

void LayerList::reindex(size_t from) {
    max_ends_.resize(size());
    for (size_t index = from; index < size(); ++index) {
        const InjectionLayer& layer = layers_[index];
        max_ends_[index] = std::max(layer.extent().end, index > 0 ? max_ends_[index - 1] : 0);
        max_lead_ = std::max(max_lead_, saturating_sub(layer.content().start, layer.site.start));
    }
}

InjectionSet InjectionSet::clone() const {
    return {layers.clone(),   deferred.clone(),    combined_matches,   pending_changed_ranges,
            registry_version, combined_incomplete, anchored_match_seen};
}

bool InjectionSet::is_reusable() const {
    return registry_version == LanguageRegistry::singleton().version();
}

void InjectionSet::edit(const syntax::Edit& edit) {
    // Older ranges move into the new text first; the one added below is already in its positions.
    for (Range& range : pending_changed_ranges)
        range = after_edit(range, edit);
    pending_changed_ranges.push_back({edit.start, edit.new_end});
    pending_changed_ranges = union_of(std::move(pending_changed_ranges));

    layers.edit(edit);
    deferred.edit(edit);
    for (Injection& match : combined_matches)
        match.edit(edit);
}

void InjectionSet::note_syntax_changes(std::span<const Range> ranges) {
    for (const Range range : ranges) {
        layers.mark_dirty(range);
        pending_changed_ranges.push_back(range);
    }
    pending_changed_ranges = union_of(std::move(pending_changed_ranges));
}

}  // namespace quorbin::tamsi::highlighter
