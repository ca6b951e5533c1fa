/*
 * Works out the colours of a button in its five states from the present theme. `button_looks`
 * sends each variant to one of the builders above it, most of which start from `with_fills` and
 * then change the states that differ. The builders leave the disabled text unset, because
 * `button_looks` gives it one colour for them all at the end. `ButtonLook::style` then turns a
 * single state into a `Style`.
 */
#include "tamsi/component/controls/button_variant.h"

#include "tamsi/component/styled.h"
#include "tamsi/component/theme/oklab.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

using enum ButtonVariant;

// How much of its fill a disabled solid button keeps, for the coloured variants other than
// Secondary and for Custom.
constexpr float disabled_fill = 0.15f;

Hsla thinned(Hsla color, float weight) {
    return mix_oklab(color, theme().transparent, weight);
}

/// Looks that differ only in their backgrounds.
ButtonLooks with_fills(Background normal, Background hovered, Background active, Hsla border, Hsla text) {
    // Active and selected start out equal, so a selected button looks held down unless a builder
    // changes it. The disabled look gets no text colour here.
    const ButtonLook pressed{active, border, text};
    return {{normal, border, text},
            {hovered, border, text},
            pressed,
            pressed,
            {normal.opacity(0.5f), border.opacity(0.5f)}};
}

// Refers into the tokens of the theme, so it must not outlive them. `colored_looks` reads the
// colours out before it returns.
struct Fills {
    const ThemeToken &normal, &hovered, &active;
};

struct Family {
    Fills button;
    Hsla text;
    /// Of the surfaces of that colour, which tint an outlined button.
    Fills plain;
};

// The macros paste the token names together: `FAMILY(danger)` takes its button fills from
// `button_danger_background` and its hover and active kin, its text from
// `button_danger_foreground`, and its plain fills from `danger_background` and its kin. A new
// family therefore needs all seven tokens, named in this pattern. Secondary is reached through the
// default case.
Family family_of(ButtonVariant variant) {
    const ThemeTokens& tokens = theme().tokens;
#define FILLS(name)                                                                               \
    Fills {                                                                                       \
        tokens.name##_background, tokens.name##_hover_background, tokens.name##_active_background \
    }
#define FAMILY(name)                                                               \
    Family {                                                                       \
        FILLS(button_##name), tokens.button_##name##_foreground.color, FILLS(name) \
    }
    switch (variant) {
    case Primary: return FAMILY(primary);
    case Danger: return FAMILY(danger);
    case Info: return FAMILY(info);
    case Success: return FAMILY(success);
    case Warning: return FAMILY(warning);
    default: return FAMILY(secondary);
    }
#undef FAMILY
#undef FILLS
}

ButtonLooks default_looks(bool outline) {
    const ThemeColor& colors = theme().colors;
    const ThemeTokens& tokens = theme().tokens;
    if (outline)
        return with_fills(input_background(), thinned(colors.input_border, 0.5f),
                          thinned(colors.input_border, 0.7f), colors.input_border, colors.button_foreground);
    ButtonLooks looks =
        with_fills(tokens.button_background.background, tokens.button_hover_background.background,
                   tokens.button_active_background.background, colors.input_border, colors.button_foreground);
    // Makes both fills look alike when disabled: `with_fills` already gave the outlined one the
    // input background at half, and the borders are the same.
    looks.disabled.background = input_background().opacity(0.5f);
    return looks;
}

ButtonLooks colored_looks(ButtonVariant variant, bool outline) {
    const auto [button, text, plain] = family_of(variant);
    // Primary and Secondary are tested before `outline`, so their borders are the same for both
    // fills. The other variants get a faint border when outlined, and one in the colour of their
    // fill when solid.
    const Hsla border = variant == Primary     ? plain.normal.color
                        : variant == Secondary ? theme().colors.border
                        : outline              ? thinned(plain.normal.color, 0.4f)
                                               : button.normal.color;
    // Returns early, so an outlined button keeps the disabled look that `with_fills` derived from
    // its tint.
    if (outline) {
        return with_fills(plain.normal.background.opacity(0.1f), plain.hovered.background.opacity(0.2f),
                          plain.active.background.opacity(0.4f), border,
                          variant == Secondary ? theme().colors.secondary_foreground : plain.normal.color);
    }
    ButtonLooks looks = with_fills(button.normal.background, button.hovered.background,
                                   button.active.background, border, text);
    // Secondary keeps its whole fill when disabled, and shows its state only by its text and
    // border.
    const float fade = variant == Secondary ? 1 : disabled_fill;
    // Replaces the border too: a disabled solid button is edged in its own fill, even Secondary,
    // which otherwise has the border colour of the theme.
    looks.disabled = {button.normal.background.opacity(fade), button.normal.color.opacity(fade)};
    return looks;
}

// Has neither background nor border until it is hovered. Only a solid one tells selected from
// active by its background; an outlined one uses the active fill for both.
ButtonLooks subtle_looks(bool outline) {
    const ThemeTokens& tokens = theme().tokens;
    ButtonLooks looks =
        with_fills({}, tokens.accent_background.background.opacity(theme().is_dark() ? 0.5f : 1),
                   tokens.button_active_background.background, {}, theme().colors.secondary_foreground);
    looks.hovered.text = theme().colors.accent_foreground;
    if (!outline)
        looks.selected.background = tokens.secondary_active_background.background;
    return looks;
}

// The disabled look stays empty, so a disabled link loses its underline as well.
ButtonLooks text_looks(Hsla normal, Hsla hovered, Hsla active, bool underline) {
    auto look = [&](Hsla text) { return ButtonLook{.text = text, .underline = underline}; };
    return {look(normal), look(hovered), look(active), look(active), {}};
}

// Both fills share the thinned background, while `hover` and `active` are used as given. `outline`
// changes only the border and the disabled look.
ButtonLooks custom_looks(const ButtonCustomColors& custom, bool outline) {
    ButtonLooks looks = with_fills(thinned(custom.color, 0.2f), custom.hover, custom.active,
                                   outline ? thinned(custom.color, 0.4f) : custom.color, custom.foreground);
    looks.hovered.text = custom.hover_foreground.value_or(custom.foreground);
    if (!outline)
        looks.disabled = {custom.color.opacity(disabled_fill), custom.color.opacity(disabled_fill)};
    return looks;
}

}  // namespace

Style ButtonLook::style() const {
    return Style().bg(background).border_color(border).text_color(text).when(underline, [](Style& style) {
        style.underline();
    });
}

// The two changes after the switch must stay there, since the builders assign whole looks and
// would overwrite them.
ButtonLooks button_looks(ButtonVariant variant, ButtonFill fill, const ButtonCustomColors& custom) {
    const ThemeColor& colors = theme().colors;
    const bool outline = fill == ButtonFill::Outline;
    ButtonLooks looks;
    switch (variant) {
    case Default: looks = default_looks(outline); break;
    case Subtle: looks = subtle_looks(outline); break;
    case Link: looks = text_looks(colors.link, colors.link_hover, colors.link_active, true); break;
    case Plain:
        looks = text_looks(colors.foreground.opacity(0.9f), colors.foreground,
                           colors.foreground.opacity(0.7f), false);
        break;
    case Custom: looks = custom_looks(custom, outline); break;
    default: looks = colored_looks(variant, outline);
    }
    // Matters for Link and Plain, whose selected text has the active colour up to here. In the
    // other variants the two are already equal.
    if (outline)
        looks.selected.text = looks.normal.text;
    looks.disabled.text = colors.muted_foreground.opacity(0.5f);
    return looks;
}

}  // namespace quorbin::tamsi
