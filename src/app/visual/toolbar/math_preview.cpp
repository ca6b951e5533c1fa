#include "app/visual/toolbar/math_preview.h"

#include "support/strings.h"

namespace quorbin::application::visual::toolbar {
namespace {

constexpr float widest = 480;
/// The box's padding and border around the picture, and the error line under it.
constexpr float frame_height = 14;
constexpr float error_height = 20;
/// Between the caret and the preview, and the room the preview needs beyond its height.
constexpr float caret_gap = 4;
constexpr float room_margin = 12;

}  // namespace

PreviewSize preview_size(Size picture, bool with_error) {
    const float scale = picture.width > widest ? widest / picture.width : 1;
    const Size drawn{picture.width * scale, picture.height * scale};
    return {drawn, drawn.height + frame_height + (with_error ? error_height : 0)};
}

std::optional<PreviewPlace> place_preview(Bounds caret, Bounds viewport, float window_height, float needed) {
    if (caret.top() < viewport.top() || caret.bottom() > viewport.bottom())
        return std::nullopt;
    if (caret.top() - viewport.top() >= needed + room_margin)
        return PreviewPlace{{caret.left(), caret.top() - caret_gap}, true};
    if (window_height - caret.bottom() >= needed + room_margin)
        return PreviewPlace{{caret.left(), caret.bottom() + caret_gap}, false};
    return std::nullopt;
}

std::string error_line(std::string_view error) {
    std::string_view rest = error;
    while (!rest.empty()) {
        const std::size_t cut = std::min(rest.find_first_of("\r\n"), rest.size());
        const auto line = trim(rest.substr(0, cut));
        if (!line.empty())
            return std::string(line);
        rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    return "Could not be typeset";
}

}  // namespace quorbin::application::visual::toolbar
