/*
 * Gives chainable setters to any class that offers `style()`, each writing optional fields and
 * handing the builder back in its own type. Compound setters chain further setters on
 * `self.style()`, which works because a `Style` is a builder too. Calls take effect in order:
 * `p(8_px).pl(0_px)` leaves the left side at 0, while the reverse leaves 8 all round.
 * Direction-aware setters pick left or right when called, so a direction installed later does not
 * move them. Members hide namespace functions of the same name, which is why `flex_1` has to write
 * `quorbin::relative`.
 */
#pragma once

// The builder methods that fill in a `Style`. Include "platform/layout/style.h", not this file.

#include "platform/layout/layout_direction.h"
#include "platform/layout/style_fields.h"

#include <utility>

/// Declares a chainable method, whose body sees the builder as `self`. It returns the builder with its own
/// type, an rvalue for an rvalue.
#define QUORBIN_BUILDER(name, parameters, ...)                         \
    template <typename Self>                                           \
    Self&& name(this Self&& self QUORBIN_MORE_PARAMETERS parameters) { \
        __VA_ARGS__;                                                   \
        return static_cast<Self&&>(self);                              \
    }
// `parameters` arrives with its parentheses, so putting this name in front of it forms a macro
// call that strips them. `(Length length)` becomes `, Length length` after `self`, and `()`
// becomes nothing, because `__VA_OPT__` drops the comma that would otherwise be left dangling. It
// is variadic since a list may hold commas, as the two parameters of `ps` do. The body of a
// builder is variadic for the same reason: braces do not shield commas from the preprocessor, so
// `{side, side}` arrives as two arguments and is joined again. Standing below its user is fine, as
// macros are looked up when expanded.
#define QUORBIN_MORE_PARAMETERS(...) __VA_OPT__(, ) __VA_ARGS__

namespace quorbin {

/// The base of all builders. A chain returns a reference to its first temporary: keep its result by value.
class Fluent {
public:
    /// Calls `change(builder)`, which takes it by reference, if `condition` holds.
    template <typename Self, typename F>
    Self&& when(this Self&& self, bool condition, F&& change) {
        // `self` has a name and so is an lvalue here, even when the chain began with a temporary:
        // `change` edits this very builder, and a callback that takes an rvalue reference does not
        // compile. What `change` returns is dropped, so a callback that alters a copy and returns
        // it has no effect. If the condition is false, `change` is not called and the chain goes
        // on with the builder as it was.
        if (condition)
            change(self);
        // For a named builder `Self` is deduced as an lvalue reference, and the cast yields an
        // lvalue; for a temporary it yields an rvalue to the same object. `std::move` would be
        // wrong here, since it would let the rest of the chain move out of a builder that the
        // caller still holds. No new object is made in either case: `auto&& style =
        // Style().when(...)` dangles once the statement ends, while `Style style =
        // Style().when(...)` moves the fields into an object of its own.
        return static_cast<Self&&>(self);
    }

    // There is no data here, so two of these are equal whatever they belong to. It has to exist
    // because a defaulted comparison also compares the base classes: without it, those of `Styled`
    // and `Style` would be deleted. The outcome for a `Style` thus rests on its `StyleFields`
    // alone. A data member added to this class or to `Styled` would take part in comparing styles.
    bool operator==(const Fluent&) const = default;
};

/// Gives the style methods to a class that has `Style& style()`.
class Styled : public Fluent {
public:
    /// Takes over every field that `other` sets.
    QUORBIN_BUILDER(refine_style, (const StyleFields& other), self.style().refine(other))

