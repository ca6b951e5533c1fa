#pragma once

#include "platform/element/element.h"
#include "platform/entity/subscription.h"
#include "tamsi/base/selection/touch_selection.h"

#include <functional>
#include <string>

namespace quorbin::tamsi::base {

/// A layer of a window, such as a dialog, whose text is selected apart from that of the others. The default
/// is the window's own.
class TextSelectionScopeId {
public:
    /// Never the same twice.
    static TextSelectionScopeId create();

    bool operator==(const TextSelectionScopeId&) const = default;

private:
    std::uint64_t number_ = 0;
};

/// Puts the selectable text that `content` draws into `scope`.
Element text_selection_scope(TextSelectionScopeId scope, Element content);

/// Gives its window a selection. It must be drawn before everything else, so that it hears a press only
/// after those who may want it for themselves. It takes no room.
Element text_selection_layer();

/// The one selection of a window, across all its selectable text.
struct TextSelection {
    /// The texts of the participants in the order of painting, a line feed between each two.
    static std::string selected_text(Context& context);
    static void clear(Context& context);
    /// Ends the gesture, and keeps what it has selected.
    static void end(Context& context);
    static bool is_selectable_at(Point position, Context& context);
    /// Only text of the active scope can be selected. Changing it clears the selection.
    static void activate_scope(TextSelectionScopeId scope, Context& context);

    /// Nothing unless the selection was made by touch.
    static std::optional<TouchSelectionSnapshot> touch_selection(Context& context);
    static Subscription observe_touch_selection(Context& context, std::function<void()> on_change);
    /// Extends a touch selection over all of the participant that it began in.
    static void select_all(Context& context);
    static void close_edit_menu(Context& context);
    /// A press in `bounds` leaves the touch selection alone. To be called in each frame.
    static void register_touch_ui(Bounds bounds, Context& context);
};

}  // namespace quorbin::tamsi::base
