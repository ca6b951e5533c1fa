#pragma once

#include "tamsi/base/motion/transition.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/component/dialog/button_props.h"
#include "tamsi/component/dialog/parts.h"

namespace quorbin::tamsi {

/// Counts a window's dialogs from 0, and is never used twice there.
enum class DialogId : std::size_t {};

enum class DialogMotion : std::uint8_t {
    /// Slides down from the top of the window.
    Default,
    Fade,
    /// Fades in while it drops a little.
    Entrance,
    Instant,
};

/// Of `DialogMotion::Default`.
inline constexpr Duration dialog_animation_duration = std::chrono::milliseconds(250);

/// A title or a description: any element. Only a text is also read to a screen reader as the dialog's own.
struct DialogText {
    Element element;
    std::string plain_text;

    DialogText() = default;
    template <std::convertible_to<Element> T>
    DialogText(T value) {
        if constexpr (std::convertible_to<const T&, std::string_view>)
            plain_text = std::string_view(value);
        element = std::move(value);
    }
};

/// Where a dialog stands among those of its window, in this frame.
struct DialogPlace {
    DialogId id{};
    FocusHandle focus_handle;
    base::TextSelectionScopeId selection_scope;
    /// How many dialogs lie below it, and how many of those are not closing.
    std::size_t stack_index = 0;
    std::size_t stack_depth = 0;
    /// From 0 for hidden to 1 for shown.
    float progress = 1;
    bool closing = false;
    /// Whether it is the topmost of those that are not closing.
    bool active = false;
    bool draws_overlay = false;
};

/// A modal surface, as described by the builder given to `open_dialog`. Its children scroll; its header,
/// title, content and footer do not. The padding of its style applies to all of them.
class Dialog : public WithStyle, public WithChildren {
public:
    using ContentBuilder = std::function<void(DialogContent&, Context&)>;

    QUORBIN_BUILDER(header, (Element header), self.header_ = std::move(header))
    QUORBIN_BUILDER(title, (DialogText title), self.title_ = std::move(title))
    QUORBIN_BUILDER(content, (ContentBuilder fill), self.options_.content = std::move(fill))
    QUORBIN_BUILDER(footer, (Element footer), self.footer_ = std::move(footer))
    /// Makes this an element for a view: it shows only `trigger`, and a press on that opens a dialog with
    /// this one's `content`, style and options.
    QUORBIN_BUILDER(trigger, (Element trigger), self.trigger_ = std::move(trigger))

    QUORBIN_BUILDER(button_props, (const DialogButtonProps& props), self.options_.buttons.merge(props))
    QUORBIN_BUILDER(on_ok, (DialogGuard guard), self.options_.buttons.on_ok = std::move(guard))
    QUORBIN_BUILDER(on_cancel, (DialogGuard guard), self.options_.buttons.on_cancel = std::move(guard))
    QUORBIN_BUILDER(on_close, (Handler<ClickEvent> handler),
                    self.options_.buttons.on_close = std::move(handler))

    // In pixels.
    QUORBIN_BUILDER(width, (float width), self.options_.width = width)
    QUORBIN_BUILDER(max_width, (float width), self.options_.max_width = width)
    /// A tenth of the window's height if unset.
    QUORBIN_BUILDER(margin_top, (float margin), self.options_.margin_top = margin)
    QUORBIN_BUILDER(centered, (bool centered = true), self.options_.centered = centered)

    QUORBIN_BUILDER(close_button, (bool shown), self.options_.close_button = shown)
    /// Whether it has a backdrop, and whether a press on that cancels it.
    QUORBIN_BUILDER(overlay, (bool shown), self.options_.overlay = shown)
    QUORBIN_BUILDER(overlay_closable, (bool closable), self.options_.overlay_closable = closable)
    /// Whether Enter confirms and Escape cancels.
    QUORBIN_BUILDER(keyboard, (bool keyboard), self.options_.keyboard = keyboard)
    QUORBIN_BUILDER(motion, (DialogMotion motion), self.options_.motion = motion)

    // For the window's dialog layer.
    bool has_overlay() const { return options_.overlay; }
    base::Transition motion_transition() const;
    DialogPlace& place() { return place_; }

    Element render(Context& context);

protected:
    /// What can be copied, and so outlives the frame of a trigger.
    struct Options {
        DialogButtonProps buttons;
        ContentBuilder content;
        float width = 448;
        std::optional<float> max_width;
        std::optional<float> margin_top;
        bool centered = false;
        bool close_button = true;
        bool overlay = true;
        bool overlay_closable = true;
        bool keyboard = true;
        DialogMotion motion = DialogMotion::Default;
    };

    Options options_;
    bool is_alert_ = false;
    Element header_;
    DialogText title_;
    std::string description_text_;
    Element footer_;

private:
    Element render_trigger();
    base::Dialog base_dialog(Bounds area) const;
    Element positioned_surface(Bounds area, Context& context);
    Div surface(Context& context);
    Div body(Edges padding, Context& context);

    Element trigger_;
    DialogPlace place_;
};

}  // namespace quorbin::tamsi
