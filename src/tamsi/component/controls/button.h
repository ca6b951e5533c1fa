#pragma once

#include "tamsi/base/controls/button.h"
#include "tamsi/component/controls/button_variant.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/controls/progress.h"
#include "tamsi/component/controls/spinner.h"
#include "tamsi/component/tooltip/managed_tooltip.h"

#include <variant>
#include <vector>

namespace quorbin::tamsi {

/// Gives a button, or several joined ones, the methods that choose its look.
class WithButtonVariant {
public:
    QUORBIN_BUILDER(with_variant, (ButtonVariant variant), self.variant_ = variant)
    QUORBIN_BUILDER(primary, (), self.variant_ = ButtonVariant::Primary)
    QUORBIN_BUILDER(secondary, (), self.variant_ = ButtonVariant::Secondary)
    QUORBIN_BUILDER(danger, (), self.variant_ = ButtonVariant::Danger)
    QUORBIN_BUILDER(info, (), self.variant_ = ButtonVariant::Info)
    QUORBIN_BUILDER(success, (), self.variant_ = ButtonVariant::Success)
    QUORBIN_BUILDER(warning, (), self.variant_ = ButtonVariant::Warning)
    /// Without a fill until it is hovered.
    QUORBIN_BUILDER(subtle, (), self.variant_ = ButtonVariant::Subtle)
    QUORBIN_BUILDER(link, (), self.variant_ = ButtonVariant::Link)
    /// Only text.
    QUORBIN_BUILDER(plain, (), self.variant_ = ButtonVariant::Plain)
    QUORBIN_BUILDER(custom, (const ButtonCustomColors& colors), self.variant_ = ButtonVariant::Custom,
                    self.custom_ = colors)
    QUORBIN_BUILDER(outline, (bool outline = true), self.outline_ = outline)
    /// Takes over what `other` has chosen.
    QUORBIN_BUILDER(look_like, (const WithButtonVariant& other), self.take_look(other))

    ButtonVariant variant() const { return variant_.value_or(ButtonVariant::Default); }

protected:
    void take_look(const WithButtonVariant& other);

    std::optional<ButtonVariant> variant_;
    ButtonCustomColors custom_;
    bool outline_ = false;
};

/// A multiple of the theme's radius.
enum class ButtonRounding : std::uint8_t { None, Small, Medium, Large };

struct RoundedCorners {
    bool top_start = true;
    bool top_end = true;
    bool bottom_end = true;
    bool bottom_start = true;
};

struct BorderedSides {
    bool top = true;
    bool end = true;
    bool bottom = true;
    bool start = true;
};

using ButtonIcon = std::variant<Icon, Spinner, ProgressCircle>;

/// `Button("save").primary().label("Save").on_click(...)`. With neither a label nor children it is square. A
/// colour that its style sets wins over those of its states.
class Button : public base::Button, public WithButtonVariant, public Sizable, public WithTooltip {
public:
    explicit Button(ElementId id) : base::Button(id) {}

    using WithTooltip::tooltip;

    QUORBIN_BUILDER(label, (SharedString text), self.label_ = std::move(text))
    QUORBIN_BUILDER(icon, (ButtonIcon icon), self.icon_ = std::move(icon))
    QUORBIN_BUILDER(icon_size, (ControlSize size), self.icon_size_ = size)
    QUORBIN_BUILDER(dropdown_caret, (bool shown = true), self.dropdown_caret_ = shown)
    /// For the row that holds the icon, the label and the children.
    QUORBIN_BUILDER(content_style, (const StyleFields& style), self.content_style_.refine(style))

    /// Shows a spinner, and swallows clicks.
    QUORBIN_BUILDER(loading, (bool loading = true), self.loading_ = loading)
    QUORBIN_BUILDER(loading_icon, (Icon icon), self.loading_icon_ = std::move(icon))
    /// Looks selected while something that it opened is showing, without counting as selected in a group.
    QUORBIN_BUILDER(secondary_selected, (bool selected), self.secondary_selected_ = selected)

    QUORBIN_BUILDER(compact, (bool compact = true), self.compact_ = compact)
    QUORBIN_BUILDER(rounding, (ButtonRounding rounding), self.rounding_ = rounding)
    /// A radius in pixels.
    QUORBIN_BUILDER(rounding, (float radius), self.rounding_ = radius)
    QUORBIN_BUILDER(rounded_corners, (RoundedCorners corners), self.corners_ = corners)
    QUORBIN_BUILDER(bordered_sides, (BorderedSides sides), self.sides_ = sides)
    QUORBIN_BUILDER(focus_ring, (bool shown), self.focus_ring_ = shown)

    /// It is tinted while the group of that name is hovered.
    QUORBIN_BUILDER(hover_group, (ElementId group), self.hover_group_ = group)
    /// It has that tint, in the outline colours, at rest too.
    QUORBIN_BUILDER(group_tint, (bool tinted = true), self.group_tint_ = tinted)
    /// Not called while it is disabled or loading.
    QUORBIN_BUILDER(on_hover, (Handler<bool> handler), self.on_hover_ = std::move(handler))

    Element render(Context& context);

    /// What drawing its icons ahead of its first frame takes (`draw_ahead`), as it will show them.
    std::vector<IconAhead> icons_ahead(const Context& context) const;

private:
    Style shape(bool icon_only) const;
    ControlSize icon_size() const;
    void apply_looks(const ButtonLooks& looks, const Style& shape);
    Element content(Hsla text_color);
    Element icon_element();
    void add_listeners();

    SharedString label_;
    std::optional<ButtonIcon> icon_;
    std::optional<ControlSize> icon_size_;
    Icon loading_icon_ = IconName::Loader;
    Style content_style_;
    std::variant<ButtonRounding, float> rounding_ = ButtonRounding::Medium;
    RoundedCorners corners_;
    BorderedSides sides_;
    ElementId hover_group_;
    Handler<bool> on_hover_;
    bool dropdown_caret_ = false;
    bool loading_ = false;
    bool secondary_selected_ = false;
    bool compact_ = false;
    bool focus_ring_ = true;
    bool group_tint_ = false;
};

}  // namespace quorbin::tamsi
