/*
 * Works out a full set of theme tokens from the colour texts of a theme. A Derivation fills its
 * token table in stages: base colours, light variants, controls, surfaces, charts, then plain
 * repeats, and last the alpha limits. Every stage writes through set, where a readable text from
 * the theme wins over the computed fallback. Later stages read what earlier ones stored, so their
 * order is part of the result.
 */
#include "tamsi/component/theme/derive_tokens.h"

#include "tamsi/component/theme/color_text.h"
#include "tamsi/component/theme/oklab.h"

#include <algorithm>

namespace quorbin::tamsi {
namespace {

using enum ColorKey;

constexpr float active_row_alpha = 0.2f;
constexpr float selection_alpha = 0.3f;

// Only these keys fall back to the base theme. They are set first because the other fallbacks are
// computed from them, directly or through other keys.
constexpr ColorKey taken_from_base[] = {
    background,           border,       foreground, muted_background, primary_background,
    secondary_background, overlay,      base_red,   base_green,       base_blue,
    base_yellow,          base_magenta, base_cyan,
};

// `key` takes the token of `source`, or a colour made from it, when the theme gives none.
struct Fallback {
    ColorKey key;
    ColorKey source;
};

constexpr Fallback light_variants[] = {
    {base_red_light, base_red},       {base_green_light, base_green},     {base_blue_light, base_blue},
    {base_yellow_light, base_yellow}, {base_magenta_light, base_magenta}, {base_cyan_light, base_cyan},
};

/// Colours that simply repeat another, gradient and all. Each source is known by the time its row is reached.
constexpr Fallback repeats[] = {
    {accent_foreground, foreground},
    {accordion_background, background},
    {group_box_foreground, foreground},
    {caret, primary_background},
    {chart_3, base_blue},
    {chart_bullish, base_green},
    {chart_bearish, base_red},
    {description_list_label_foreground, muted_foreground},
    {link, primary_background},
    {link_active, link},
    {link_hover, link},
    {list_background, background},
    {list_even_background, list_background},
    {list_head_background, list_background},
    {list_highlight_foreground, base_blue},
    {popover_background, background},
    {popover_foreground, foreground},
    {progress_bar_background, primary_background},
    {ring, base_blue},
    {scrollbar_background, background},
    {scrollbar_thumb_background, accent_background},
    {scrollbar_thumb_hover_background, scrollbar_thumb_background},
    {selection_background, primary_background},
    {sidebar_accent_background, accent_background},
    {sidebar_accent_foreground, accent_foreground},
    {sidebar_border, border},
    {sidebar_foreground, foreground},
    {sidebar_primary_background, primary_background},
    {sidebar_primary_foreground, primary_foreground},
    {skeleton_background, secondary_background},
    {slider_background, primary_background},
    {slider_thumb_background, primary_foreground},
    {switch_background, secondary_active_background},
    {switch_thumb_background, background},
    {tab_background, background},
    {tab_active_background, background},
    {tab_active_foreground, foreground},
    {tab_bar_background, background},
    {tab_bar_segmented_background, secondary_background},
    {tab_foreground, foreground},
    {table_background, list_background},
    {table_active_background, list_active_background},
    {table_active_border, list_active_border},
    {table_even_background, list_even_background},
    {table_head_background, list_head_background},
    {table_head_foreground, muted_foreground},
    {table_foot_background, list_head_background},
    {table_foot_foreground, muted_foreground},
    {table_hover_background, list_hover_background},
    {table_row_border, border},
    {title_bar_background, background},
    {title_bar_border, border},
    {status_bar_background, title_bar_background},
    {status_bar_border, title_bar_border},
    {window_border, border},
};

/// Tints `under` with `top`. Unlike painting, a translucent `top` leaves it as translucent as it was.
Hsla lay_over(Hsla top, Hsla under) {
    return top.is_opaque() ? top : under.alpha(1).blend(top).alpha(under.a);
}

/// The four colours of something that can be pressed.
struct Control {
    // CONTROL and derive_filled depend on these members: the macro fills them by position, so
    // their order must match it.
    ColorKey fill, text, hover, active;
};

// CONTROL(primary) yields primary_background, primary_foreground, primary_hover_background and
// primary_active_background.
#define CONTROL(name)                                                                           \
    Control {                                                                                   \
        name##_background, name##_foreground, name##_hover_background, name##_active_background \
    }

class Derivation {
public:
    Derivation(const ThemeConfigColors& texts, ThemeMode mode)
        : texts_(texts), dark_(mode == ThemeMode::Dark) {}

