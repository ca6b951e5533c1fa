/*
 * Turns a window's place into JSON and back, and fits it to the screens of the moment. Reading
 * refuses bounds that describe no area. When a window opens, the saved state goes through
 * fitted(), so that one last seen on a screen now unplugged still appears; with nothing saved, a
 * first size is used instead. remember() updates the same optional state that opening() takes.
 */
#include "app/preferences/window_state.h"

#include "app/preferences/json_names.h"
#include "platform/window/app.h"

#include <cmath>

namespace quorbin::application {

namespace {

constexpr JsonNames<WindowMode, 3> mode_names{{"windowed", "maximized", "fullscreen"}};
using window_state::smallest_size;
constexpr Size first_size{1400, 880};

std::optional<float> finite_float(const Json& json) {
    const auto number = json.as_double();
    // The negated <= also refuses NaN, for which every comparison is false. A double such as 1e300
    // is refused too, as it has no finite float.
    if (!number || !(std::abs(*number) <= std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*number);
}

}  // namespace

Result<WindowState> WindowState::from_json(const Json& json) {
    const auto x = finite_float(json["x"]);
    const auto y = finite_float(json["y"]);
    const auto width = finite_float(json["width"]);
    const auto height = finite_float(json["height"]);
    // An empty optional compares less than 0, so a missing width or height fails here as well.
    if (!x || !y || width <= 0 || height <= 0)
        return fail("a window's bounds need four finite numbers and an area");
    return WindowState{{mode_names.read(json["mode"]), {{*x, *y}, {*width, *height}}}};
}

Json WindowState::to_json() const {
    return Json::object({{"x", double{bounds.left()}},
                         {"y", double{bounds.top()}},
                         {"width", double{bounds.width()}},
                         {"height", double{bounds.height()}},
                         {"mode", mode_names.write(mode)}});
}

WindowState WindowState::fitted(std::span<const Bounds> screens) const {
    if (screens.empty())
        return *this;
    auto overlap = [&](Bounds screen) {
        const Size common = screen.intersect(bounds).size;
        return common.width > 0 && common.height > 0 ? common.width * common.height : 0;
    };
    // The first of equals wins: if the window overlaps no screen, all areas are 0 and this is the
    // first screen.
    const Bounds screen = std::ranges::max(screens, {}, overlap);
    Bounds fit;
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        // The screen has the last word: a width of 300 grows to 480, but becomes 400 on a screen
        // 400 wide. So slack is never negative, as std::clamp needs.
        fit.size[axis] = std::min(std::max(bounds.size[axis], smallest_size[axis]), screen.size[axis]);
        const float slack = screen.size[axis] - fit.size[axis];
        // On a screen from 0 to 1920, a window 800 wide at 1500 has a slack of 1120 and moves to
        // 1120.
        const float inset = overlap(screen) > 0 ? bounds.origin[axis] - screen.origin[axis] : slack / 2;
        fit.origin[axis] = screen.origin[axis] + std::clamp(inset, 0.0f, slack);
    }
    return {{mode, fit}};
}

WindowBounds window_state::opening(const std::optional<WindowState>& saved) {
    const std::vector<Display> displays = app().desktop().displays();
    if (!saved)
        return displays.empty() ? WindowBounds{.bounds = {{}, first_size}}
                                : WindowBounds::centered(first_size, displays.front());
    std::vector<Bounds> screens;
    screens.reserve(displays.size());
    for (const Display& display : displays)
        screens.push_back(display.visible_bounds);
    return saved->fitted(screens);
}

void window_state::remember(std::optional<WindowState>& saved, WindowBounds now) {
    if (saved && now.mode == WindowMode::Maximized)
        saved->mode = now.mode;
    else
        saved = WindowState{now};
}

}  // namespace quorbin::application
