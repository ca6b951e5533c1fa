#include "latex/rules/keys.h"

#include <algorithm>
#include <cctype>

namespace quorbin::latex::rules::keys {

std::optional<CaretContext> context(const projection::Projection& projection, std::size_t at) {
    const auto owner = projection.owner(at);
    if (!owner)
        return std::nullopt;
    const auto view = projection.view(owner->chunk);
    const projection::Leaf* leaf = view ? view->leaf(owner->leaf) : nullptr;
    if (!leaf)
        return std::nullopt;
    const bool blank = std::ranges::all_of(leaf->text, [](unsigned char c) { return std::isspace(c) != 0; });
    return CaretContext{owner->chunk, owner->leaf, leaf->role, blank};
}

bool in_table_cell(const projection::Projection& projection, std::size_t at) {
    const auto found = context(projection, at);
    return found && found->is<projection::leaf_role::Cell>();
}

}  // namespace quorbin::latex::rules::keys