    // Meant for one pass over a fresh table: a source read before its own set would still hold its
    // initial value.
    ThemeTokens run(const ThemeColor& base) {
        for (ColorKey key : taken_from_base)
            set(key, base[key]);
        // A light variant is its hue at 0.8 opacity over the background, which must therefore be
        // known already.
        for (auto [key, source] : light_variants)
            set(key, over_background(source, 0.8f));
        derive_controls();
        derive_surfaces();
        derive_charts();
        // Rows run from top to bottom, and some build on earlier ones: link_hover needs link, and
        // table_even_background needs list_even_background. A new row must come after the row that
        // sets its source.
        for (auto [key, source] : repeats)
            set(key, tokens_[source]);

        // These lie over text, which must stay readable.
        cap_row(list_active_background);
        // Needs its own cap: the row above copied the list colour before that was capped, and the
        // theme may have given a different one.
        cap_row(table_active_background);
        // A readable selection colour from the theme keeps its alpha; only the derived one is
        // limited.
        if (!given(selection_background))
            cap(selection_background, selection_alpha);
        return tokens_;
    }

private:
    // input_border comes first because the plain button's states are mixed from it. The active
    // warning colour is set a second time, over the background; a text in the theme still wins
    // there, since set checks it again.
    void derive_controls() {
        set(input_border, color(border));
        set(button_background, dark_ ? thinned(input_border, 0.3f) : color(background));
        set(button_foreground, color(foreground));
        set(button_hover_background, thinned(input_border, 0.5f));
        set(button_active_background, thinned(input_border, 0.7f));

        derive_filled(CONTROL(primary), CONTROL(button_primary));
        derive_filled(CONTROL(secondary), CONTROL(button_secondary));
        derive_status(CONTROL(success), CONTROL(button_success), base_green);
        derive_status(CONTROL(info), CONTROL(button_info), base_cyan);
        derive_status(CONTROL(danger), CONTROL(button_danger), base_red);
        derive_status(CONTROL(warning), CONTROL(button_warning), base_yellow);
        set(warning_active_background, lay_over(pressed(warning_background), color(background)));
    }

    void derive_states(Control surface, ColorKey text) {
        set(surface.text, color(text));
        set(surface.hover, over_background(surface.fill, 0.9f));
        set(surface.active, pressed(surface.fill));
    }

    // Expects surface.fill to be set already, as primary and secondary fills are by the base
    // stage. The button copies whole tokens, so a gradient on the surface carries over where the
    // key takes one.
    void derive_filled(Control surface, Control button) {
        derive_states(surface, foreground);
        for (auto state : {&Control::fill, &Control::text, &Control::hover, &Control::active})
            set(button.*state, tokens_[surface.*state]);
    }

    // Unlike derive_filled, this sets the fill itself, from the hue. It must do so before
    // derive_states, which reads the fill. The button gets thinned versions of the fill and uses
    // the fill's colour as its text.
    void derive_status(Control surface, Control button, ColorKey hue) {
        set(surface.fill, color(hue));
        derive_states(surface, primary_foreground);
        set(button.fill, thinned(surface.fill, 0.2f));
        set(button.text, color(surface.fill));
        set(button.hover, thinned(surface.fill, 0.3f));
        set(button.active, thinned(surface.fill, 0.4f));
    }