    // Display and position.
    QUORBIN_BUILDER(block, (), self.style().layout.display = BoxDisplay::Block)
    QUORBIN_BUILDER(flex, (), self.style().layout.display = BoxDisplay::Flex)
    /// Takes no room and is not drawn.
    QUORBIN_BUILDER(hidden, (), self.style().layout.display = BoxDisplay::None)
    /// Keeps its room, but is not drawn and gets no events.
    QUORBIN_BUILDER(invisible, (), self.style().box.visibility = Visibility::Hidden)
    QUORBIN_BUILDER(visible, (), self.style().box.visibility = Visibility::Visible)
    QUORBIN_BUILDER(relative, (), self.style().layout.position = Position::Relative)
    QUORBIN_BUILDER(absolute, (), self.style().layout.position = Position::Absolute)
    QUORBIN_BUILDER(inset, (Length length), self.style().layout.inset = EdgeLengths::all(length))
    QUORBIN_BUILDER(top, (Length length), self.style().layout.inset.top = length)
    QUORBIN_BUILDER(right, (Length length), self.style().layout.inset.right = length)
    QUORBIN_BUILDER(bottom, (Length length), self.style().layout.inset.bottom = length)
    QUORBIN_BUILDER(left, (Length length), self.style().layout.inset.left = length)
    QUORBIN_BUILDER(overflow_hidden, (),
                    self.style().layout.overflow_x = self.style().layout.overflow_y = Overflow::Hidden)
    QUORBIN_BUILDER(overflow_x_hidden, (), self.style().layout.overflow_x = Overflow::Hidden)
    QUORBIN_BUILDER(overflow_y_hidden, (), self.style().layout.overflow_y = Overflow::Hidden)
    /// Scrolling needs an id or a scroll handle to keep its offset in.
    QUORBIN_BUILDER(overflow_scroll, (),
                    self.style().layout.overflow_x = self.style().layout.overflow_y = Overflow::Scroll)
    QUORBIN_BUILDER(overflow_x_scroll, (), self.style().layout.overflow_x = Overflow::Scroll)
    QUORBIN_BUILDER(overflow_y_scroll, (), self.style().layout.overflow_y = Overflow::Scroll)

    // Size.
    QUORBIN_BUILDER(w, (Length length), self.style().layout.size.width = length)
    QUORBIN_BUILDER(h, (Length length), self.style().layout.size.height = length)
    QUORBIN_BUILDER(size, (Length side), self.style().layout.size = {side, side})
    QUORBIN_BUILDER(w_full, (), self.style().layout.size.width = full_length)
    QUORBIN_BUILDER(h_full, (), self.style().layout.size.height = full_length)
    QUORBIN_BUILDER(size_full, (), self.style().layout.size = {full_length, full_length})
    /// A flex item is never narrower than its unwrapped text: `min_w(0_px)` lets it shrink and the text wrap.
    QUORBIN_BUILDER(min_w, (Length length), self.style().layout.min_size.width = length)
    QUORBIN_BUILDER(min_h, (Length length), self.style().layout.min_size.height = length)
    QUORBIN_BUILDER(max_w, (Length length), self.style().layout.max_size.width = length)
    QUORBIN_BUILDER(max_h, (Length length), self.style().layout.max_size.height = length)
    QUORBIN_BUILDER(aspect_ratio, (float ratio), self.style().layout.aspect_ratio = ratio)

    // Padding and margin.
    QUORBIN_BUILDER(p, (Length length), self.style().layout.padding = EdgeLengths::all(length))
    QUORBIN_BUILDER(px, (Length length), self.style().layout.padding.set_horizontal(length))
    QUORBIN_BUILDER(py, (Length length), self.style().layout.padding.set_vertical(length))
    QUORBIN_BUILDER(pt, (Length length), self.style().layout.padding.top = length)
    QUORBIN_BUILDER(pr, (Length length), self.style().layout.padding.right = length)
    QUORBIN_BUILDER(pb, (Length length), self.style().layout.padding.bottom = length)
    QUORBIN_BUILDER(pl, (Length length), self.style().layout.padding.left = length)
    /// Sets all four sides: to 0 where `edges` has no length.
    QUORBIN_BUILDER(paddings, (const EdgeLengths& edges),
                    (self.style().layout.padding = EdgeLengths::all(0_px)).refine(edges))
    QUORBIN_BUILDER(m, (Length length), self.style().layout.margin = EdgeLengths::all(length))
    QUORBIN_BUILDER(mx, (Length length), self.style().layout.margin.set_horizontal(length))
    QUORBIN_BUILDER(my, (Length length), self.style().layout.margin.set_vertical(length))
    QUORBIN_BUILDER(mt, (Length length), self.style().layout.margin.top = length)
    QUORBIN_BUILDER(mr, (Length length), self.style().layout.margin.right = length)
    QUORBIN_BUILDER(mb, (Length length), self.style().layout.margin.bottom = length)
    QUORBIN_BUILDER(ml, (Length length), self.style().layout.margin.left = length)

