/*
 * Turns the settings gathered by the builder methods into elements. `render` resolves the
 * variant's looks into styles, packs the icon, label, children and caret into one row, adds the
 * listeners and leaves the rest to the base button. It moves the icon and the children out of the
 * button, so a button is built for one render. Corners and borders are set by start and end, and
 * become left and right here.
 */
#include "tamsi/component/controls/button.h"

#include "platform/ui.h"
#include "platform/window/accessibility.h"
#include "tamsi/base/global_state.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

constexpr float loading_opacity = 0.8f;

float radius_of(std::variant<ButtonRounding, float> rounding) {
    // Indexed by `ButtonRounding`, so the order must match the enum's. With a theme radius of 6,
    // `Small` gives 3 and `Large` 12; a radius given as a number is not scaled.
    constexpr float factors[] = {0, 0.5f, 1, 2};
    const auto* step = std::get_if<ButtonRounding>(&rounding);
    return step ? theme().radius * factors[static_cast<int>(*step)] : std::get<float>(rounding);
}

void round_corners(Style& style, RoundedCorners corners, float radius) {
    // From here on, start means left. In a right-to-left layout the corners therefore trade places
    // within the top pair and within the bottom pair.
    if (is_right_to_left())
        corners = {corners.top_end, corners.top_start, corners.bottom_start, corners.bottom_end};
    auto round = [&](bool rounded) { return rounded ? std::optional<Length>(radius) : std::nullopt; };
    style.box.corner_radii = {round(corners.top_start), round(corners.top_end), round(corners.bottom_end),
                              round(corners.bottom_start)};
}

void draw_borders(Style& style, BorderedSides sides) {
    if (is_right_to_left())
        std::swap(sides.start, sides.end);
    auto width = [](bool drawn) { return drawn ? 1_px : 0_px; };
    style.border_t(width(sides.top))
        .border_r(width(sides.end))
        .border_b(width(sides.bottom))
        .border_l(width(sides.start));
}

ButtonFill fill_of(bool outline) {
    return outline ? ButtonFill::Outline : ButtonFill::Solid;
}

}  // namespace

void WithButtonVariant::take_look(const WithButtonVariant& other) {
    // The custom colours only travel along with a variant. If `other` has chosen none, this one
    // keeps its own, and an outline can be added but not taken away.
    if (other.variant_) {
        variant_ = other.variant_;
        custom_ = other.custom_;
    }
    outline_ |= other.outline_;
}

Element Button::render(Context& context) {
    // Merged only now, so that `is_selected` does not report it to a group that asks before the
    // button renders.
    selected_ |= secondary_selected_;
    const ButtonLooks looks = button_looks(variant(), fill_of(outline_), custom_);
    // Must come before `content`, which empties the child list that decides whether the button is
    // square.
    apply_looks(looks, shape(label_.empty() && child_list().empty()));
    child(content(looks.normal.text));
    add_listeners();
    tooltip_.apply(interactivity());

    role(role_.resolve(variant() == ButtonVariant::Link ? Role::Link : Role::Button));
    // A button with only an icon is announced by its tooltip's text.
    if (accessibility_label_.empty())
        accessibility_label_ = label_.empty() ? tooltip_.text : label_;
    if (focus_ring_ && is_focus_visible(focus_handle(context), context))
        focus_style_in(*this, context);
    return base::Button::render(context);
}

Style Button::shape(bool icon_only) const {
    Style shape = Style().shrink(0).cursor_default();
    round_corners(shape, corners_, radius_of(rounding_));
    if (variant() == ButtonVariant::Default || outline_)
        draw_borders(shape, sides_);
    if (variant() == ButtonVariant::Custom && custom_.shadow && theme().shadow && !disabled_)
        shape.shadow({{colors::black.alpha(0.05f), {0, 1}, 2}});

    // Medium and large share a height and differ in their padding and text size.
    const Length height = size_.pick(size_.pixels(), 1.25_rem, 1.5_rem, 2_rem, 2_rem);
    if (icon_only)
        return shape.size(height);
    // Custom sizes end here at the latest, so the `0_px` in the picks below is never used.
    if (size_.step() == ControlSize::Custom)
        return shape.px(0.2f * size_.pixels());
    if (compact_)
        return shape.h(height).min_w(height).px(size_.pick(0_px, 0.25_rem, 0.375_rem, 0.5_rem, 0.5_rem));
    return shape.h(height).px(size_.pick(0_px, 0.25_rem, 0.5_rem, 0.625_rem, 0.75_rem));
}

