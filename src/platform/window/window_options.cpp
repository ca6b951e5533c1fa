#include "platform/window/window_options.h"

#include <algorithm>

namespace quorbin {

WindowBounds WindowBounds::centered(Size size, const Display& display) {
    const Bounds& area = display.visible_bounds;
    const Size fitted{std::min(size.width, area.size.width), std::min(size.height, area.size.height)};
    const Point origin{area.origin.x + (area.size.width - fitted.width) / 2,
                       area.origin.y + (area.size.height - fitted.height) / 2};
    return {WindowMode::Windowed, {origin, fitted}};
}

}  // namespace quorbin