    // The sides at which a line starts and ends: in the user's language, unless a direction is given, such as
    // that of a paragraph's own text.
    QUORBIN_BUILDER(ps, (Length length, LayoutDirection direction = layout_direction()),
                    self.style().layout.padding.start(direction) = length)
    QUORBIN_BUILDER(pe, (Length length, LayoutDirection direction = layout_direction()),
                    self.style().layout.padding.end(direction) = length)
    QUORBIN_BUILDER(ms, (Length length, LayoutDirection direction = layout_direction()),
                    self.style().layout.margin.start(direction) = length)
    QUORBIN_BUILDER(me, (Length length, LayoutDirection direction = layout_direction()),
                    self.style().layout.margin.end(direction) = length)
    QUORBIN_BUILDER(inset_s, (Length length), self.style().layout.inset.start(layout_direction()) = length)
    QUORBIN_BUILDER(inset_e, (Length length), self.style().layout.inset.end(layout_direction()) = length)
    QUORBIN_BUILDER(border_s, (Length width = 1_px, LayoutDirection direction = layout_direction()),
                    self.style().layout.border_widths.start(direction) = width)
    QUORBIN_BUILDER(border_e, (Length width = 1_px),
                    self.style().layout.border_widths.end(layout_direction()) = width)
    QUORBIN_BUILDER(flex_row_dir, (LayoutDirection direction = layout_direction()),
                    self.style().layout.set_flex(direction == LayoutDirection::RightToLeft
                                                     ? FlexDirection::RowReverse
                                                     : FlexDirection::Row))
    QUORBIN_BUILDER(text_start, (LayoutDirection direction = layout_direction()),
                    self.style().text.text_align = direction == LayoutDirection::RightToLeft
                                                       ? TextAlign::Right
                                                       : TextAlign::Left)
    QUORBIN_BUILDER(text_end, (LayoutDirection direction = layout_direction()),
                    self.style().text.text_align = direction == LayoutDirection::RightToLeft
                                                       ? TextAlign::Left
                                                       : TextAlign::Right)

    // As a flex container. Choosing a direction makes it one.
    /// A row whose children are centred vertically.
    QUORBIN_BUILDER(h_flex, (), self.style().flex_row().items_center())
    QUORBIN_BUILDER(v_flex, (), self.style().flex_col())
    QUORBIN_BUILDER(flex_row, (), self.style().layout.set_flex(FlexDirection::Row))
    QUORBIN_BUILDER(flex_col, (), self.style().layout.set_flex(FlexDirection::Column))
    QUORBIN_BUILDER(flex_row_reverse, (), self.style().layout.set_flex(FlexDirection::RowReverse))
    QUORBIN_BUILDER(flex_col_reverse, (), self.style().layout.set_flex(FlexDirection::ColumnReverse))
    QUORBIN_BUILDER(flex_wrap, (FlexWrap wrap = FlexWrap::Wrap), self.style().layout.flex_wrap = wrap)
    QUORBIN_BUILDER(gap, (Length length), self.style().layout.gap = {length, length})
    QUORBIN_BUILDER(gap_x, (Length length), self.style().layout.gap.width = length)
    QUORBIN_BUILDER(gap_y, (Length length), self.style().layout.gap.height = length)
    QUORBIN_BUILDER(items_start, (), self.style().layout.align_items = AlignItems::Start)
    QUORBIN_BUILDER(items_end, (), self.style().layout.align_items = AlignItems::End)
    QUORBIN_BUILDER(items_center, (), self.style().layout.align_items = AlignItems::Center)
    QUORBIN_BUILDER(items_baseline, (), self.style().layout.align_items = AlignItems::Baseline)
    QUORBIN_BUILDER(items_stretch, (), self.style().layout.align_items = AlignItems::Stretch)
    QUORBIN_BUILDER(justify_start, (), self.style().layout.justify_content = Distribution::Start)
    QUORBIN_BUILDER(justify_end, (), self.style().layout.justify_content = Distribution::End)
    QUORBIN_BUILDER(justify_center, (), self.style().layout.justify_content = Distribution::Center)
    QUORBIN_BUILDER(justify_between, (), self.style().layout.justify_content = Distribution::SpaceBetween)
    QUORBIN_BUILDER(justify_around, (), self.style().layout.justify_content = Distribution::SpaceAround)
    QUORBIN_BUILDER(justify_evenly, (), self.style().layout.justify_content = Distribution::SpaceEvenly)
    QUORBIN_BUILDER(align_content, (Distribution lines), self.style().layout.align_content = lines)

