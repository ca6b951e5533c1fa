#pragma once

#include "platform/element/click_event.h"
#include "platform/element/element.h"
#include "platform/entity/handler.h"
#include "platform/text/font.h"
#include "support/utf16.h"
#include "tamsi/base/input/buffer/inline_tokens.h"

#include <map>

/// How the inline tokens of an input are shown as chips, and what their owner hears of them.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// What a chip is drawn from.
struct InlineTokenContext {
    InlineToken token;
    Range range;
    float height = 0;
    float max_width = 0;
    /// A caret beside the chip does not select it.
    bool selected = false;
    bool disabled = false;
    bool read_only = false;
};

struct InlineTokenClickEvent {
    InlineToken token;
    Range range;
    Bounds bounds;
    ClickEvent click;
};

/// Every enter is followed by exactly one leave, which repeats its range and bounds, even if the chip is
/// gone.
struct InlineTokenHoverEvent {
    InlineToken token;
    Range range;
    Utf16Range utf16_range;
    Bounds bounds;
    bool hovered = true;
};

/// The handlers may update the input.
struct InlineTokenPresentation {
    /// Without it, a chip is its label.
    std::function<Element(const InlineTokenContext&, Context&)> render;
    Handler<InlineTokenClickEvent> on_click;
    Handler<InlineTokenHoverEvent> on_hover;
    /// Shows the text in place of chips. The caret still steps over tokens whole.
    bool plain_text = false;
};

/// The widths of the chips, which hold while the key stays the same.
struct TokenLayoutCache {
    struct Key {
        Font font;
        float font_size = 0;
        float max_width = 0;
        float line_height = 0;
        /// Soft wrap is off.
        bool no_wrap = false;

        bool operator==(const Key&) const = default;
    };

    Key key;
    std::map<InlineToken, float> widths;
    /// Of the text that `widest_line` was measured in.
    std::optional<uint64_t> text_generation;
    float widest_line = 0;
};

/// A plain press on a chip that may yet become a click.
struct PendingTokenPress {
    size_t start = 0;
    uint64_t text_generation = 0;
    Point position;
};

struct TokenState {
    InlineTokenPresentation presentation;
    TokenLayoutCache layout;
    /// In the window, of the chips of the last frame, by their start.
    std::map<size_t, Bounds> bounds;
    /// The enters that are owed a leave, the oldest first.
    std::vector<InlineTokenHoverEvent> hovered;
    std::optional<PendingTokenPress> pending_press;
};

/// Whether there are tokens and they are drawn as chips.
bool shows_chips(const InputBaseState& state);
/// Null if no token starts there.
const InlineTokenSpan* token_starting_at(const InputBaseState& state, size_t start);
InlineTokenContext token_context(const InputBaseState& state, const InlineTokenSpan& span, float height,
                                 float max_width);

// These call the presentation's handlers, so the input must not be in an update.

/// The pointer entered or left the chip of `span`.
void token_hover(const Entity<InputBaseState>& input, const InlineTokenSpan& span, bool hovered,
                 Context& context);
/// Reports the leave of each hovered chip that has moved or gone.
void reconcile_token_hover(const Entity<InputBaseState>& input, Context& context);
/// Reports a click on the chip at `start`, if that is in view. Without `click` it is one of the keyboard.
void activate_token(const Entity<InputBaseState>& input, size_t start, std::optional<ClickEvent> click,
                    Context& context);
/// The same for the chip that is exactly the active selection.
void activate_selected_token(const Entity<InputBaseState>& input, Context& context);

}  // namespace quorbin::tamsi::base::input
