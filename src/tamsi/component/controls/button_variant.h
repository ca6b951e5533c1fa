#pragma once

#include "platform/layout/style.h"
#include "platform/paint/color.h"

#include <optional>

namespace quorbin::tamsi {

enum class ButtonVariant : std::uint8_t {
    Default,
    Primary,
    Secondary,
    Danger,
    Info,
    Success,
    Warning,
    Subtle,
    Link,
    Plain,
    Custom
};

struct ButtonCustomColors {
    Hsla color;
    Hsla foreground;
    Hsla hover;
    Hsla active;
    std::optional<Hsla> hover_foreground;
    bool shadow = false;
};

/// A button's colours in one state.
struct ButtonLook {
    Background background;
    Hsla border;
    Hsla text;
    bool underline = false;

    Style style() const;
};

struct ButtonLooks {
    ButtonLook normal, hovered, active, selected, disabled;
};

enum class ButtonFill : std::uint8_t { Solid, Outline };

/// In the present theme. `custom` counts only for that variant.
ButtonLooks button_looks(ButtonVariant variant, ButtonFill fill, const ButtonCustomColors& custom = {});

}  // namespace quorbin::tamsi
