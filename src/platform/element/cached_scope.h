#pragma once

#include "platform/element/element.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorbin {

/// Where a kept view finds its last drawing, and what its content kept.
enum class KeptBy : std::uint8_t {
    /// By its place among the elements around it, as `cached` finds it.
    Place,
    /// By the view alone, wherever it lies from frame to frame: for a view that a window draws in one place
    /// a frame at most, among elements around it that change, as the items of a long list that a run of
    /// them drawn as one takes in and lets out again. What it keeps is dropped as a frame leaves it out.
    View,
};

/// `cached(view, style)`, its drawing found as `by` says.
Element cached(AnyView view, const LayoutStyle& style, KeptBy by);

/// `view` drawn afresh, as `cached(view, ...)` draws it, but laid out in the tree around it rather than by a
/// style of its own, so that those around it learn its size. The drawing is kept as the cached view's, which
/// the next frame may copy: what the view read and kept while it was laid out is part of it.
Element laid_out_as_cached(AnyView view, KeptBy by = KeptBy::Place);

namespace detail {

Element memo_in_tree_pixels(ElementId id, std::shared_ptr<const MemoInputs> inputs, const LayoutStyle& style,
                            std::function<Element(Context&)> render, KeptBy by);

}  // namespace detail

/// `memo(id, inputs, style, render)` whose content, made as a root of its own, is laid out at the width that
/// the tree gave the memo's box before snapping, and off the pixels by the fraction that the box lay off
/// them, as it would lie in the tree: for a part of a column of boxes whose heights fall between pixels,
/// which must stand on the pixels where the column sets them. Its id is found as `by` says, as a kept view's.
template <std::equality_comparable Inputs>
Element memo_in_tree_pixels(ElementId id, Inputs inputs, const LayoutStyle& style,
                            std::function<Element(Context&)> render, KeptBy by = KeptBy::Place) {
    return detail::memo_in_tree_pixels(
        id, std::make_shared<const detail::MemoInputsOf<Inputs>>(std::move(inputs)), style, std::move(render),
        by);
}

/// Whether the kept drawing whose content is being made around the present element last made it in `frame` or
/// before, and lay in the frame before this one, drawn or copied: what that content showed in `frame` is
/// still on screen as it was, though the frames since drew nothing inside it.
bool unchanged_since(std::uint64_t frame, const Context& context);

/// The id under which `cached(view, ...)` draws the view, as `Frame::drawn_afresh` lists it.
ElementId cached_view_id(const AnyView& view);

/// How many cached views and memos the kept drawing being drawn afresh around the present element has drawn
/// inside it so far. A prepaint that is rolled back to this count forgets those it added with
/// `forget_kept_drawings_after`, as the frame forgets what they drew.
std::size_t kept_drawings_drawn();
void forget_kept_drawings_after(std::size_t count);

}  // namespace quorbin
