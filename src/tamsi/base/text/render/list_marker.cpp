/*
 * Makes list markers: bullets by depth, or numbers that turn into letters in nested lists.
 */
#include "tamsi/base/text/render/list_marker.h"

namespace quorbin::tamsi::base::text {

std::string list_item_prefix(const ListBlock& list, size_t ordinal, size_t depth) {
    static constexpr const char* bullets[] = {"•", "◦", "▪", "‣", "⁃"};
    if (!list.ordered)
        return bullets[std::min(depth, std::size(bullets) - 1)];
    auto number = saturating_cast<std::uint32_t>(saturating_add(list.start.value_or(1), ordinal));
    if (depth == 0 || list.start == 0U)
        return std::to_string(number) + '.';
    std::string letters = ".";
    // Letters have no zero, hence the minus one: 27 gives A, leaves 1, and gives A again, "AA.".
    for (; number > 0; number = (number - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>((depth == 1 ? 'A' : 'a') + (number - 1) % 26));
    return letters;
}

}  // namespace quorbin::tamsi::base::text
