/*
 * Turns the language part of a locale tag into a reading direction and keeps the result in an
 * application global. Initialisation fills that global once, and later queries only read it.
 */
#include "platform/layout/layout_direction.h"

#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "support/ascii.h"

#include <algorithm>
#include <array>

namespace quorbin {

LayoutDirection layout_direction_from_locale(std::string_view tag) {
    static constexpr std::array right_to_left{"ar", "ckb", "dv", "fa", "he", "iw",
                                              "ks", "ps",  "sd", "ug", "ur", "yi"};
    // Both "he-IL" and "he_IL.UTF-8" give "he". A tag without a separator is taken whole, since
    // `substr` accepts `npos` as a length.
    const std::string_view language = tag.substr(0, tag.find_first_of("-_."));
    const bool listed = std::ranges::any_of(
        right_to_left, [&](std::string_view code) { return ascii::equals_ignoring_case(code, language); });
    return listed ? LayoutDirection::RightToLeft : LayoutDirection::LeftToRight;
}

void init_layout_direction() {
    if (!has_global<GlobalLayoutDirection>())
        set_global(GlobalLayoutDirection{layout_direction_from_locale(app().desktop().locale())});
}

LayoutDirection layout_direction() {
    const auto* installed = try_global<GlobalLayoutDirection>();
    // This fallback lets styles be built before `init_layout_direction` has run.
    return installed ? installed->direction : LayoutDirection::LeftToRight;
}

}  // namespace quorbin