    // accent_background must be set before list_hover_background, which is made from it. Both
    // muted_background and primary_background come from the base stage.
    void derive_surfaces() {
        set(muted_foreground, lay_over(color(foreground).opacity(0.7f), color(muted_background)));
        set(accent_background, tokens_[secondary_background]);
        set(group_box_background, over_background(secondary_background, dark_ ? 0.3f : 0.4f));
        set(description_list_label_background, over_background(border, 0.2f));
        set(sidebar_background, over_background(border, 0.15f));
        set(drag_border, color(primary_background).opacity(0.65f));
        set(drop_target_background, color(primary_background).opacity(0.2f));
        set(list_active_background, over_background(primary_background, 0.1f));
        set(list_active_border, over_background(primary_background, 0.6f));
        set(list_hover_background, color(accent_background).opacity(0.6f));
    }

    // These scale the lightness of base_blue: at 0.5 the four become 0.7, 0.6, 0.4 and 0.3.
    // chart_3 is the unscaled blue and comes from the repeats.
    void derive_charts() {
        set(chart_1, lit(base_blue, 1.4f));
        set(chart_2, lit(base_blue, 1.2f));
        set(chart_4, lit(base_blue, 0.8f));
        set(chart_5, lit(base_blue, 0.6f));
        set(chart_grid, color(border).opacity(0.6f));
    }

    // Decided by the key's name, so a new key whose name ends in "background" accepts gradients
    // without a change here. The enum value serves as an index into color_keys().
    static bool takes_gradient(ColorKey key) {
        return key == overlay || color_keys()[static_cast<std::size_t>(key)].name.ends_with("background");
    }

    /// What the theme itself says, if it can be read.
    std::optional<ThemeToken> given(ColorKey key) const {
        if (!texts_[key])
            return std::nullopt;
        auto token = try_parse_theme_token(*texts_[key]);
        // A gradient on a key that takes only solid colours counts as not given, just like a text
        // that can't be parsed.
        if (!token || (token->background.is_gradient() && !takes_gradient(key)))
            return std::nullopt;
        return *token;
    }

    // A fallback with a gradient is reduced to its solid colour when the key takes no gradient.
    void set(ColorKey key, const ThemeToken& fallback) {
        tokens_[key] = given(key).value_or(takes_gradient(key) ? fallback : fallback.color);
    }

    // Colour and background shrink together: with alpha 0.8 and a limit of 0.2, the background is
    // scaled by 0.25 and the colour's alpha becomes 0.2.
    void cap(ColorKey key, float limit) {
        ThemeToken& token = tokens_[key];
        if (token.color.a > limit) {
            token.background = token.background.opacity(limit / token.color.a);
            token.color.a = limit;
        }
    }

    /// A gradient that the theme gives is capped stop by stop; one that it inherits keeps its proportions.
    void cap_row(ColorKey key) {
        // Runs first, for the solid colour and for inherited fills. With stops of 0.5 and 0.1 and
        // a colour alpha of 0.5, an inherited gradient ends at 0.2 and 0.04, while a given one is
        // replaced below by stops of 0.2 and 0.1.
        cap(key, active_row_alpha);
        if (auto fill = try_parse_background_clamped(texts_[key].value_or(""), active_row_alpha))
            tokens_[key].background = *fill;
    }

    Hsla color(ColorKey key) const { return tokens_[key].color; }
    Hsla thinned(ColorKey key, float weight) const {
        return mix_oklab(color(key), colors::transparent, weight);
    }
    // Pressing darkens in both modes, and more strongly in dark ones.
    Hsla pressed(ColorKey key) const { return lit(key, dark_ ? 0.8f : 0.9f); }

    Hsla over_background(ColorKey key, float opacity) const {
        return lay_over(color(key).opacity(opacity), color(background));
    }

    Hsla lit(ColorKey key, float factor) const {
        Hsla result = color(key);
        result.l *= factor;
        return result;
    }

    // Held by reference, so the texts must outlive the Derivation; derive_tokens uses it only
    // within one expression.
    const ThemeConfigColors& texts_;
    bool dark_;
    ThemeTokens tokens_;
};

#undef CONTROL

}  // namespace

ThemeTokens derive_tokens(const ThemeConfigColors& texts, ThemeMode mode, const ThemeColor& base) {
    return Derivation(texts, mode).run(base);
}

}  // namespace quorbin::tamsi
