/*
 * Finds the drawing of an icon and settles its size. Drawings loaded by path are kept in one
 * global table that all icons share, so `render` and `ahead` load a path only once between them.
 */
#include "tamsi/component/controls/icon.h"

#include "platform/element/svg_element.h"
#include "platform/ui.h"
#include "support/log.h"
#include "tamsi/base/icons/assets.h"

#include <unordered_map>

namespace quorbin::tamsi {
namespace {

/// Also remembers the paths that failed, so that each is reported once.
struct LoadedIcons {
    std::unordered_map<std::string, Svg> by_path;
};

}  // namespace

Svg Icon::drawing() const {
    if (data_)
        return *data_;
    // The entry is made before the load. If that fails or finds nothing, an empty drawing stays in
    // the table and is returned from then on, without another try.
    auto [entry, is_new] = global_mut<LoadedIcons>().by_path.try_emplace(path_);
    if (is_new) {
        auto bytes = global<AssetSource>().load(path_);
        log::if_failed(bytes);
        if (bytes && *bytes)
            entry->second = Svg(**bytes);
    }
    return entry->second;
}

namespace {

Length side_of(ControlSize size) {
    return size.pick(size.pixels(), 0.75_rem, 0.875_rem, 1_rem, 1.5_rem);
}

}  // namespace

Element Icon::render(Context& context) {
    SvgElement shape = svg(drawing()).refine_style(style()).shrink(0).with_transformation(transformation_);
    if (size_)
        shape.size(side_of(*size_));
    else if (!style().layout.size.width && !style().layout.size.height)
        shape.size(context.text_style().font_size_in_pixels(context.rem_size()));
    return shape;
}

std::optional<IconAhead> Icon::ahead(const Context& context) const {
    if (!size_)
        return std::nullopt;
    // Must use the same `side_of` as `render`, or the icon drawn ahead would differ in size from
    // the one shown.
    const float side = side_of(*size_).to_pixels(context.rem_size());
    return IconAhead{drawing(), {side, side}};
}

Icon caret(ControlSize size) {
    // Never grows past Medium, even in a larger control.
    return Icon(IconName::ChevronDown).with_size(size.is_small() ? size : ControlSize::Medium);
}

}  // namespace quorbin::tamsi