void Button::apply_looks(const ButtonLooks& looks, const Style& shape) {
    // Copied before the style is rebuilt below: the shape comes first, then the look, and what the
    // caller has set goes last and wins.
    const Style given = style();
    ButtonLook resting = disabled_ ? looks.disabled : selected_ ? looks.selected : looks.normal;
    // A disabled, loading or selected button keeps its resting look under the pointer.
    if (!disabled_ && !loading_ && !selected_) {
        const ButtonLooks pressed = button_looks(variant(), fill_of(group_tint_), custom_);
        interactivity().state_style(StyleState::Hover).refine(looks.hovered.style());
        interactivity().state_style(StyleState::Active).refine(pressed.active.style());
        if (hover_group_) {
            const Background tint = pressed.hovered.background.opacity(0.5f);
            interactivity().state_style(StyleState::GroupHover, hover_group_).bg(tint);
            if (group_tint_)
                resting.background = tint;
        }
    }
    style() = Style(shape).refine_style(resting.style()).refine_style(given);
    // A button that is also disabled already looks inactive and is not dimmed further.
    if (loading_ && !disabled_)
        opacity(loading_opacity);
}

Element Button::content(Hsla text_color) {
    Div row = div()
                  .id("label")
                  .flex_row_dir()
                  .items_center()
                  .justify_center()
                  .size_full()
                  .min_w(0_px)
                  .overflow_hidden()
                  .whitespace_nowrap()
                  .text_size(size_.pick(1_rem, 0.75_rem, 0.875_rem, 0.875_rem, 1_rem))
                  .gap(size_.is_small() ? 0.25_rem : 0.5_rem)
                  .refine_style(content_style_)
                  .child(icon_element());
    // A flex item does not shrink below its content unless its minimum width is zero, and without
    // that the ellipsis would not appear.
    if (!label_.empty())
        row.child(div().min_w(0_px).text_ellipsis().child(label_));
    // Moves the children into the row, which then becomes the button's only child.
    row.children(std::exchange(child_list(), {}));
    if (dropdown_caret_) {
        // Pushes the caret to the far end; a caret on its own stays centred.
        if (!row.child_list().empty())
            row.justify_between();
        row.child(caret(size_).text_color(text_color.opacity(0.75f)));
    }
    return row;
}

// An explicit size wins. Otherwise a custom button of 40 pixels gets an icon of 30.
ControlSize Button::icon_size() const {
    return icon_size_.value_or(
        size_.step() == ControlSize::Custom ? ControlSize::custom(0.75f * size_.pixels()) : size_);
}

// Has to choose the same icons and sizes as `icon_element` and `content`, or the wrong ones are
// prepared. The button's own icon is left out while loading, since a spinner takes its place.
std::vector<IconAhead> Button::icons_ahead(const Context& context) const {
    std::vector<IconAhead> icons;
    const auto add = [&](const Icon& icon) {
        if (const auto ahead = icon.ahead(context))
            icons.push_back(*ahead);
    };
    if (const Icon* icon = icon_ ? std::get_if<Icon>(&*icon_) : nullptr; icon && !loading_)
        add(Icon(*icon).with_size(icon_size()));
    if (dropdown_caret_)
        add(caret(size_));
    return icons;
}

Element Button::icon_element() {
    const ControlSize size = icon_size();
    // A spinner or progress circle that was set as the icon stays, as it shows activity itself.
    if (loading_ && (!icon_ || std::holds_alternative<Icon>(*icon_)))
        icon_ = Spinner().icon(loading_icon_);
    if (!icon_)
        return {};
    return std::visit([&](auto& icon) { return Element(std::move(icon).with_size(size)); }, *icon_);
}

void Button::add_listeners() {
    if (disabled_)
        return;
    on_any_mouse_down([loading = loading_](const MouseDownEvent& press, Context& context) {
        // A click leaves the focus where it is.
        context.prevent_default();
        // While loading, only the left button's press is held back; other buttons' presses still
        // travel on.
        if (press.button == MouseButton::Left && loading)
            context.stop_propagation();
        else if (press.button == MouseButton::Left)
            base::GlobalState::suppress_text_selection();
    });
    if (loading_)
        on_click([](Context& context) { context.stop_propagation(); });
    else if (on_hover_)
        interactivity().on_hover(on_hover_);
}

}  // namespace quorbin::tamsi