    // As a flex item.
    QUORBIN_BUILDER(grow, (float factor = 1), self.style().layout.flex_grow = factor)
    QUORBIN_BUILDER(shrink, (float factor = 1), self.style().layout.flex_shrink = factor)
    QUORBIN_BUILDER(flex_basis, (Length length), self.style().layout.flex_basis = length)
    /// Grows and shrinks from a basis of 0: it shares the free room with its like, whatever it holds.
    QUORBIN_BUILDER(flex_1, (), self.style().grow().shrink().flex_basis(quorbin::relative(0)))
    /// Grows and shrinks from its natural size.
    QUORBIN_BUILDER(flex_auto, (), self.style().grow().shrink().flex_basis(auto_length))
    /// Keeps its natural size.
    QUORBIN_BUILDER(flex_none, (), self.style().grow(0).shrink(0).flex_basis(auto_length))
    QUORBIN_BUILDER(self_start, (), self.style().layout.align_self = AlignItems::Start)
    QUORBIN_BUILDER(self_end, (), self.style().layout.align_self = AlignItems::End)
    QUORBIN_BUILDER(self_center, (), self.style().layout.align_self = AlignItems::Center)
    QUORBIN_BUILDER(self_stretch, (), self.style().layout.align_self = AlignItems::Stretch)

    // The look of the box.
    QUORBIN_BUILDER(bg, (Background background), self.style().box.background = background)
    QUORBIN_BUILDER(border, (Length width = 1_px),
                    self.style().layout.border_widths = EdgeLengths::all(width))
    QUORBIN_BUILDER(border_x, (Length width = 1_px), self.style().layout.border_widths.set_horizontal(width))
    QUORBIN_BUILDER(border_y, (Length width = 1_px), self.style().layout.border_widths.set_vertical(width))
    QUORBIN_BUILDER(border_t, (Length width = 1_px), self.style().layout.border_widths.top = width)
    QUORBIN_BUILDER(border_r, (Length width = 1_px), self.style().layout.border_widths.right = width)
    QUORBIN_BUILDER(border_b, (Length width = 1_px), self.style().layout.border_widths.bottom = width)
    QUORBIN_BUILDER(border_l, (Length width = 1_px), self.style().layout.border_widths.left = width)
    QUORBIN_BUILDER(border_color, (Hsla color), self.style().box.border_color = color)
    QUORBIN_BUILDER(border_dashed, (), self.style().box.border_style = BorderStyle::Dashed)
    QUORBIN_BUILDER(rounded, (Length radius),
                    self.style().box.corner_radii = {radius, radius, radius, radius})
    /// A circle or a pill.
    QUORBIN_BUILDER(rounded_full, (), self.style().rounded(9999_px))
    QUORBIN_BUILDER(rounded_t, (Length radius), self.style().rounded_tl(radius).rounded_tr(radius))
    QUORBIN_BUILDER(rounded_r, (Length radius), self.style().rounded_tr(radius).rounded_br(radius))
    QUORBIN_BUILDER(rounded_b, (Length radius), self.style().rounded_bl(radius).rounded_br(radius))
    QUORBIN_BUILDER(rounded_l, (Length radius), self.style().rounded_tl(radius).rounded_bl(radius))
    /// The corners at the side where a line starts.
    QUORBIN_BUILDER(rounded_s, (Length radius, LayoutDirection direction = layout_direction()),
                    direction == LayoutDirection::RightToLeft ? self.style().rounded_r(radius)
                                                              : self.style().rounded_l(radius))
    QUORBIN_BUILDER(rounded_tl, (Length radius), self.style().box.corner_radii.top_left = radius)
    QUORBIN_BUILDER(rounded_tr, (Length radius), self.style().box.corner_radii.top_right = radius)
    QUORBIN_BUILDER(rounded_br, (Length radius), self.style().box.corner_radii.bottom_right = radius)
    QUORBIN_BUILDER(rounded_bl, (Length radius), self.style().box.corner_radii.bottom_left = radius)
    QUORBIN_BUILDER(shadow, (std::vector<BoxShadow> shadows), self.style().box.shadows = std::move(shadows))
    QUORBIN_BUILDER(shadow, (ShadowSize size), self.style().box.shadows = standard_shadow(size))
    QUORBIN_BUILDER(shadow_none, (), self.style().box.shadows = std::vector<BoxShadow>())
    QUORBIN_BUILDER(opacity, (float opacity), self.style().box.opacity = opacity)
    QUORBIN_BUILDER(cursor, (CursorStyle cursor), self.style().box.cursor = cursor)
    QUORBIN_BUILDER(cursor_default, (), self.style().box.cursor = CursorStyle::Arrow)
    QUORBIN_BUILDER(cursor_pointer, (), self.style().box.cursor = CursorStyle::PointingHand)
    QUORBIN_BUILDER(cursor_text, (), self.style().box.cursor = CursorStyle::IBeam)
    QUORBIN_BUILDER(cursor_with_alt, (CursorStyle cursor), self.style().box.cursor_with_alt = cursor)

