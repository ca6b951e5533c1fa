/*
 * Keeps a list of decoration providers and merges their answers for a range of lines, in the order
 * in which the providers were added.
 */
#include "tamsi/base/input/display/line_decorations.h"

namespace quorbin::tamsi::base::input {

size_t LineDecorationProviders::add(std::shared_ptr<LineDecorationProvider> provider) {
    // A null provider takes a slot too, so that numbers match positions; the loops below check for
    // it.
    providers_.push_back(std::move(provider));
    return providers_.size() - 1;
}

bool LineDecorationProviders::has_gutter_icons() const {
    return std::ranges::any_of(providers_,
                               [](const auto& provider) { return provider && provider->has_gutter_icons(); });
}

std::vector<LineDecoration> LineDecorationProviders::query(Range lines) const {
    std::vector<LineDecoration> found;
    for (const auto& provider : providers_) {
        if (!provider || lines.empty())
            continue;
        const bool has_icons = provider->has_gutter_icons();
        for (LineDecoration& decoration : provider->line_decorations(lines)) {
            // Without an icon column only the icon is dropped; the background stays.
            if (!has_icons)
                decoration.gutter_icon.reset();
            if (lines.contains(decoration.line))
                found.push_back(decoration);
        }
    }
    return found;
}

}  // namespace quorbin::tamsi::base::input
