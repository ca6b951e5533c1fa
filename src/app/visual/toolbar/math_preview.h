#pragma once

#include "platform/element/element.h"
#include "platform/layout/geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
}
namespace quorbin::application::visual::editor {
class VisualEditor;
}

// The preview of the inline formula at the caret, floating above or below it.
namespace quorbin::application::visual::toolbar {

/// How large a picture of `picture` is drawn, and the height the preview needs for it.
struct PreviewSize {
    Size drawn;
    float needed = 0;
};
PreviewSize preview_size(Size picture, bool with_error);

/// Where the preview goes: the point, and whether that is its bottom-left corner (above the caret) or its
/// top-left one (below). None when the caret is outside the viewport or there is no room.
struct PreviewPlace {
    Point corner;
    bool above = true;

    friend bool operator==(const PreviewPlace&, const PreviewPlace&) = default;
};
std::optional<PreviewPlace> place_preview(Bounds caret, Bounds viewport, float window_height, float needed);

/// The first non-blank line of a typesetting error, trimmed; a fixed sentence when it has none.
std::string error_line(std::string_view error);

/// The preview, or nothing when it is not to show in this frame. Records in the tip what it showed.
Element render_math_preview(editor::VisualEditor& editor, Context& context);

}  // namespace quorbin::application::visual::toolbar