    // Text, which everything inside inherits.
    QUORBIN_BUILDER(text_color, (Hsla color), self.style().text.color = color)
    QUORBIN_BUILDER(text_bg, (Hsla color), self.style().text.background_color = color)
    QUORBIN_BUILDER(text_size, (Length size), self.style().text.font_size = size)
    QUORBIN_BUILDER(text_xs, (), self.style().text.font_size = 0.75_rem)
    QUORBIN_BUILDER(text_sm, (), self.style().text.font_size = 0.875_rem)
    QUORBIN_BUILDER(text_base, (), self.style().text.font_size = 1_rem)
    QUORBIN_BUILDER(text_lg, (), self.style().text.font_size = 1.125_rem)
    QUORBIN_BUILDER(text_xl, (), self.style().text.font_size = 1.25_rem)
    QUORBIN_BUILDER(line_height, (Length height), self.style().text.line_height = height)
    QUORBIN_BUILDER(font_family, (FontFamily family), self.style().text.font_family = family)
    QUORBIN_BUILDER(font_features, (FontFeatures features), self.style().text.font_features = features)
    QUORBIN_BUILDER(font_weight, (FontWeight weight), self.style().text.font_weight = weight)
    QUORBIN_BUILDER(italic, (), self.style().text.font_style = FontStyle::Italic)
    QUORBIN_BUILDER(not_italic, (), self.style().text.font_style = FontStyle::Normal)
    QUORBIN_BUILDER(underline, (UnderlineStyle line = {}), self.style().text.underline = line)
    QUORBIN_BUILDER(line_through, (StrikethroughStyle line = {}), self.style().text.strikethrough = line)
    QUORBIN_BUILDER(text_align, (TextAlign align), self.style().text.text_align = align)
    QUORBIN_BUILDER(text_left, (), self.style().text.text_align = TextAlign::Left)
    QUORBIN_BUILDER(text_center, (), self.style().text.text_align = TextAlign::Center)
    QUORBIN_BUILDER(text_right, (), self.style().text.text_align = TextAlign::Right)
    QUORBIN_BUILDER(whitespace_normal, (), self.style().text.white_space = WhiteSpace::Normal)
    QUORBIN_BUILDER(whitespace_nowrap, (), self.style().text.white_space = WhiteSpace::Nowrap)
    QUORBIN_BUILDER(text_ellipsis, (), self.style().text.text_overflow = TextOverflow::Ellipsis)
    QUORBIN_BUILDER(text_ellipsis_start, (), self.style().text.text_overflow = TextOverflow::EllipsisStart)
    /// One line, clipped and ended with "…" where it does not fit.
    QUORBIN_BUILDER(truncate, (), self.style().overflow_hidden().whitespace_nowrap().text_ellipsis())
    QUORBIN_BUILDER(line_clamp, (std::uint32_t rows), self.style().overflow_hidden().text.line_clamp = rows)

    bool operator==(const Styled&) const = default;
};

}  // namespace quorbin
